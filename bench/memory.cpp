// Peak memory of the game, each case in a fresh process of its own:
//   - the desktop game in a window (Mesa's software GL under Xvfb keeps the
//     uploaded textures in the process too): peak once the home screen has
//     shown, and peak after playing level 1 from there;
//   - the headless game (no window, no GPU): the same two moments.
// The peak is the process's resident high-water mark (VmHWM). Beside it, what
// is resident at that moment, by kind (from /proc/self/smaps): private
// anonymous memory (the heap, thread arenas, the GL driver's allocations),
// file-backed pages (program and libraries; the software GL driver's
// libraries apart, their pages are shared with every process using them),
// shared memory (the X server's image of the window); and the texture
// storage the GPU holds for the game (in the process's anonymous memory with
// software GL, on a phone's GPU outside the app's heap) and the heap memory
// malloc holds free. Playing is a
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
#include "engine/platform/ProcessStatus.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Texture.h"
#include "levels/chooseScene.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/levelPlayScene.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace {

long peakKb() { return eng::processStatusKb("VmHWM"); }

// What is resident now, by kind, in kB.
struct Resident {
    long anonymous = 0; // private anonymous pages ("Anonymous" of every mapping)
    long files = 0;     // file-backed pages (not written), the GL driver's libraries apart
    long driver = 0;    // file-backed pages of the software GL driver (LLVM, the DRI driver)
    long shm = 0;       // shared memory (SysV segments, memfd, /dev/shm)
    long heapUsed = 0;  // of the anonymous memory: what malloc has handed out
    long heapFree = 0;  // and what it holds free
};

bool isDriverLibrary(const std::string& path) {
    const std::string base = path.substr(path.rfind('/') + 1);
    return base.compare(0, 7, "libLLVM") == 0 || base.find("_dri.so") != std::string::npos ||
           base.compare(0, 10, "libgallium") == 0;
}

Resident residentNow() {
    Resident r;
    std::ifstream smaps("/proc/self/smaps");
    std::string line, path;
    bool file = false, shared = false;
    while (std::getline(smaps, line)) {
        const size_t colon = line.find(':');
        const size_t dash = line.find('-');
        if (dash != std::string::npos && (colon == std::string::npos || dash < colon)) {
            // a mapping: "start-end perms offset dev inode [path]"
            std::istringstream in(line);
            std::string range, perms, offset, dev, inode;
            in >> range >> perms >> offset >> dev >> inode;
            std::getline(in >> std::ws, path);
            shared = path.compare(0, 6, "/SYSV0") == 0 || path.compare(0, 7, "/memfd:") == 0 ||
                     path.compare(0, 9, "/dev/shm/") == 0;
            file = !path.empty() && path[0] == '/' && !shared && path.compare(0, 5, "/dev/") != 0;
            continue;
        }
        if (colon == std::string::npos) continue;
        const long kb = std::atol(line.c_str() + colon + 1);
        // Rss comes before Anonymous: the written copies of a file mapping's
        // pages are taken out of its file pages and counted as anonymous.
        long* bucket = shared ? &r.shm : !file ? nullptr : isDriverLibrary(path) ? &r.driver : &r.files;
        if (line.compare(0, colon, "Anonymous") == 0) {
            r.anonymous += kb;
            if (bucket) *bucket -= kb;
        } else if (line.compare(0, colon, "Rss") == 0 && bucket) {
            *bucket += kb;
        }
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = mallinfo2();
    r.heapUsed = long((m.uordblks + m.hblkhd) / 1024);
    r.heapFree = long(m.fordblks / 1024);
#endif
    return r;
}

void printResident(const char* moment) {
    const Resident r = residentNow();
    const long values[] = {eng::processStatusKb("VmRSS"), r.anonymous, r.files, r.driver, r.shm, r.heapUsed, r.heapFree};
    const char* keys[] = {"Rss", "Anon", "Files", "Driver", "Shm", "HeapUsed", "HeapFree"};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) std::printf("%s%s %ld\n", moment, keys[i], values[i]);
}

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
            printResident("home");
            eng::Settings::instance().setInt("Vu_new", 4); // a player past the guidance
            static_cast<chooseScene*>(eng::Director::instance()->getRunningScene())->jumpToLevelModel();
            if (runUntil(frame, [] { return playScene() != nullptr; }, 10)) {
                frames(120); // the goal banner and the tray's slide-in
                int placed = 0;
                while (placed < 60 && layOnePiece(frames)) ++placed;
                frames(240); // the result screen and its effects
                std::printf("play %ld\nplayGpu %zu\npieces %d\n", peakKb(), eng::Texture::gpuBytes() / 1024, placed);
                printResident("play");
                status = 0;
            }
        }
        host.stop();
    }
    if (window) win.close();
    eng::Files::removeDirectory(dir);
    return status;
}

// The case in a process of its own: the "key value" lines it printed (kB).
struct Peaks {
    std::map<std::string, double> v;
    double get(const std::string& key, double fallback = 0) const {
        auto it = v.find(key);
        return it == v.end() ? fallback : it->second;
    }
    double mb(const std::string& key) const { return get(key) / 1024.0; }
};

bool spawnCase(const char* which, Peaks& peaks) {
    const bool ok = bench::runSelf({"--case", which}, peaks.v);
    return ok && peaks.get("home", -1) > 0 && peaks.get("play", -1) > 0;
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
        Peaks peaks;
        bool ran = false;
    } cases[] = {{"desktop, window", "window", "<= 150 MB playing", {}}, {"headless", "headless", "<= 40 MB", {}}};
    for (Case& c : cases) {
        if (std::strcmp(c.arg, "window") == 0 && !eng::Window::displayAvailable()) {
            std::printf("%-18s %9s %11s %8s %9s  (no display: run under xvfb-run)\n", c.name, "-", "-", "-", "-");
            continue;
        }
        const bool ok = spawnCase(c.arg, c.peaks);
        c.ran = c.peaks.get("play", -1) > 0;
        const Peaks& p = c.peaks;
        std::printf("%-18s %9.1f %11.1f %8d %9.1f  %s%s\n", c.name, p.get("home", -1) / 1024.0,
                    p.get("play", -1) / 1024.0, int(p.get("pieces")), p.mb("playGpu"), c.goal,
                    ok ? "" : "  (the case did not finish)");
        std::fflush(stdout);
    }
    // What was resident at each moment, by kind.
    std::printf("\nresident at the moment, MB: private anonymous (of it: texture storage, what malloc has handed\n"
                "out, textures included, and what it holds free), file-backed (the software GL driver's library\n"
                "pages apart), shared memory\n");
    std::printf("%-26s %7s %10s %8s %8s %8s %7s %8s %6s\n", "", "rss", "anonymous", "texture", "malloc", "free",
                "files", "GL libs", "shm");
    for (const Case& c : cases) {
        if (!c.ran) continue;
        for (const char* moment : {"home", "play"}) {
            const Peaks& p = c.peaks;
            const std::string m = moment;
            std::printf("%-26s %7.1f %10.1f %8.1f %8.1f %8.1f %7.1f %8.1f %6.1f\n",
                        (std::string(c.name) + (m == "home" ? ", home" : ", playing")).c_str(), p.mb(m + "Rss"),
                        p.mb(m + "Anon"), p.mb(m + "Gpu"), p.mb(m + "HeapUsed"), p.mb(m + "HeapFree"), p.mb(m + "Files"),
                        p.mb(m + "Driver"), p.mb(m + "Shm"));
        }
    }
    const Peaks& w = cases[0].peaks;
    if (cases[0].ran)
        std::printf("\ndesktop peak playing %.1f MB; without the texture storage (a phone's GPU holds it outside the "
                    "app's heap) %.1f MB; without that and the software GL driver's library pages %.1f MB\n",
                    w.mb("play"), w.mb("play") - w.mb("playGpu"), w.mb("play") - w.mb("playGpu") - w.mb("playDriver"));
    return 0;
}
