/*
 * Keeps a light copy of the board on which the bot can play a move and read off what it brings.
 * Each cell has a kind and a bomb count, and the mask occ_ repeats which cells are filled, so
 * every change of a cell between empty and filled must update both. A move goes through place,
 * which writes the piece, lets a gift strike, fires lightning, clears full lines and finally ticks
 * the bombs, in that order. All these steps add to one StepResult. Positions passed to place are
 * not checked, so callers need to test the fit first.
 */
#include "BotBoard.h"

#include "board/TerisShapeFactory.h"

#include <algorithm>

namespace bot {
namespace {

// The cast comes before the shift so that it is done in the mask's width; a plain int would be too
// narrow for the higher cells.
inline Mask bit(int i) { return Mask(1) << i; }

} // namespace

// The size is held between 1 and kMaxN, which keeps the cell indexes within what the class was
// sized for.
BotBoard::BotBoard(int n) : n_(std::clamp(n, 1, kMaxN)) {}

int BotBoard::emptyCount() const {
    int e = 0;
    for (int i = 0; i < n_ * n_; ++i) e += kind_[i] == kEmpty;
    return e;
}

// Positions off the board are ignored, and the bomb count is held between 0 and 9.
void BotBoard::set(int row, int col, int kind, int bombCount) {
    if (row < 0 || col < 0 || row >= n_ || col >= n_) return;
    const int i = index(row, col);
    kind_[i] = int16_t(kind);
    count_[i] = int8_t(std::clamp(bombCount, 0, 9));
    if (kind == kEmpty) occ_ &= ~bit(i);
    else occ_ |= bit(i);
}

void BotBoard::setBossLines(const std::vector<int>& rows, const std::vector<int>& cols) {
    bossRows_ = rows;
    bossCols_ = cols;
}

// A result of 0 means that the shape does not fit at this place, as soon as one cell is off the
// board. It does not look at occupied cells; the caller compares the mask for that.
Mask BotBoard::maskAt(const Shape& shape, int row, int col) const {
    Mask m = 0;
    for (const Offset& o : shape) {
        const int r = row + o.y, c = col + o.x;
        if (r < 0 || c < 0 || r >= n_ || c >= n_) return 0;
        m |= bit(index(r, c));
    }
    return m;
}

int BotBoard::rowFill(int row) const {
    int k = 0;
    for (int c = 0; c < n_; ++c) k += countsForLine(index(row, c));
    return k;
}

int BotBoard::colFill(int col) const {
    int k = 0;
    for (int r = 0; r < n_; ++r) k += countsForLine(index(r, col));
    return k;
}

// Removes without any credit, neither for score nor for tasks; bomb blasts use it directly.
void BotBoard::removeQuiet(int i) {
    kind_[i] = kEmpty;
    occ_ &= ~bit(i);
}

// A tile that leaves the board and counts: the score for plain blocks, a
// task for its kinds.
void BotBoard::removeCounted(int i, StepResult& r) {
    const int k = kind_[i];
    if (k == kTileBlock) ++r.plainCleared;
    // One tile pays into one task at most: if both tasks accept the kind, the first gets it.
    if (countsFor(k, task_[0])) ++r.goalCleared[0];
    else if (countsFor(k, task_[1])) ++r.goalCleared[1];
    removeQuiet(i);
}

// One hit takes off one layer, so double ice becomes ice and only the next hit removes it. Empty
// cells and bosses are left alone.
void BotBoard::hit(int i, StepResult& r) {
    const int k = kind_[i];
    if (k == kEmpty || isBoss(k)) return;
    auto layer = [&](int next) {
        // A layer counts for a task that wants either the old or the new kind, and here both tasks
        // can be credited by the same hit.
        for (int t = 0; t < 2; ++t)
            if (countsFor(next, task_[t]) || countsFor(k, task_[t])) ++r.goalHit[t];
        kind_[i] = int16_t(next);
    };
    switch (k) {
    case kTileDoubleIce: layer(kTileIce); return;
    case kTileFrozenDuck: layer(kTileCrackedDuck); return;
    case kTileBombTwoLocks: layer(kTileBombOneLock); return;
    case kTileBombOneLock: layer(kTileBomb); return;
    default: removeCounted(i, r); return;
    }
}

// A row or column fires when it holds at least two lightning tiles, full or not. All lines are
// found before any is cleared, since clearing a row would take away tiles that a column needs.
void BotBoard::fireLightning(StepResult& r) {
    std::vector<int> rows, cols;
    for (int row = 0; row < n_; ++row) {
        int found = 0;
        for (int c = 0; c < n_ && found < 2; ++c) found += kind_[index(row, c)] == kTileLightning;
        if (found == 2) rows.push_back(row);
    }
    for (int col = 0; col < n_; ++col) {
        int found = 0;
        for (int row = 0; row < n_ && found < 2; ++row) found += kind_[index(row, col)] == kTileLightning;
        if (found == 2) cols.push_back(col);
    }
    // Layered tiles go at once here, without the step by step thawing that hit does.
    auto outright = [&](int i) {
        if (kind_[i] != kEmpty && !isBoss(kind_[i])) removeCounted(i, r);
    };
    for (int row : rows)
        for (int c = 0; c < n_; ++c) outright(index(row, c));
    for (int col : cols)
        for (int row = 0; row < n_; ++row) outright(index(row, col));
    r.lines += int(rows.size() + cols.size());
}

// Full rows and columns are both collected first, so clearing a row cannot spoil a column that was
// full at the same time.
void BotBoard::clearLines(StepResult& r) {
    std::vector<int> rows, cols;
    for (int row = 0; row < n_; ++row)
        if (rowFill(row) == n_) rows.push_back(row);
    for (int col = 0; col < n_; ++col)
        if (colFill(col) == n_) cols.push_back(col);
    for (int row : rows)
        if (std::find(bossRows_.begin(), bossRows_.end(), row) != bossRows_.end()) ++r.bossLineHits;
    for (int col : cols)
        if (std::find(bossCols_.begin(), bossCols_.end(), col) != bossCols_.end()) ++r.bossLineHits;
    // A cell where a row and a column cross is hit twice, as in the game.
    for (int row : rows)
        for (int c = 0; c < n_; ++c) hit(index(row, c), r);
    // At a crossing the row pass has already hit the cell: double ice there is ice by now and this
    // pass removes it, while a plain block is already gone and counts once.
    for (int col : cols)
        for (int row = 0; row < n_; ++row) hit(index(row, col), r);
    r.lines += int(rows.size() + cols.size());
}

void BotBoard::blast(int i) {
    const int row = i / n_, col = i % n_;
    removeQuiet(i);
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const int rr = row + dr, cc = col + dc;
            if ((dr || dc) && rr >= 0 && cc >= 0 && rr < n_ && cc < n_) removeQuiet(index(rr, cc));
        }
}

void BotBoard::countDown(int originIndex, StepResult& r) {
    for (int i = 0; i < n_ * n_; ++i) {
        // Locked bombs do not tick. One whose last lock broke in this move's line clearing is a
        // plain bomb by now and ticks in the same move.
        if (kind_[i] != kTileBomb || i == originIndex) continue;
        // A bomb placed with 5 is skipped on its own move, goes down to 1 over the next four, and
        // blasts on the fifth. A bomb swept away by an earlier blast in this loop no longer ticks.
        if (count_[i] > 1) {
            --count_[i];
            continue;
        }
        blast(i);
        ++r.blasts;
    }
}

void BotBoard::gift(int kind, int row, int col, StepResult& r) {
    auto outright = [&](int rr, int cc) {
        if (rr < 0 || cc < 0 || rr >= n_ || cc >= n_) return;
        const int i = index(rr, cc);
        if (isBoss(kind_[i])) return;
        if (kind_[i] != kEmpty) removeCounted(i, r);
    };
    if (kind == kTileHammer) {
        // Strikes two rows and two columns starting at the piece's cell. Where they cross, the
        // second visit finds the cell empty, so nothing is counted twice.
        for (int c = 0; c < n_; ++c) {
            outright(row, c);
            outright(row + 1, c);
        }
        for (int rr = 0; rr < n_; ++rr) {
            outright(rr, col);
            outright(rr, col + 1);
        }
        if (bosses()) r.bossGiftHits += 2; // the first boss
    } else if (kind == kTileDynamite) {
        // A 4x4 area from one before the piece's cell to two after it, which surrounds a 2x2 piece
        // by one cell on each side; parts off the board are dropped.
        for (int rr = row - 1; rr <= row + 2; ++rr)
            for (int cc = col - 1; cc <= col + 2; ++cc) outright(rr, cc);
        r.bossGiftHits += 2 * bosses(); // every boss
    }
    // Missiles: six random cells; nothing the bot can count on.
}

StepResult BotBoard::place(const Shape& shape, int row, int col, int kind, int specialKind) {
    StepResult r;
    int giftKind = 0;
    for (const Offset& o : shape) {
        const int i = index(row + o.y, col + o.x);
        // Only the shape's cell at offset (0, 0) carries the special kind, so a shape lacking that
        // cell places none.
        const bool special = specialKind && o.x == 0 && o.y == 0;
        kind_[i] = int16_t(special ? specialKind : kind);
        count_[i] = 5;
        occ_ |= bit(i);
        if (special && (specialKind == kTileHammer || specialKind == kTileMissile || specialKind == kTileDynamite))
            giftKind = specialKind;
    }
    if (giftKind) {
        // A gift's cells all become gift blocks, then it strikes.
        for (const Offset& o : shape) kind_[index(row + o.y, col + o.x)] = kTileGiftBlock;
        gift(giftKind, row, col, r);
    }
    // Lightning goes before the line check, so a full line that it empties is not cleared and
    // counted a second time.
    fireLightning(r);
    clearLines(r);
    // The piece's own cell is passed so that a bomb just placed does not tick on this move.
    countDown(index(row, col), r);
    return r;
}

const std::vector<Shape>& drawableShapes() {
    // Built once on the first call and then shared. The order is four orientations per type, so
    // type 2 with orientation 3 is at index 2 * 4 + 3 = 11; shapes that look alike when turned are
    // kept, so this indexing holds.
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> out;
        TerisShapeFactory* factory = TerisShapeFactory::shapeFactory();
        TerisCells cells;
        for (int t = 0; t < kShapeTypeCount; ++t)
            for (int o = 0; o < 4; ++o) {
                factory->buildShapeDef(TerisShapeType(t), TerisOrient(o), cells);
                Shape s;
                for (const eng::Vec2& c : cells) s.push_back(Offset{int8_t(c.x), int8_t(c.y)});
                out.push_back(s);
            }
        return out;
    }();
    return shapes;
}

} // namespace bot
