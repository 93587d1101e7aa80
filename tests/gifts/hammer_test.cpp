// The hammer gift: the two rows and two columns through it clear at once;
// the first boss takes 2 hits once per hammer.

#include "GiftFixture.h"

#include "engine/base/Log.h"

using test::GiftFixture;

namespace {

struct HammerCase {
    int n, row, col;
};

class HammerCells : public GiftFixture, public ::testing::WithParamInterface<HammerCase> {};

TEST_P(HammerCells, ClearsExactlyItsRowsAndColumns) {
    const HammerCase c = GetParam();
    useBoard(c.n);
    fill(c.n);
    layGift(c.row, c.col, kTileHammer);
    std::string errors;
    auto old = eng::setLogSink([&](eng::LogLevel l, const std::string& line) {
        if (l == eng::LogLevel::Error) errors += line + "\n";
    });
    frame();
    eng::setLogSink(old);

    std::set<Cell> expected;
    for (int r = 0; r < c.n; ++r)
        for (int col = 0; col < c.n; ++col)
            if (r == c.row || r == c.row + 1 || col == c.col || col == c.col + 1) expected.insert({r, col});
    EXPECT_EQ(emptyCells(), expected);
    // The gift's own cells have become gift blocks, so it never fires again.
    for (int r = c.row; r <= c.row + 1; ++r)
        for (int col = c.col; col <= c.col + 1; ++col)
            if (model->onBoard(r, col)) {
                EXPECT_EQ(kindAt(r, col), kTileGiftBlock) << r << "," << col;
            }
    EXPECT_TRUE(board->giftFired);
    EXPECT_EQ(GameState::instance()->boardPhase, 2);
    // Only a gift with cells off the board is reported, in one line.
    const bool offBoard = c.row + 1 >= c.n || c.col + 1 >= c.n;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), offBoard ? 1 : 0) << errors;
    // The views follow the model.
    for (int r = 0; r < c.n; ++r)
        for (int col = 0; col < c.n; ++col)
            EXPECT_EQ(view(r, col) != nullptr, !expected.count({r, col})) << r << "," << col;
}

INSTANTIATE_TEST_SUITE_P(Boards, HammerCells,
                         ::testing::Values(HammerCase{8, 3, 3}, HammerCase{8, 0, 0}, HammerCase{8, 6, 6},
                                           HammerCase{8, 0, 6}, HammerCase{9, 7, 0}, HammerCase{9, 4, 7},
                                           HammerCase{10, 0, 8}, HammerCase{10, 8, 8}, HammerCase{10, 5, 2},
                                           // a gift kind in the top-right corner: cells off the board skipped
                                           HammerCase{8, 7, 7}));

TEST_F(GiftFixture, HammerLooksAndSoundsAsGiven) {
    fill(8);
    layGift(2, 5, kTileHammer);
    board->updateTiles(); // fired, no action has run yet
    const auto gifts = atZ(scene_, 15);
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(frameOf(gifts[0]), "ic_42.png");
    const eng::Size gs = gifts[0]->getContentSize();
    EXPECT_EQ(gifts[0]->getPosition(), board->positionForGrid(2, 5) + eng::Vec2(gs.width / 4, gs.height / 4));
    const auto waves = atZ(scene_, 14);
    ASSERT_EQ(waves.size(), 4u);
    const std::pair<float, float> scales[] = {{1, 1}, {-1, 1}, {1, 1}, {1, -1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(waves[i]->getPosition(), gifts[0]->getPosition());
        EXPECT_EQ(waves[i]->getScaleX(), scales[i].first) << i;
        EXPECT_EQ(waves[i]->getScaleY(), scales[i].second) << i;
    }
    EXPECT_EQ(sounds(), std::vector<std::string>{"daojuchuizi.mp3"});
    // The gift drops away after 1.4 s + 0.7 s; every wave is gone by then.
    advance(1.3);
    EXPECT_EQ(atZ(scene_, 15).size(), 1u);
    advance(1.0);
    EXPECT_TRUE(atZ(scene_, 15).empty());
    EXPECT_TRUE(atZ(scene_, 14).empty());
}

TEST_F(GiftFixture, TwoHammersEachHitOnlyTheFirstBossByTwo) {
    fill(8);
    for (int r = 0; r < 2; ++r)
        for (int c = 6; c < 8; ++c) put(r, c, kTileBoss, kStateOccupied);
    put(1, 7, kTileBoss2);
    GameState::instance()->bossSprites = {fakeBoss(0), fakeBoss(1)};
    layGift(0, 0, kTileHammer); // rows 0 and 1 cross all four boss cells
    frame();
    EXPECT_EQ(damage, (std::vector<Damage>{{fakeBoss(0), 2}}));
    put(0, 0, kTileBlock);
    layGift(4, 6, kTileHammer); // columns 6 and 7 again cross them
    frame();
    EXPECT_EQ(damage, (std::vector<Damage>{{fakeBoss(0), 2}, {fakeBoss(0), 2}}));
    // Gift damage never clears a boss cell.
    for (int r = 0; r < 2; ++r)
        for (int c = 6; c < 8; ++c) EXPECT_EQ(model->cellAt(r, c)->state, kStateOccupied);
}

TEST_F(GiftFixture, WithoutBossViewsOrSeamHitsAreCountedDirectly) {
    fill(8);
    put(5, 5, kTileBoss);
    layGift(0, 0, kTileHammer); // does not cross the boss
    frame();
    EXPECT_TRUE(damage.empty());
    // A boss cell crossed but no boss view listed: nobody to damage.
    layGift(4, 2, kTileHammer);
    frame();
    EXPECT_TRUE(damage.empty());
    EXPECT_EQ(GameState::instance()->bossHits, 0);
    // Boss views but no seam installed: the hits count at once.
    TerisBoardGift::setBossDamage(nullptr);
    GameState::instance()->bossSprites = {fakeBoss(0)};
    const int scores = scoreEvents;
    layGift(0, 4, kTileHammer);
    frame();
    EXPECT_EQ(GameState::instance()->bossHits, 2);
    EXPECT_GT(scoreEvents, scores);
    EXPECT_EQ(model->cellAt(5, 5)->state, kStateOccupied);
}

TEST_F(GiftFixture, OtherKindsFireNothing) {
    fill(8);
    for (TerisColor k : {kTileBlock, kTileGiftBlock, kTileBoss, kTileBomb, kTilePreview}) put(4, 4, k);
    frame();
    EXPECT_TRUE(emptyCells().empty());
    EXPECT_FALSE(board->giftFired);
    EXPECT_TRUE(atZ(scene_, 15).empty());
    // The state is not looked at: an empty cell still holding a gift kind fires.
    put(4, 4, kTileHammer, kStateEmpty);
    frame();
    EXPECT_TRUE(board->giftFired);
}

} // namespace
