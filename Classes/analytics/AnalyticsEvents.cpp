#include "analytics/AnalyticsEvents.h"

#include "app/HostClasses.h"
#include "engine/platform/JavaBridge.h"

namespace {

constexpr const char* kS = "Ljava/lang/String;";

// "(" + n string parameters + ")V"
std::string stringsSignature(int n) {
    std::string sig = "(";
    for (int i = 0; i < n; ++i) sig += kS;
    return sig + ")V";
}

void dataReport(const char* method, eng::JavaArgs args) {
    eng::callJavaVoid(game::kDataReportUtilClass, method,
                      stringsSignature(static_cast<int>(args.size())), args);
}

} // namespace

void FirebaseLoggerStringEvent(AnalyticsStr event, AnalyticsStr name, AnalyticsStr value) {
    eng::callJavaVoid(game::kFireBaseLoggerUtilsClass, "loggerStringEvent",
                      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      {event, name, value});
}

void FirebaseLoggerIntEvent(AnalyticsStr event, AnalyticsStr name, int value) {
    eng::callJavaVoid(game::kFireBaseLoggerUtilsClass, "loggerIntEvent",
                      "(Ljava/lang/String;Ljava/lang/String;I)V", {event, name, value});
}

void appsFlyerEvent(AnalyticsStr event) {
    eng::callJavaVoid(game::kAppsFlyerUtilClass, "appsFlyerEvent", "(Ljava/lang/String;)V",
                      {event});
}

void appsFlyerEventWithInt(AnalyticsStr event, AnalyticsStr name, int value) {
    eng::callJavaVoid(game::kAppsFlyerUtilClass, "appsFlyerEventWithInt",
                      "(Ljava/lang/String;Ljava/lang/String;I)V", {event, name, value});
}

void sdk0CallEvent(AnalyticsStr a) { dataReport("DataReport0", {a}); }

void sdk1CallEvent(AnalyticsStr a, AnalyticsStr b, AnalyticsStr c) {
    dataReport("DataReport1", {a, b, c});
}

void sdk2CallEvent(AnalyticsStr a, AnalyticsStr b, AnalyticsStr c, AnalyticsStr d, AnalyticsStr e) {
    dataReport("DataReport2", {a, b, c, d, e});
}

void sdk8CallEvent(AnalyticsStr a1, AnalyticsStr a2, AnalyticsStr a3, AnalyticsStr a4,
                   AnalyticsStr a5, AnalyticsStr a6, AnalyticsStr a7, AnalyticsStr a8,
                   AnalyticsStr a9, AnalyticsStr a10, AnalyticsStr a11, AnalyticsStr a12,
                   AnalyticsStr a13, AnalyticsStr a14, AnalyticsStr a15, AnalyticsStr a16,
                   AnalyticsStr a17) {
    dataReport("DataReport8", {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14,
                               a15, a16, a17});
}
