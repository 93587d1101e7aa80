// Every analytics call reaches its host class and method under the exact JNI
// signature, with the arguments in order. The expected method names and
// signatures are spelled out here on purpose, independent of the code.

#include "analytics/AnalyticsEvents.h"
#include "analytics/UserBehaviorNative.h"
#include "app/HostClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/HostRecorder.h"

namespace {

using eng::JavaArgs;

// JNI type descriptor of a single String parameter; strings() below repeats it once per parameter.
constexpr const char* S = "Ljava/lang/String;";

// Signature with n String parameters. The tail closes the parameter list and gives the return
// type, so strings(3) is an opening bracket, three String descriptors and ")V", a void method.
// With n = 0 it is "()V".
std::string strings(int n, const char* tail = ")V") {
    std::string sig = "(";
    for (int i = 0; i < n; ++i) sig += S;
    return sig + tail;
}

// One row of the table: `call` runs the game's function, and the class, method, signature and args
// say where it must arrive and with what. `what` only labels a failure.
struct Case {
    const char* what;
    std::function<void()> call;
    const char* cls;
    const char* method;
    std::string signature;
    JavaArgs args;
};

// numbered(3) gives a1, a2, a3. No two values are alike, so a swapped, repeated or dropped
// argument shows in the comparison.
std::vector<std::string> numbered(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back("a" + std::to_string(i));
    return v;
}

JavaArgs asArgs(const std::vector<std::string>& v) { return JavaArgs(v.begin(), v.end()); }

TEST(AnalyticsForwarding, EachCallReachesItsHostMethod) {
    using std::string;
    // Seventeen is the longest argument list in the table, that of sdk8CallEvent; sdk2CallEvent
    // takes the first five. The lambdas capture a copy.
    const auto a = numbered(17);
    const std::vector<Case> cases = {
        {"FirebaseLoggerStringEvent", [] { FirebaseLoggerStringEvent("ev", "nm", "val"); },
         game::kFireBaseLoggerUtilsClass, "loggerStringEvent", strings(3),
         {string("ev"), string("nm"), string("val")}},
        {"FirebaseLogS", [] { UserBehaviorNative::FirebaseLogS("start_loading", "", ""); },
         game::kFireBaseLoggerUtilsClass, "loggerStringEvent", strings(3),
         {string("start_loading"), string(""), string("")}},
        {"FirebaseLoggerIntEvent", [] { FirebaseLoggerIntEvent("ev", "nm", -7); },
         game::kFireBaseLoggerUtilsClass, "loggerIntEvent", "(Ljava/lang/String;Ljava/lang/String;I)V",
         {string("ev"), string("nm"), -7}},
        {"FirebaseLogI", [] { UserBehaviorNative::FirebaseLogI("ev", "nm", 3); },
         game::kFireBaseLoggerUtilsClass, "loggerIntEvent", "(Ljava/lang/String;Ljava/lang/String;I)V",
         {string("ev"), string("nm"), 3}},
        {"appsFlyerEvent", [] { appsFlyerEvent("af"); }, game::kAppsFlyerUtilClass,
         "appsFlyerEvent", "(Ljava/lang/String;)V", {string("af")}},
        {"appsFlyerS", [] { UserBehaviorNative::appsFlyerS("af2"); }, game::kAppsFlyerUtilClass,
         "appsFlyerEvent", "(Ljava/lang/String;)V", {string("af2")}},
        {"appsFlyerEventWithInt", [] { appsFlyerEventWithInt("af", "n", 12); },
         game::kAppsFlyerUtilClass, "appsFlyerEventWithInt",
         "(Ljava/lang/String;Ljava/lang/String;I)V", {string("af"), string("n"), 12}},
        {"appsFlyerEvenI", [] { UserBehaviorNative::appsFlyerEvenI("af", "n", 13); },
         game::kAppsFlyerUtilClass, "appsFlyerEventWithInt",
         "(Ljava/lang/String;Ljava/lang/String;I)V", {string("af"), string("n"), 13}},
        {"sdk0CallEvent", [] { sdk0CallEvent("a1"); }, game::kDataReportUtilClass, "DataReport0",
         "(Ljava/lang/String;)V", asArgs(numbered(1))},
        {"sdk1CallEvent", [] { sdk1CallEvent("cp_play", "cp_num", "12"); },
         game::kDataReportUtilClass, "DataReport1", strings(3),
         {string("cp_play"), string("cp_num"), string("12")}},
        {"sdk2CallEvent", [a] { sdk2CallEvent(a[0], a[1], a[2], a[3], a[4]); },
         game::kDataReportUtilClass, "DataReport2", strings(5), asArgs(numbered(5))},
        {"sdk8CallEvent",
         [a] {
             // Indexes 0 to 16 carry a1 to a17, so the expected list is numbered(17) in the same
             // order.
             sdk8CallEvent(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11],
                           a[12], a[13], a[14], a[15], a[16]);
         },
         game::kDataReportUtilClass, "DataReport8", strings(17), asArgs(numbered(17))},
    };

    // A new recorder for each row keeps `received` to that row's call. Only the one method is
    // registered, so a call under another name or signature would not be received.
    for (const Case& c : cases) {
        test::HostRecorder host;
        host.record(c.cls, c.method, c.signature);
        c.call();
        // Must be an ASSERT: received[0] below needs an element. A miss therefore ends the test,
        // and the rows after it do not run.
        ASSERT_EQ(host.received.size(), 1u) << c.what << " did not reach " << c.method
                                            << c.signature;
        EXPECT_EQ(host.received[0].args, c.args) << c.what;
        // Catches a second call that went somewhere unregistered, which `received` alone would not
        // show.
        EXPECT_EQ(host.unanswered(), 0u) << c.what;
    }
}

TEST(AnalyticsForwarding, MissingHostClassesAreHarmless) {
    test::HostRecorder host; // nothing registered
    FirebaseLoggerStringEvent("e", "", "");
    appsFlyerEventWithInt("e", "n", 1);
    sdk1CallEvent("vol_state", "state", "1");
    // calls() counts what the game attempted, answered or not, so the three calls appear here
    // although no method was there to take them.
    EXPECT_EQ(host.calls().size(), 3u);
    EXPECT_EQ(host.unanswered(), 3u);
}

} // namespace
