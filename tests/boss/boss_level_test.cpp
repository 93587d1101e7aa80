// The bosses of real boss levels: built over their anchors, listed with their
// rows and columns, hit by the full lines through them, and gone with their
// scene.

#include "BossFixture.h"

#include "engine/base/Director.h"

#include <algorithm>
#include <ostream>
#include <vector>

using test::BossFixture;

namespace {

struct LevelCase {
    int level;
    int bosses;
};
std::ostream& operator<<(std::ostream& o, const LevelCase& c) { return o << "level " << c.level; }

class BossLevelTest : public BossFixture, public ::testing::WithParamInterface<LevelCase> {};

// Level 10: one pig on 8 x 8; 20: one phonograph; 120 and 160: a pig and a
// phonograph side by side (160 on a larger board).
TEST_P(BossLevelTest, BossesStandOverTheirBlocks) {
    const LevelCase c = GetParam();
    ASSERT_TRUE(loadLevel(c.level));
    GameState* gs = GameState::instance();
    ASSERT_EQ(int(gs->bossCells.size()), c.bosses);
    bossSp::buildBosses(board);
    ASSERT_EQ(int(gs->bossSprites.size()), c.bosses);

    std::vector<int> wantCols, wantRows;
    size_t k = 0;
    for (const auto& entry : gs->bossCells) {
        const int x = int(entry.first.x), y = int(entry.first.y);
        wantCols.insert(wantCols.end(), {x, x - 1});
        wantRows.insert(wantRows.end(), {y, y + 1});
        bossSp* boss = gs->bossSprites[k++];
        SCOPED_TRACE(testing::Message() << "boss at " << x << "," << y);
        EXPECT_EQ(boss->getType(), entry.second);
        EXPECT_EQ(boss->getParent(), board);
        EXPECT_EQ(boss->getLocalZOrder(), bossSp::kBoardZOrder);
        TerisTile* anchor = view(y, x);
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(boss->getAnchor(), anchor);
        EXPECT_FLOAT_EQ(boss->getScale(), anchor->getScale());
        // The boss's picture covers the centres of its four cells, which
        // are boss cells in the model.
        const eng::Rect box = boss->getBoundingBox();
        for (int col : {x - 1, x})
            for (int row : {y, y + 1}) {
                EXPECT_TRUE(terisIsBossKind(model->tileDef(row, col).color)) << row << "," << col;
                EXPECT_TRUE(box.containsPoint(board->numToboardPos(col, row))) << row << "," << col;
            }
        EXPECT_NE(boss->getChildByName(bossSp::kTapButton), nullptr);
        EXPECT_EQ(boss->getChildByName(bossSp::kHorn) != nullptr, boss->getType() == bossSp::kTypePhonograph);
    }
    EXPECT_EQ(gs->bossColumns, wantCols);
    EXPECT_EQ(gs->bossRows, wantRows);
}

INSTANTIATE_TEST_SUITE_P(Levels, BossLevelTest,
                         ::testing::Values(LevelCase{10, 1}, LevelCase{20, 1}, LevelCase{120, 2}, LevelCase{160, 2}));

// Fills every empty cell of the given rows and columns.
struct Lines {
    std::vector<int> rows, cols;
    int bossHits; // lines of them that cross the boss
};
std::ostream& operator<<(std::ostream& o, const Lines& c) {
    o << "rows";
    for (int r : c.rows) o << " " << r;
    o << " cols";
    for (int k : c.cols) o << " " << k;
    return o;
}

class BossLineTest : public BossFixture, public ::testing::WithParamInterface<Lines> {};

// Level 10's pig stands on columns 3-4, rows 3-4.
TEST_P(BossLineTest, FullLinesThroughTheBossHitItOncePerLine) {
    const Lines c = GetParam();
    ASSERT_TRUE(loadLevel(10));
    bossSp::buildBosses(board);
    ASSERT_EQ(GameState::instance()->bossSprites.size(), 1u);
    const int n = GameState::instance()->boardSize;
    for (int r : c.rows)
        for (int col = 0; col < n; ++col)
            if (model->tileDef(r, col).state == kStateEmpty) put(r, col, kTileBlock);
    for (int col : c.cols)
        for (int r = 0; r < n; ++r)
            if (model->tileDef(r, col).state == kStateEmpty) put(r, col, kTileBlock);
    frame();

    std::vector<int> rows, cols;
    int lineHits = 0;
    ASSERT_TRUE(model->getFullRowAndColumns(rows, cols, lineHits));
    EXPECT_EQ(lineHits, c.bossHits);
    bossSp* boss = GameState::instance()->bossSprites[0];
    boss->setStayTime(2);
    if (lineHits > 0) bossSp::hitAll(lineHits);
    EXPECT_EQ(boss->getStayTime(), lineHits > 0 ? 0 : 2);
    model->removeTiles1(rows, cols);
    advance(6);
    EXPECT_EQ(hits(), c.bossHits);
    EXPECT_EQ(scoreEvents, c.bossHits);
    // Lines never clear boss cells; the boss still stands.
    EXPECT_TRUE(terisIsBossKind(model->tileDef(3, 3).color));
    EXPECT_EQ(model->tileDef(3, 3).state, kStateOccupied);
    EXPECT_EQ(boss->getParent(), board);
}

INSTANTIATE_TEST_SUITE_P(Lines, BossLineTest,
                         ::testing::Values(Lines{{3}, {}, 1}, Lines{{4}, {}, 1}, Lines{{}, {3}, 1},
                                           Lines{{3, 4}, {}, 2}, Lines{{4}, {4}, 2}, Lines{{0}, {}, 0},
                                           Lines{{0}, {7}, 0}));

// Every listed boss takes the step's hits; bossHits grows by the sum.
TEST_F(BossFixture, EveryBossOfTheLevelTakesTheHits) {
    ASSERT_TRUE(loadLevel(120));
    bossSp::buildBosses(board);
    ASSERT_EQ(GameState::instance()->bossSprites.size(), 2u);
    bossSp::hitAll(2);
    bossSp::hitAll(0); // nothing
    advance(6);
    EXPECT_EQ(hits(), 4);
    EXPECT_EQ(scoreEvents, 4);
}

// A step without a line: each boss counts it; the third replays the idle.
TEST_F(BossFixture, StepsWithoutAHitReachEveryBoss) {
    ASSERT_TRUE(loadLevel(120));
    bossSp::buildBosses(board);
    auto bosses = GameState::instance()->bossSprites;
    for (int i = 0; i < 3; ++i) bossSp::stayAll();
    for (bossSp* b : bosses) EXPECT_EQ(b->getStayTime(), 3);
    // The pig (type 1) runs its idle animation itself.
    bossSp* pig = bosses[0]->getType() == bossSp::kTypePig ? bosses[0] : bosses[1];
    EXPECT_EQ(pig->getNumberOfRunningActions(), 1u);
}

// The list never outlives the views: leaving the scene empties it, and
// hits still in flight die with their bosses.
TEST_F(BossFixture, BossViewsLeaveTheListWithTheirScene) {
    ASSERT_TRUE(loadLevel(120));
    bossSp::buildBosses(board);
    ASSERT_EQ(GameState::instance()->bossSprites.size(), 2u);
    bossSp::hitAll(3);
    advance(1.2);
    eng::Director::instance()->replaceScene(eng::Scene::create());
    board = nullptr;
    frame();
    frame();
    EXPECT_TRUE(GameState::instance()->bossSprites.empty());
    advance(10);
    EXPECT_EQ(hits(), 0);
    bossSp::hitAll(1); // nothing listed, nothing happens
    bossSp::stayAll();
    advance(3);
    EXPECT_EQ(hits(), 0);
}

} // namespace
