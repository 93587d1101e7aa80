#pragma once
// The ad layer's handle on house ads: owned by the ad layer's singleton and
// able to start the catalogue request. The loading screen starts it directly
// through InterInstance::initadMap, so nothing calls preload today.

#include "engine/base/Object.h"

#include <string>

class VuInterUtils : public eng::Object {
public:
    ENG_CREATE_FUNC(VuInterUtils)
    bool init() { return true; }

    void preload(const std::string& name);
};
