// Peak memory of the game, each case in a fresh process of its own:
//   - the desktop game in a window (Mesa's software GL under Xvfb keeps the
//     uploaded textures in the process too): peak once the home screen has
//     shown, and peak after playing level 1 from there;
//   - the headless game (no window, no GPU): the same two moments.
// The peak is the process's resident high-water mark (VmHWM); beside it the
// texture storage the GPU holds for the game (in the process with software
// GL, on a phone's GPU outside the app's heap). Playing is a
// finger laying tray pieces where they fit until the level ends or 60 pieces
// are down. A program, not a timed test.
//
//   bench_memory            all cases (the window ones need a display)
//   bench_memory --case window|headless   one case, printed as "home <kB>" and
//                                          "play <kB>" lines

#include "ChildProcess.h"
#include "DesktopHost.h"

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Texture.h"
#include "levels/chooseScene.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/levelPlayScene.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace {

long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
    return -1;
}
long peakKb() { return statusKb("VmHWM:"); }

using Clock = std::chrono::steady_clock;

// Runs frames (with `frame`) until `done` or `seconds` of wall time; the
// loaders and the network run on their own threads in real time.
bool runUntil(const std::function<void()>& frame, const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        frame();
        if (done()) return true;
    }
    return false;
}

void touch(eng::TouchPhase phase, const eng::Vec2& p) {
    eng::Director::instance()->getEventDispatcher()->dispatchTouch(phase, 1, p);
}

levelPlayScene* playScene() {
    return dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
}

// One piece of the tray laid where it first fits, with a finger as a player
// would; false when no piece fits.
bool layOnePiece(const std::function<void(int)>& frames) {
    levelPlayScene* scene = playScene();
    if (!scene || !scene->tray || !scene->board) return false;
    TerisChoice& tray = *scene->tray;
    TerisBoardModel* model = TerisBoardModel::boardModel();
    for (int slot = 0; slot < tray.choiceCnt(); ++slot) {
        TerisShape* piece = tray.choiceAt(slot);
        int row = 0, col = 0;
        if (!piece || !model->firstFit(piece->shapePoints(), row, col)) continue;
        const eng::Rect r = tray.choiceRegion(slot);
        const eng::Vec2 begin(r.midX(), r.midY());
        touch(eng::TouchPhase::Began, begin);
        const eng::Vec2 probe = begin + eng::Vec2(0, 10);
        touch(eng::TouchPhase::Moved, probe);
        TerisShape* held = tray.currentChoice();
        if (!held) {
            touch(eng::TouchPhase::Ended, probe);
            continue;
        }
        const eng::Vec2 finger = probe + (scene->board->positionForGrid(row, col) - held->originTileAnchor());
        touch(eng::TouchPhase::Moved, finger);
        touch(eng::TouchPhase::Ended, finger);
        frames(45); // the clearing, the refill and the touch lock
        return true;
    }
    return false;
}

// Launch, home screen, level 1 played; prints the two peaks.
int runCase(bool window) {
    char tmpl[] = "/tmp/bench-memory-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 1;
    desktop::Options o;
    o.resources = GAME_SOURCE_DIR "/Resources/";
    o.dataDir = std::string(dir) + "/data";
    o.headless = !window;
    o.echoAnalytics = false;

    eng::Window win;
    if (window) {
        eng::Window::Options wo;
        wo.title = "bench_memory";
        wo.width = o.width;
        wo.height = o.height;
        wo.vsync = false;
        if (!win.open(wo)) return 1;
    }
    int status = 1;
    {
        desktop::DesktopHost host;
        if (!host.start(o)) return 1;
        auto frame = [&] {
            if (window) {
                win.pollEvents();
                win.renderer()->beginFrame();
            }
            host.frame(1.0f / 60.0f);
        };
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) frame();
        };
        auto atHome = [] { return dynamic_cast<chooseScene*>(eng::Director::instance()->getRunningScene()) != nullptr; };
        if (runUntil(frame, atHome, 60)) {
            frames(60);
            std::printf("home %ld\nhomeGpu %zu\n", peakKb(), eng::Texture::gpuBytes() / 1024);
            eng::Settings::instance().setInt("Vu_new", 4); // a player past the guidance
            static_cast<chooseScene*>(eng::Director::instance()->getRunningScene())->jumpToLevelModel();
            if (runUntil(frame, [] { return playScene() != nullptr; }, 10)) {
                frames(120); // the goal banner and the tray's slide-in
                int placed = 0;
                while (placed < 60 && layOnePiece(frames)) ++placed;
                frames(240); // the result screen and its effects
                std::printf("play %ld\nplayGpu %zu\npieces %d\n", peakKb(), eng::Texture::gpuBytes() / 1024, placed);
                status = 0;
            }
        }
        host.stop();
    }
    if (window) win.close();
    eng::Files::removeDirectory(dir);
    return status;
}

// The case in a process of its own; its two peaks in kB (-1: did not run).
struct Peaks {
    long home = -1, play = -1;     // kB
    long homeGpu = 0, playGpu = 0; // kB of texture storage on the GPU then
    int pieces = 0;
};

bool spawnCase(const char* which, Peaks& peaks) {
    std::map<std::string, double> v;
    const bool ok = bench::runSelf({"--case", which}, v);
    peaks = Peaks();
    auto get = [&](const char* key, double fallback) { return v.count(key) ? v[key] : fallback; };
    peaks.home = long(get("home", -1));
    peaks.play = long(get("play", -1));
    peaks.homeGpu = long(get("homeGpu", 0));
    peaks.playGpu = long(get("playGpu", 0));
    peaks.pieces = int(get("pieces", 0));
    return ok && peaks.home > 0 && peaks.play > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--case") == 0) return runCase(std::strcmp(argv[2], "window") == 0);
    std::printf("peak memory (resident high-water mark), each case in a fresh process\n");
    std::printf("%-18s %9s %11s %8s %9s  %s\n", "game", "home MB", "playing MB", "pieces", "of which", "goal");
    std::printf("%-18s %9s %11s %8s %9s\n", "", "", "", "", "GPU MB");
    struct Case {
        const char* name;
        const char* arg;
        const char* goal;
    } cases[] = {{"desktop, window", "window", "<= 150 MB playing"}, {"headless", "headless", "<= 40 MB"}};
    for (const Case& c : cases) {
        if (std::strcmp(c.arg, "window") == 0 && !eng::Window::displayAvailable()) {
            std::printf("%-18s %9s %11s %8s %9s  (no display: run under xvfb-run)\n", c.name, "-", "-", "-", "-");
            continue;
        }
        Peaks p;
        const bool ok = spawnCase(c.arg, p);
        std::printf("%-18s %9.1f %11.1f %8d %9.1f  %s%s\n", c.name, p.home / 1024.0, p.play / 1024.0, p.pieces,
                    p.playGpu / 1024.0, c.goal, ok ? "" : "  (the case did not finish)");
        std::fflush(stdout);
    }
    return 0;
}
