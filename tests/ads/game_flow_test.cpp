// The shipped "ad.json" driven the way the game drives it: the loading
// screen builds the layer and preloads "Inter"; a won level shows "Inter"; a
// continue or a wheel spin shows "Video"; the banner appears on its own.

#include "AdTestSupport.h"

using namespace adtest;

namespace {

class AdGameFlowTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        eng::Files::instance().setSearchPaths({std::string(GAME_SOURCE_DIR) + "/Resources"});
    }
};

TEST_F(AdGameFlowTest, ShippedConfigurationIsCompleteAndServesTheGame) {
    SimAdNetwork::Profile p;
    p.loadLatency = 2;
    p.watchSeconds = 10;
    sim().setDefaultProfile(p);
    utils()->init(); // the loading screen
    eng::AutoreleasePool::instance().drain();
    AdConfigManager* cfg = AdConfigManager::instance();
    ASSERT_TRUE(cfg->globalCondition);
    EXPECT_EQ(cfg->platforms.size(), 2u);
    EXPECT_EQ(cfg->units.size(), 5u);
    ASSERT_EQ(cfg->interstitialPlaces.count("Inter"), 1u);
    ASSERT_EQ(cfg->videoPlaces.count("Video"), 1u);
    ASSERT_TRUE(cfg->bannerPlace);
    // Every config entry of the file survived validation.
    EXPECT_EQ(cfg->interstitialPlaces.at("Inter")->configs.size(), 2u);
    EXPECT_EQ(cfg->videoPlaces.at("Video")->configs.size(), 2u);
    EXPECT_EQ(cfg->bannerPlace->configs.size(), 1u);
    EXPECT_EQ(sim().units().size(), 5u);

    InterstitialAdUtils* inter = utils()->getInterstitialAdUtils();
    VideoAdUtils* video = utils()->getVideoAdUtils();
    inter->preload("Inter");
    video->preload("Video");
    advance(5);
    EXPECT_EQ(sim().visibleBanners(), 1);
    EXPECT_TRUE(inter->isReady("Inter"));
    EXPECT_TRUE(video->isReady("Video"));

    // A won level.
    bool next = false;
    inter->show("Inter", [&] {
        next = true;
        inter->preload("Inter");
    });
    advance(11);
    EXPECT_TRUE(next);
    EXPECT_EQ(sim().stats().shows, 1);
    EXPECT_FALSE(utils()->getAdShowing());
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_InterNum"), 1);

    // A failed level continued by video.
    int reward = 0, closed = 0;
    video->showVideo("Video", [&] { ++closed; video->preload("Video"); }, [&] { ++reward; });
    advance(11);
    EXPECT_EQ(reward, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sim().stats().shows, 2);
}

} // namespace
