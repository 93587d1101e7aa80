// The continue after a failed level through the ad layer built from the
// shipped "ad.json" and the simulated ad network: a watched video continues
// the level once even when the host reports the reward twice; a video closed
// without a reward leaves the failure screen for another try.
#include "goals/GoalsFixture.h"

#include "ads/AdConfigManager.h"
#include "ads/AdHooks.h"
#include "ads/AdUtils.h"
#include "ads/sim/SimAdNetwork.h"
#include "common/CGTool.h"

#include <memory>

namespace test {
namespace {

class ContinueVideoTest : public GoalsTest {
protected:
    void SetUp() override {
        GoalsTest::SetUp();
        AdHooks::clear();
        AdGameResume::reset();
        sim_ = std::make_unique<SimAdNetwork>(7);
    }
    void TearDown() override {
        AdUtils::release();
        AdConfigManager::release();
        AdHelper::release();
        CGTool::release();
        sim_.reset();
        AdHooks::clear();
        GoalsTest::TearDown();
    }
    // The ad layer as the loading screen builds it, with a loaded video.
    void buildAds(const SimAdNetwork::Profile& p) {
        sim_->setDefaultProfile(p);
        AdUtils::instance()->init();
        AdUtils::instance()->getVideoAdUtils()->preload(result::kVideoPlace);
        advance(5);
        ASSERT_TRUE(AdUtils::instance()->getVideoAdUtils()->isReady(result::kVideoPlace));
    }
    std::unique_ptr<SimAdNetwork> sim_;
};

TEST_F(ContinueVideoTest, RewardReportedTwiceContinuesOnce) {
    ASSERT_TRUE(start(2));
    SimAdNetwork::Profile p;
    p.duplicateReportRate = 1.0;
    buildAds(p);
    eng::Node* panel = fail();
    ASSERT_NE(panel, nullptr);
    tap(button(panel, "btnNext_0"));
    EXPECT_NE(child(result::kFailName), nullptr) << "the video is playing";
    advance(10);
    EXPECT_GE(sim_->stats().rewards, 1);
    EXPECT_EQ(child(result::kFailName), nullptr);
    EXPECT_EQ(gs().lifeCount, 1);
    EXPECT_EQ(gs().videoCount, 1);
    EXPECT_FALSE(scene->levelOver);
}

TEST_F(ContinueVideoTest, TapsWhileTheVideoPlaysAskForNothingMore) {
    ASSERT_TRUE(start(2));
    SimAdNetwork::Profile p;
    p.rewardRate = 0.0;
    buildAds(p);
    eng::Node* panel = fail();
    eng::Button* cont = button(panel, "btnNext_0");
    tap(cont);
    advance(1);
    tap(cont);
    tap(cont);
    EXPECT_EQ(gs().videoCount, 1);
    EXPECT_EQ(sim_->stats().shows, 1);
    // Closed without the reward: the button answers again, and the next tap
    // is a new request.
    advance(10);
    ASSERT_EQ(sim_->stats().closes, 1);
    advance(5); // the next video loads
    tap(cont);
    EXPECT_EQ(gs().videoCount, 2);
    EXPECT_EQ(sim_->stats().shows, 2);
}

TEST_F(ContinueVideoTest, VideoClosedWithoutRewardKeepsTheFailureScreen) {
    ASSERT_TRUE(start(2));
    SimAdNetwork::Profile p;
    p.rewardRate = 0.0;
    buildAds(p);
    eng::Node* panel = fail();
    tap(button(panel, "btnNext_0"));
    advance(10);
    EXPECT_EQ(child(result::kFailName), panel);
    EXPECT_EQ(gs().lifeCount, 0);
    EXPECT_TRUE(scene->levelOver);
    EXPECT_GE(sim_->stats().closes, 1);
}

} // namespace
} // namespace test
