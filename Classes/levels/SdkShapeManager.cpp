/*
 * Names a piece by the cells it occupies. translateShape() asks shapeCode() for the code, which is
 * found by comparing the cells with a fixed table, and appends it in parentheses to the caller's
 * string. Cells must be shifted so that the smallest x and the smallest y are both 0, as they are
 * in the table; the same shape placed elsewhere finds no match there.
 */
#include "levels/SdkShapeManager.h"

namespace {

struct CodeEntry {
    const char* code;
    // How many pairs of xy are in use. The remaining pairs are zero and must not be read as cells.
    int count;
    int xy[5][2];
};

// Codes of two to five cells, tested in this order; the first whose every
// cell is in the piece wins.
constexpr CodeEntry kCodes[] = {
    {"s2-1", 2, {{0, 0}, {1, 0}}},
    {"s2-2", 2, {{0, 0}, {0, 1}}},
    {"s3-1", 3, {{0, 0}, {1, 0}, {2, 0}}},
    {"s3-2", 3, {{0, 0}, {0, 1}, {0, 2}}},
    {"s3-3", 3, {{0, 0}, {0, 1}, {1, 1}}},
    {"s3-4", 3, {{0, 1}, {1, 0}, {1, 1}}},
    {"s3-5", 3, {{0, 0}, {1, 0}, {1, 1}}},
    {"s3-6", 3, {{0, 0}, {0, 1}, {1, 0}}},
    {"s4-1", 4, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {"s4-2", 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {"s4-3", 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
    {"s4-4", 4, {{0, 0}, {0, 1}, {0, 2}, {1, 2}}},
    {"s4-5", 4, {{0, 2}, {1, 0}, {1, 1}, {1, 2}}},
    {"s4-6", 4, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}},
    {"s4-7", 4, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
    {"s4-8", 4, {{0, 0}, {0, 1}, {1, 0}, {2, 0}}},
    {"s4-9", 4, {{0, 0}, {1, 0}, {2, 0}, {2, 1}}},
    {"s4-10", 4, {{0, 1}, {1, 0}, {1, 1}, {2, 0}}},
    {"s4-11", 4, {{0, 1}, {0, 2}, {1, 0}, {1, 1}}},
    {"s4-12", 4, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
    {"s4-13", 4, {{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
    {"s4-14", 4, {{0, 0}, {1, 0}, {1, 1}, {2, 0}}},
    {"s4-15", 4, {{0, 1}, {1, 0}, {1, 1}, {2, 1}}},
    {"s4-16", 4, {{0, 0}, {0, 1}, {0, 2}, {1, 1}}},
    {"s4-17", 4, {{0, 1}, {1, 0}, {1, 1}, {1, 2}}},
    {"s4-18", 4, {{0, 1}, {1, 1}, {2, 0}, {2, 1}}},
    {"s4-19", 4, {{0, 0}, {0, 1}, {1, 1}, {2, 1}}},
    {"s5-1", 5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    {"s5-2", 5, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    {"s5-3", 5, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
    {"s5-4", 5, {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
    {"s5-5", 5, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
    {"s5-6", 5, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
    {"s5-7", 5, {{0, 1}, {0, 2}, {1, 1}, {2, 0}, {2, 1}}},
    {"s5-8", 5, {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}}},
    {"s5-9", 5, {{0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}}},
    {"s5-10", 5, {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}}},
};

} // namespace

// Walks the cells from first to last, so they need no particular order. Exact float comparison
// works because small whole numbers are held exactly.
bool SdkShapeManager::binSearch(eng::Vec2 point, const TerisCells& cells) {
    for (const eng::Vec2& c : cells)
        if (c.x == point.x && c.y == point.y) return true;
    return false;
}

std::string SdkShapeManager::shapeCode(const TerisCells& cells) {
    const int n = static_cast<int>(cells.size());
    if (n == 1) return binSearch(eng::Vec2(0, 0), cells) ? "s1-1" : "";
    if (n == 9) return "s9-1"; // the 3 by 3 square is the only nine-cell piece
    for (const CodeEntry& e : kCodes) {
        // Sizes must agree first, or a smaller code would match inside a bigger piece: the cells
        // of "s2-1" all lie within "s3-1". With equal counts and no repeated cell, finding every
        // table cell means the shapes are identical.
        if (e.count != n) continue;
        bool all = true;
        for (int i = 0; i < e.count && all; ++i)
            all = binSearch(eng::Vec2(float(e.xy[i][0]), float(e.xy[i][1])), cells);
        if (all) return e.code;
    }
    // An empty piece, an unlisted size or an unlisted shape ends here.
    return "";
}

void SdkShapeManager::translateShape(TerisCells cells, int mode, std::string& elSet, eng::Vec2 anchor,
                                     int special) {
    const std::string code = shapeCode(cells);
    // A piece without a code adds nothing, not even empty parentheses. A row of three cells adds
    // "(s3-1)" after whatever elSet already holds.
    if (code.empty()) return;
    elSet += "(" + code + ")";
}
