#pragma once
// Member-function face of the analytics forwarding calls, used by the game's
// screens (UserBehaviorNative::FirebaseLogS("start_loading", "", "")). Each
// forwards to the free function of AnalyticsEvents.h. The singleton holds no
// state; it exists so the analytics side has the same create/release shape as
// the other process-wide services.

#include "engine/base/Object.h"

#include <string>

class UserBehaviorNative : public eng::Object {
public:
    static UserBehaviorNative* instance();
    static void release();

    // FireBaseLoggerUtils.loggerStringEvent / loggerIntEvent
    static void FirebaseLogS(const std::string& event, const std::string& name,
                             const std::string& value);
    static void FirebaseLogI(const std::string& event, const std::string& name, int value);
    // AppsFlyerUtil.appsFlyerEvent / appsFlyerEventWithInt
    static void appsFlyerS(const std::string& event);
    static void appsFlyerEvenI(const std::string& event, const std::string& name, int value);

private:
    UserBehaviorNative() = default;
};
