#pragma once
// The placement preview: which board cells show the piece being dragged, and
// with which definition. Owned by TerisBoardModel, which answers the preview
// definition for covered cells without touching the cells themselves.

#include "board/TerisTileDefine.h"

#include <set>

class LayTip {
public:
    LayTip(int rows, int cols) : rows(rows), cols(cols) {}

    // Replaces the covered set by the cells of the shape laid at (row, col);
    // index = col + x + (row + y) * cols, computed in float and truncated. No
    // bounds test: a shape reaching past the last column wraps into the next
    // row, so callers only preview where the piece fits.
    void updateTip(int row, int col, const TerisTileDefine& def, const TerisCells& cells);
    // Uncovers every cell; the definition is kept.
    void clearTip() { covered.clear(); }
    const TerisTileDefine& tileDef() const { return definition; }
    bool hasTipState(int row, int col) const { return covered.count(col + row * cols) != 0; }
    bool inTipShape(int row, int col) const { return hasTipState(row, col); }
    bool empty() const { return covered.empty(); }

    int rows;
    int cols;
    TerisTileDefine definition; // kind 1, state 1 until the first update
    std::set<int> covered;
};
