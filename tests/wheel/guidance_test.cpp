// The new-player guidance on level 1: the three forced placements under the
// overlay with its hole, the first offer of the wheel, and a guidance left
// unfinished starting over.

#include "wheel/WheelFixture.h"

#include "engine/scene/ClippingNode.h"
#include "app/ContentScale.h"
#include "play/levelPlayLead.h"

namespace test {
namespace {

class GuidanceTest : public WheelTest {
protected:
    levelPlayScene* startNew(int level = 1) {
        eng::Settings::instance().setInt("Vu_new", 0);
        eng::Settings::instance().setInt("levelBest", level);
        return start(level);
    }
    int stepNow() const { return eng::Settings::instance().getInt("Vu_new", -1); }
    eng::Node* hole() const {
        auto* clip = dynamic_cast<eng::ClippingNode*>(scene->getChildByName(levelPlayLead::kClip));
        return clip ? clip->getStencil() : nullptr;
    }
    eng::Vec2 boardCentre() const {
        eng::Node* b = scene->layoutRoot->getChildByName("pgc_board");
        return scene->convertToNodeSpace(b->getParent()->convertToWorldSpace(b->getPosition()));
    }
};

TEST_F(GuidanceTest, ThreeGuidedPlacementsThenTheWheelIsOffered) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startNew());
    EXPECT_EQ(stepNow(), 1);
    ASSERT_NE(hole(), nullptr);
    EXPECT_EQ(hole()->getName(), levelPlayLead::kHole);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kClip)->getLocalZOrder(), levelPlayLead::kClipZ);
    ASSERT_NE(scene->getChildByName(levelPlayLead::kFrame), nullptr);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kFrame)->getLocalZOrder(), levelPlayLead::kFrameZ);
    const float s = g_scaleForContent;
    EXPECT_NEAR(hole()->getPositionX(), boardCentre().x - 156 * s, 0.01);
    ASSERT_NE(scene->hand, nullptr);
    EXPECT_TRUE(scene->hand->isVisible()) << "the hand shows the move";
    EXPECT_GT(scene->hand->getNumberOfRunningActions(), 0u);

    // Step 1 only takes piece 0 at (3, 1).
    dropAt(0, 3, 1);
    settle();
    EXPECT_EQ(stepNow(), 2);
    ASSERT_NE(hole(), nullptr);
    EXPECT_NEAR(hole()->getPositionY(), boardCentre().y - 156 * s, 0.01);

    // Step 2: piece 0 does not move, piece 1 elsewhere goes back.
    dropAt(0, 1, 3);
    settle();
    EXPECT_EQ(stepNow(), 2);
    dropAt(1, 5, 5);
    settle();
    EXPECT_EQ(stepNow(), 2);
    dropAt(1, 1, 3);
    settle();
    EXPECT_EQ(stepNow(), 3);
    EXPECT_NEAR(hole()->getPositionX(), boardCentre().x + 156 * s, 0.01);

    dropAt(2, 3, 5);
    settle();
    EXPECT_EQ(stepNow(), 4);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kClip), nullptr);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kFrame), nullptr);
    EXPECT_TRUE(eng::Settings::instance().getBool("newUserInSly"));
    EXPECT_TRUE(scene->slyCharged);
    EXPECT_TRUE(scene->slyButton->isEnabled());
    auto* offer = dynamic_cast<eng::Button*>(scene->getChildByName(levelPlayLead::kMaskSly));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getLocalZOrder(), levelPlayLead::kMaskSlyZ);
    advance(0.4);
    EXPECT_EQ(offer->getOpacity(), 175);

    // A tap on the offer opens a free wheel; level 1's first spin wins the hammer.
    const eng::Vec2 p = offer->convertToWorldSpace(
        eng::Vec2(offer->getContentSize().width / 2, offer->getContentSize().height / 2));
    touch(eng::TouchPhase::Began, p, 9);
    touch(eng::TouchPhase::Ended, p, 9);
    advance(1.0 / 60);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kMaskSly), nullptr);
    ASSERT_TRUE(wheelOpen());
    advance(14);
    EXPECT_EQ(GameState::instance()->giftKind, 1);
}

TEST_F(GuidanceTest, UnfinishedGuidanceStartsOverInTheNextLevel) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startNew());
    dropAt(0, 3, 1);
    settle();
    ASSERT_EQ(stepNow(), 2);
    scene->clearAndBackToLevel();
    ASSERT_TRUE(start(1));
    EXPECT_EQ(stepNow(), 1);
    ASSERT_NE(hole(), nullptr);
    EXPECT_NEAR(hole()->getPositionX(), boardCentre().x - 156 * g_scaleForContent, 0.01);
}

TEST_F(GuidanceTest, FinishedGuidanceShowsNoOverlay) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    eng::Settings::instance().setInt("levelBest", 2);
    ASSERT_TRUE(start(2)); // "Vu_new" is 4 in the fixture
    EXPECT_EQ(stepNow(), 4);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kClip), nullptr);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kMaskSly), nullptr);
}

} // namespace
} // namespace test
