// Speed of the board rules, the budget a level-validating autoplayer spends
// per move: fit tests over a crowded board, and whole random games (draw a
// tray, find fits, lay, find and clear full lines) in placements per second.

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "board/TerisShapeFactory.h"
#include "engine/base/Random.h"
#include "levels/GameState.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<TerisCells> allShapes() {
    std::vector<TerisCells> shapes;
    for (int t = 0; t < kShapeTypeCount; ++t)
        for (int o = 0; o < 4; ++o) {
            TerisCells cells;
            TerisShapeFactory::shapeFactory()->buildShapeDef(static_cast<TerisShapeType>(t),
                                                             static_cast<TerisOrient>(o), cells);
            shapes.push_back(cells);
        }
    return shapes;
}

TerisBoardModel* freshBoard(int size) {
    TerisBoardModel::release();
    GameState::release();
    GameState::instance()->boardSize = size;
    return TerisBoardModel::boardModel();
}

// 10 x 10 board, every cell occupied except a checkerboard-ish scatter of
// single holes: single cells fit, nothing larger does, so every other shape
// scans all origins.
void fillNearlyFull(TerisBoardModel* m) {
    for (int r = 0; r < m->rows; ++r)
        for (int c = 0; c < m->cols; ++c)
            m->cells[c + r * m->cols].state = ((r * 7 + c * 3) % 11 == 0) ? kStateEmpty : kStateOccupied;
}

void BM_CanLayShapeAnywhere_NearlyFull10(benchmark::State& state) {
    TerisBoardModel* m = freshBoard(10);
    fillNearlyFull(m);
    const std::vector<TerisCells> shapes = allShapes();
    size_t i = 0;
    for (auto _ : state) {
        bool fits = m->canLayShape(shapes[i]);
        benchmark::DoNotOptimize(fits);
        if (++i == shapes.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanLayShapeAnywhere_NearlyFull10);

// The same question asked origin by origin through the single-origin form,
// as a caller that wants every fitting origin does.
void BM_CanLayShapeEveryOrigin_NearlyFull10(benchmark::State& state) {
    TerisBoardModel* m = freshBoard(10);
    fillNearlyFull(m);
    const std::vector<TerisCells> shapes = allShapes();
    size_t i = 0;
    for (auto _ : state) {
        int fits = 0;
        for (int r = 0; r < m->rows; ++r)
            for (int c = 0; c < m->cols; ++c) fits += m->canLayShape(r, c, shapes[i]);
        benchmark::DoNotOptimize(fits);
        if (++i == shapes.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanLayShapeEveryOrigin_NearlyFull10);

// Random play: refill the tray with mode 1 when empty, lay the first piece
// that fits at its first fitting origin (or, with randomOrigin, at a random
// fitting origin), then find and clear full lines. A game that cannot go on
// starts again on an empty board.
void randomPlay(benchmark::State& state, bool randomOrigin) {
    const int size = static_cast<int>(state.range(0));
    TerisBoardModel* m = freshBoard(size);
    TerisChoiceModel::release();
    TerisChoiceModel* tray = TerisChoiceModel::choiceModel();
    GameState* gs = GameState::instance();
    eng::Random::seed(2024);
    std::vector<int> rows, cols;
    std::vector<std::pair<int, int>> origins;
    origins.reserve(size * size);
    const TerisCells noSpecial;
    int64_t placements = 0, games = 1, lines = 0;

    for (auto _ : state) {
        if (tray->isChoiceEmpty()) tray->generateChoice(1, gs->collectCount);
        int slot = -1, row = 0, col = 0;
        for (int i = 0; i < 3 && slot < 0; ++i) {
            const TerisShapeDefine* piece = tray->choiceAt(i);
            if (!piece) continue;
            if (!randomOrigin) {
                if (m->firstFit(piece->cells, row, col)) slot = i;
                continue;
            }
            if (m->fitOrigins(piece->cells, origins) > 0) {
                auto [r, c] = origins[eng::Random::uniformInt(0, int(origins.size()) - 1)];
                row = r;
                col = c;
                slot = i;
            }
        }
        if (slot < 0) { // game over
            m->clearTiles();
            for (int i = 0; i < 3; ++i) tray->freeAt(i);
            gs->collectCount = 0;
            gs->easyShapeMode = false;
            ++games;
            continue;
        }
        const TerisShapeDefine* piece = tray->choiceAt(slot);
        m->layShape(nullptr, row, col, piece->tileDef, piece->cells, noSpecial, 0);
        tray->freeAt(slot);
        ++placements;
        int bossHits = 0;
        if (m->getFullRowAndColumns(rows, cols, bossHits)) {
            lines += int64_t(rows.size() + cols.size());
            gs->collectCount += int((rows.size() + cols.size()) * size);
            m->removeTiles(rows, cols);
        }
        m->resetDirty();
    }
    state.counters["placements"] = benchmark::Counter(double(placements), benchmark::Counter::kIsRate);
    state.counters["lines/placement"] = double(lines) / double(placements ? placements : 1);
    state.counters["placements/game"] = double(placements) / double(games);
    TerisChoiceModel::release();
}

void BM_RandomPlay_FirstFit(benchmark::State& state) { randomPlay(state, false); }
void BM_RandomPlay_RandomOrigin(benchmark::State& state) { randomPlay(state, true); }
BENCHMARK(BM_RandomPlay_FirstFit)->Arg(8)->Arg(10);
BENCHMARK(BM_RandomPlay_RandomOrigin)->Arg(8)->Arg(10);

} // namespace

BENCHMARK_MAIN();
