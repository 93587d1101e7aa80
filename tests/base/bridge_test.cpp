/*
 * Checks the registry that stands in for static Java calls: arguments are matched against a JNI
 * signature, calls are routed to registered handlers, and each call is recorded whether or not a
 * handler was found. A handler is found by class, method and signature together, and a failed
 * lookup answers false or does nothing. The last test floods the registry and the silent audio
 * backend to show that their records are trimmed from the old end.
 */
#include "engine/audio/Audio.h"
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(JavaBridge, ArgumentsAreCheckedAgainstTheSignature) {
    struct Case {
        const char* sig;
        JavaArgs args;
        bool ok;
    };
    // The refusals cover a wrong type, a missing argument, parameter types outside the supported
    // set (a plain Object, and J even for an int) and signatures that are cut short or empty.
    const Case cases[] = {
        {"()V", {}, true},
        {"(Ljava/lang/String;I)V", {std::string("k"), 3}, true},
        {"(Ljava/lang/String;F)V", {std::string("k"), 0.5f}, true},
        {"(Ljava/lang/String;Ljava/lang/String;)Z", {std::string("a"), std::string("b")}, true},
        {"(Z)V", {true}, true},
        {"(I)V", {std::string("3")}, false},
        {"(I)V", {}, false},
        {"(Ljava/lang/Object;)V", {std::string("x")}, false},
        {"(J)V", {1}, false},
        {"(I", {1}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(javaArgsMatchSignature(c.sig, c.args), c.ok) << c.sig;
    EXPECT_EQ(javaReturnType("(Ljava/lang/String;)Z"), 'Z');
    EXPECT_EQ(javaReturnType("()V"), 'V');
    // A text without a parameter list has no return type, which is answered as 0 and not as a
    // character.
    EXPECT_EQ(javaReturnType("bad"), 0);
}

TEST(JavaBridge, RegistryCallsHandlersAndMissingLookupsDoNothing) {
    JavaBridgeRegistry r;
    std::string got;
    // Registered with dots but called with slashes below: both spellings of a class name must
    // reach the same handler.
    r.registerMethod("org.game.AdBridge", "show", "(Ljava/lang/String;)V", [&](const JavaArgs& a) {
        got = std::get<std::string>(a[0]);
        return true;
    });
    r.registerMethod("org/game/AdBridge", "isReady", "(Ljava/lang/String;)Z",
                     [](const JavaArgs& a) { return std::get<std::string>(a[0]) == "ready"; });

    r.callStaticVoid("org/game/AdBridge", "show", "(Ljava/lang/String;)V", {std::string("unit")});
    EXPECT_EQ(got, "unit");
    EXPECT_TRUE(r.callStaticBool("org/game/AdBridge", "isReady", "(Ljava/lang/String;)Z", {std::string("ready")}));
    EXPECT_FALSE(r.callStaticBool("org/game/AdBridge", "isReady", "(Ljava/lang/String;)Z", {std::string("no")}));
    // Same name, other signature: not found.
    EXPECT_FALSE(r.callStaticBool("org/game/AdBridge", "isReady", "(I)Z", {1}));
    r.callStaticVoid("org/game/Missing", "show", "(Ljava/lang/String;)V", {std::string("x")});

    // Calls 0 to 2 found their handler; 3 had another signature and 4 another class. Failed
    // lookups are recorded too, which is why isReady counts three calls.
    ASSERT_EQ(r.calls.size(), 5u);
    EXPECT_TRUE(r.calls[0].found);
    EXPECT_FALSE(r.calls[3].found);
    EXPECT_FALSE(r.calls[4].found);
    EXPECT_EQ(r.callsTo("org.game.AdBridge", "isReady").size(), 3u);

    r.unregisterClass("org/game/AdBridge");
    EXPECT_FALSE(r.callStaticBool("org/game/AdBridge", "isReady", "(Ljava/lang/String;)Z", {std::string("ready")}));
}

} // namespace

// The records of calls that the in-process host and the silent audio backend
// keep for tests stay bounded over a long run and always hold the latest.
TEST(CallRecords, KeepTheLatestCallsAndStayBounded) {
    eng::JavaBridgeRegistry reg;
    eng::SilentAudioBackend audio;
    // More than twice the limit, so the upper bound below holds only if old records were dropped
    // on the way. The count may move between one and two limits, and the newest entry is always
    // the last.
    const size_t many = 3 * eng::JavaBridgeRegistry::kMaxRecordedCalls + 17;
    for (size_t i = 0; i < many; ++i) {
        reg.callStaticVoid("org/game/A", "m", "(I)V", {static_cast<int>(i)});
        audio.playEffect("e" + std::to_string(i) + ".mp3", false);
    }
    EXPECT_GE(reg.calls.size(), eng::JavaBridgeRegistry::kMaxRecordedCalls);
    EXPECT_LE(reg.calls.size(), 2 * eng::JavaBridgeRegistry::kMaxRecordedCalls);
    EXPECT_EQ(std::get<int>(reg.calls.back().args[0]), static_cast<int>(many - 1));
    EXPECT_GE(audio.calls.size(), eng::SilentAudioBackend::kMaxRecordedCalls);
    EXPECT_LE(audio.calls.size(), 2 * eng::SilentAudioBackend::kMaxRecordedCalls);
    EXPECT_EQ(audio.calls.back().file, "e" + std::to_string(many - 1) + ".mp3");
}
