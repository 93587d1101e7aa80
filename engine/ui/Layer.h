#pragma once
// A full-screen grouping node: screens, panels and the roots of ccbi
// layouts. Its content size is the director's visible size when created,
// anchored at its lower-left corner. Touches are the subclass's own business
// (register an EventListenerTouchOneByOne with scene-graph priority).

#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    ENG_CREATE_FUNC(Layer)
    bool init() override;
};

} // namespace eng
