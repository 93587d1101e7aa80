// What one frame of a screen costs the game on the CPU: the director's
// frame (queue, scheduler, actions, the screen's own updates) and the draw
// walk with every quad batched as for the GPU, on the headless renderer, so
// the GPU's pixel work (a software rasteriser's, under Xvfb) is left out.
// "cpu_per_second" is the CPU time a second of the screen takes at the
// director's 60 frames per second (1 s would be a whole core). Screens: the home screen, the
// level map and level 1 in play, built from the shipped resources on a
// 1080 x 1920 surface.

#include "app/GameApp.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/SpriteFrame.h"
#include "levels/chooseScene.h"
#include "levels/levelLayer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <unistd.h>

namespace {

struct ScreenWorld {
    std::string writable;
    eng::HeadlessRenderer renderer;

    explicit ScreenWorld(const std::function<void()>& open) {
        char tmpl[] = "/tmp/bench-screen-XXXXXX";
        writable = mkdtemp(tmpl);
        eng::Files& files = eng::Files::instance();
        std::vector<std::string> paths = GameApp::resourceSearchPaths(GAME_SOURCE_DIR "/Resources");
        paths.push_back(writable + "/");
        files.setSearchPaths(paths);
        files.setWritablePath(writable + "/");
        eng::Settings::release();
        eng::Settings::instance().setInt("Vu_new", 4); // no guidance overlay
        eng::Settings::instance().setInt("levelBest", 1);
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile("images.plist");
        eng::Director* d = eng::Director::instance();
        d->setFrameSize(1080, 1920);
        GameApp::applyDesignResolution();
        renderer.attachToDirector();
        open();
        d->advance(4); // openings, banners and slides are over
    }
    ~ScreenWorld() {
        renderer.detachFromDirector();
        eng::Director::release();
        eng::Settings::release();
        eng::Files::removeDirectory(writable);
    }
};

size_t countNodes(const eng::Node* n) {
    size_t k = 1;
    for (const eng::Node* c : n->getChildren()) k += countNodes(c);
    return k;
}

void frames(benchmark::State& state, const std::function<void()>& open) {
    ScreenWorld world(open);
    eng::Director* d = eng::Director::instance();
    for (auto _ : state) d->mainLoopStep(1.0f / 60.0f);
    // 60 frames times the CPU time of one: what a second of the screen costs.
    state.counters["cpu_per_second"] =
        benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const eng::RenderStats& last = world.renderer.lastFrameStats();
    state.counters["quads"] = last.quads;
    state.counters["draw_calls"] = last.drawCalls;
    state.counters["nodes"] = double(countNodes(d->getRunningScene()));
}

void BM_HomeFrame(benchmark::State& state) {
    frames(state, [] { eng::Director::instance()->runWithScene(chooseScene::create()); });
}
BENCHMARK(BM_HomeFrame);

void BM_MapFrame(benchmark::State& state) {
    frames(state, [] { eng::Director::instance()->runWithScene(levelLayer::create()); });
}
BENCHMARK(BM_MapFrame);

void BM_PlayFrame(benchmark::State& state) {
    frames(state, [] {
        eng::Director::instance()->runWithScene(eng::Scene::create());
        if (levelLayer* map = levelLayer::create()) map->jumpToLevelN(1);
    });
}
BENCHMARK(BM_PlayFrame);

} // namespace

BENCHMARK_MAIN();
