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
    if (t == 0) return g.type == 2 || g.type == 3 || g.type == 4;
    return g.type == 4;
}

// What is still needed, in goal-tile units.
double need(const Goals& g) {
    double n = 0;
    if (scoreCounts(g)) n += std::max(0, g.scoreLeft) * kScoreUnit;
    for (int t = 0; t < 2; ++t)
        if (taskCounts(g, t)) n += std::max(0, g.taskLeft[t]);
    if (g.type == 5) n += std::max(0, g.bossLeft);
    return n;
}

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

int holes(const BotBoard& b) {
    const int n = b.size();
    int h = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            if (b.occupied(b.index(r, c))) continue;
            const bool up = r + 1 >= n || b.occupied(b.index(r + 1, c));
            const bool down = r == 0 || b.occupied(b.index(r - 1, c));
            const bool left = c == 0 || b.occupied(b.index(r, c - 1));
            const bool right = c + 1 >= n || b.occupied(b.index(r, c + 1));
            h += up && down && left && right;
        }
    return h;
}

// Room for each catalogue shape, and for the large ones in particular.
void fits(const BotBoard& b, int& any, int& big) {
    any = big = 0;
    const int n = b.size();
    for (const Shape& s : catalogueShapes()) {
        bool ok = false;
        for (int r = 0; r < n && !ok; ++r)
            for (int c = 0; c < n && !ok; ++c) ok = b.fits(b.maskAt(s, r, c));
        if (!ok) continue;
        ++any;
        if (s.size() >= 5) ++big;
    }
}

} // namespace

Goals progressed(const Goals& g, const StepResult& r) {
    Goals out = g;
    out.scoreLeft -= r.plainCleared;
    for (int t = 0; t < 2; ++t) out.taskLeft[t] -= r.goalCleared[t];
    out.bossLeft -= r.bossLineHits + r.bossGiftHits;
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
    if (goalsMet(after)) return v + w_.finish - w_.stuck * stuck;
    v += w_.line * lines;
    v += w_.empty * b.emptyCount();
    v -= w_.hole * holes(b);
    int any = 0, big = 0;
    fits(b, any, big);
    v += w_.anyFit * any + w_.bigFit * big;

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
            for (int t = 0; t < 2; ++t) wanted = wanted || (taskCounts(after, t) && after.taskLeft[t] > 0 && countsFor(k, after.taskKind[t]));
            if (!wanted) continue;
            const double f = std::max(rowF[r], colF[c]);
            near += f * f;
        }
    v += w_.nearGoal * near;

    // Bombs about to go off (a bomb task loses them).
    for (int i = 0; i < n * n; ++i) {
        if (b.kind(i) != kTileBomb) continue;
        const int left = b.bombCount(i);
        if (left <= 2) v -= w_.bombDanger * (3 - left);
    }
    return v - w_.stuck * stuck;
}

std::vector<Move> Planner::plan(const BotBoard& start, const std::vector<Piece>& pieces, const Goals& goals,
                                Allowed allowed, void* ctx) const {
    if (pieces.empty()) return {};
    std::vector<int> order(pieces.size());
    std::iota(order.begin(), order.end(), 0);
    const int n = start.size();
    double best = -std::numeric_limits<double>::infinity();
    std::vector<Move> bestMoves;

    auto quick = [&](const Node& x) {
        double v = w_.goal * (need(goals) - need(x.goals)) + w_.goalHit * x.layers + w_.line * x.lines +
                   w_.empty * x.board.emptyCount() - w_.stuck * x.stuck;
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
                if (!any) {
                    Node child = node;
                    ++child.stuck;
                    child.quick = quick(child);
                    children.push_back(std::move(child));
                }
            }
            if (int(children.size()) > kBeam) {
                std::partial_sort(children.begin(), children.begin() + kBeam, children.end(),
                                  [](const Node& a, const Node& b) { return a.quick > b.quick; });
                children.resize(kBeam);
            }
            frontier = std::move(children);
        }
        for (const Node& node : frontier) {
            if (node.moves.empty()) continue;
            const double v = judge(node.board, goals, node.goals, node.lines, node.stuck) + w_.goalHit * node.layers;
            if (v > best) {
                best = v;
                bestMoves = node.moves;
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return bestMoves;
}

} // namespace bot
