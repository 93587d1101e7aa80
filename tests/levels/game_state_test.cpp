/*
 * Checks the single GameState record that the whole process shares: the values it starts with, how
 * long it lives, and the order of its boss cells. Every test releases the record first, because
 * fields changed by an earlier test would otherwise carry over.
 */
#include "levels/GameState.h"

#include <gtest/gtest.h>

namespace {

TEST(GameState, FreshRecordHoldsTheInitialValues) {
    GameState::release();
    const GameState* gs = GameState::instance();
    EXPECT_EQ(gs->gameVersion, 102);
    EXPECT_FALSE(gs->wheelFirstSpinDone);
    EXPECT_TRUE(gs->levelRequestIdle);
    EXPECT_EQ(gs->elSet, "");
    EXPECT_EQ(gs->refreshCount + gs->removeCount + gs->lifeCount + gs->videoCount, 0);
    EXPECT_EQ(gs->levelStartTime, 0);
    EXPECT_EQ(gs->moveCount, 0);
    EXPECT_EQ(gs->nowLevel, 0);
    EXPECT_EQ(gs->missionType, 0);
    EXPECT_EQ(gs->missionScore, 0);
    EXPECT_EQ(gs->taskType1 + gs->taskLeft1 + gs->taskType2 + gs->taskLeft2, 0);
    EXPECT_FALSE(gs->suppressBreakAnim);
    EXPECT_EQ(gs->boardPhase, 0);
    EXPECT_EQ(gs->boardSize, 8);
    EXPECT_EQ(gs->levelCount, 0);
    EXPECT_EQ(gs->mapPagesAhead, 3);
    EXPECT_EQ(gs->easyShapeCount, 1);
    EXPECT_FALSE(gs->easyShapeMode);
    EXPECT_EQ(gs->bossHpTotal, 0);
    EXPECT_EQ(gs->bossHits, 0);
    EXPECT_FALSE(gs->giftPending);
    EXPECT_EQ(gs->giftKind, 0);
    EXPECT_EQ(gs->collectCount, 0);
    EXPECT_EQ(gs->wheelCharge, 0);
    EXPECT_TRUE(gs->bossCells.empty());
    EXPECT_TRUE(gs->bossSprites.empty());
    EXPECT_TRUE(gs->baseRate.empty());
    EXPECT_TRUE(gs->bossColumns.empty());
    EXPECT_TRUE(gs->bossRows.empty());
    EXPECT_EQ(gs->wheelGiftKind, 0);
    EXPECT_FALSE(gs->wheelVideoReady);
    EXPECT_EQ(gs->houseInterCounter, 0);
    EXPECT_TRUE(gs->houseAdsEnabled);
    EXPECT_TRUE(gs->adsEnabled);
}

TEST(GameState, OneRecordUntilReleasedThenAFreshOne) {
    GameState::release();
    GameState* a = GameState::instance();
    EXPECT_EQ(GameState::instance(), a);
    a->boardSize = 10;
    a->elSet = "(s1-1)";
    // From here on the pointer a belongs to the old record, so the checks below fetch the record
    // again and must see 8, not the 10 written above.
    GameState::release();
    GameState::release(); // twice is harmless
    EXPECT_EQ(GameState::instance()->boardSize, 8);
    EXPECT_EQ(GameState::instance()->elSet, "");
}

TEST(GameState, BossCellsAreOrderedByXThenY) {
    GameState::release();
    auto& cells = GameState::instance()->bossCells;
    // Inserted out of order on purpose. Sorted by x then y the keys run (1,2), (1,5), (3,0),
    // (3,1), which gives 4, 2, 3, 1; sorting by y first would give 3, 1, 4, 2.
    cells[{3, 1}] = 1;
    cells[{1, 5}] = 2;
    cells[{3, 0}] = 3;
    cells[{1, 2}] = 4;
    std::vector<int> order;
    for (auto& [pos, type] : cells) order.push_back(type);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 1}));
    // Keeps the filled map from reaching later tests.
    GameState::release();
}

} // namespace
