/*
 * Passes each call with unchanged arguments to the matching free analytics function. The
 * forwarding methods are static, so they need no prior instance().
 */
#include "analytics/UserBehaviorNative.h"

#include "analytics/AnalyticsEvents.h"

namespace {
UserBehaviorNative* g_native = nullptr;
}

UserBehaviorNative* UserBehaviorNative::instance() {
    if (!g_native) g_native = new UserBehaviorNative();
    return g_native;
}

void UserBehaviorNative::release() {
    if (!g_native) return;
    UserBehaviorNative* n = g_native;
    g_native = nullptr;
    // Unqualified, this would call the static release() again, which returns at once because
    // g_native is already null, and the object would never be released.
    n->eng::Object::release();
}

void UserBehaviorNative::FirebaseLogS(const std::string& event, const std::string& name,
                                      const std::string& value) {
    FirebaseLoggerStringEvent(event, name, value);
}

void UserBehaviorNative::FirebaseLogI(const std::string& event, const std::string& name, int value) {
    FirebaseLoggerIntEvent(event, name, value);
}

void UserBehaviorNative::appsFlyerS(const std::string& event) { appsFlyerEvent(event); }

void UserBehaviorNative::appsFlyerEvenI(const std::string& event, const std::string& name,
                                        int value) {
    appsFlyerEventWithInt(event, name, value);
}
