// The host bridge: exact method names and signatures, a host without the
// methods, and the host callbacks.

#include "AdTestSupport.h"

#include "ads/AdBridge.h"
#include "app/HostClasses.h"
#include "engine/base/Events.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <functional>

using namespace adtest;

namespace {

using AdBridgeTest = AdTest;

// Checks both directions of the bridge. Outgoing calls are read back from the registry's call log
// or from the simulated network; incoming ones are made by calling the AdBridgeJni functions
// directly, as the host would. Counters, hooks and events work without the ad layer, so their
// tests never build it, while tests of unit reports call initLayer first. Here each wrapper must
// produce exactly one call with the listed name, signature and arguments, since Java methods are
// looked up by name and signature together.
TEST_F(AdBridgeTest, HostCallsUseTheExactNamesAndSignatures) {
    struct Case {
        std::function<void()> call;
        const char* method;
        const char* signature;
        eng::JavaArgs args;
    };
    const std::string k = "unit";
    const Case cases[] = {
        {[] { AdBridge::jinitPlatform("app", 2); }, "initPlatform", "(Ljava/lang/String;I)V", {std::string("app"), 2}},
        {[] { AdBridge::jinitAd("unit", "id-1", 301); }, "initAd", "(Ljava/lang/String;Ljava/lang/String;I)V",
         {std::string("unit"), std::string("id-1"), 301}},
        {[] { AdBridge::jisReady("unit"); }, "isReady", "(Ljava/lang/String;)Z", {k}},
        {[] { AdBridge::jpreload("unit"); }, "preload", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jshow("unit"); }, "show", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jshowVideo("unit"); }, "show", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jshowAlpha("unit", 0.5f); }, "showAlpha", "(Ljava/lang/String;F)V", {k, 0.5f}},
        {[] { AdBridge::jshowBanner("unit"); }, "showBanner", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jhideBanner("unit"); }, "hideBanner", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jcancelLoaded("unit"); }, "cancelLoaded", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jnativeAdShow("unit"); }, "nativeAdShow", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jnativeAdClicked("unit"); }, "nativeAdClicked", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jnativeAdClosed("unit"); }, "nativeAdClosed", "(Ljava/lang/String;)V", {k}},
        {[] { AdBridge::jniTools("unit", "anything"); }, "anything", "(Ljava/lang/String;)V", {k}},
    };
    for (const Case& c : cases) {
        registry()->calls.clear();
        c.call();
        ASSERT_EQ(registry()->calls.size(), 1u) << c.method;
        const eng::JavaCall& got = registry()->calls[0];
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.signature, c.signature);
        EXPECT_EQ(got.args, c.args) << c.method;
        EXPECT_EQ(got.cls, game::kAdBridgeClass);
    }
}

// With nothing registered, a query answers false and a command is dropped, and the layer has to
// get through a whole preload and show on top of that.
TEST_F(AdBridgeTest, AHostWithoutTheMethodsIsHarmless) {
    registry()->clear();
    EXPECT_FALSE(AdBridge::jisReady("unit"));
    AdBridge::jpreload("unit");
    initLayer();
    utils()->getInterstitialAdUtils()->preload("Inter");
    // Longer than the 45 s load timeout, so the timers of the unanswered requests have run out
    // before the show.
    advance(60);
    int done = 0;
    AdUtils::instance()->getInterstitialAdUtils()->show("Inter", [&] { ++done; });
    EXPECT_EQ(done, 0); // went to a host that never answers
    // The flag stays set because no close report arrives to clear it; the done callback waits for
    // the same report.
    EXPECT_TRUE(AdUtils::instance()->getAdShowing());
}

// Sends each keyed report with an unknown, an empty and a null key, and the failure report also
// with a null message. None may crash or touch a real unit.
TEST_F(AdBridgeTest, CallbacksForUnknownKeysChangeNothing) {
    initLayer();
    const int before = adapter("int_a")->state;
    for (const char* key : {"nobody", "", static_cast<const char*>(nullptr)}) {
        AdBridgeJni_nativeOnAdStartLoading(key);
        AdBridgeJni_nativeOnAdLoaded(key);
        AdBridgeJni_nativeOnAdLoadFailed(key, nullptr);
        AdBridgeJni_nativeOnAdContinueLoading(key);
        AdBridgeJni_nativeOnChangeLoaded2Failed(key);
        AdBridgeJni_nativeOnAdShow(key);
        AdBridgeJni_nativeOnAdClicked(key);
        AdBridgeJni_nativeOnAdClosed(key);
        AdBridgeJni_nativeOnVideoAdRewardGot(key);
    }
    AdBridgeJni_nativeOnPauseGameByAd();
    EXPECT_EQ(adapter("int_a")->state, before);
    // Before the layer exists, or after it is gone, reports are dropped too.
    AdUtils::release();
    AdBridgeJni_nativeOnAdLoaded("int_a");
    EXPECT_EQ(AdUtils::existing(), nullptr);
}

// Only the state and the time of a failure are recorded. The second message is not valid UTF-8,
// and it must still lead to the same result as the plain one. The clock stands still between the
// reports, so both fail times are equal.
TEST_F(AdBridgeTest, LoadFailedMessageIsNotKept) {
    initLayer();
    AdBridgeJni_nativeOnAdLoadFailed("int_a", "no fill");
    const int32_t t1 = adapter("int_a")->failTime;
    AdBridgeJni_nativeOnAdLoadFailed("int_c", "\xff\xfe broken utf-8 and a very long text ...............");
    EXPECT_EQ(adapter("int_a")->state, adapter("int_c")->state);
    EXPECT_EQ(adapter("int_c")->failTime, t1);
}

// The wait lasts half a second and a new request starts it afresh instead of adding a second one.
TEST_F(AdBridgeTest, ShowvuRestartsItsWaitOnTheRunningScene) {
    eng::Director::instance()->runWithScene(eng::Scene::create());
    int house = 0;
    AdHooks::houseInterstitial() = [&] { ++house; };
    AdBridgeJni_nativeShowvu();
    advance(0.3);
    AdBridgeJni_nativeShowvu();
    // 0.7 s after the first request but only 0.4 s after the second. Without the restart the hook
    // would have run at 0.5 s.
    advance(0.4);
    EXPECT_EQ(house, 0);
    advance(0.1);
    EXPECT_EQ(house, 1);
    // The wait fires once and does not repeat.
    advance(5);
    EXPECT_EQ(house, 1);
    // Replacing the scene drops a pending wait.
    AdBridgeJni_nativeShowvu();
    // The wait belongs to the scene it was started on, so it goes away with that scene and does
    // not move to the new one.
    eng::Director::instance()->replaceScene(eng::Scene::create());
    advance(1);
    EXPECT_EQ(house, 1);
    expectSchedulerEmpty_ = false; // the running scene is the director's
}

// The wait needs a running scene to hang on. One second is twice its length, so a wait started
// elsewhere would show.
TEST_F(AdBridgeTest, ShowvuWithoutASceneDoesNothing) {
    int house = 0;
    AdHooks::houseInterstitial() = [&] { ++house; };
    AdBridgeJni_nativeShowvu();
    advance(1);
    EXPECT_EQ(house, 0);
}

TEST_F(AdBridgeTest, CountersForMilestones) {
    // Starts from a stored 9, so the result of 10 proves that the count goes on from the settings
    // rather than from zero.
    eng::Settings::instance().setInt("Vu_InterNum", 9);
    int inter = 0, clicks = 0;
    int seenAtHook = 0;
    AdHooks::interShown() = [&] {
        ++inter;
        // Reads the setting from inside the hook, because a hook that looks for a milestone must
        // see the count with the current show included.
        seenAtHook = eng::Settings::instance().getInt("Vu_InterNum");
    };
    AdHooks::bannerClicked() = [&] { ++clicks; };
    AdBridgeJni_nativeshowInterSuccess();
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_InterNum"), 10);
    EXPECT_EQ(seenAtHook, 10); // incremented before the hook runs
    EXPECT_EQ(inter, 1);
    AdBridgeJni_nativeBannerClick();
    AdBridgeJni_nativeBannerClick();
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_BannerClickNum"), 2);
    EXPECT_EQ(clicks, 2);
    // Without hooks the counters still count.
    AdHooks::clear();
    // The hook is empty after the clear, so the report has to skip the call and still store the
    // count.
    AdBridgeJni_nativeshowInterSuccess();
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_InterNum"), 11);
}

TEST_F(AdBridgeTest, ResumeSlyDispatchesItsEvent) {
    int got = 0;
    // The event name is spelled "resumSly"; a subscriber that uses another spelling receives
    // nothing.
    eng::EventSubscription sub("resumSly", [&](void* data) {
        ++got;
        EXPECT_EQ(data, nullptr);
    });
    AdBridgeJni_resumeSly();
    EXPECT_EQ(got, 1);
}

// Building the layer must announce each entry of "app_ids" with its platform number and each unit
// of "sdk_ids" with its id and type.
TEST_F(AdBridgeTest, InitAnnouncesPlatformsAndUnits) {
    initLayer();
    auto platforms = sim().platforms();
    // Sorting keeps the test independent of the order in which the platforms are announced.
    std::sort(platforms.begin(), platforms.end());
    ASSERT_EQ(platforms.size(), 2u);
    EXPECT_EQ(platforms[0], std::make_pair(std::string("app-admob"), 0));
    EXPECT_EQ(platforms[1], std::make_pair(std::string("app-fb"), 2));
    // Two interstitials, two videos and two banners in the standard configuration.
    EXPECT_EQ(sim().units().size(), 6u);
    EXPECT_EQ(sim().unit("vid_v")->unitId, "vu-vid");
    EXPECT_EQ(sim().unit("vid_v")->type, 301);
}

} // namespace
