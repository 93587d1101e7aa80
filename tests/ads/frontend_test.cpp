// The front-ends the game calls: interstitial show with its gap and delay,
// rewarded videos, and the self-refreshing banner.

#include "AdTestSupport.h"

#include <functional>

using namespace adtest;

namespace {

class AdFrontEndTest : public AdTest {
protected:
    InterstitialAdUtils* inter() { return utils()->getInterstitialAdUtils(); }
    VideoAdUtils* video() { return utils()->getVideoAdUtils(); }
    BannerAdUtils* banner() { return utils()->getBannerAdUtils(); }

    // One loaded interstitial unit "i", shown 2 s after each request.
    void initDelayedInterstitial() {
        sim().setDefaultProfile(silentProfile());
        initLayer(R"({"ad":{"global":{"showGap":30},"ids":{"app_ids":[],"sdk_ids":[{"k":"i","t":102,"id":"x"}]},
          "interstitials":{"Inter":{"ctrl":{"delay":{"min":2,"max":2}},"configs":[{"p":1,"ik":"i"}]}},
          "videos":{},"banners":{"ctrl":{},"configs":[]}}})");
        sim().forceLoaded("i");
    }
};

TEST_F(AdFrontEndTest, InterstitialShowsThenTheGapRefusesTheNext) {
    SimAdNetwork::Profile p;
    p.loadLatency = 1;
    p.showDelay = 0.5;
    p.watchSeconds = 4;
    sim().setDefaultProfile(p);
    initLayer();
    inter()->preload("Inter");
    advance(2);
    EXPECT_TRUE(inter()->isReady("Inter"));

    int done = 0;
    inter()->show("Inter", [&] { ++done; });
    // Both units loaded: the show goes to the first in the runner's order,
    // int_c (priority 2).
    EXPECT_EQ(hostCalls("show", "int_c"), 1u);
    EXPECT_EQ(hostCalls("show", "int_a"), 0u);
    EXPECT_TRUE(utils()->getAdShowing());
    advance(4.4);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(utils()->getAdShowing());
    advance(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(utils()->getAdShowing());

    // Within the 30 s gap of that close: refused at once, inside show().
    inter()->preload("Inter");
    advance(29.8);
    int refused = 0;
    inter()->show("Inter", [&] {
        ++refused;
        EXPECT_TRUE(utils()->getAdShowing()); // cleared right after the completion
    });
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(utils()->getAdShowing());
    EXPECT_EQ(hostCalls("show", "int_c"), 1u);
    advance(0.2);
    inter()->show("Inter", [&] { ++done; });
    EXPECT_EQ(hostCalls("show", "int_c"), 2u);
}

TEST_F(AdFrontEndTest, InterstitialDelayHoldsTheShowWithAdShowingSet) {
    initDelayedInterstitial();
    int done = 0;
    inter()->show("Inter", [&] { ++done; });
    EXPECT_TRUE(utils()->getAdShowing());
    advance(1.9);
    EXPECT_EQ(hostCalls("show", "i"), 0u);
    EXPECT_TRUE(utils()->getAdShowing());
    advance(0.1);
    EXPECT_EQ(hostCalls("show", "i"), 1u);
    AdBridgeJni_nativeOnAdShow("i");
    AdBridgeJni_nativeOnAdClosed("i");
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(utils()->getAdShowing());
}

TEST_F(AdFrontEndTest, RequestReplacingADelayedShowRunsTheReplacedCompletionAtOnce) {
    initDelayedInterstitial();
    int first = 0, second = 0;
    inter()->show("Inter", [&] { ++first; });
    advance(1);
    inter()->show("Inter", [&] { ++second; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(utils()->getAdShowing());
    advance(1.9);
    EXPECT_EQ(hostCalls("show", "i"), 0u);
    advance(0.1); // 2 s after the second request
    EXPECT_EQ(hostCalls("show", "i"), 1u);
    AdBridgeJni_nativeOnAdShow("i");
    AdBridgeJni_nativeOnAdClosed("i");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    advance(10);
    EXPECT_EQ(hostCalls("show", "i"), 1u);
}

TEST_F(AdFrontEndTest, PendingDelayedShowDiesWithTheLayer) {
    initLayer(R"({"ad":{"global":{"showGap":30},"ids":{"app_ids":[],"sdk_ids":[{"k":"i","t":100,"id":"x"}]},
      "interstitials":{"Inter":{"ctrl":{"delay":{"min":5,"max":5}},"configs":[{"p":1,"ik":"i"}]}},
      "videos":{},"banners":{"ctrl":{},"configs":[]}}})");
    inter()->show("Inter", [] {});
    AdUtils::release();
    advance(10);
    EXPECT_EQ(hostCalls("show", "i"), 0u);
}

TEST_F(AdFrontEndTest, UnknownPlacesAndNoConfiguration) {
    // Before init: every place is unknown.
    int done = 0, reward = 0;
    video()->showVideo("Video", [&] { ++done; }, [&] { ++reward; });
    EXPECT_EQ(reward, 1);
    inter()->show("Inter", [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(utils()->getAdShowing());
    EXPECT_FALSE(inter()->isReady("Inter"));
    EXPECT_FALSE(video()->isReady("Video"));
    inter()->preload("Inter");
    video()->preload("Video");

    // A missing file leaves the layer empty.
    utils()->init();
    video()->showVideo("Video", [&] { ++done; }, [&] { ++reward; });
    EXPECT_EQ(reward, 2);
    advance(60);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(hostCalls("preload"), 0u);
}

TEST_F(AdFrontEndTest, VideoWithoutAPassingUnitRewardsAtOnce) {
    initLayer(R"({"ad":{"global":{"showGap":0},"ids":{"app_ids":[],"sdk_ids":[{"k":"v","t":301,"id":"x"}]},
      "interstitials":{},"videos":{"Video":{"ctrl":{"d":99999},"configs":[{"p":1,"ik":"v"}]},
                                    "Open":{"ctrl":{},"configs":[{"p":1,"ik":"v"}]}},
      "banners":{"ctrl":{},"configs":[]}}})");
    int done = 0, reward = 0;
    video()->showVideo("Video", [&] { ++done; }, [&] { ++reward; });
    EXPECT_EQ(reward, 1);
    EXPECT_EQ(hostCalls("show"), 0u);
    // A passing unit goes to the host even when not loaded; the host closes
    // it without a reward and only the completion runs.
    video()->showVideo("Open", [&] { ++done; }, [&] { ++reward; });
    EXPECT_EQ(hostCalls("show", "v"), 1u);
    advance(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(reward, 1);
}

// A host that takes a show and never reports anything about it.
class AdShowBoundTest : public AdFrontEndTest {
protected:
    void SetUp() override {
        AdFrontEndTest::SetUp();
        SimAdNetwork::Profile p;
        p.loadLatency = 1;
        p.silentShowRate = 1.0;
        sim().setDefaultProfile(p);
        initLayer();
        inter()->preload("Inter");
        video()->preload("Video");
        advance(2);
    }
    // Starts a show of each kind; `done`/`reward` count the callbacks.
    void start(bool isVideo) {
        if (isVideo) video()->showVideo("Video", [this] { ++done; }, [this] { ++reward; });
        else inter()->show("Inter", [this] { ++done; });
    }
    int done = 0, reward = 0;
};

TEST_F(AdShowBoundTest, UnacknowledgedShowEndsAsClosedWithoutARewardOnce) {
    for (const bool isVideo : {false, true}) {
        done = reward = 0;
        const char* key = isVideo ? "vid_v" : "int_c";
        start(isVideo);
        ASSERT_EQ(hostCalls("show", key), 1u) << key;
        utils()->setAdShowing(true);
        advance(9.9);
        EXPECT_EQ(done, 0) << key;
        advance(0.1);
        EXPECT_EQ(done, 1) << key;
        EXPECT_EQ(reward, 0) << key;
        EXPECT_FALSE(utils()->getAdShowing()) << key;
        EXPECT_EQ(adapter(key)->state, AdAdapter::kStateClosed) << key;
        // Late reports of the ended show grant nothing and end nothing again.
        AdBridgeJni_nativeOnAdShow(key);
        AdBridgeJni_nativeOnVideoAdRewardGot(key);
        AdBridgeJni_nativeOnAdClosed(key);
        advance(30);
        EXPECT_EQ(done, 1) << key;
        EXPECT_EQ(reward, 0) << key;
    }
}

TEST_F(AdShowBoundTest, AcknowledgedShowsWaitAndOnlyForegroundTimeCounts) {
    struct Case {
        const char* what;
        std::function<void()> during; // runs 1 s after the show request
        double endsAfter;              // seconds after the request; < 0: never on its own
    };
    const Case cases[] = {
        {"shown, then no close for a minute", [] { AdBridgeJni_nativeOnAdShow("vid_v"); }, -1},
        {"clicked", [] { AdBridgeJni_nativeOnAdClicked("vid_v"); }, -1},
        {"thirty seconds in the background",
         [this] {
             eng::Director::instance()->pause();
             advance(30);
             eng::Director::instance()->resume();
         },
         40},
        {"load failure reported", [] { AdBridgeJni_nativeOnAdLoadFailed("vid_v", "show failed"); }, 1},
    };
    for (const Case& c : cases) {
        done = reward = 0;
        sim().forceLoaded("vid_v");
        start(true);
        const double t0 = eng::Director::instance()->totalTime();
        advance(1);
        c.during();
        while (done == 0 && eng::Director::instance()->totalTime() - t0 < 60) advance(0.1);
        const double took = eng::Director::instance()->totalTime() - t0;
        if (c.endsAfter < 0) {
            EXPECT_EQ(done, 0) << c.what;
            AdBridgeJni_nativeOnAdClosed("vid_v");
        } else {
            EXPECT_NEAR(took, c.endsAfter, 0.15) << c.what;
        }
        EXPECT_EQ(done, 1) << c.what;
        EXPECT_EQ(reward, 0) << c.what;
    }
}

TEST_F(AdFrontEndTest, VideoRewardThenClose) {
    SimAdNetwork::Profile p;
    p.loadLatency = 1;
    p.watchSeconds = 15;
    sim().setDefaultProfile(p);
    initLayer();
    video()->preload("Video");
    advance(2);
    EXPECT_TRUE(video()->isReady("Video"));
    int done = 0, reward = 0;
    video()->showVideo("Video", [&] { ++done; }, [&] { ++reward; });
    EXPECT_EQ(hostCalls("show", "vid_v"), 1u);
    advance(16);
    EXPECT_EQ(reward, 1);
    EXPECT_EQ(done, 1);
    // Videos start no show gap.
    EXPECT_EQ(AdHelper::instance()->getLastAdCloseTime(), 0);
}

TEST_F(AdFrontEndTest, InterstitialPreloadHonoursTheActivitySwitch) {
    sim().setDefaultProfile(silentProfile());
    initLayer();
    utils()->setInterstitialAdActive(false);
    inter()->preload("Inter");
    EXPECT_EQ(hostCalls("preload", "int_a") + hostCalls("preload", "int_c"), 0u);
    utils()->setInterstitialAdActive(true);
    inter()->preload("Inter");
    EXPECT_EQ(hostCalls("preload", "int_a") + hostCalls("preload", "int_c"), 2u);
}

TEST_F(AdFrontEndTest, BannerShowsTheBestLoadedUnitAndReplacesItOnlyWhenSpentOrBettered) {
    sim().setDefaultProfile(silentProfile());
    initLayer(); // banner units: ban_f priority 3, ban_a priority 1
    EXPECT_EQ(hostCalls("preload", "ban_f"), 1u);
    EXPECT_EQ(hostCalls("preload", "ban_a"), 1u);
    EXPECT_EQ(hostCalls("showBanner"), 0u);

    // The unit that reported loaded is shown, not one the host does not hold.
    AdBridgeJni_nativeOnAdLoaded("ban_a");
    ASSERT_EQ(hostCalls("showBanner"), 1u);
    EXPECT_EQ(hostCalls("showBanner", "ban_a"), 1u);
    EXPECT_EQ(banner()->getCurrent()->getPriority(), 1);

    // While the current banner is ready, a load of the same or a lower
    // priority changes nothing.
    AdBridgeJni_nativeOnAdLoaded("ban_a");
    EXPECT_EQ(hostCalls("showBanner"), 1u);

    // A loaded banner of a higher priority replaces it.
    AdBridgeJni_nativeOnAdLoaded("ban_f");
    EXPECT_EQ(hostCalls("hideBanner", "ban_a"), 1u);
    EXPECT_EQ(hostCalls("showBanner", "ban_f"), 1u);
    EXPECT_EQ(banner()->getCurrent()->getPriority(), 3);
    AdBridgeJni_nativeOnAdLoaded("ban_a");
    EXPECT_EQ(hostCalls("showBanner"), 2u);

    // Once the host reports the current banner shown, the next load report
    // shows the best loaded one: ban_a (ban_f is spent).
    AdBridgeJni_nativeOnAdShow("ban_f");
    AdBridgeJni_nativeOnAdLoaded("ban_a");
    EXPECT_EQ(hostCalls("showBanner"), 3u);
    EXPECT_EQ(hostCalls("hideBanner", "ban_f"), 1u);
    EXPECT_EQ(sim().callsTo("showBanner").back().args[0], eng::JavaArg(std::string("ban_a")));
}

TEST_F(AdFrontEndTest, BannerOfACooledTypeWaitsAfterAFailure) {
    sim().setDefaultProfile(silentProfile());
    initLayer(); // ban_f is of type 401, ban_a of type 400; refresh every 45 s
    AdBridgeJni_nativeOnAdLoadFailed("ban_f", "no fill");
    AdBridgeJni_nativeOnAdLoadFailed("ban_a", "no fill");
    advance(90); // refreshes at 45 s and 90 s
    EXPECT_EQ(hostCalls("preload", "ban_a"), 3u);
    EXPECT_EQ(hostCalls("preload", "ban_f"), 1u);
    advance(45); // 135 s after the failure
    EXPECT_EQ(hostCalls("preload", "ban_f"), 2u);
}

TEST_F(AdFrontEndTest, BannerRefreshIntervalHasAFloorOfThirtySeconds) {
    struct Case {
        const char* bci;
        float interval;
    };
    const Case cases[] = {{R"(,"bci":10)", 30.0f}, {R"(,"bci":90)", 90.0f}, {"", 60.0f}, {R"(,"bci":45)", 45.0f}};
    for (const Case& c : cases) {
        AdUtils::release();
        AdConfigManager::release();
        sim().clearCalls();
        sim().setDefaultProfile(silentProfile());
        initLayer(std::string(R"({"ad":{"global":{"showGap":0)") + c.bci +
                  R"(},"ids":{"app_ids":[],"sdk_ids":[{"k":"b","t":400,"id":"x"}]},
          "interstitials":{},"videos":{},"banners":{"ctrl":{},"configs":[{"p":1,"ik":"b"}]}}})");
        EXPECT_FLOAT_EQ(banner()->refreshInterval(), c.interval) << c.bci;
        EXPECT_EQ(hostCalls("preload", "b"), 1u) << c.bci;
        advance(c.interval - 0.1);
        EXPECT_EQ(hostCalls("preload", "b"), 1u) << c.bci;
        advance(0.1);
        EXPECT_EQ(hostCalls("preload", "b"), 2u) << c.bci;
        advance(c.interval);
        EXPECT_EQ(hostCalls("preload", "b"), 3u) << c.bci;
    }
}

TEST_F(AdFrontEndTest, HiddenBannerStopsRefreshingUntilShownAgain) {
    sim().setDefaultProfile(silentProfile());
    initLayer();
    AdBridgeJni_nativeOnAdLoaded("ban_a");
    ASSERT_NE(banner()->getCurrent(), nullptr);
    banner()->hide();
    EXPECT_EQ(hostCalls("hideBanner", "ban_a"), 1u);
    EXPECT_EQ(hostCalls("hideBanner", "ban_f"), 1u);
    EXPECT_EQ(banner()->getCurrent(), nullptr);
    const size_t preloads = hostCalls("preload");
    advance(120);
    EXPECT_EQ(hostCalls("preload"), preloads);
    AdBridgeJni_nativeOnAdLoaded("ban_a"); // not enabled: ignored
    EXPECT_EQ(hostCalls("showBanner"), 1u);
    banner()->show();
    EXPECT_TRUE(banner()->isEnabled());
    EXPECT_EQ(hostCalls("showBanner"), 2u);
}

TEST_F(AdFrontEndTest, ReinitReplacesAdaptersAndRunners) {
    sim().setDefaultProfile(silentProfile());
    initLayer();
    const size_t controllers = utils()->controllers().size();
    utils()->init();
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(utils()->controllers().size(), controllers);
    EXPECT_EQ(utils()->adapters().size(), 6u);
    EXPECT_EQ(sim().platforms().size(), 4u); // two platforms, announced twice
}

} // namespace
