// The new-player guidance on level 1: the three forced placements under the
// overlay with its hole, the first offer of the wheel, and a guidance left
// unfinished starting over.

#include "wheel/WheelFixture.h"

#include "engine/scene/ClippingNode.h"
#include "app/ContentScale.h"
#include "play/EffectsCatalogue.h"
#include "play/levelPauseLayer.h"
#include "play/levelPlayLead.h"

#include <algorithm>
#include <vector>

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
    // Level 1's three guided placements.
    bool finishGuidance() {
        if (!startNew()) return false;
        dropAt(0, 3, 1);
        settle();
        dropAt(1, 1, 3);
        settle();
        dropAt(2, 3, 5);
        settle();
        return stepNow() == 4;
    }
    eng::Vec2 wheelButtonCentre() const {
        const eng::Rect b = worldBox(scene->slyButton);
        return eng::Vec2(b.midX(), b.midY());
    }
    void tapAt(eng::Vec2 p) {
        touch(eng::TouchPhase::Began, p, 9);
        touch(eng::TouchPhase::Ended, p, 9);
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
    eng::Node* offer = scene->getChildByName(levelPlayLead::kMaskSly);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getLocalZOrder(), levelPlayLead::kMaskSlyZ);
    advance(0.4);
    EXPECT_EQ(offer->getOpacity(), 255);

    // A tap through the hole is a tap on the wheel button: a free wheel;
    // level 1's first spin wins the hammer.
    tapAt(wheelButtonCentre());
    advance(1.0 / 60);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kMaskSly), nullptr);
    ASSERT_TRUE(wheelOpen());
    advance(14);
    EXPECT_EQ(GameState::instance()->giftKind, 1);
}

TEST_F(GuidanceTest, TheWheelWaitsForTheEndOfTheGuidance) {
    // Level 1 lies within "levelad_pop", so its wheel starts charged; a gift
    // taken during the guidance would replace the guided piece and leave the
    // step nothing it accepts. The button stays off until the guidance's own
    // offer, and keeps its free hints for later.
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startNew());
    ASSERT_TRUE(scene->slyCharged);
    for (int step = 1; step <= 3; ++step) {
        ASSERT_EQ(stepNow(), step);
        EXPECT_FALSE(scene->slyButton->isEnabled()) << "step " << step;
        tapAt(wheelButtonCentre());
        advance(0.5);
        EXPECT_FALSE(wheelOpen()) << "step " << step;
        GameState::instance()->wheelCharge = 100; // a full charge waits too
        eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("resumSly");
        advance(0.5);
        EXPECT_FALSE(scene->slyButton->isEnabled()) << "step " << step;
        static const int kGuided[4][2] = {{0, 0}, {3, 1}, {1, 3}, {3, 5}};
        dropAt(step - 1, kGuided[step][0], kGuided[step][1]);
        settle();
    }
    EXPECT_EQ(stepNow(), 4);
    EXPECT_TRUE(scene->slyButton->isEnabled()) << "the guidance's offer";
    EXPECT_EQ(scene->freeHintsLeft, levelPlaySly::kFreeHints) << "no hint was spent on a disabled button";
}

TEST_F(GuidanceTest, TheWheelOfferShowsTheButtonAndATapElsewhereKeepsIt) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(finishGuidance());
    eng::Node* offer = scene->getChildByName(levelPlayLead::kMaskSly);
    ASSERT_NE(offer, nullptr);
    // The hole sits over the wheel button.
    auto* clip = dynamic_cast<eng::ClippingNode*>(offer->getChildByName(levelPlayLead::kClip));
    ASSERT_TRUE(clip && clip->getStencil());
    const eng::Vec2 hole = clip->convertToWorldSpace(clip->getStencil()->getPosition());
    EXPECT_LT(hole.distance(wheelButtonCentre()), 1.0f);
    // The hand shows up under the button and points up at it.
    bool handShown = false;
    for (int i = 0; i < 60 && !handShown; ++i) {
        advance(0.1);
        handShown = scene->hand->isVisible() && scene->hand->getDisplayedOpacity() > 200;
    }
    ASSERT_TRUE(handShown);
    const eng::Rect hand = scene->hand->getBoundingBox();
    const eng::Rect button = worldBox(scene->slyButton);
    EXPECT_TRUE(hand.midX() > button.minX() && hand.midX() < button.maxX()) << "the hand is under the button";
    EXPECT_NEAR(hand.maxY(), button.minY(), 40) << "its finger reaches the button";

    // A tap on the tray takes the overlay away and nothing else: no wheel,
    // no piece, and the button still offers the free spin.
    tapAt(slotCentre(0));
    advance(0.3);
    EXPECT_EQ(scene->getChildByName(levelPlayLead::kMaskSly), nullptr);
    EXPECT_FALSE(wheelOpen());
    EXPECT_EQ(tray().currentChoice(), nullptr);
    EXPECT_TRUE(scene->slyButton->isEnabled());
    EXPECT_TRUE(scene->slyCharged);
    tapAt(wheelButtonCentre());
    advance(1.0 / 60);
    EXPECT_TRUE(wheelOpen());
}

// The order in which the scene draws its nodes (children below 0 first,
// then the node, then the others; equal z-orders by arrival).
void drawOrder(eng::Node* n, std::vector<eng::Node*>& out) {
    const auto& children = n->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawOrder(children[i], out);
    out.push_back(n);
    for (; i < children.size(); ++i) drawOrder(children[i], out);
}

TEST_F(GuidanceTest, ModalLayersAndTheComboSignAreDrawnOverTheOverlay) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startNew());
    dropAt(0, 3, 1); // rows 3 and 4 are left to fill: the next drop shows a combo
    settle();
    dropAt(1, 1, 3);
    advance(1.0 / 60);
    levelPauseLayer::openPause(*scene);
    advance(0.5);
    std::vector<eng::Node*> order;
    drawOrder(scene, order);
    auto at = [&](eng::Node* n) {
        const auto it = std::find(order.begin(), order.end(), n);
        EXPECT_NE(it, order.end());
        return it - order.begin();
    };
    auto named = [&](const char* name) { return scene->getChildByName(name); };
    eng::Node* combo = nullptr;
    for (eng::Node* c : scene->getChildren())
        if (c->getLocalZOrder() == levelPlayScene::kComboZ && dynamic_cast<eng::Sprite*>(c)) combo = c;
    ASSERT_TRUE(combo && named(levelPlayLead::kClip) && named(levelPauseLayer::kLayerName));
    const auto overlay = std::max({at(named(levelPlayLead::kClip)), at(named(levelPlayLead::kFrame)), at(scene->hand)});
    EXPECT_GT(at(combo), at(named(levelPlayLead::kClip)));
    EXPECT_GT(at(named(SpecialEfficiency::kBlurNodeName)), overlay);
    EXPECT_GT(at(named(levelPauseLayer::kBackdropName)), overlay);
    EXPECT_GT(at(named(levelPauseLayer::kLayerName)), overlay);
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
