// The longest frames on two paths of play that build a blurred copy of the
// screen: a level start (the goal banner's backdrop) and opening the pause
// layer. The game runs in a GL window (under xvfb-run: Mesa's software
// rasteriser) with its shipped resources preloaded as the loading screen
// does, and every frame (update, draw, swap) is timed on the wall clock.
//
//   xvfb-run -a -s "-screen 0 1280x1440x24" build-release/bench_play_hitches [rounds]
//
// Prints, per path, the median over the rounds of the longest frame, the
// median of an ordinary play frame for comparison, and the median frame that
// builds a blurred backdrop measured to the end of its GL work. The aim is
// no frame over 50 ms on these paths. The figures swing with the machine's
// load: compare runs taken one after another.

#if defined(GAME_WITH_WINDOW)

#include "app/ContentScale.h"
#include "app/GameApp.h"
#include "app/LoadingLayer.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "levels/LevelData.h"
#include "levels/ScreenKit.h"
#include "levels/levelLayer.h"
#include "play/EffectsCatalogue.h"
#include "play/levelPauseLayer.h"
#include "play/levelPlayScene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Round {
    double levelStart = 0; // longest frame of the first 4 s of a level, ms
    double pauseOpen = 0;  // longest frame of the first second after the pause tap, ms
    double plain = 0;      // median frame of the level once it has settled, ms
    double backdrop = 0;   // median frame that builds a backdrop, to the end of its GL work, ms
};

double frameMs(eng::Window& win) {
    const auto t0 = Clock::now();
    win.pollEvents();
    eng::Director::instance()->mainLoopStep(kDt);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One blurred backdrop built over the running scene and drawn, to the end
// of the GL work (a pixel read back waits for it), ms.
double backdropMs(eng::Window& win) {
    const auto t0 = Clock::now();
    eng::Sprite* backdrop = SpecialEfficiency::addSpriteBlurer(9);
    frameMs(win);
    eng::Image px;
    win.renderer()->readPixels(0, 0, 1, 1, &px);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (backdrop) backdrop->removeFromParent();
    return ms;
}

Round playRound(eng::Window& win, int level) {
    Round r;
    if (levelLayer* map = levelLayer::create()) map->jumpToLevelN(level);
    auto* scene = dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
    if (!scene) return r;
    for (int f = 0; f < 240; ++f) r.levelStart = std::max(r.levelStart, frameMs(win));
    std::vector<double> plain;
    for (int f = 0; f < 60; ++f) plain.push_back(frameMs(win));
    r.plain = median(plain);
    std::vector<double> backdrops;
    for (int k = 0; k < 5; ++k) backdrops.push_back(backdropMs(win));
    r.backdrop = median(backdrops);
    levelPauseLayer::openPause(*scene);
    for (int f = 0; f < 60; ++f) r.pauseOpen = std::max(r.pauseOpen, frameMs(win));
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (!eng::Window::displayAvailable()) {
        std::printf("play_hitches: no display (run under xvfb-run); skipped\n");
        return 0;
    }
    const std::string resources = GAME_SOURCE_DIR "/Resources";
    char tmpl[] = "/tmp/bench-hitches-XXXXXX";
    const std::string writable = mkdtemp(tmpl);
    eng::Files::instance().setWritablePath(writable + "/");
    eng::Files::instance().setSearchPaths(GameApp::resourceSearchPaths(resources));
    eng::Audio::setBackend(std::make_unique<eng::SilentAudioBackend>());
    eng::Settings::instance().setInt("levelBest", 200);
    eng::Settings::instance().setInt("Vu_new", 4);

    eng::Window win;
    eng::Window::Options o;
    o.title = "hitches";
    o.width = 540; // the desktop host's window
    o.height = 960;
    o.resizable = false;
    o.vsync = false;
    if (!win.open(o)) {
        std::fprintf(stderr, "play_hitches: no window\n");
        return 1;
    }
    GameApp::applyDesignResolution();
    // What the loading screen preloads.
    screenkit::loadSharedSheet();
    for (const std::string& name : LoadingLayer::imageList()) eng::TextureCache::instance().addImage(name + ".png");
    eng::Director::instance()->runWithScene(eng::Scene::create());

    std::vector<double> start, pause, plain, backdrop;
    for (int i = 0; i < rounds; ++i) {
        const Round r = playRound(win, 2 + i % 5);
        start.push_back(r.levelStart);
        pause.push_back(r.pauseOpen);
        plain.push_back(r.plain);
        backdrop.push_back(r.backdrop);
    }
    std::printf("play_hitches: window %dx%d px, %d rounds (levels 2-6)\n", win.pixelWidth(), win.pixelHeight(), rounds);
    std::printf("longest frame of a level start:       %7.1f ms (median of rounds)\n", median(start));
    std::printf("longest frame after opening the pause: %7.1f ms\n", median(pause));
    std::printf("ordinary play frame:                  %7.1f ms\n", median(plain));
    std::printf("frame building a blurred backdrop:    %7.1f ms (to the end of its GL work)\n", median(backdrop));
    std::printf("aim: no frame over 50 ms on these paths\n");
    eng::Director::release();
    win.close();
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
    return 0;
}

#else

#include <cstdio>

int main() {
    std::printf("play_hitches: built without the window backend (GAME_WITH_WINDOW=OFF)\n");
    return 0;
}

#endif
