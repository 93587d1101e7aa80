#pragma once
// The bot's choice of moves: a greedy search over the pieces in the tray,
// every order and every origin, pruned to the best few after each piece,
// that values progress on the level's goal first and an open board next
// (free cells, few holes, room for the large shapes, goal tiles on lines
// that are nearly full). Plain values; no engine state.

#include "BotBoard.h"

#include <optional>
#include <vector>

namespace bot {

struct Goals {
    int type = 0;           // 1 score, 2 one task, 3 score and task, 4 two tasks, 5 boss
    int scoreLeft = 0;      // plain blocks still to clear (types 1 and 3)
    int taskKind[2] = {0, 0};
    int taskLeft[2] = {0, 0};
    int bossLeft = 0;       // boss hits still to land
    int bosses = 0;         // boss views: a line through boss lines hits each
};

struct Piece {
    int slot = 0;           // 0..2 in the tray
    Shape cells;
    int kind = kTileBlock;      // what every cell gets
    int specialKind = 0;    // the cell (0, 0), when not 0
};

struct Move {
    int slot = 0;
    int row = 0, col = 0;
};

struct Weights {
    double goal = 60;        // per goal tile / score block / boss hit still needed
    double goalHit = 25;     // a layer off a layered goal tile
    double finish = 5000;    // the goal met
    double line = 6;         // per line cleared
    double empty = 1.0;      // per free cell
    double edge = 1.5;       // per side between a free cell and a wall or a tile
    double hole = 8;         // per free cell boxed in on all four sides
    double risk = 400;       // the chance that a fresh tray brings a piece with no room
    double nearGoal = 10;    // goal tiles (and boss lines) on nearly full lines
    double bombDanger = 30;  // bombs about to go off
    double stuck = 400;      // per piece that could not be laid
};

class Planner {
public:
    explicit Planner(Weights w = Weights()) : w_(w) {}

    // The moves for the pieces in the tray, best first; empty when no piece
    // fits anywhere. `allowed(slot, row, col)` (optional) restricts moves
    // (the guided first placements).
    using Allowed = bool (*)(int slot, int row, int col, void* ctx);
    std::vector<Move> plan(const BotBoard& board, const std::vector<Piece>& pieces, const Goals& goals,
                           Allowed allowed = nullptr, void* ctx = nullptr) const;

    // The value of a board reached with `progress` on the goals (exposed
    // for tests of the weights).
    double judge(const BotBoard& board, const Goals& before, const Goals& after, int lines, int stuck) const;

    static constexpr int kBeam = 10;

private:
    Weights w_;
};

// The goals after a step's result.
Goals progressed(const Goals& g, const StepResult& r);
// What the goal bar shows now: the goals of the level being played.
Goals currentGoals();
bool goalsMet(const Goals& g);

} // namespace bot
