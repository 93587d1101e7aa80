/*
 * Keeps the board as one flat array of tiles and answers where a shape fits, lays it, finds full
 * lines and applies the reaction of each tile they cross. Searches share scanFits, which tests
 * precomputed index offsets, while single-origin checks go through fitsAt with a bounds test per
 * cell. A usual turn runs from canLayShape to layShape, then getFullRowAndColumns and removeTiles.
 * Laying also queues a delayed pass that finds the model again through the global pointer. Whether
 * a cell is free depends on its state alone, so an emptied cell may keep an old color.
 */
#include "board/TerisBoardModel.h"

#include "app/AudioCtrl.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "levels/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kFile = "Classes/TerisBoardModel";
constexpr const char* kIceSound = "bingpolie.mp3";
constexpr const char* kScoreEvent = "getScore";

TerisBoardModel* g_model = nullptr;
// Held outside the model, so an installed pass survives release() and serves the next model too.
TerisBoardModel::AfterPlacementPass g_afterPlacementPass;

// Has static lifetime because tileDef returns a reference, which must stay valid for an off-board
// cell as well.
const TerisTileDefine kOffBoardTile{kTileBlock, kStateEmpty};

// Shape offsets are floats holding whole numbers, possibly from level data.
// Converting a float outside int's range is undefined, so anything beyond any
// board is pinned to a value that lands off every board.
constexpr int kFarOffset = 1 << 20;
// The negated test also catches NaN, for which both comparisons are false. Far negative values are
// pinned to the positive kFarOffset too, so -2000000 becomes 1048576.
inline int offsetOf(float v) {
    if (!(v > -kFarOffset && v < kFarOffset)) return kFarOffset;
    return static_cast<int>(v);
}

// Removes the warning line of the countdown bomb on cell `index`, a node
// named "Ani%d" on the running scene.
void removeBombWarning(int index) {
    eng::Scene* scene = eng::Director::instance()->getRunningScene();
    if (!scene) return;
    char name[32];
    std::snprintf(name, sizeof name, "Ani%d", index);
    scene->removeChildByName(name);
}

// Shapes have at most nine cells; longer lists (only from bad level data) use
// the heap.
struct ShapeOffsets {
    static constexpr int kInline = 16;
    int inlineOff[kInline];
    std::vector<int> heap;
    // Points into this same object unless the heap is used. A copied ShapeOffsets would still
    // point at the array of the original, so build it in place and do not copy it.
    int* off = inlineOff;
    int count = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    // The stride is the board width, so an offset can be added straight to the index of the
    // origin: with stride 8, the shape cell (1, 2) becomes 1 + 2 * 8 = 17.
    ShapeOffsets(const TerisCells& shape, int stride) {
        count = static_cast<int>(shape.size());
        if (count > kInline) {
            heap.resize(count);
            off = heap.data();
        }
        for (int i = 0; i < count; ++i) {
            int x = offsetOf(shape[i].x), y = offsetOf(shape[i].y);
            // The first cell seeds the box. Starting from the zero defaults would wrongly include
            // the origin: a shape with x from 2 to 3 must get minX 2, not 0.
            if (i == 0) {
                minX = maxX = x;
                minY = maxY = y;
            } else {
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
            off[i] = x + y * stride; // only used once the bounding box is known to fit
        }
    }
};

} // namespace

// --- lifetime ------------------------------------------------------------------

TerisBoardModel::TerisBoardModel() {
    rows = cols = boardSizeFromState();
    preview = std::make_unique<LayTip>(rows, cols);
    cells.assign(static_cast<size_t>(rows) * cols, TerisTileDefine(kTileBlock, kStateEmpty));
}

// Created on first use, with the size GameState holds at that moment. Pointers kept from before a
// release() are dangling; ask again instead.
TerisBoardModel* TerisBoardModel::boardModel() {
    if (!g_model) g_model = new TerisBoardModel();
    return g_model;
}

void TerisBoardModel::release() {
    delete g_model;
    // Must be cleared: boardModel() and the delayed placement pass both test this pointer to learn
    // whether a model exists.
    g_model = nullptr;
}

void TerisBoardModel::setAfterPlacementPass(AfterPlacementPass pass) {
    g_afterPlacementPass = std::move(pass);
}

int TerisBoardModel::boardSizeFromState() const {
    int n = GameState::instance()->boardSize;
    // A bad size is logged and then limited, so 40 becomes 32 and -1 becomes 0, which is a board
    // without cells.
    if (!ENG_CHECK(n >= 0 && n <= kMaxBoardSize, kFile, "boardSize")) n = std::clamp(n, 0, kMaxBoardSize);
    return n;
}

void TerisBoardModel::getDim() {
    int n = boardSizeFromState();
    rows = cols = n;
    // With an unchanged size the tiles, the preview and the changed flag are all left as they
    // were.
    if (cells.size() != static_cast<size_t>(n) * n) {
        cells.assign(static_cast<size_t>(n) * n, TerisTileDefine(kTileBlock, kStateEmpty));
        preview = std::make_unique<LayTip>(rows, cols);
        changed = true;
    }
}

void TerisBoardModel::resetBoard() {
    rows = cols = boardSizeFromState();
    changed = false;
    // The new preview also drops the last preview definition, which clearTip() would keep.
    preview = std::make_unique<LayTip>(rows, cols);
    cells.assign(static_cast<size_t>(rows) * cols, TerisTileDefine(kTileBlock, kStateEmpty));
}

void TerisBoardModel::clearTiles() {
    std::fill(cells.begin(), cells.end(), TerisTileDefine(kTileBlock, kStateEmpty));
    changed = true;
}

// --- reading ---------------------------------------------------------------------

const TerisTileDefine& TerisBoardModel::tileDef(int row, int col) const {
    if (!ENG_CHECK(onBoard(row, col), kFile, "tileDef")) return kOffBoardTile;
    // A covered cell answers the preview definition even if it is occupied. The reference returned
    // points into the preview or into cells, so do not hold it across a resize or a preview
    // update.
    if (preview && !preview->empty() && preview->hasTipState(row, col)) return preview->tileDef();
    return cells[indexOf(row, col)];
}

// --- placement -------------------------------------------------------------------

bool TerisBoardModel::fitsAt(int row, int col, const TerisCells& shape) const {
    for (const eng::Vec2& p : shape) {
        // The sum is 64-bit so that an extreme row or column cannot overflow before the bounds
        // test.
        int64_t r = int64_t(row) + offsetOf(p.y);
        int64_t c = int64_t(col) + offsetOf(p.x);
        if (r < 0 || c < 0 || r >= rows || c >= cols) return false;
        if (cells[static_cast<size_t>(c + r * cols)].state != kStateEmpty) return false;
    }
    return true;
}

bool TerisBoardModel::canLayShape(int row, int col, const TerisCells& shape) const {
    (void)ENG_CHECK(onBoard(row, col), kFile, "canLayShape"); // logged; the cell tests still answer
    // An origin off the board can still fit: from row -1, a shape whose cells all have y = 1 lands
    // on row 0.
    return fitsAt(row, col, shape);
}

bool TerisBoardModel::canLayShape(const TerisCells& shape) const {
    int row, col;
    return firstFit(shape, row, col);
}

// Shared search behind firstFit and fitOrigins. Limiting the origins by the bounding box first
// means the inner loop needs no bounds test per cell.
template <class Found>
void TerisBoardModel::scanFits(const TerisCells& shape, Found found) const {
    if (rows <= 0 || cols <= 0) return;
    if (shape.empty()) { // fits everywhere
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (!found(r, c)) return;
        return;
    }
    const ShapeOffsets s(shape, cols);
    // Only origins on the board that keep the shape's bounding box on it
    // can fit. A shape whose cells all lie below or left of its origin
    // (negative offsets, from level data) must not be offered origins past
    // the last row or column.
    const int rowLo = std::max(0, -s.minY), rowHi = std::min(rows - 1, rows - 1 - s.maxY);
    // On 8 columns, x from 0 to 2 gives origins 0 to 5, and x from -1 to 0 gives 1 to 7. A shape
    // wider than the board, such as x from 0 to 8, makes colHi -1, so the loop never runs.
    const int colLo = std::max(0, -s.minX), colHi = std::min(cols - 1, cols - 1 - s.maxX);
    const TerisTileDefine* base = cells.data();
    for (int r = rowLo; r <= rowHi; ++r) {
        for (int c = colLo; c <= colHi; ++c) {
            // Offsets from here may be negative, but they stay inside cells because the bounding
            // box fits at this origin.
            const TerisTileDefine* origin = base + (c + r * cols);
            int i = 0;
            while (i < s.count && origin[s.off[i]].state == kStateEmpty) ++i;
            if (i == s.count && !found(r, c)) return;
        }
    }
}

// Answering false from the callback ends the scan at the first fit. Without a fit, row and col are
// left unwritten, so read them only when this returns true.
bool TerisBoardModel::firstFit(const TerisCells& shape, int& row, int& col) const {
    bool any = false;
    scanFits(shape, [&](int r, int c) {
        row = r;
        col = c;
        any = true;
        return false;
    });
    return any;
}

// The callback answers true to keep the scan going. An empty shape on an 8 x 8 board yields all 64
// origins.
int TerisBoardModel::fitOrigins(const TerisCells& shape, std::vector<std::pair<int, int>>& origins) const {
    origins.clear();
    scanFits(shape, [&](int r, int c) {
        origins.emplace_back(r, c);
        return true;
    });
    return static_cast<int>(origins.size());
}

void TerisBoardModel::layShape(eng::Node* board, int row, int col, const TerisTileDefine& def,
                               const TerisCells& shape, TerisCells special, int specialKind) {
    (void)ENG_CHECK(onBoard(row, col), kFile, "layShape");
    bool loggedOffBoard = false;
    for (const eng::Vec2& p : shape) {
        int64_t r = int64_t(row) + offsetOf(p.y);
        int64_t c = int64_t(col) + offsetOf(p.x);
        if (r < 0 || c < 0 || r >= rows || c >= cols) {
            // Logged once per call, however many cells are off the board; the remaining cells are
            // still laid.
            if (!loggedOffBoard) eng::logAssert(kFile, "layShape", __LINE__, "shape cell off the board");
            loggedOffBoard = true;
            continue;
        }
        TerisTileDefine& cell = cells[static_cast<size_t>(c + r * cols)];
        // Overwrites whatever the cell holds, without testing that it is free.
        cell = def;
        // The match is on the offset within the shape, not on the board position. Only the color
        // changes; the state still comes from def.
        if (std::find(special.begin(), special.end(), p) != special.end()) cell.color = specialKind;
    }
    if (board) {
        board->runAction(eng::Sequence::create({
            eng::DelayTime::create(kAfterPlacementDelay),
            eng::CallFuncN::create([row, col](eng::Node* node) {
                // The callback captures only the origin and looks the model up when it runs, so a
                // release during the delay leaves no dangling pointer. If another model has been
                // created by then, the pass receives that one.
                if (g_model && g_afterPlacementPass) g_afterPlacementPass(*g_model, node, row, col);
            }),
        }));
    }
    changed = true;
}

// --- preview ---------------------------------------------------------------------

void TerisBoardModel::setLayTip(int row, int col, const TerisTileDefine& def, const TerisCells& shape) {
    preview->updateTip(row, col, def, shape);
    changed = true;
}

void TerisBoardModel::clearLayTip() {
    preview->clearTip();
    changed = true;
}

bool TerisBoardModel::isTipTile(int row, int col) const {
    return preview->hasTipState(row, col);
}

// --- lines -----------------------------------------------------------------------

bool TerisBoardModel::getFullRowAndColumns(std::vector<int>& fullRows, std::vector<int>& fullCols,
                                           int& bossLineHits) const {
    const GameState* gs = GameState::instance();
    // A gift block is occupied yet does not count, so a single one keeps its row and its column
    // from being full.
    auto counts = [](const TerisTileDefine& t) { return t.state != kStateEmpty && t.color != kTileGiftBlock; };
    auto listed = [](const std::vector<int>& v, int line) { return std::find(v.begin(), v.end(), line) != v.end(); };

    // The two lists are cleared here, but bossLineHits is only added to, so the caller must set
    // its starting value.
    fullRows.clear();
    for (int r = 0; r < rows; ++r) {
        const TerisTileDefine* line = cells.data() + r * cols;
        int c = 0;
        while (c < cols && counts(line[c])) ++c;
        // The walk stops at the first cell that does not count; only a line walked to its end is
        // full.
        if (c < cols) continue;
        fullRows.push_back(r);
        if (listed(gs->bossRows, r)) ++bossLineHits;
    }
    fullCols.clear();
    for (int c = 0; c < cols; ++c) {
        int r = 0;
        while (r < rows && counts(cells[c + r * cols])) ++r;
        if (r < rows) continue;
        fullCols.push_back(c);
        if (listed(gs->bossColumns, c)) ++bossLineHits;
    }
    return !fullRows.empty() || !fullCols.empty();
}

template <class Hit>
void TerisBoardModel::walkLines(const std::vector<int>& lineRows, const std::vector<int>& lineCols,
                                const char* op, Hit hit) {
    // Everything is re-read by index for every cell: a "getScore" listener
    // runs inside a hit and may change the board or the caller's lists.
    for (size_t i = 0; i < lineRows.size(); ++i) {
        // A copy, so the rest of this line is still walked with the same row if a listener changes
        // the list.
        const int r = lineRows[i];
        if (!ENG_CHECK(r >= 0 && r < rows, kFile, op)) continue;
        for (int c = 0; c < cols; ++c) hit(c + r * cols);
    }
    for (size_t i = 0; i < lineCols.size(); ++i) {
        const int c = lineCols[i];
        if (!ENG_CHECK(c >= 0 && c < cols, kFile, op)) continue;
        for (int r = 0; r < rows; ++r) hit(c + r * cols);
    }
}

void TerisBoardModel::removeTiles(const std::vector<int>& lineRows, const std::vector<int>& lineCols) {
    // With row 2 and column 3 on an 8-wide board, cell 3 + 2 * 8 = 19 is hit by both walks, so
    // double ice there turns to ice and then empties.
    walkLines(lineRows, lineCols, "removeTiles", [this](int index) { hitTile(index); });
}

void TerisBoardModel::removeTiles1(const std::vector<int>& lineRows, const std::vector<int>& lineCols) {
    walkLines(lineRows, lineCols, "removeTiles1", [this](int index) { hitTileOutright(index); });
}

void TerisBoardModel::hitTile(int index) {
    // Needed although walkLines checks each line: a listener may shrink the board halfway through
    // a line, leaving later indices past the end of cells.
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) return;
    TerisTileDefine& tile = cells[index];
    // Makes the second hit on a crossing harmless once the first has emptied the cell.
    if (tile.state == kStateEmpty) return;
    switch (tile.color) {
    case kTileBoss:
    case kTileBoss2:
        return; // never removed by a line
    case kTileDoubleIce:
        tile.color = kTileIce;
        changed = true;
        AudioCtrl::playEffect(kIceSound);
        return;
    case kTileFrozenDuck:
        tile.color = kTileCrackedDuck;
        changed = true;
        AudioCtrl::playEffect(kIceSound);
        return;
    // Each hit opens one lock, so this bomb needs three hits to go: one lock, bare bomb, empty.
    case kTileBombTwoLocks:
        tile.color = kTileBombOneLock;
        changed = true;
        return;
    case kTileBombOneLock:
        tile.color = kTileBomb;
        changed = true;
        return;
    case kTileIce:
        tile.state = kStateEmpty;
        changed = true;
        AudioCtrl::playEffect(kIceSound);
        // Listeners run now, inside the hit; `tile` is not touched after this.
        eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent(kScoreEvent);
        return;
    case kTileBomb:
        tile.state = kStateEmpty; // defused
        changed = true;
        // The warning is a node on the scene, not part of the cell, so emptying the tile alone
        // would leave it showing.
        removeBombWarning(index);
        return;
    case kTileChangeNew:
        tile.state = kStateEmpty;
        tile.color = randomChangingKind();
        changed = true;
        return;
    default:
        tile.state = kStateEmpty;
        changed = true;
        return;
    }
}

// Ignores layers, so double ice or a locked bomb empties in one hit. Raising changed is the only
// signal to the view.
void TerisBoardModel::hitTileOutright(int index) {
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) return;
    TerisTileDefine& tile = cells[index];
    if (tile.state == kStateEmpty || terisIsBossKind(tile.color)) return;
    if (tile.color == kTileBomb) removeBombWarning(index);
    tile.state = kStateEmpty;
    changed = true;
}

bool TerisBoardModel::checkHasFour() const {
    // Stopping one short of the last row and column keeps high and c + 1 on the board. A board
    // under two cells wide has no block and answers false.
    for (int r = 0; r + 1 < rows; ++r) {
        const TerisTileDefine* low = cells.data() + r * cols;
        const TerisTileDefine* high = low + cols;
        for (int c = 0; c + 1 < cols; ++c) {
            if (low[c].state == kStateEmpty && low[c + 1].state == kStateEmpty &&
                high[c].state == kStateEmpty && high[c + 1].state == kStateEmpty)
                return true;
        }
    }
    return false;
}

TerisColor TerisBoardModel::randomChangingKind() {
    switch (std::rand() % 3) {
    case 2: return kTileChangeA;
    case 1: return kTileChangeB;
    default: return kTileChangeC;
    }
}
