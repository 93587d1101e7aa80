// Lanes of the preloader and the runner's choices.

#include "AdTestSupport.h"

#include "engine/base/Events.h"

#include <vector>

using namespace adtest;

namespace {

// A video place built from (key, type, priority) triples.
struct U {
    const char* key;
    int type;
    int priority;
};

std::string videoConfig(std::initializer_list<U> units) {
    std::string sdk, configs;
    for (const U& u : units) {
        if (!sdk.empty()) sdk += ",";
        if (!configs.empty()) configs += ",";
        sdk += std::string(R"({"k":")") + u.key + R"(","t":)" + std::to_string(u.type) + R"(,"id":"x"})";
        configs += R"({"p":)" + std::to_string(u.priority) + R"(,"ik":")" + u.key + R"("})";
    }
    return R"({"ad":{"global":{"showGap":0},"ids":{"app_ids":[],"sdk_ids":[)" + sdk +
           R"(]},"interstitials":{},"videos":{"Video":{"ctrl":{},"configs":[)" + configs +
           R"(]}},"banners":{"ctrl":{},"configs":[]}}})";
}

class AdPreloaderTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        sim().setDefaultProfile(silentProfile());
    }
    void init(std::initializer_list<U> units) {
        initLayer(videoConfig(units));
        finished_ = eng::EventSubscription("AD_PRELOAD_FINISHED", [this](void*) { ++finishedCount; });
    }
    AdAdapterRunner* runner() { return utils()->getVideoAdUtils()->getRunnerForPlace("Video"); }
    AdPreloader* preloader() { return runner()->getPreloader(); }
    void hostLoaded(const char* key) {
        sim().forceLoaded(key);
        AdBridgeJni_nativeOnAdLoaded(key);
    }
    size_t preloads(const char* key) { return hostCalls("preload", key); }

    int finishedCount = 0;

private:
    eng::EventSubscription finished_;
};

TEST_F(AdPreloaderTest, LanesPerTypeAdvanceIndependently) {
    init({{"v5", 301, 5}, {"v3", 301, 3}, {"w4", 302, 4}});
    ASSERT_EQ(preloader()->heads.size(), 2u);
    EXPECT_EQ(preloader()->heads[0]->getConfig()->unit->key, "v5");
    EXPECT_EQ(preloader()->heads[1]->getConfig()->unit->key, "w4");
    runner()->preloadWithQueue();
    EXPECT_EQ(preloads("v5"), 1u);
    EXPECT_EQ(preloads("w4"), 1u);
    EXPECT_EQ(preloads("v3"), 0u);
    hostLoaded("v5");
    EXPECT_EQ(preloads("v3"), 1u);
    EXPECT_EQ(preloader()->loading.size(), 2u); // w4 and v3
    AdBridgeJni_nativeOnAdLoadFailed("w4", "no fill");
    hostLoaded("v3");
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(preloader()->working);
    EXPECT_EQ(preloader()->loaded.size(), 2u);
    EXPECT_EQ(preloader()->failed.size(), 1u);
}

TEST_F(AdPreloaderTest, ALoadedAdmobVideoSkipsTheNextAdmobVideo) {
    init({{"v5", 300, 5}, {"v3", 300, 3}, {"w4", 302, 4}});
    runner()->preloadWithQueue();
    hostLoaded("v5");
    EXPECT_EQ(preloads("v3"), 0u);
    EXPECT_EQ(finishedCount, 0); // w4 still loading
    AdBridgeJni_nativeOnAdLoadFailed("w4", "");
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(AdPreloaderTest, EnoughLoadedAdsOfHigherPriorityStopTheLane) {
    init({{"v5", 301, 5}, {"v4", 301, 4}, {"v3", 301, 3}});
    runner()->preloadWithQueue();
    hostLoaded("v5");
    EXPECT_EQ(preloads("v4"), 1u);
    hostLoaded("v4");
    EXPECT_EQ(preloads("v3"), 0u);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(preloader()->working);
}

TEST_F(AdPreloaderTest, FailuresAndTimeOutsMoveTheLaneOn) {
    init({{"v5", 301, 5}, {"v4", 301, 4}, {"v3", 301, 3}});
    runner()->preloadWithQueue();
    AdBridgeJni_nativeOnAdLoadFailed("v5", "x");
    EXPECT_EQ(preloads("v4"), 1u);
    advance(45); // v4 never answers
    EXPECT_EQ(preloads("v3"), 1u);
    EXPECT_EQ(preloader()->timedOut.size(), 1u);
    EXPECT_EQ(preloader()->failed.size(), 2u);
    hostLoaded("v3");
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(AdPreloaderTest, RequestDelayedAdmobVideoHoldsItsLane) {
    init({{"a5", 300, 5}, {"a3", 300, 3}});
    runner()->preloadWithQueue();
    advance(10);
    EXPECT_EQ(preloader()->delayed.size(), 1u);
    EXPECT_EQ(preloads("a3"), 0u);
    hostLoaded("a5"); // the final outcome of a delayed unit still counts
    EXPECT_EQ(preloads("a3"), 0u); // and then the AdMob rule skips a3
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(AdPreloaderTest, RequestDelayedOtherVideoLetsTheLaneGoOn) {
    init({{"v5", 301, 5}, {"v3", 301, 3}});
    runner()->preloadWithQueue();
    advance(10);
    EXPECT_EQ(preloads("v3"), 1u);
    hostLoaded("v3");
    EXPECT_EQ(finishedCount, 0); // v5 is still delayed
    hostLoaded("v5");
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(AdPreloaderTest, StartDuringAPassRestartsOnlyWhenAStateAsksForIt) {
    init({{"v5", 301, 5}});
    // A unit that loaded recently and then failed reports 5: nothing to refresh.
    hostLoaded("v5");
    AdBridgeJni_nativeOnChangeLoaded2Failed("v5");
    sim().forceLoaded("v5", false);
    runner()->preloadWithQueue();
    EXPECT_TRUE(preloader()->working);
    EXPECT_EQ(preloads("v5"), 1u);
    runner()->preloadWithQueue();
    EXPECT_EQ(preloads("v5"), 1u);
    AdBridgeJni_nativeOnAdStartLoading("v5"); // state 2: still nothing to refresh
    runner()->preloadWithQueue();
    EXPECT_EQ(preloads("v5"), 1u);
    // Loading for an hour is no reason to restart either: the load is left alone.
    eng::Clock::advance(3600);
    runner()->preloadWithQueue();
    EXPECT_EQ(preloads("v5"), 1u);
    EXPECT_EQ(hostCalls("cancelLoaded"), 0u);
    // The host holds the unit without having said so: state 4 restarts the
    // pass, which finds the unit loaded and ends.
    sim().forceLoaded("v5");
    runner()->preloadWithQueue();
    EXPECT_EQ(preloader()->loaded.size(), 1u);
    EXPECT_FALSE(preloader()->working);
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(AdPreloaderTest, RepeatedRequestsLeaveALoadInFlightAlone) {
    // A slow network: every load takes 4 s, and the game asks for "Video" at
    // the end of every touch, here every 2 s for a minute.
    SimAdNetwork::Profile slow;
    slow.loadLatency = 4;
    sim().setDefaultProfile(slow);
    init({{"v5", 301, 5}, {"w4", 302, 4}});
    for (int i = 0; i < 30; ++i) {
        utils()->getVideoAdUtils()->preload("Video");
        advance(2);
    }
    for (const char* key : {"v5", "w4"}) {
        EXPECT_EQ(preloads(key), 1u) << key;
        EXPECT_EQ(adapter(key)->loadedTime, kStartMillis / 1000 + 4) << key;
    }
    EXPECT_EQ(hostCalls("cancelLoaded"), 0u);
    EXPECT_FALSE(preloader()->working);
}

TEST_F(AdPreloaderTest, AShownUnitLeavesTheLoadedList) {
    init({{"v5", 301, 5}, {"v4", 301, 4}, {"v3", 301, 3}});
    runner()->preloadWithQueue();
    hostLoaded("v5");
    // v5 is shown while v4 loads: the lane then counts one loaded unit fewer.
    runner()->getControllers()[0]->showVideo(nullptr, nullptr);
    AdBridgeJni_nativeOnAdShow("v5");
    EXPECT_TRUE(preloader()->loaded.empty());
    EXPECT_EQ(preloads("v3"), 0u); // onShow starts nothing by itself
    hostLoaded("v4");
    EXPECT_EQ(preloads("v3"), 1u);
}

TEST_F(AdPreloaderTest, OutcomesOfUnitsNotWaitedForAreIgnored) {
    init({{"v5", 301, 5}, {"v3", 301, 3}});
    hostLoaded("v3"); // no pass yet
    EXPECT_TRUE(preloader()->loaded.empty());
    runner()->preloadWithQueue();
    AdBridgeJni_nativeOnAdLoadFailed("v3", "late"); // v3 is not loading in this pass
    EXPECT_TRUE(preloader()->failed.empty());
}

TEST_F(AdPreloaderTest, ShowChoicePrefersALoadedUnitInTheRunnersOrder) {
    const std::string config = R"({"ad":{"global":{"showGap":0},"ids":{"app_ids":[],"sdk_ids":[
        {"k":"p1","t":301,"id":"a"},{"k":"p2","t":301,"id":"b"},{"k":"p3","t":302,"id":"c"}]},
      "interstitials":{},
      "videos":{"Video":{"ctrl":{},"configs":[{"p":2,"ik":"p2"},{"p":1,"ik":"p1","ctrl":{"d":99999}},{"p":3,"ik":"p3"}]},
                "Open":{"ctrl":{},"configs":[{"p":2,"ik":"p2"},{"p":1,"ik":"p1"},{"p":3,"ik":"p3"}]}},
      "banners":{"ctrl":{},"configs":[]}}})";
    struct Case {
        std::vector<const char*> loaded;
        int open, video; // priority chosen at "Open" and at "Video" (whose p1 never passes)
    };
    const Case cases[] = {
        {{}, 1, 2},           // nothing loaded: the smallest passing priority still goes to the host
        {{"p1"}, 1, 2},       // a loaded unit whose condition fails is not chosen
        {{"p2"}, 2, 2},
        {{"p1", "p2"}, 2, 2}, // the first loaded one in the runner's (descending) order
        {{"p1", "p3"}, 3, 3},
        {{"p1", "p2", "p3"}, 3, 3},
    };
    auto fresh = [&] {
        AdUtils::release();
        AdConfigManager::release();
        for (const char* key : {"p1", "p2", "p3"}) sim().forceLoaded(key, false);
        initLayer(config);
    };
    for (const Case& c : cases) {
        fresh();
        AdAdapterRunner* open = utils()->getVideoAdUtils()->getRunnerForPlace("Open");
        ASSERT_EQ(open->getControllers().size(), 3u);
        for (const char* key : c.loaded) hostLoaded(key);
        EXPECT_EQ(open->getMaxPriorityReadyAdapterController()->getPriority(), c.open) << c.loaded.size();
        EXPECT_EQ(runner()->getMaxPriorityReadyAdapterController()->getPriority(), c.video) << c.loaded.size();
    }
    // Readiness counts only units whose condition passes.
    fresh();
    hostLoaded("p1");
    EXPECT_FALSE(runner()->hasReadyAd());
    EXPECT_TRUE(utils()->getVideoAdUtils()->getRunnerForPlace("Open")->hasReadyAd());
}

TEST_F(AdPreloaderTest, InterstitialPassesOfEveryTypeReachTheirEnd) {
    initLayer(R"({"ad":{"global":{"showGap":0},"ids":{"app_ids":[],"sdk_ids":[
        {"k":"i100","t":100,"id":"a"},{"k":"i101","t":101,"id":"b"},{"k":"i102","t":102,"id":"c"},{"k":"i103","t":103,"id":"d"}]},
      "interstitials":{"Inter":{"ctrl":{},"configs":[{"p":4,"ik":"i100"},{"p":3,"ik":"i101"},{"p":2,"ik":"i102"},{"p":1,"ik":"i103"}]}},
      "videos":{},"banners":{"ctrl":{},"configs":[]}}})");
    finishedCount = 0;
    eng::EventSubscription finished("AD_PRELOAD_FINISHED", [this](void*) { ++finishedCount; });
    AdPreloader* p = utils()->getInterstitialAdUtils()->getRunnerForPlace("Inter")->getPreloader();
    utils()->getInterstitialAdUtils()->preload("Inter");
    ASSERT_EQ(p->loading.size(), 4u);
    hostLoaded("i100");
    AdBridgeJni_nativeOnAdLoadFailed("i101", "no fill");
    hostLoaded("i102");
    EXPECT_EQ(finishedCount, 0);
    advance(45); // i103 never answers
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(p->working);
    EXPECT_EQ(p->loaded.size(), 2u);
    EXPECT_EQ(p->failed.size(), 2u);
    EXPECT_EQ(p->timedOut.size(), 1u);
}

TEST_F(AdPreloaderTest, PreloaderNamesFollowOneSequence) {
    eng::RefPtr<AdPreloader> a = AdPreloader::create();
    eng::RefPtr<AdPreloader> b = AdPreloader::create();
    EXPECT_EQ(a->name, "preloader_0");
    EXPECT_EQ(b->name, "preloader_1");
    EXPECT_EQ(a->preloadNeed, 2);
    EXPECT_FALSE(a->working);
}

} // namespace
