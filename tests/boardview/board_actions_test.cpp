// The special tiles of the board model driven through a live board view:
// lightning pairs, bomb countdown and blast, changing tiles, the shake and the
// end-of-level sweeps.

#include "BoardViewFixture.h"
#include "board/BoardTestSupport.h"

#include <algorithm>
#include <set>

using test::BoardViewFixture;

namespace {

// Adds placement and whole-board helpers to the view fixture. Cell indices run col + row * size,
// so row 4, column 2 on the 8 x 8 board is 34; the sets from occupied() and the names in warning()
// use that numbering.
class SpecialTilesTest : public BoardViewFixture {
protected:
    // Lays a single plain cell at (row, col) and runs the after-placement pass.
    void place(int row, int col, TerisCells special = {}, int specialKind = 0) {
        // The piece is one cell at offset (0, 0), so it lands exactly on (row, col).
        model->layShape(board, row, col, TerisTileDefine(kTileBlock, kStateOccupied), TerisCells{eng::Vec2(0, 0)},
                        std::move(special), specialKind);
        // The pass runs 0.05 s after the placement and a blast 0.02 s after that, so 0.1 s covers
        // both before the caller checks anything.
        advance(0.1);
    }
    // Anything but kStateEmpty counts, so a cell in kStateUnusable would be listed too.
    std::set<int> occupied() const {
        std::set<int> out;
        for (int i = 0; i < int(model->cells.size()); ++i)
            if (model->cells[i].state != kStateEmpty) out.insert(i);
        return out;
    }
    // Overwrites every cell, boss cells and bombs included, so special tiles must be put after
    // this call. The views follow only on the next refresh.
    void fill(TerisColor kind = kTileBlock) {
        for (auto& c : model->cells) c = TerisTileDefine(kind, kStateOccupied);
        model->setDirty();
    }
    eng::Node* warning(int index) const { return scene_->getChildByName("Ani" + std::to_string(index)); }
};

} // namespace

// --- lightning --------------------------------------------------------------------

TEST_F(SpecialTilesTest, LightningRowFiresOnceOnItsFirstPairAndClearsWhole) {
    for (int c = 0; c < 8; ++c) put(3, c, kTileBlock);
    // Three lightnings share the row at columns 1, 4 and 6. Only the first two form the pair,
    // which the node names below show: row digit, then column digit, so "31" and "34" exist and
    // "36" does not.
    put(3, 1, kTileLightning);
    put(3, 4, kTileLightning);
    put(3, 6, kTileLightning);
    put(0, 0, kTileBoss);
    put(3, 7, kTileBoss);
    frame();
    std::vector<int> rows, cols;
    ASSERT_TRUE(model->getRowAndColClear(board, rows, cols));
    EXPECT_EQ(rows, std::vector<int>{3});
    EXPECT_TRUE(cols.empty());
    EXPECT_TRUE(model->lightningRowPair.empty());
    EXPECT_TRUE(model->lightningColPair.empty());
    EXPECT_NE(scene_->getChildByName("31"), nullptr);
    EXPECT_NE(scene_->getChildByName("34"), nullptr);
    EXPECT_EQ(scene_->getChildByName("36"), nullptr);
    EXPECT_EQ(atZ(scene_, 4).size(), 1u); // one beam; the glows went at once

    // The lines reported by getRowAndColClear are handed on here to be emptied. The boss at column
    // 7 is spared, hence the loop over columns 0 to 6 only.
    model->removeTiles1(rows, cols);
    for (int c = 0; c < 7; ++c) EXPECT_EQ(model->cellAt(3, c)->state, kStateEmpty) << c;
    EXPECT_EQ(model->cellAt(3, 7)->state, kStateOccupied); // boss cell stays
    advance(20);
    EXPECT_TRUE(atZ(scene_, 4).empty());
}

// A pair needs two occupied lightnings in one row or one column; each case misses one part of
// that.
TEST_F(SpecialTilesTest, LightningThatCannotPairFiresNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> live; // (row, col) state 1
        std::vector<std::pair<int, int>> unusable;
    } cases[] = {
        {"lone", {{2, 2}}, {}},
        {"paired with a state-2 tile", {{2, 2}}, {{2, 6}}},
        {"diagonal", {{1, 1}, {2, 2}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases share one model, so tiles left from the previous case could otherwise complete
        // a pair.
        model->clearTiles();
        for (auto [r, c] : k.live) put(r, c, kTileLightning);
        for (auto [r, c] : k.unusable) put(r, c, kTileLightning, kStateUnusable);
        // Filled with a stale 9 so that the checks for empty lists prove the call resets its
        // outputs even when it returns false.
        std::vector<int> rows{9}, cols{9};
        EXPECT_FALSE(model->getRowAndColClear(board, rows, cols));
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(cols.empty());
        EXPECT_TRUE(model->lightningRowPair.empty());
        EXPECT_TRUE(model->lightningColPair.empty());
    }
    EXPECT_TRUE(atZ(scene_, 4).empty());
}

// The tile at (2, 5) belongs to both pairs: with (2, 2) along row 2 and with (6, 5) along column
// 5.
TEST_F(SpecialTilesTest, LightningRowAndColumnBothFire) {
    put(2, 2, kTileLightning);
    put(2, 5, kTileLightning);
    put(6, 5, kTileLightning);
    std::vector<int> rows, cols;
    ASSERT_TRUE(model->getRowAndColClear(board, rows, cols));
    EXPECT_EQ(rows, std::vector<int>{2});
    EXPECT_EQ(cols, std::vector<int>{5});
    std::vector<eng::Node*> beams = atZ(scene_, 4);
    // The order matters below: the row beam is added first, then the column beam, which is turned
    // by 90 degrees.
    ASSERT_EQ(beams.size(), 2u);
    EXPECT_FLOAT_EQ(beams[0]->getPositionY(), board->positionForGrid(2, 0).y);
    EXPECT_FLOAT_EQ(beams[1]->getRotation(), 90);
    EXPECT_FLOAT_EQ(beams[1]->getPositionX(), board->positionForGrid(0, 5).x);
}

// --- countdown bombs --------------------------------------------------------------------

TEST_F(SpecialTilesTest, BombCountsDownWarnsAndBlowsUp) {
    GameState* gs = GameState::instance();
    // Starts at 0 so that the change to 2 after the blast can be told from the quiet placements
    // before it.
    gs->boardPhase = 0;
    put(4, 4, kTileBomb);
    put(4, 5, kTileCandy);
    put(0, 0, kTileBombOneLock); // locked bombs do not count
    frame();
    ASSERT_EQ(countdown(4, 4), 5);
    const int index = 4 + 4 * 8;
    std::vector<int> seen;
    // The plain cells go into row 7, outside the blast's rows 3 to 5, and are too few to fill it.
    // The count goes 5, 4, 3, 2, 1, and the warning is there from 3 down, so the first placement
    // must not show one.
    for (int i = 0; i < 4; ++i) {
        place(7, i);
        seen.push_back(countdown(4, 4));
        EXPECT_EQ(warning(index) != nullptr, countdown(4, 4) <= 3) << i;
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(countdown(0, 0), 5);
    EXPECT_EQ(gs->boardPhase, 0);

    // The fifth placement takes the count from 1 to 0. Warning, bomb and the candy beside it are
    // all gone within the 0.1 s that place() advances.
    place(7, 5); // the placement after it showed 1
    EXPECT_EQ(warning(index), nullptr);
    EXPECT_EQ(model->cellAt(4, 4)->state, kStateEmpty);
    EXPECT_EQ(model->cellAt(4, 5)->state, kStateEmpty);
    EXPECT_EQ(gs->boardPhase, 2);
    EXPECT_EQ(model->cellAt(0, 0)->state, kStateOccupied);
    advance(20);
    EXPECT_EQ(scene_->getPosition(), eng::Vec2(0, 0)); // the shake ends at rest
}

// The older bomb at (0, 0) is the control: the same pass takes it to 4 while the new one stays at
// 5. The new bomb joins the count with the next placement.
TEST_F(SpecialTilesTest, BombLaidAtThePiecesOriginDoesNotCountThatPlacement) {
    put(0, 0, kTileBomb);
    frame();
    model->layShape(board, 5, 5, TerisTileDefine(kTileBlock, kStateOccupied),
                    TerisCells{eng::Vec2(0, 0), eng::Vec2(1, 0)}, TerisCells{eng::Vec2(0, 0)}, kTileBomb);
    advance(0.1);
    EXPECT_EQ(model->cellAt(5, 5)->color, kTileBomb);
    EXPECT_EQ(countdown(5, 5), 5);
    EXPECT_EQ(countdown(0, 0), 4);
    place(7, 7);
    EXPECT_EQ(countdown(5, 5), 4);
}

TEST_F(SpecialTilesTest, BlastEmptiesExactlyTheOnBoardNeighbours) {
    for (int n : {8, 9, 10}) {
        useBoard(n);
        for (int d = 0; d < n * n; ++d) {
            // Each blast empties cells, so the board is refilled before the next centre is tried.
            fill();
            // Column comes before row in the arguments, and a null board view is enough for the
            // model part.
            model->boom3x3(nullptr, d, d % n, d / n);
            std::set<int> expected;
            for (int i = 0; i < n * n; ++i) {
                const int dr = i / n - d / n, dc = i % n - d % n;
                // The set holds the survivors. The centre is among them, as boom3x3 leaves its own
                // cell alone. Comparing rows and columns rather than indices catches wrap-around:
                // on 8 x 8 a blast at 7 reaches 6, 14 and 15, but index 8 is column 0 of the next
                // row and must stay.
                if (i == d || std::abs(dr) > 1 || std::abs(dc) > 1) expected.insert(i);
            }
            ASSERT_EQ(occupied(), expected) << "n " << n << " cell " << d;
        }
    }
}

TEST_F(SpecialTilesTest, BottomLeftBombFlashesThreeTimes) {
    fill();
    frame();
    // Unlike boom3x3 alone, limitBoomDG also empties the bomb's own cell, so index 0 is in the set
    // below along with its three on-board neighbours 1, 8 and 9.
    model->limitBoomDG(board, 0, 0, 0);
    std::set<int> empty;
    for (int i = 0; i < 64; ++i)
        if (model->cells[i].state == kStateEmpty) empty.insert(i);
    EXPECT_EQ(empty, (std::set<int>{0, 1, 8, 9}));
    std::vector<eng::Node*> flashes = atZ(board, 2);
    ASSERT_EQ(flashes.size(), 3u);
    for (eng::Node* f : flashes) EXPECT_EQ(frameOf(f), "ic_45.png");
    // No frame has run since the blast, so the view still exists and carries the name that marks
    // it as blown up.
    EXPECT_EQ(view(0, 0)->getName(), TerisBoard::kUnusedName);
    advance(1.5);
    EXPECT_TRUE(atZ(board, 2).empty());
}

// The blast from row 4, column 2 reaches columns 1 to 3, so it takes the left half of the 2 x 2
// boss and leaves column 4. Boss cells resist a line clear but not a bomb.
TEST_F(SpecialTilesTest, BombBesideABossEmptiesTheBossCellsInReach) {
    for (auto [r, c] : {std::pair{3, 3}, {3, 4}, {4, 3}, {4, 4}}) put(r, c, kTileBoss);
    put(4, 2, kTileBomb);
    frame();
    model->limitBoomDG(board, 2 + 4 * 8, 2, 4);
    EXPECT_EQ(model->cellAt(3, 3)->state, kStateEmpty);
    EXPECT_EQ(model->cellAt(4, 3)->state, kStateEmpty);
    EXPECT_EQ(model->cellAt(3, 4)->state, kStateOccupied);
    EXPECT_EQ(model->cellAt(4, 4)->state, kStateOccupied);
}

TEST_F(SpecialTilesTest, OutOfRangeBlastIsLoggedAndTouchesNothing) {
    test::LogCatcher log;
    fill();
    // Valid indices are 0 to 63, so 64 and -1 lie just past either end. Each call must log one
    // error.
    model->limitBoomDG(board, 64, 0, 8);
    model->boom3x3(board, -1, 0, 0);
    EXPECT_EQ(occupied().size(), 64u);
    ASSERT_EQ(log.errors.size(), 2u);
    for (const std::string& e : log.errors) EXPECT_NE(e.find("Classes/TerisBoardModel"), std::string::npos);
}

// --- changing tiles ----------------------------------------------------------------------

TEST_F(SpecialTilesTest, ChangingTilesTurnAfterEveryPlacement) {
    put(2, 2, kTileChangeNew);
    put(2, 3, kTileChangeA);
    frame();
    std::set<int> faces;
    for (int i = 0; i < 12; ++i) {
        place(7, i % 8);
        // Only the first placement is tested for the copy node; from i = 1 on this check passes
        // whatever the board holds.
        EXPECT_FALSE(board->getChildByName("m_changeCopy") == nullptr && i == 0);
        for (int c : {2, 3}) {
            // Checked from the first placement on, so kTileChangeNew must already have become one
            // of the three faces by then.
            const TerisColor k = model->cellAt(2, c)->color;
            EXPECT_TRUE(k >= kTileChangeA && k <= kTileChangeC) << k;
            faces.insert(k);
        }
        // Frees the cell again, so row 7 never fills up and the columns can be reused when i
        // passes 7.
        model->cellAt(7, i % 8)->state = kStateEmpty;
    }
    EXPECT_EQ(faces.size(), 3u);
    advance(10);
    EXPECT_EQ(board->getChildByName("m_changeCopy"), nullptr);
}

// --- end of level ----------------------------------------------------------------------------

TEST_F(SpecialTilesTest, LevelWonSweepLeavesOnlyBossCells) {
    GameState* gs = GameState::instance();
    fill(kTileDuck);
    put(1, 1, kTileBoss);
    put(1, 2, kTileBoss2);
    put(5, 5, kTileBomb);
    frame();
    gs->boardPhase = 1;
    gs->suppressBreakAnim = true;
    model->overSuccess(board);
    // Row 1, columns 1 and 2, are indices 9 and 10. The falling pieces below number 61: 64 cells
    // less the two bosses and the bomb.
    EXPECT_EQ(occupied(), (std::set<int>{1 + 8, 2 + 8}));
    // Every piece falls at the sweep's z-order; the bomb breaks into fragments.
    EXPECT_EQ(atZ(board, 100).size(), 61u);
    EXPECT_EQ(atZ(scene_, 3).size(), 4u);
    advance(20);
    EXPECT_TRUE(atZ(board, 100).empty());
    EXPECT_NE(view(1, 1), nullptr);
    EXPECT_EQ(view(5, 5), nullptr);
}

TEST_F(SpecialTilesTest, GivingUpGraysEveryTileAndKeepsTheCells) {
    fill(kTileCandy);
    put(3, 3, kTileBomb);
    frame();
    // Stands in for the warning of the bomb at (3, 3), index 3 + 3 * 8 = 27, to show that giving
    // up removes it.
    scene_->addChild(eng::Node::create(), 0, "Ani27");
    const std::vector<TerisTileDefine> before = model->cells;
    model->overSetEnable(board);
    // Runs a refresh as well, so the gray look has to outlast it although the model still says
    // candy and bomb.
    frame();
    EXPECT_EQ(model->cells, before);
    EXPECT_EQ(warning(27), nullptr);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            ASSERT_NE(view(r, c), nullptr);
            EXPECT_EQ(frameOf(view(r, c)), "ic_graysquare.png");
            EXPECT_EQ(view(r, c)->getChildrenCount(), 0u);
        }
}

TEST_F(SpecialTilesTest, PassesDieWithTheBoardView) {
    put(4, 4, kTileBomb);
    frame();
    // With the counter at 1, the next pass would bring it to 0 and start the blast.
    view(4, 4)->getChildByName(TerisTile::kCounter)->setTag(1);
    // The pass is due 0.05 s after the placement, the blast 0.02 s after it.
    model->layShape(board, 0, 0, TerisTileDefine(kTileBlock, kStateOccupied), TerisCells{eng::Vec2(0, 0)}, {}, 0);
    board->removeFromParent();
    // useBoard() below calls removeFromParent() on any non-null board, so the pointer to the
    // removed view must be cleared.
    board = nullptr;
    advance(1);
    EXPECT_EQ(model->cellAt(4, 4)->state, kStateOccupied);

    useBoard(8);
    put(4, 4, kTileBomb);
    frame();
    view(4, 4)->getChildByName(TerisTile::kCounter)->setTag(1);
    model->layShape(board, 0, 0, TerisTileDefine(kTileBlock, kStateOccupied), TerisCells{eng::Vec2(0, 0)}, {}, 0);
    // Steps single frames to stop in the short gap between the count reaching 0 and the blast;
    // place() would run past it. The limit of 10 keeps a failure from looping forever.
    for (int i = 0; i < 10 && countdown(4, 4) != 0; ++i) frame();
    ASSERT_EQ(countdown(4, 4), 0); // counted out; the blast is on its way
    ASSERT_EQ(model->cellAt(4, 4)->state, kStateOccupied);
    board->removeFromParent();
    board = nullptr;
    advance(1);
    EXPECT_EQ(model->cellAt(4, 4)->state, kStateOccupied);
}
