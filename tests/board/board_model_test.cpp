// Placement, preview, full lines and the free-block test of the board model.
// None of these need a scene.

#include "BoardTestSupport.h"

#include <cmath>
#include <regex>

using test::cellsOf;
using test::LogCatcher;
using test::shapeOf;

namespace {

// Plain fixture for the tests that need no case table. It adds nothing to the shared base but
// gives these tests their own suite name; the table-driven suites below have separate fixtures
// because each is bound to its own case type.
class BoardModel : public test::BoardTest {};

TEST_F(BoardModel, CreatedAndResetAsEmptyBoardsOfTheGameStateSize) {
    for (int size : {8, 9, 10}) {
        useBoard(size);
        EXPECT_EQ(model->rows, size);
        EXPECT_EQ(model->cols, size);
        ASSERT_EQ(model->cells.size(), size_t(size * size));
        for (auto& cell : model->cells) EXPECT_EQ(cell, TerisTileDefine(kTileBlock, kStateEmpty));
        EXPECT_FALSE(model->modelDirty());
    }
    // Level loading resizes through resetBoard; twice in a row still N x N.
    GameState::instance()->boardSize = 9;
    // Ice cells and a tip are set up first so that the reset has something to remove. On a board
    // that was already empty the checks below would prove nothing.
    fillAll(kTileIce);
    model->setLayTip(0, 0, {kTilePreview, 1}, shapeOf(0, 0));
    model->resetBoard();
    model->resetBoard();
    EXPECT_EQ(model->cells.size(), 81u);
    EXPECT_EQ(model->rows, 9);
    EXPECT_FALSE(model->modelDirty());
    EXPECT_FALSE(model->isTipTile(0, 0));
    // The preview holds a width of its own and uses it to turn row and column into an index, so it
    // has to follow a resize. With a stale width of 8, cell (1,0) would get index 8, which is
    // (0,8) on a board of width 9.
    EXPECT_EQ(model->preview->cols, 9);
    for (auto& cell : model->cells) EXPECT_EQ(cell, TerisTileDefine(kTileBlock, kStateEmpty));
}

TEST_F(BoardModel, GetDimKeepsTheCellsInStepWithTheSize) {
    put(2, 3, kTileIce);
    model->getDim(); // same size: nothing changes
    EXPECT_EQ(at(2, 3).color, kTileIce);
    // Changing the game state alone does not touch the model. The getDim call that follows brings
    // rows and cells into line, and only then is row 9 a valid origin.
    GameState::instance()->boardSize = 10;
    model->getDim();
    EXPECT_EQ(model->rows, 10);
    ASSERT_EQ(model->cells.size(), 100u);
    EXPECT_FALSE(model->canLayShape(9, 9, shapeOf(1, 0))); // would need column 10
    EXPECT_TRUE(model->canLayShape(9, 8, shapeOf(1, 0)));
}

TEST_F(BoardModel, ClearTilesEmptiesEveryCellAndRaisesChanged) {
    fillAll(kTileBoss);
    model->clearTiles();
    EXPECT_TRUE(model->modelDirty());
    for (auto& cell : model->cells) EXPECT_EQ(cell, TerisTileDefine(kTileBlock, kStateEmpty));
    // The changed flag stays up until it is lowered here, so a test that wants to see a later
    // change must call resetDirty first.
    model->resetDirty();
    EXPECT_FALSE(model->modelDirty());
}

// --- canLayShape -------------------------------------------------------------------

struct FitCase {
    const char* name;
    int size;
    std::vector<std::pair<int, int>> occupied; // (row, col)
    TerisColor freeKind;                        // kind left in the free cells
    int row, col;
    // Offsets from the origin: x is added to the column and y to the row. {1, 0} is one cell to
    // the right and {0, 1} one row up.
    TerisCells shape;
    bool fits;
};

class CanLayShape : public test::BoardTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CanLayShape, AnswersFromStatesAndBounds) {
    const FitCase& c = GetParam();
    useBoard(c.size);
    // Fill first, then mark the occupied cells. The other way round this loop would free them
    // again and the blocking case would pass as a fit.
    for (auto& cell : model->cells) cell = {c.freeKind, kStateEmpty};
    for (auto [r, col] : c.occupied) put(r, col, kTileBlock);
    EXPECT_EQ(model->canLayShape(c.row, c.col, c.shape), c.fits);
}

// The bounds cases sit on both sides of the limit: five cells from column 3 cover columns 3 to 7
// and fit a width of 8, while from column 4 they need column 8. The last two offsets have no int
// value, and converting such a float is undefined in C++, so the expected answer is a plain
// refusal. The name field becomes the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanLayShape,
    ::testing::Values(
        // A vertical line of four at row 5 would need rows 5..8 of an 8x8 board.
        FitCase{"vertical4_top_overflow", 8, {}, kTileBlock, 5, 0, shapeOf(5, 1), false},
        FitCase{"vertical4_fits_at_row4", 8, {}, kTileBlock, 4, 0, shapeOf(5, 1), true},
        FitCase{"line5_right_overflow", 8, {}, kTileBlock, 0, 4, shapeOf(9, 0), false},
        FitCase{"line5_at_last_fit", 8, {}, kTileBlock, 0, 3, shapeOf(9, 0), true},
        FitCase{"line5_on_10_board", 10, {}, kTileBlock, 9, 5, shapeOf(9, 0), true},
        // Only the state counts: a free cell keeping kind 41 is free.
        FitCase{"free_boss_kind_is_free", 8, {}, kTileBoss, 3, 3, shapeOf(4, 0), true},
        FitCase{"one_occupied_cell_blocks", 8, {{4, 4}}, kTileBlock, 3, 3, shapeOf(4, 0), false},
        FitCase{"neighbour_does_not_block", 8, {{4, 5}}, kTileBlock, 3, 3, shapeOf(4, 0), true},
        FitCase{"empty_shape_fits", 8, {{0, 0}}, kTileBlock, 0, 0, TerisCells{}, true},
        FitCase{"negative_offset_below_board", 8, {}, kTileBlock, 0, 0, cellsOf({{0, -1}}), false},
        FitCase{"negative_offset_on_board", 8, {}, kTileBlock, 1, 1, cellsOf({{-1, -1}}), true},
        FitCase{"huge_offset", 8, {}, kTileBlock, 0, 0, cellsOf({{3e9f, 0}}), false},
        FitCase{"nan_offset", 8, {}, kTileBlock, 0, 0, cellsOf({{std::nanf(""), 0}}), false}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST_F(BoardModel, UnusableCellsAreNotFree) {
    // Unusable is a third state beside empty and occupied. A cell is free when its state is
    // kStateEmpty, which is not the same as not being occupied.
    put(0, 0, kTileBlock, kStateUnusable);
    EXPECT_FALSE(model->canLayShape(0, 0, shapeOf(0, 0)));
}

TEST_F(BoardModel, ThePreviewDoesNotBlockPlacement) {
    // The tip is kept in the preview object and not in the cells. If it counted as occupied, a
    // piece could not be dropped where its own preview is showing.
    model->setLayTip(2, 2, {kTilePreview, kStateOccupied}, shapeOf(4, 0));
    EXPECT_TRUE(model->canLayShape(2, 2, shapeOf(4, 0)));
}

TEST_F(BoardModel, CanLayShapeAnywhereFindsTheOnlyHole) {
    fillAll();
    EXPECT_FALSE(model->canLayShape(shapeOf(0, 0)));
    EXPECT_TRUE(model->canLayShape(TerisCells{})); // an empty shape fits anywhere
    // The two free cells lie side by side in the top row, so the horizontal pair has exactly one
    // origin, (7,6), and the vertical pair has none.
    put(7, 6, kTileBlock, kStateEmpty);
    put(7, 7, kTileBlock, kStateEmpty);
    EXPECT_TRUE(model->canLayShape(shapeOf(1, 0)));  // horizontal pair in the top-right corner
    EXPECT_FALSE(model->canLayShape(shapeOf(1, 1))); // vertical pair: no room
    int row = -1, col = -1;
    ASSERT_TRUE(model->firstFit(shapeOf(0, 0), row, col));
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 6);
    // Shapes with negative offsets are placed by their origin too.
    EXPECT_TRUE(model->canLayShape(cellsOf({{0, 0}, {-1, 0}})));
    ASSERT_TRUE(model->firstFit(cellsOf({{0, 0}, {-1, 0}}), row, col));
    // The second cell lies one column left of the origin, so origin (7,7) covers (7,7) and (7,6).
    // Origin (7,6) would need (7,5), which is full.
    EXPECT_EQ(col, 7);
}

TEST_F(BoardModel, FirstFitScansRowsUpwardThenColumns) {
    // Free: (0,5) and (3,1); a single cell fits first at (0,5).
    fillAll();
    put(3, 1, kTileBlock, kStateEmpty);
    // The hole in row 0 has the larger column and is opened last, so neither a scan by columns nor
    // the order of writing would give the expected answer.
    put(0, 5, kTileBlock, kStateEmpty);
    int row, col;
    ASSERT_TRUE(model->firstFit(shapeOf(0, 0), row, col));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 5);
}

TEST_F(BoardModel, ShapesBelowTheirOriginFitOnlyAtOriginsOnTheBoard) {
    // Rows 0..6 full, the top row free: a cell one below its origin would
    // land on the free row only from an origin in row 8, off the board.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 8; ++c) put(r, c, kTileBlock);
    // The two shapes fail for different reasons. "below" would need an origin in row 8. "left"
    // needs two free cells stacked in one column, and with a single free row the lower one is
    // always taken or the upper one is off the board.
    struct Case { const char* what; TerisCells shape; };
    for (const Case& k : {Case{"below", cellsOf({{0, -1}})}, Case{"left", cellsOf({{-1, 0}, {-1, -1}})}}) {
        std::vector<std::pair<int, int>> origins;
        int row = -1, col = -1;
        EXPECT_FALSE(model->canLayShape(k.shape)) << k.what;
        EXPECT_FALSE(model->firstFit(k.shape, row, col)) << k.what;
        EXPECT_EQ(model->fitOrigins(k.shape, origins), 0) << k.what;
    }
    // Now only column 0 free: a cell left of its origin fits from column 1.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) put(r, c, kTileBlock, c == 0 ? kStateEmpty : kStateOccupied);
    std::vector<std::pair<int, int>> origins;
    // The shape does not contain its own origin, so the origin cell may be occupied. For column 1
    // the tested cell is (r,0), which is free in each of the 8 rows, hence 8 origins that all
    // stand on full cells.
    model->fitOrigins(cellsOf({{-1, 0}}), origins);
    ASSERT_FALSE(origins.empty());
    EXPECT_EQ(origins.size(), 8u);
    for (auto [r, c] : origins) EXPECT_TRUE(model->onBoard(r, c) && c == 1) << r << "," << c;
}

// The whole-board answers must agree with trying every on-board origin by
// hand, for the catalogue's shapes and for the same shapes turned about
// their origin (all offsets negative, as level data may give them).
TEST_F(BoardModel, CanLayShapeAnywhereAgreesWithEveryOrigin) {
    // A fixed seed repeats the same boards on each run with the same C library, so a failing round
    // number can be looked up again.
    std::srand(17);
    for (int round = 0; round < 300; ++round) {
        useBoard(8 + round % 3);
        // About 70 in 100 cells are occupied. That leaves room for small shapes and little for
        // large ones, so both answers turn up. Only the state is changed, as the kind plays no
        // part in fitting.
        for (auto& cell : model->cells) cell.state = (std::rand() % 100) < 70 ? kStateOccupied : kStateEmpty;
        for (int type = 0; type < kShapeTypeCount; ++type) {
            // Orientations 0 to 3 are taken as they come; 4 to 7 are the same four with both
            // offsets negated, so {2, 1} becomes {-2, -1}.
            for (int orient = 0; orient < 8; ++orient) {
                TerisCells shape = shapeOf(type, orient % 4);
                if (orient >= 4)
                    for (auto& p : shape) p = eng::Vec2(-p.x, -p.y);
                std::vector<std::pair<int, int>> expected, found;
                for (int r = 0; r < model->rows; ++r)
                    for (int c = 0; c < model->cols; ++c)
                        if (model->canLayShape(r, c, shape)) expected.emplace_back(r, c);
                ASSERT_EQ(model->canLayShape(shape), !expected.empty()) << "round " << round << " type " << type;
                ASSERT_EQ(model->fitOrigins(shape, found), int(expected.size()));
                // Comparing the vectors also fixes the order of fitOrigins: rows ascending, then
                // columns, as in the loops above.
                ASSERT_EQ(found, expected) << "round " << round << " type " << type;
            }
        }
    }
}

// --- layShape -------------------------------------------------------------------------

TEST_F(BoardModel, LayShapeWritesTheDefinitionAndRaisesChanged) {
    // The last two arguments are the special offsets and the kind they receive; an empty list
    // leaves the whole shape with the given definition. Four cells upward from row 4 fill rows 4
    // to 7 of column 0.
    model->layShape(nullptr, 4, 0, {kTileBlock, kStateOccupied}, shapeOf(5, 1), {}, 0);
    EXPECT_TRUE(model->modelDirty());
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(at(r, 0).state, r >= 4 ? kStateOccupied : kStateEmpty) << "row " << r;
    EXPECT_EQ(at(4, 1).state, kStateEmpty);
}

TEST_F(BoardModel, GiftPieceCarriesItsKindOnTheSpecialCell) {
    // The special offset {0, 0} is relative to the origin, so it picks board cell (2,2). Only the
    // kind differs there; the state is the same as in the other three cells.
    model->layShape(nullptr, 2, 2, {kTileGiftBlock, kStateOccupied}, shapeOf(4, 0), cellsOf({{0, 0}}), kTileHammer);
    EXPECT_EQ(at(2, 2), TerisTileDefine(kTileHammer, kStateOccupied));
    EXPECT_EQ(at(2, 3), TerisTileDefine(kTileGiftBlock, kStateOccupied));
    EXPECT_EQ(at(3, 2), TerisTileDefine(kTileGiftBlock, kStateOccupied));
    EXPECT_EQ(at(3, 3), TerisTileDefine(kTileGiftBlock, kStateOccupied));
    // Counting over the whole board catches a stray write that the four checks above would not
    // notice.
    int written = 0;
    for (auto& cell : model->cells) written += cell.state != kStateEmpty;
    EXPECT_EQ(written, 4);
}

TEST_F(BoardModel, SeveralSpecialOffsetsAndTheirKind) {
    // The special offsets are matched by position, not by their order in the list: {2, 0} comes
    // first here but marks column 2, and the middle cell keeps the normal kind.
    model->layShape(nullptr, 0, 0, {kTileBlock, kStateOccupied}, shapeOf(2, 0), cellsOf({{2, 0}, {0, 0}}), 20);
    EXPECT_EQ(at(0, 0).color, 20);
    EXPECT_EQ(at(0, 1).color, kTileBlock);
    EXPECT_EQ(at(0, 2).color, 20);
}

// --- bounds errors ------------------------------------------------------------------------

TEST_F(BoardModel, OffBoardOriginsAreLoggedAndNothingOutsideIsTouched) {
    LogCatcher log;
    // Snapshot for the comparison at the end of the test, taken before any call that could write.
    std::vector<TerisTileDefine> before = model->cells;

    EXPECT_FALSE(model->canLayShape(8, 0, shapeOf(0, 0)));
    ASSERT_EQ(log.errors.size(), 1u);
    // File, source line and operation, on one line.
    EXPECT_TRUE(std::regex_search(log.errors[0], std::regex("^Classes/TerisBoardModel:[0-9]+: canLayShape")))
        << log.errors[0];

    // The origin check logs but the per-cell tests still decide: (-1, 0) with
    // a cell one row up lands on (0, 0).
    log.errors.clear();
    EXPECT_TRUE(model->canLayShape(-1, 0, cellsOf({{0, 1}})));
    EXPECT_EQ(log.errors.size(), 1u);

    log.errors.clear();
    // An off-board read is logged and still yields a definition that reads as empty, so the caller
    // has a valid reference to look at.
    const TerisTileDefine& outside = model->tileDef(0, 8);
    EXPECT_EQ(outside.state, kStateEmpty);
    model->tileDef(-1, 3);
    EXPECT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("tileDef"), std::string::npos);

    // layShape refuses cells off the board (no wrap into the next row), one
    // line per call.
    log.errors.clear();
    // Three cells from column 7 cover columns 7, 8 and 9. Only (0,7) is on the board and is
    // written. By flat index the others would be 8 and 9, which are (1,0) and (1,1), so those two
    // are checked below.
    model->layShape(nullptr, 0, 7, {kTileBlock, kStateOccupied}, shapeOf(2, 0), {}, 0);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("layShape"), std::string::npos);
    EXPECT_EQ(at(0, 7).state, kStateOccupied);
    EXPECT_EQ(at(1, 0).state, kStateEmpty) << "wrapped into the next row";
    EXPECT_EQ(at(1, 1).state, kStateEmpty) << "wrapped into the next row";

    log.errors.clear();
    model->layShape(nullptr, 8, 8, {kTileBlock, kStateOccupied}, shapeOf(10, 0), {}, 0);
    EXPECT_EQ(log.errors.size(), 2u); // the origin, then its cells
    // Index 7 is (0,7), the one legitimate write of this test. With it added to the snapshot,
    // equality proves that no other cell changed in any of the calls.
    before[7] = {kTileBlock, kStateOccupied};
    EXPECT_EQ(model->cells, before);
}

TEST_F(BoardModel, OutOfRangeLinesAreLoggedAndSkipped) {
    fillAll();
    LogCatcher log;
    // Each bad index gives one line: two rows and a column here, a row and a column in the next
    // call, five in all.
    model->removeTiles({8, -1}, {9});
    model->removeTiles1({100}, {-5});
    EXPECT_EQ(log.errors.size(), 5u);
    EXPECT_NE(log.errors[0].find("removeTiles"), std::string::npos);
    for (auto& cell : model->cells) EXPECT_EQ(cell.state, kStateOccupied);
}

TEST_F(BoardModel, BogusBoardSizesAreClampedNotTrusted) {
    LogCatcher log;
    // A negative size ends up as a board without cells. The queries that follow must cope with
    // that and answer false, and they add no log lines: the two errors counted at the end match
    // the two resets.
    GameState::instance()->boardSize = -3;
    model->resetBoard();
    EXPECT_EQ(model->cells.size(), 0u);
    EXPECT_FALSE(model->canLayShape(shapeOf(0, 0)));
    EXPECT_FALSE(model->checkHasFour());
    std::vector<int> rows, cols;
    int hits = 0;
    EXPECT_FALSE(model->getFullRowAndColumns(rows, cols, hits));
    // Unclamped, this side length would ask for 2^60 cells.
    GameState::instance()->boardSize = 1 << 30;
    model->resetBoard();
    EXPECT_EQ(model->rows, TerisBoardModel::kMaxBoardSize);
    EXPECT_EQ(log.errors.size(), 2u);
}

// --- preview ---------------------------------------------------------------------------

TEST_F(BoardModel, PreviewCoversCellsWithoutChangingThem) {
    put(5, 5, kTileIce);
    // Lowered here so that the flag checked after setLayTip can only come from that call.
    model->resetDirty();
    const TerisTileDefine tip{kTilePreview, kStateOccupied};
    model->setLayTip(1, 2, tip, shapeOf(3, 0)); // (1,2) (2,2) (1,3)
    EXPECT_TRUE(model->modelDirty());
    EXPECT_TRUE(model->isTipTile(1, 2));
    EXPECT_TRUE(model->isTipTile(2, 2));
    EXPECT_TRUE(model->isTipTile(1, 3));
    EXPECT_FALSE(model->isTipTile(2, 3));
    // The two reads differ on purpose: tileDef lets the preview cover the cell, while the stored
    // cell underneath is still empty.
    EXPECT_EQ(model->tileDef(2, 2), tip);
    EXPECT_EQ(at(2, 2), TerisTileDefine(kTileBlock, kStateEmpty));
    EXPECT_EQ(model->tileDef(5, 5), TerisTileDefine(kTileIce, kStateOccupied));

    // A new preview replaces the old one entirely.
    model->setLayTip(5, 5, tip, shapeOf(0, 0));
    EXPECT_FALSE(model->isTipTile(1, 2));
    EXPECT_EQ(model->tileDef(5, 5), tip);

    model->resetDirty();
    model->clearLayTip();
    EXPECT_TRUE(model->modelDirty());
    EXPECT_FALSE(model->isTipTile(5, 5));
    EXPECT_EQ(model->tileDef(5, 5), TerisTileDefine(kTileIce, kStateOccupied));
    EXPECT_EQ(model->preview->tileDef(), tip) << "clearing keeps the last definition";
}

TEST(LayTipObject, IndicesAreColPlusRowTimesWidthAndWrap) {
    LayTip tip(8, 8);
    EXPECT_EQ(tip.tileDef(), TerisTileDefine(kTileBlock, kStateOccupied));
    // The tip does no bounds check of its own: column 8 in row 0 gives 8 + 0 * 8 = 8, the index of
    // (1,0). This differs from layShape, which drops such cells.
    tip.updateTip(0, 7, {kTilePreview, 1}, shapeOf(1, 0)); // (0,7) and one past the last column
    EXPECT_TRUE(tip.hasTipState(0, 7));
    EXPECT_TRUE(tip.inTipShape(1, 0)) << "index 8 is row 1, column 0";
    EXPECT_EQ(tip.covered, (std::set<int>{7, 8}));
    tip.clearTip();
    EXPECT_FALSE(tip.hasTipState(0, 7));
    EXPECT_EQ(tip.tileDef(), TerisTileDefine(kTilePreview, 1));
}

// --- full lines -----------------------------------------------------------------------------

TEST_F(BoardModel, FullRowsAndColumnsAreListedInOrder) {
    fillRow(6);
    fillRow(1);
    fillCol(3);
    put(0, 0, kTileBlock, kStateUnusable); // any non-zero state counts as occupied
    // The leftover 99 shows that the lists are replaced and not appended to. The rows were filled
    // as 6 and then 1, yet come back ascending.
    std::vector<int> rows{99}, cols{99};
    int hits = 0;
    EXPECT_TRUE(model->getFullRowAndColumns(rows, cols, hits));
    EXPECT_EQ(rows, (std::vector<int>{1, 6}));
    EXPECT_EQ(cols, (std::vector<int>{3}));
    EXPECT_EQ(hits, 0);

    model->clearTiles();
    EXPECT_FALSE(model->getFullRowAndColumns(rows, cols, hits));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(cols.empty());
}

TEST_F(BoardModel, GiftBlockKeepsItsLinesFromCountingAsFull) {
    fillRow(2);
    fillCol(5);
    // The shared cell is occupied, so both lines are complete by state. The gift kind alone holds
    // them back, and replacing the kind is enough to release them.
    put(2, 5, kTileGiftBlock); // on both lines
    std::vector<int> rows, cols;
    int hits = 0;
    EXPECT_FALSE(model->getFullRowAndColumns(rows, cols, hits));
    put(2, 5, kTileHammer); // the gift fired and left its kind behind
    EXPECT_TRUE(model->getFullRowAndColumns(rows, cols, hits));
    EXPECT_EQ(rows, (std::vector<int>{2}));
    EXPECT_EQ(cols, (std::vector<int>{5}));
    // A gift block elsewhere blocks its own lines only.
    put(2, 0, kTileGiftBlock);
    EXPECT_TRUE(model->getFullRowAndColumns(rows, cols, hits));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(cols, (std::vector<int>{5}));
}

TEST_F(BoardModel, BossLinesAddOneHitEachHoweverOftenListed) {
    GameState* gs = GameState::instance();
    gs->bossRows = {3, 4, 3};
    gs->bossColumns = {6, 7};
    fillRow(3);
    fillCol(7);
    fillCol(0);
    std::vector<int> rows, cols;
    // Full lines are row 3 and columns 0 and 7. Row 3 is a boss row and adds one although listed
    // twice, column 7 adds one, and column 0 is no boss line: 5 + 1 + 1 = 7. Row 4 and column 6
    // are listed but not full.
    int hits = 5; // only added to
    EXPECT_TRUE(model->getFullRowAndColumns(rows, cols, hits));
    EXPECT_EQ(hits, 7);
}

// --- free 2 x 2 blocks ---------------------------------------------------------------------

struct FourCase {
    const char* name;
    std::vector<std::pair<int, int>> freeCells;
    bool expected;
};

class CheckHasFour : public test::BoardTest, public ::testing::WithParamInterface<FourCase> {};

TEST_P(CheckHasFour, FindsOnlyWholeFreeBlocks) {
    fillAll(kTileBoss);
    // The freed cells keep the boss kind, so a search that looked at the kind instead of the state
    // would miss them.
    for (auto [r, c] : GetParam().freeCells) put(r, c, kTileBoss, kStateEmpty);
    EXPECT_EQ(model->checkHasFour(), GetParam().expected);
}

// The last case guards against a search by flat index. Its cells have indices 7, 15, 8 and 16,
// which is the pattern i, i+1, i+8, i+9 for i = 7, but on the board they lie at opposite edges.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckHasFour,
    ::testing::Values(FourCase{"full_board", {}, false},
                      FourCase{"l_of_three", {{3, 3}, {3, 4}, {4, 3}}, false},
                      FourCase{"block_bottom_left", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, true},
                      FourCase{"block_top_right", {{6, 6}, {6, 7}, {7, 6}, {7, 7}}, true},
                      FourCase{"diagonal_only", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false},
                      FourCase{"split_by_the_edge", {{0, 7}, {1, 7}, {1, 0}, {2, 0}}, false}),
    [](const ::testing::TestParamInfo<FourCase>& info) { return std::string(info.param.name); });

} // namespace
