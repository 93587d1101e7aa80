#pragma once
// The bot's own model of a board, for looking ahead: cells as kinds with
// 128-bit occupancy masks, placement, and one step's clearing as the game
// does it (lightning pairs, then full lines with each kind's reaction, then
// the bombs' countdown and blasts). It is the bot's reading of the rules,
// good enough to rank moves; the game itself decides what happens. Changing
// tiles keep their face (the game turns them at random), missiles hit
// nothing (their targets are random).
//
// Plain values, no engine state; boards up to 11 x 11.

#include "board/TerisTileDefine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace bot {

__extension__ typedef unsigned __int128 Mask;

constexpr int kMaxN = 11;
constexpr int kMaxCells = kMaxN * kMaxN;

// An empty cell (the game's kinds are in board/TerisTileDefine.h; an empty
// cell's kind means nothing there).
constexpr int kEmpty = 0;

inline bool isBoss(int k) { return terisIsBossKind(k); }
inline bool isIceKind(int k) { return k == kTileDoubleIce || k == kTileIce || k == kTileFrozenDuck; }
// Whether a tile of kind k leaving the board counts for a task of kind t.
inline bool countsFor(int k, int t) {
    if (t <= 0) return false;
    return k == t || (k == kTileCrackedDuck && t == kTileDuck) || (k == kTileLightning && t == kTileLightningGoal) ||
           (isIceKind(k) && isIceKind(t));
}

// A piece's cells as (x, y) offsets.
struct Offset {
    int8_t x, y;
};
using Shape = std::vector<Offset>;

// What one placement and its clearing did.
struct StepResult {
    int lines = 0;          // full lines and lightning lines cleared
    int bossLineHits = 0;   // full lines through boss rows and columns (every boss takes each)
    int plainCleared = 0;   // plain blocks that left (the score)
    int goalCleared[2] = {0, 0}; // tiles that left and count for task 1 / task 2
    int goalHit[2] = {0, 0};     // layered goal tiles that lost a layer
    int blasts = 0;         // bombs that went off
    int bossGiftHits = 0;   // hits on bosses by a hammer or dynamite
};

class BotBoard {
public:
    BotBoard() = default;
    explicit BotBoard(int n);

    int size() const { return n_; }
    int index(int row, int col) const { return col + row * n_; }
    int kind(int i) const { return kind_[i]; }
    bool occupied(int i) const { return kind_[i] != kEmpty; }
    int emptyCount() const;
    Mask occupancy() const { return occ_; }

    // Puts a tile (kinds other than kEmpty are occupied). `bombCount` is the
    // countdown of a kind-25 bomb.
    void set(int row, int col, int kind, int bombCount = 5);
    int bombCount(int i) const { return count_[i]; }

    // The goal context for counting: task kinds (0 = none), boss lines.
    void setTasks(int task1, int task2) { task_[0] = task1; task_[1] = task2; }
    void setBossLines(const std::vector<int>& rows, const std::vector<int>& cols);
    const std::vector<int>& bossRows() const { return bossRows_; }
    const std::vector<int>& bossCols() const { return bossCols_; }
    // Two rows and two columns per boss.
    int bosses() const { return int(bossRows_.size() / 2); }

    // The placement mask of `shape` with its origin at (row, col), or 0 when
    // a cell falls off the board.
    Mask maskAt(const Shape& shape, int row, int col) const;
    bool fits(Mask m) const { return m && !(m & occ_); }

    // Lays `shape` at (row, col) (the caller checked fits): every cell gets
    // `kind`, the cell (0, 0) `specialKind` when that is not 0. Then clears
    // as the game's step does and counts down the bombs (not the one laid
    // at the origin).
    StepResult place(const Shape& shape, int row, int col, int kind, int specialKind);

    // How many cells of each row / column are occupied by tiles that count
    // for full lines.
    int rowFill(int row) const;
    int colFill(int col) const;
    bool countsForLine(int i) const { return kind_[i] != kEmpty && kind_[i] != kTileGiftBlock; }

private:
    void clearLines(StepResult& r);
    void fireLightning(StepResult& r);
    void hit(int i, StepResult& r);
    void removeCounted(int i, StepResult& r);
    void removeQuiet(int i);
    void countDown(int originIndex, StepResult& r);
    void blast(int i);
    void gift(int kind, int row, int col, StepResult& r);

    int n_ = 0;
    std::array<int16_t, kMaxCells> kind_{};
    std::array<int8_t, kMaxCells> count_{};
    Mask occ_ = 0;
    int task_[2] = {0, 0};
    std::vector<int> bossRows_, bossCols_;
};

// Every type of the catalogue in every turn, as the tray draws them (all
// alike), for judging how open a board is.
const std::vector<Shape>& drawableShapes();

} // namespace bot
