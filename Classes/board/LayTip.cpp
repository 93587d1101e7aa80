#include "board/LayTip.h"

#include <cmath>

namespace {
// Float-to-int truncation that cannot overflow: values far outside any board
// land on an index no cell has.
int truncIndex(float v) {
    if (!(std::fabs(v) < 1.0e6f)) return -1000000000;
    return static_cast<int>(v);
}
} // namespace

void LayTip::updateTip(int row, int col, const TerisTileDefine& def, const TerisCells& cells) {
    covered.clear();
    definition = def;
    for (const eng::Vec2& c : cells) {
        float index = (static_cast<float>(col) + c.x) + (static_cast<float>(row) + c.y) * static_cast<float>(cols);
        covered.insert(truncIndex(index));
    }
}
