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

namespace eng { class Node; }

class TerisBoardModel {
public:
    static TerisBoardModel* boardModel();
    static void release();

    // --- special tiles -----------------------------------------------------------
    // The rules that act on their own (lightning beams, bomb countdown and
    // blast, changing tiles, end-of-level sweeps) need the board view's tile
    // views and the effects, so they live with the board view (Classes/play),
    // not here. They work on the open state below (cells, the lightning pair
    // lists, changed) and reach the board view through the node handed to
    // layShape. The one rule the model itself must start is the
    // after-placement pass: the board view module installs it here.
    //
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
