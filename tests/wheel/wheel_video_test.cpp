// The wheel behind a real rewarded video from the simulated ad network:
// a paid-out video spins the wheel (the close report that follows the reward
// changes nothing), a video closed early closes the wheel and gives nothing.

#include "wheel/WheelFixture.h"

#include "ads/AdConfigManager.h"
#include "ads/AdCondition.h"
#include "ads/AdUtils.h"
#include "ads/sim/SimAdNetwork.h"

#include <memory>

namespace test {
namespace {

class WheelVideoTest : public WheelTest {
protected:
    void TearDown() override {
        AdUtils::release();
        AdConfigManager::release();
        AdHelper::release();
        sim.reset();
        WheelTest::TearDown();
    }
    // The shipped "ad.json", a network answering with `rewardRate`, and a
    // loaded video; then level 2 above "levelad_pop", so the wheel is not free.
    bool startWithVideo(double rewardRate) {
        sim = std::make_unique<SimAdNetwork>(7);
        SimAdNetwork::Profile p;
        p.rewardRate = rewardRate;
        sim->setDefaultProfile(p);
        AdUtils::instance()->init();
        VideoAdUtils* v = AdUtils::instance()->getVideoAdUtils();
        v->preload(Slyder::kVideoPlace);
        advance(3);
        if (!v->isReady(Slyder::kVideoPlace)) return false;
        eng::Settings::instance().setInt("levelad_pop", 1);
        eng::Settings::instance().setInt("levelBest", 2);
        return start(2) && !scene->slyCharged;
    }
    int preloadsSoFar() const { return sim->stats().preloads; }

    std::unique_ptr<SimAdNetwork> sim;
};

TEST_F(WheelVideoTest, RewardSpinsTheWheelAndTheLaterCloseChangesNothing) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startWithVideo(1.0));
    const unsigned seed = 4;
    Slyder* wheel = openWheel(seed);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->segment(), -1) << "waits for the video";
    EXPECT_EQ(sim->stats().shows, 1);

    std::srand(seed);
    advance(6); // shown after 0.3 s, reward and close 5 s later
    EXPECT_EQ(sim->stats().rewards, 1);
    EXPECT_EQ(sim->stats().closes, 1);
    ASSERT_TRUE(wheelOpen()) << "the close after the reward must not take the wheel away";
    EXPECT_NE(mask(), nullptr);
    EXPECT_EQ(wheel->segment(), drawFor(seed));

    advance(14);
    EXPECT_FALSE(wheelOpen());
    EXPECT_EQ(GameState::instance()->giftKind, Slyder::giftKindOf(drawFor(seed)));
    EXPECT_EQ(mask(), nullptr);
}

TEST_F(WheelVideoTest, VideoClosedWithoutRewardClosesTheWheelAndGivesNothing) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startWithVideo(0.0));
    GameState* gs = GameState::instance();
    gs->wheelGiftKind = 0;
    const int preloads = preloadsSoFar();
    ASSERT_NE(openWheel(2), nullptr);
    ASSERT_NE(mask(), nullptr);

    advance(6);
    EXPECT_EQ(sim->stats().closes, 1);
    EXPECT_FALSE(wheelOpen());
    EXPECT_EQ(mask(), nullptr);
    EXPECT_GT(preloadsSoFar(), preloads) << "the next video is asked for";
    advance(15);
    EXPECT_EQ(gs->wheelGiftKind, 0);
    EXPECT_EQ(gs->giftKind, 0);
    EXPECT_FALSE(gs->giftPending);
}

TEST_F(WheelVideoTest, AVideoLoadedDuringTheLevelEnablesTheDisabledButton) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    sim = std::make_unique<SimAdNetwork>(7);
    AdUtils::instance()->init();
    eng::Settings::instance().setInt("levelad_pop", 1);
    eng::Settings::instance().setInt("levelBest", 2);
    ASSERT_TRUE(start(2));
    ASSERT_FALSE(scene->slyCharged);
    ASSERT_FALSE(scene->slyButton->isEnabled()) << "no charge and no video yet";

    // The host follows a video's load report with its "a video can be
    // offered" callback, which enables the button.
    VideoAdUtils* v = AdUtils::instance()->getVideoAdUtils();
    v->preload(Slyder::kVideoPlace);
    advance(3);
    ASSERT_TRUE(v->isReady(Slyder::kVideoPlace));
    EXPECT_TRUE(GameState::instance()->wheelVideoReady);
    EXPECT_TRUE(scene->slyButton->isEnabled());
}

} // namespace
} // namespace test
