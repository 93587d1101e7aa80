// The lucky wheel on a real level: where the spin lands, what it gives, the
// first spin of level 1, and the way back to the tray.

#include "wheel/WheelFixture.h"

#include "board/TerisChoiceModel.h"

#include <cmath>
#include <set>

namespace test {
namespace {

// After the spin, the prize flight and the hand-over: seconds from opening.
constexpr double kSpinDone = 10.0 + 0.05;
// Falls between the wheel's closing and the gift's arrival in the tray, so both sides of the
// hand-over can be checked.
constexpr double kBeforeHandOver = 12.6;
constexpr double kAllDone = 14.0;

// Looks at all three tray slots; an empty slot gives null and is skipped.
bool trayHoldsGift() {
    TerisChoiceModel* m = TerisChoiceModel::choiceModel();
    for (int i = 0; i < 3; ++i) {
        TerisShapeDefine* p = m->pieceAt(i);
        if (p && p->tileDef.color == kTileGiftBlock) return true;
    }
    return false;
}

// Segments 0 to 5 map to kinds 1 to 3, each kind twice. Numbers outside that range, on either
// side, fall back to kind 3.
TEST(WheelPrizeTable, SegmentsGiveTheirGifts) {
    const int expected[] = {1, 2, 3, 1, 3, 2};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Slyder::giftKindOf(c), expected[c]) << c;
    for (int c : {-1, 6, 100}) EXPECT_EQ(Slyder::giftKindOf(c), 3) << c;
}

// Runs the whole path for ten seeds, with a fresh level for each: predicted draw, rotation,
// closing of the wheel, then the gift in the tray.
TEST_F(WheelTest, SeededSpinsLandOnTheDrawnSegmentAndTheGiftReachesTheTray) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    std::set<int> segmentsSeen;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(startCharged(2));
        GameState* gs = GameState::instance();
        // The expected segment is worked out before the wheel opens, so it is a prediction and not
        // a reading of the wheel's result.
        const int c = drawFor(seed);
        segmentsSeen.insert(c);

        Slyder* wheel = openWheel(seed);
        ASSERT_NE(wheel, nullptr);
        EXPECT_TRUE(wheel->isFree());
        ASSERT_NE(mask(), nullptr);
        EXPECT_EQ(wheel->segment(), c);
        // A free wheel spins without being asked, so it has neither a close button nor the play
        // mark on its spin button.
        EXPECT_EQ(wheel->layout()->getChildByName(Slyder::kCloseButton), nullptr);
        EXPECT_EQ(wheel->layout()->getChildByName(Slyder::kSpinButton)->getChildByName(Slyder::kNeedlePlay), nullptr);
        eng::Node* disc = wheel->wheel();
        ASSERT_NE(disc, nullptr);

        advance(kSpinDone);
        ASSERT_TRUE(wheelOpen());
        // Six full turns make 2160 degrees and each segment adds 60, so segment 2 stops at 2280,
        // which is 120 past the last full turn.
        EXPECT_NEAR(disc->getRotation(), 2160 + 60 * c, 0.01);
        // The segment's picture now sits under the pointer (straight up).
        const float up = std::fmod(disc->getRotation(), 360.0f);
        EXPECT_NEAR(up, 60.0f * c, 0.01);

        // Advances by the difference because the clock already stands at kSpinDone; the times
        // count from the opening.
        advance(kBeforeHandOver - kSpinDone);
        EXPECT_FALSE(wheelOpen());
        EXPECT_EQ(gs->wheelGiftKind, 0);
        EXPECT_FALSE(trayHoldsGift());

        advance(kAllDone - kBeforeHandOver);
        EXPECT_EQ(gs->wheelGiftKind, 0) << "the play scene takes the gift over";
        EXPECT_EQ(gs->giftKind, Slyder::giftKindOf(c));
        EXPECT_TRUE(trayHoldsGift());
        EXPECT_EQ(mask(), nullptr);
    }
    // Without this, seeds that all drew the same segment would pass while testing hardly anything.
    EXPECT_GE(segmentsSeen.size(), 3u) << "the seeds cover several segments";
}

TEST_F(WheelTest, FirstSpinOfLevelOneWinsTheHammerOnce) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    // Looks for a seed whose own draw is not 0; otherwise landing on segment 0 could be plain
    // chance.
    unsigned seed = 1;
    while (drawFor(seed) == 0) ++seed; // a draw that would not give segment 0
    ASSERT_TRUE(startCharged(1));
    GameState* gs = GameState::instance();
    ASSERT_FALSE(gs->wheelFirstSpinDone);

    Slyder* first = openWheel(seed);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->segment(), 0);
    EXPECT_TRUE(gs->wheelFirstSpinDone);
    advance(kAllDone);
    EXPECT_EQ(gs->giftKind, 1);

    // The same seed now gives its own segment, which is not 0, so the forced result applies to the
    // first spin only.
    Slyder* second = openWheel(seed);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->segment(), drawFor(seed));
    EXPECT_TRUE(gs->wheelFirstSpinDone);
}

TEST_F(WheelTest, LaterLevelsDrawFromTheStart) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    unsigned seed = 1;
    while (drawFor(seed) == 0) ++seed;
    ASSERT_TRUE(startCharged(3));
    Slyder* wheel = openWheel(seed);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->segment(), drawFor(seed));
    // The flag belongs to level 1, so a spin on level 3 must leave it unset.
    EXPECT_FALSE(GameState::instance()->wheelFirstSpinDone);
}

TEST_F(WheelTest, UnreadyVideoCountsAsWatched) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    // Above "levelad_pop": the wheel is not free, and no video unit exists.
    eng::Settings::instance().setInt("levelad_pop", 1);
    eng::Settings::instance().setInt("levelBest", 2);
    ASSERT_TRUE(start(2));
    ASSERT_FALSE(scene->slyCharged);
    const unsigned seed = 5;
    Slyder* wheel = openWheel(seed);
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->isFree());
    // A segment is already chosen right after opening, so the wheel did not wait for a video.
    EXPECT_EQ(wheel->segment(), drawFor(seed)) << "spins at once";
    advance(kAllDone);
    EXPECT_EQ(GameState::instance()->giftKind, Slyder::giftKindOf(drawFor(seed)));
    EXPECT_TRUE(trayHoldsGift());
}

TEST_F(WheelTest, LeavingTheLevelMidSpinIsHarmless) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startCharged(2));
    ASSERT_NE(openWheel(3), nullptr);
    advance(5);
    scene->clearAndBackToLevel();
    // Drops the pointer after leaving, so nothing later in the test goes through the old scene.
    scene = nullptr;
    // Runs past the time at which the spin would have ended and handed over its gift; none may
    // appear.
    advance(kAllDone);
    EXPECT_EQ(GameState::instance()->wheelGiftKind, 0);
}

} // namespace
} // namespace test
