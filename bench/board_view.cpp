// Cost of the board view's per-frame refresh: an unchanged model (the common
// frame: one flag test) and a full 10 x 10 walk after a change that redraws
// every tile view, headless.

#include "board/TerisBoardModel.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/scene/Node.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisBoard.h"

#include <benchmark/benchmark.h>

namespace {

struct BoardScene {
    TerisBoard* board = nullptr;
    TerisBoardModel* model = nullptr;
    BoardScene() {
        const std::string root = GAME_SOURCE_DIR "/Resources";
        eng::Files::instance().setSearchPaths({root, root + "/image", root + "/imageplist"});
        SpecialEfficiency::loadSharedSpriteSheet();
        GameState::release();
        TerisBoardModel::release();
        GameState::instance()->boardSize = 10;
        model = TerisBoardModel::boardModel();
        eng::Scene* scene = eng::Scene::create();
        eng::Director::instance()->runWithScene(scene);
        board = TerisBoard::create();
        board->setDesignSize(eng::Size(720, 720));
        scene->addChild(board);
        for (auto& c : model->cells) c = TerisTileDefine(kTileBlock, kStateOccupied);
        model->setDirty();
        board->updateTiles();
    }
    ~BoardScene() {
        eng::Director::release();
        TerisBoardModel::release();
        GameState::release();
    }
};

void BM_RefreshUnchanged(benchmark::State& state) {
    BoardScene s;
    for (auto _ : state) s.board->updateTiles();
}
BENCHMARK(BM_RefreshUnchanged);

// Every cell alternates between two kinds, so each pass redraws 100 views.
void BM_RefreshFullBoardRedraw(benchmark::State& state) {
    BoardScene s;
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        for (auto& c : s.model->cells) c.color = odd ? kTileCandy : kTileBlock;
        s.model->setDirty();
        s.board->updateTiles();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RefreshFullBoardRedraw);

} // namespace

BENCHMARK_MAIN();
