// Device services of the host and the host's answers. Method names and JNI
// signatures are spelled out here, independent of the code.

#include "PromoFixture.h"

namespace {

using test::PromoFixture;

// Drives the app's calls out to the Java host and the host's callbacks in. Outgoing calls are
// checked against what a HostRecorder received: class, method, JNI signature and arguments.
// Callbacks are checked by reading the fields they leave in InterInstance. The last test needs no
// host and works on InterInstance alone, which the fixture clears around every test.
constexpr const char* kOneString = "(Ljava/lang/String;)V";

class PlatformBridge : public PromoFixture {};

// Runs a table of calls, giving each row a recorder that knows just that row's method. A wrong
// name or signature therefore leaves received empty and fails the row. The null row expects an
// empty string to reach the host, and the eight distinct strings would show up any swapped
// argument.
TEST_F(PlatformBridge, EveryDeviceServiceReachesItsHostMethod) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* cls;
        const char* method;
        const char* signature;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"openURL", [] { openURL("https://example.org/a?b=c"); }, game::kAppActivityClass,
         "openUrl", kOneString, {"https://example.org/a?b=c"}},
        {"openEmail", [] { openEmail("help@example.org"); }, game::kAppActivityClass,
         "openEmail", kOneString, {"help@example.org"}},
        {"openShare", [] { openShare("Play with me ✓"); }, game::kAppActivityClass, "openShare",
         kOneString, {"Play with me ✓"}},
        {"vibrate", [] { vibrate(); }, game::kAppActivityClass, "vibrate", "()V", {}},
        {"jumpGp", [] { jumpGp("store://games/x"); }, game::kAppActivityClass, "jumpGp",
         kOneString, {"store://games/x"}},
        {"jumpGp(null)", [] { jumpGp(nullptr); }, game::kAppActivityClass, "jumpGp", kOneString,
         {""}},
        {"getUdid", [] { getUdid(); }, game::kLocalInfoUtilClass, "getRandomUdidAndPackName",
         "()V", {}},
        {"getGgIdInfo", [] { getGgIdInfo(); }, game::kLocalInfoUtilClass, "getGgId", "()V", {}},
        {"getPackNameFromHttp",
         [] { getPackNameFromHttp("s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"); },
         game::kInitDataUtilClass, "getFromhttp",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
         "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"}},
    };
    for (const Case& c : cases) {
        test::HostRecorder h;
        h.record(c.cls, c.method, c.signature);
        c.call();
        // Stops the test here on a mismatch, because the next line indexes received[0].
        ASSERT_EQ(h.received.size(), 1u) << c.what;
        EXPECT_EQ(test::strings(h.received[0].args), c.args) << c.what;
        EXPECT_EQ(h.unanswered(), 0u) << c.what;
    }
}

TEST_F(PlatformBridge, LocalInfoAsksForTheAdvertisingIdFirst) {
    host.record(game::kLocalInfoUtilClass, "getGgId", "()V");
    host.record(game::kLocalInfoUtilClass, "getlocalInfo", "()V");
    getLocalInfo();
    ASSERT_EQ(host.received.size(), 2u);
    EXPECT_EQ(host.received[0].method, "getGgId");
    EXPECT_EQ(host.received[1].method, "getlocalInfo");
}

// The answer must come from a method matching in both name and signature. The second block offers
// a one-string overload that would answer true, yet the result stays false.
TEST_F(PlatformBridge, ZipCheckIsTheHostsAnswerAndFalseWithoutIt) {
    {
        test::HostRecorder h; // no InitDataUtil at all
        EXPECT_FALSE(getZipIsComplete("/w/0.zip", "abc"));
        EXPECT_EQ(h.unanswered(), 1u);
    }
    {
        test::HostRecorder h;
        h.record(game::kInitDataUtilClass, "getZipIsComplete", "(Ljava/lang/String;)Z", true);
        EXPECT_FALSE(getZipIsComplete("/w/0.zip", "abc")); // other signature: not found
    }
    test::HostRecorder h;
    h.record(game::kInitDataUtilClass, "getZipIsComplete", "(Ljava/lang/String;Ljava/lang/String;)Z",
             true);
    EXPECT_TRUE(getZipIsComplete("/w/0.zip", "abc"));
    ASSERT_EQ(h.received.size(), 1u);
    EXPECT_EQ(test::strings(h.received[0].args), (std::vector<std::string>{"/w/0.zip", "abc"}));
}

TEST_F(PlatformBridge, MissingHostMethodsDoNothing) {
    test::HostRecorder h;
    openURL("x");
    vibrate();
    getLocalInfo();
    getPackNameFromHttp("1", "2", "3", "4", "5", "6", "7", "8");
    EXPECT_EQ(h.unanswered(), h.calls().size());
    // Four calls make five host lookups, since getLocalInfo asks for getGgId and then
    // getlocalInfo: 1 + 1 + 2 + 1.
    EXPECT_EQ(h.calls().size(), 5u);
}

TEST_F(PlatformBridge, HostAnswersAreStoredInTheCatalogue) {
    udidCallBack("dev-1");
    GgIdCallBack("adid-1");
    placeInfoCallBack("de", "AT", "user-7", "org.example.app");
    EXPECT_EQ(inter()->deviceId, "dev-1");
    EXPECT_EQ(inter()->advertisingId, "adid-1");
    EXPECT_EQ(inter()->language, "de");
    EXPECT_EQ(inter()->country, "AT");
    EXPECT_EQ(inter()->userId, "user-7");
    EXPECT_EQ(inter()->packageName, "org.example.app");

    // Null strings are stored as empty ones and replace the earlier values, so "dev-1" and "de"
    // must not linger.
    udidCallBack(nullptr);
    placeInfoCallBack(nullptr, "", nullptr, "p");
    EXPECT_EQ(inter()->deviceId, "");
    EXPECT_EQ(inter()->language, "");
    EXPECT_EQ(inter()->packageName, "p");
}

// The caller owns the counter and showInRotation advances it by reference. With three ready
// entries it runs 0, 1, 2, 0, 1 and ends at 2; wrapping at the six names would have given 3 on the
// fourth round.
TEST_F(PlatformBridge, RotationWrapsAtTheReadyListNotTheCatalogue) {
    inter()->creativeNames = {"a", "b", "c", "d", "e", "f"};
    inter()->readyList = {"4", "1", "5"};
    int counter = 0;
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        shown.push_back(counter);
        inter()->showInRotation(i % 2 ? "VuFailAdmob" : "VuBackEnter", counter);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(counter, 2);
    // The fifth round has i = 4, which is even, so the last place name stored is "VuBackEnter".
    EXPECT_EQ(inter()->placeName, "VuBackEnter");
}

} // namespace
