/*
 * Turns each analytics event into a single Java call on a host class, pairing the arguments with a
 * JNI signature that must match them in number, order and type. The logger and AppsFlyer functions
 * spell their signatures out, while the data-report functions share a helper that derives the
 * signature from the argument count. Nothing is returned or stored, so callers learn nothing about
 * the outcome.
 */
#include "analytics/AnalyticsEvents.h"

#include "app/HostClasses.h"
#include "engine/platform/JavaBridge.h"

namespace {

constexpr const char* kS = "Ljava/lang/String;";

// "(" + n string parameters + ")V"
std::string stringsSignature(int n) {
    // JNI puts no separator between parameters: n = 2 gives
    // "(Ljava/lang/String;Ljava/lang/String;)V" and n = 0 gives "()V".
    std::string sig = "(";
    for (int i = 0; i < n; ++i) sig += kS;
    return sig + ")V";
}

// Fits all-string argument lists only: the signature comes from args.size() alone, so an int in
// args would still be declared as a String.
void dataReport(const char* method, eng::JavaArgs args) {
    eng::callJavaVoid(game::kDataReportUtilClass, method,
                      stringsSignature(static_cast<int>(args.size())), args);
}

} // namespace

void FirebaseLoggerStringEvent(const std::string& event, const std::string& name,
                               const std::string& value) {
    eng::callJavaVoid(game::kFireBaseLoggerUtilsClass, "loggerStringEvent",
                      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      {event, name, value});
}

void FirebaseLoggerIntEvent(const std::string& event, const std::string& name, int value) {
    eng::callJavaVoid(game::kFireBaseLoggerUtilsClass, "loggerIntEvent",
                      "(Ljava/lang/String;Ljava/lang/String;I)V", {event, name, value});
}

void appsFlyerEvent(const std::string& event) {
    eng::callJavaVoid(game::kAppsFlyerUtilClass, "appsFlyerEvent", "(Ljava/lang/String;)V",
                      {event});
}

void appsFlyerEventWithInt(const std::string& event, const std::string& name, int value) {
    eng::callJavaVoid(game::kAppsFlyerUtilClass, "appsFlyerEventWithInt",
                      "(Ljava/lang/String;Ljava/lang/String;I)V", {event, name, value});
}

void sdk0CallEvent(const std::string& a) { dataReport("DataReport0", {a}); }

void sdk1CallEvent(const std::string& a, const std::string& b, const std::string& c) {
    dataReport("DataReport1", {a, b, c});
}

void sdk2CallEvent(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d, const std::string& e) {
    dataReport("DataReport2", {a, b, c, d, e});
}

void sdk8CallEvent(const std::string& a1, const std::string& a2, const std::string& a3,
                   const std::string& a4, const std::string& a5, const std::string& a6,
                   const std::string& a7, const std::string& a8, const std::string& a9,
                   const std::string& a10, const std::string& a11, const std::string& a12,
                   const std::string& a13, const std::string& a14, const std::string& a15,
                   const std::string& a16, const std::string& a17) {
    dataReport("DataReport8", {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14,
                               a15, a16, a17});
}
