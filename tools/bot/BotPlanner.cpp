/*
 * Searches for the best way to lay the tray's pieces and scores where each way ends. plan() tries
 * every order of the pieces; within an order each piece extends the kept nodes by every permitted
 * origin, and a cheap score picks at most kBeam children to carry on. judge() then values the
 * final boards with costlier checks, and the moves of the best one are returned. Goals travel
 * beside each board: progressed() subtracts what place() reports, and need() turns the rest into
 * one number that both scores compare with the start.
 */
#include "BotPlanner.h"

#include "levels/GameState.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace bot {
namespace {

// A plain block is an eighth of a line: the score's unit weighs that much
// against a goal tile.
constexpr double kScoreUnit = 1.0 / 8.0;

bool scoreCounts(const Goals& g) { return g.type == 1 || g.type == 3; }
bool taskCounts(const Goals& g, int t) {
    // The first task matters in types 2, 3 and 4, the second in type 4 alone; counts of an unused
    // task are ignored everywhere below.
    if (t == 0) return g.type == 2 || g.type == 3 || g.type == 4;
    return g.type == 4;
}

// What is still needed, in goal-tile units.
double need(const Goals& g) {
    // Each part is floored at zero, so clearing more than the goal asks earns nothing extra. With
    // type 3, 16 blocks and 4 tiles left give 16 / 8 + 4 = 6.
    double n = 0;
    if (scoreCounts(g)) n += std::max(0, g.scoreLeft) * kScoreUnit;
    for (int t = 0; t < 2; ++t)
        if (taskCounts(g, t)) n += std::max(0, g.taskLeft[t]);
    if (g.type == 5) n += std::max(0, g.bossLeft);
    return n;
}

// A partial plan: the board and goals after `moves`, with running totals of lines, goal layers and
// pieces that found no place. `quick` is the pruning score, set when the node is made.
struct Node {
    BotBoard board;
    Goals goals;
    std::vector<Move> moves;
    int lines = 0;
    int stuck = 0;
    int layers = 0;
    double quick = 0;
    bool done = false; // the goal is met: nothing more to lay
};

// Free cells boxed in on all four sides, and the sides where a free cell
// meets a wall or a tile: a compact board has few of both.
void shape(const BotBoard& b, int& holes, int& edges) {
    const int n = b.size();
    holes = edges = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            if (b.occupied(b.index(r, c))) continue;
            const int closed = (r + 1 >= n || b.occupied(b.index(r + 1, c))) + (r == 0 || b.occupied(b.index(r - 1, c))) +
                               (c == 0 || b.occupied(b.index(r, c - 1))) + (c + 1 >= n || b.occupied(b.index(r, c + 1)));
            // A boxed-in cell counts in both sums: with the default weights it costs 8 as a hole
            // and 4 * 1.5 for its sides, 14 in all.
            edges += closed;
            holes += closed == 4;
        }
}

// The chance that one drawn piece has no room: the catalogue's types and
// turns are drawn alike.
double noRoom(const BotBoard& b) {
    const int n = b.size();
    const std::vector<Shape>& all = drawableShapes();
    int none = 0;
    for (const Shape& s : all) {
        bool ok = false;
        // One origin with room is enough, so both loops stop at the first. maskAt() gives 0 off
        // the board and fits() rejects that, so no bounds are needed here.
        for (int r = 0; r < n && !ok; ++r)
            for (int c = 0; c < n && !ok; ++c) ok = b.fits(b.maskAt(s, r, c));
        none += !ok;
    }
    return all.empty() ? 0 : double(none) / double(all.size());
}

} // namespace

Goals progressed(const Goals& g, const StepResult& r) {
    Goals out = g;
    // Counts may drop below zero; need() floors them and goalsMet() tests for <= 0, so overshoot
    // reads as met.
    out.scoreLeft -= r.plainCleared;
    for (int t = 0; t < 2; ++t) out.taskLeft[t] -= r.goalCleared[t];
    // A line through boss lines hits every boss, a gift hit counts once: 2 line hits with 2 bosses
    // and 1 gift hit take off 5.
    out.bossLeft -= r.bossLineHits * std::max(1, g.bosses) + r.bossGiftHits;
    return out;
}

Goals currentGoals() {
    const GameState& gs = *GameState::instance();
    Goals g;
    g.type = gs.missionType;
    g.scoreLeft = gs.missionScore - gs.collectCount;
    g.taskKind[0] = gs.taskType1;
    g.taskKind[1] = gs.taskType2;
    g.taskLeft[0] = gs.taskLeft1;
    g.taskLeft[1] = gs.taskLeft2;
    g.bossLeft = gs.bossHpTotal - gs.bossHits;
    g.bosses = int(gs.bossSprites.size());
    return g;
}

bool goalsMet(const Goals& g) {
    switch (g.type) {
    case 1: return g.scoreLeft <= 0;
    case 2: return g.taskLeft[0] <= 0;
    case 3: return g.scoreLeft <= 0 && g.taskLeft[0] <= 0;
    case 4: return g.taskLeft[0] <= 0 && g.taskLeft[1] <= 0;
    case 5: return g.bossLeft <= 0;
    default: return false;
    }
}

double Planner::judge(const BotBoard& b, const Goals& before, const Goals& after, int lines, int stuck) const {
    double v = w_.goal * (need(before) - need(after));
    // With the goal met the board's shape no longer matters, so only progress, the finish bonus
    // and the stuck pieces count.
    if (goalsMet(after)) return v + w_.finish - w_.stuck * stuck;
    v += w_.line * lines;
    v += w_.empty * b.emptyCount();
    int holeCount = 0, edges = 0;
    shape(b, holeCount, edges);
    v -= w_.hole * holeCount + w_.edge * edges;
    // Three pieces come with the next tray.
    const double p = noRoom(b);
    // Chance that at least one of three independent draws has no room: p = 0.1 gives 1 - 0.729 =
    // 0.271, about 108 points at the default weight.
    v -= w_.risk * (1 - (1 - p) * (1 - p) * (1 - p));

    // Goal tiles that sit on nearly full lines are close to leaving.
    const int n = b.size();
    std::vector<double> rowF(n), colF(n);
    for (int i = 0; i < n; ++i) {
        rowF[i] = double(b.rowFill(i)) / n;
        colF[i] = double(b.colFill(i)) / n;
    }
    double near = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int k = b.kind(b.index(r, c));
            if (k == kEmpty) continue;
            bool wanted = false;
            // A task already fulfilled stops attracting: its tiles no longer make a line worth
            // filling.
            for (int t = 0; t < 2; ++t)
                wanted = wanted || (taskCounts(after, t) && after.taskLeft[t] > 0 && countsFor(k, after.taskKind[t]));
            if (!wanted) continue;
            const double f = std::max(rowF[r], colF[c]);
            // Squaring favours lines close to full: 0.9 adds 0.81, while 0.5 adds just 0.25.
            near += f * f;
        }
    // So do the lines through a boss.
    if (after.type == 5 && after.bossLeft > 0) {
        for (int r : b.bossRows())
            if (r >= 0 && r < n) near += rowF[r] * rowF[r];
        for (int c : b.bossCols())
            if (c >= 0 && c < n) near += colF[c] * colF[c];
    }
    v += w_.nearGoal * near;

    // Bombs about to go off (a bomb task loses them).
    for (int i = 0; i < n * n; ++i) {
        if (b.kind(i) != kTileBomb) continue;
        const int left = b.bombCount(i);
        // The penalty grows as the countdown falls: 2 left costs one bombDanger, 1 left costs two.
        if (left <= 2) v -= w_.bombDanger * (3 - left);
    }
    return v - w_.stuck * stuck;
}

std::vector<Move> Planner::plan(const BotBoard& start, const std::vector<Piece>& pieces, const Goals& goals,
                                Allowed allowed, void* ctx) const {
    if (pieces.empty()) return {};
    std::vector<int> order(pieces.size());
    // next_permutation() visits every order only when it starts from the ascending one; three
    // pieces give six rounds.
    std::iota(order.begin(), order.end(), 0);
    const int n = start.size();
    double best = -std::numeric_limits<double>::infinity();
    std::vector<Move> bestMoves;

    // Ranks children during the search. It leaves out noRoom(), which tries every shape at every
    // origin and would be too slow for each child, as well as the near-line and bomb terms.
    auto quick = [&](const Node& x) {
        int holeCount = 0, edges = 0;
        shape(x.board, holeCount, edges);
        double v = w_.goal * (need(goals) - need(x.goals)) + w_.goalHit * x.layers + w_.line * x.lines +
                   w_.empty * x.board.emptyCount() - w_.hole * holeCount - w_.edge * edges - w_.stuck * x.stuck;
        if (goalsMet(x.goals)) v += w_.finish;
        return v;
    };

    do {
        std::vector<Node> frontier(1);
        frontier[0].board = start;
        frontier[0].goals = goals;
        for (int d = 0; d < int(order.size()); ++d) {
            const Piece& p = pieces[size_t(order[size_t(d)])];
            std::vector<Node> children;
            for (const Node& node : frontier) {
                // A finished node passes through unchanged and keeps its `quick`, so it still
                // competes with the children of other nodes.
                if (node.done) {
                    children.push_back(node);
                    continue;
                }
                bool any = false;
                for (int r = 0; r < n; ++r)
                    for (int c = 0; c < n; ++c) {
                        if (!node.board.fits(node.board.maskAt(p.cells, r, c))) continue;
                        if (allowed && !allowed(p.slot, r, c, ctx)) continue;
                        Node child = node;
                        const StepResult res = child.board.place(p.cells, r, c, p.kind, p.specialKind);
                        child.goals = progressed(child.goals, res);
                        child.lines += res.lines;
                        child.layers += res.goalHit[0] + res.goalHit[1];
                        child.moves.push_back(Move{p.slot, r, c});
                        child.done = goalsMet(child.goals);
                        child.quick = quick(child);
                        children.push_back(std::move(child));
                        any = true;
                    }
                // With no permitted origin the branch lives on at the stuck penalty, since a later
                // piece may still be laid.
                if (!any) {
                    Node child = node;
                    ++child.stuck;
                    child.quick = quick(child);
                    children.push_back(std::move(child));
                }
            }
            if (int(children.size()) > kBeam) {
                // Only the front kBeam need sorting; the rest are dropped by the resize.
                std::partial_sort(children.begin(), children.begin() + kBeam, children.end(),
                                  [](const Node& a, const Node& b) { return a.quick > b.quick; });
                children.resize(kBeam);
            }
            frontier = std::move(children);
        }
        for (const Node& node : frontier) {
            // A node that laid nothing is no plan; if all are like this, the result stays empty.
            if (node.moves.empty()) continue;
            // judge() takes no layer count, so that credit is added here. The strict comparison
            // below keeps the earliest of equal plans.
            const double v = judge(node.board, goals, node.goals, node.lines, node.stuck) + w_.goalHit * node.layers;
            if (v > best) {
                best = v;
                bestMoves = node.moves;
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
    // The moves stand in laying order, and each later one assumes the clearing of those before it.
    return bestMoves;
}

} // namespace bot
