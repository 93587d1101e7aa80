#pragma once
// The headless board: N x N cells (N = GameState::boardSize), placement, the
// placement preview, full-line detection and line clearing with each tile
// kind's reaction. A process-wide singleton; main thread only.
//
// Coordinates: row 0 is the bottom row, column 0 the left column, and the cell
// (row, col) has index col + row * N. A shape cell (x, y) laid with its origin
// at (row, col) lands on (row + y, col + x).
//
// Every mutation raises `changed`; the board view polls it each frame,
// redraws and lowers it. Code that writes `cells` directly (level loading,
// gift effects, special tiles) raises it itself (setDirty()).
//
// Bounds errors (an origin or cell off the board, a line index outside it)
// write one line naming "Classes/TerisBoardModel", the operation and the
// source line; nothing outside the cells is ever read or written.

#include "board/LayTip.h"
#include "board/TerisTileDefine.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng { class Node; class Sprite; }
class TerisBoard;

class TerisBoardModel {
public:
    static TerisBoardModel* boardModel();
    static void release();

    // --- the after-placement seam ------------------------------------------------
    // The pass runs 0.05 s after every layShape (bomb countdown, changing
    // tiles). `board` is the node given to layShape (the TerisBoard view);
    // (row, col) is the placement's origin, whose own cell does not count down. The call is bound to the board node's lifetime (it is an action
    // on that node) and is skipped when the model has been released since.
    using AfterPlacementPass = std::function<void(TerisBoardModel& model, eng::Node* board, int row, int col)>;
    static void setAfterPlacementPass(AfterPlacementPass pass);
    static constexpr float kAfterPlacementDelay = 0.05f;

    // Largest board the model accepts from GameState::boardSize.
    static constexpr int kMaxBoardSize = 32;

    // --- size and reset ---------------------------------------------------------
    // Re-reads rows and cols from boardSize. The cells always number rows x
    // cols: when the size changed, the board becomes N x N empty cells and the
    // preview is rebuilt for the new width.
    void getDim();
    // Re-reads the size, lowers changed, empties the preview and makes N x N
    // cells of kind 1, state 0.
    void resetBoard();
    // Every cell becomes kind 1, state 0 (the preview stays); raises changed.
    void clearTiles();

    // --- reading ----------------------------------------------------------------
    // The preview definition for a covered cell, else the cell.
    const TerisTileDefine& tileDef(int row, int col) const;
    bool modelDirty() const { return changed; }
    void resetDirty() { changed = false; }
    void setDirty() { changed = true; }
    bool onBoard(int row, int col) const { return row >= 0 && col >= 0 && row < rows && col < cols; }
    int indexOf(int row, int col) const { return col + row * cols; }
    // The cell itself for direct writes, or nullptr off the board (no log).
    TerisTileDefine* cellAt(int row, int col) { return onBoard(row, col) ? &cells[indexOf(row, col)] : nullptr; }

    // --- placement --------------------------------------------------------------
    // Whether every shape cell lands on a free cell (state 0) of the board with
    // the origin at (row, col). The preview and the cells' kinds are ignored;
    // an empty shape fits everywhere.
    bool canLayShape(int row, int col, const TerisCells& shape) const;
    // Whether the shape fits at any origin.
    bool canLayShape(const TerisCells& shape) const;
    // The first origin (rows from 0 upward, then columns) where the shape fits.
    bool firstFit(const TerisCells& shape, int& row, int& col) const;
    // Every origin (row, col) where the shape fits, in the same order; for
    // callers that weigh the choices (autoplayer, hints). Returns the count.
    int fitOrigins(const TerisCells& shape, std::vector<std::pair<int, int>>& origins) const;
    // Writes `def` into the shape's cells (the cells whose offset is listed in
    // `special` get `specialKind` instead of def's kind), schedules the
    // after-placement pass on `board` (none when null) and raises changed. The
    // caller has checked canLayShape; cells off the board are refused.
    void layShape(eng::Node* board, int row, int col, const TerisTileDefine& def, const TerisCells& shape,
                  TerisCells special, int specialKind);

    // --- preview ----------------------------------------------------------------
    void setLayTip(int row, int col, const TerisTileDefine& def, const TerisCells& shape);
    void clearLayTip();
    bool isTipTile(int row, int col) const;

    // --- lines ------------------------------------------------------------------
    // Lists the full rows and columns (every cell occupied, none a gift block);
    // adds 1 to bossLineHits per full line listed in GameState::bossRows /
    // bossColumns. True when any line is full.
    bool getFullRowAndColumns(std::vector<int>& fullRows, std::vector<int>& fullCols, int& bossLineHits) const;
    // Hits every cell of the listed rows, then of the listed columns, with its
    // kind's reaction (a cell where a row and a column cross is hit twice).
    // Single ice dispatches "getScore" during the hit.
    void removeTiles(const std::vector<int>& lineRows, const std::vector<int>& lineCols);
    // Lightning clearing: the same walk, but every occupied cell simply goes,
    // boss cells excepted; no sound, event or layered reaction.
    void removeTiles1(const std::vector<int>& lineRows, const std::vector<int>& lineCols);
    // Whether some 2 x 2 block of cells is entirely free.
    bool checkHasFour() const;

    // The changing-tile face drawn with rand(): 28 when r mod 3 = 2, 29 when
    // 1, 30 when 0.
    static TerisColor randomChangingKind();

    // === special tiles and board actions (play/TerisBoardActions.cpp) =========
    // The rules that act on their own: lightning beams, bomb countdown and
    // blast, changing tiles, the board shake and the end-of-level sweeps.
    // Unlike the rules above they also start visual effects: they reach the
    // board view (`board`, may be null: then only the cells change) and the
    // running scene. A bomb's remaining count lives in its tile view (the tag
    // of the child "Tex"), its warning line is the running scene's node
    // "Ani%d" (cell index), a changing tile's spinning copy is the board
    // view's child "m_changeCopy", and a tile blown up by a bomb is named
    // "unUse" so that it does not fly to the goal bar.

    // Installs afterPlacement as the after-placement pass (the board view does
    // this when it is created).
    static void installSpecialTiles();
    // Lists the rows, then the columns, whose first two occupied lightning
    // tiles (state 1) fire, firing each pair's beam as it is found. The caller
    // clears the lines with removeTiles1. True when any line fires.
    bool getRowAndColClear(TerisBoard* board, std::vector<int>& fireRows, std::vector<int>& fireCols);
    // Marks the pair's tiles, fires the beams and empties both pair lists.
    void boardAction(TerisBoard* board);
    // The beam sprites across the board for the row and column markers.
    void colRowFight(TerisBoard* board, const std::vector<eng::Sprite*>& rowMarks,
                     const std::vector<eng::Sprite*>& colMarks);
    // Bomb countdown and changing-tile turns after a placement at (row, col).
    void afterPlacement(TerisBoard* board, int row, int col);
    // A countdown bomb at cell `index` (= col + row * N) blows up.
    void limitBoomDG(TerisBoard* board, int index, int col, int row);
    // Empties the on-board neighbours of cell `index`, boss cells included,
    // with a flash on each.
    void boom3x3(TerisBoard* board, int index, int col, int row);
    // One blast flash at a board-local position.
    void boomTs(TerisBoard* board, const eng::Vec2& position);
    // Shakes the running scene; the moves take 11/14 of `duration` seconds.
    static void setShockScreen(float duration);
    // The level-won sweep: every piece falls away; only boss cells stay.
    void overSuccess(TerisBoard* board);
    // Grays every tile after giving up; the cells are not changed.
    void overSetEnable(TerisBoard* board);

    // --- state (open to direct access) ------------------------------------------
    std::vector<TerisTileDefine> cells; // rows * cols, index col + row * cols
    TerisCells lightningRowPair;        // (column, row) of the pair being fired; empty between calls
    TerisCells lightningColPair;
    bool changed = false;
    int32_t rows = 0;
    int32_t cols = 0;
    std::unique_ptr<LayTip> preview;

private:
    TerisBoardModel();
    TerisBoardModel(const TerisBoardModel&) = delete;
    TerisBoardModel& operator=(const TerisBoardModel&) = delete;

    int boardSizeFromState() const;
    bool fitsAt(int row, int col, const TerisCells& shape) const;
    // Calls found(row, col) for each fitting origin in scan order until it
    // answers false.
    template <class Found> void scanFits(const TerisCells& shape, Found found) const;
    // Walks the listed lines, calling hit(index) for each cell; lines off the
    // board are logged and skipped.
    template <class Hit> void walkLines(const std::vector<int>& lineRows, const std::vector<int>& lineCols,
                                        const char* op, Hit hit);
    void hitTile(int index);
    void hitTileOutright(int index);
};
