// Process start to the first frame of the desktop game, each round a fresh
// process: when the window is there, when the first frame has been
// presented, the main thread's CPU time until then, and how many pictures the
// main thread decoded before that frame (aim: none; the shared sheet and the
// splash's pictures are decoded on the loader thread). Medians of the
// rounds. Beside it, one decode of the shared sheet, for scale.
//
//   bench_startup [rounds]       needs a display (xvfb-run)

#include "ChildProcess.h"
#include "DesktopHost.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

const char* const kResources = GAME_SOURCE_DIR "/Resources/";

// The game up to its first frame; `spawned` is the parent's clock at spawn.
int child(double spawned) {
    char tmpl[] = "/tmp/bench-startup-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 1;
    eng::Window win;
    eng::Window::Options wo;
    wo.title = "bench_startup";
    wo.width = 540;
    wo.height = 960;
    wo.vsync = false;
    if (!win.open(wo)) return 1;
    const double window = monotonicMs();
    desktop::Options o;
    o.resources = kResources;
    o.dataDir = std::string(dir) + "/data";
    o.echoAnalytics = false;
    int status = 1;
    {
        desktop::DesktopHost host;
        if (host.start(o)) {
            win.pollEvents();
            win.renderer()->beginFrame();
            host.frame(1.0f / 60.0f); // drawn and presented by the director's after-frame hook
            const double frame = monotonicMs();
            std::printf("window %.3f\nframe %.3f\ncpu %.3f\ndecodes %u\n", window - spawned, frame - spawned,
                        threadCpuMs(), eng::Image::decodesOnThisThread());
            status = 0;
        }
        host.stop();
    }
    win.close();
    eng::Files::removeDirectory(dir);
    return status;
}

struct Round {
    double window = -1, frame = -1, cpu = -1, decodes = -1;
};

bool spawnChild(Round& r) {
    std::map<std::string, double> v;
    const bool ok = bench::runSelf({"--child", std::to_string(monotonicMs())}, v);
    auto get = [&](const char* key) { return v.count(key) ? v[key] : -1.0; };
    r = Round{get("window"), get("frame"), get("cpu"), get("decodes")};
    return ok && r.frame > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(std::atof(argv[2]));
    if (!eng::Window::displayAvailable()) {
        std::printf("startup: no display (run under xvfb-run); skipped\n");
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<double> window, frame, cpu, decodes, sheet;
    int sheetW = 0, sheetH = 0;
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        Round r;
        if (!spawnChild(r)) {
            ++failed;
            continue;
        }
        window.push_back(r.window);
        frame.push_back(r.frame);
        cpu.push_back(r.cpu);
        decodes.push_back(r.decodes);
        // The sheet decoded once here, between the rounds.
        bool ok = false;
        const std::vector<uint8_t> bytes =
            eng::Files::instance().readBytes(std::string(kResources) + "imageplist/images.png", &ok);
        const double t0 = threadCpuMs();
        eng::Image img;
        if (ok && img.initWithBytes(bytes.data(), bytes.size())) {
            sheet.push_back(threadCpuMs() - t0);
            sheetW = img.width();
            sheetH = img.height();
        }
    }
    std::printf("desktop game, process start to the first frame: medians of %d rounds%s\n", rounds,
                failed ? " (some rounds failed)" : "");
    std::printf("  window there:                 %8.1f ms\n", median(window));
    std::printf("  first frame presented:        %8.1f ms  (%.1f ms after the window)\n", median(frame),
                median(frame) - median(window));
    std::printf("  main-thread CPU until then:   %8.1f ms\n", median(cpu));
    std::printf("  pictures decoded on the main thread before it: %.0f  (aim: 0)\n", median(decodes));
    std::printf("  for scale, one decode of the %dx%d shared sheet:  %.1f ms\n", sheetW, sheetH, median(sheet));
    return 0;
}
