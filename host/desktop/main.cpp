// blockpuzzle: the game in a desktop window, with the phone application's
// host services played in-process (simulated ad networks, an analytics log,
// device services). The mouse is the finger; minimising the window sends the
// game to the background and restoring it brings it back.
//
//   blockpuzzle [--frames N] [--screenshot FILE] [--headless] [--data DIR]
//               [--resources DIR] [--width W] [--height H] [--stats] [--replay FILE]
//
// --frames N runs N frames and quits. With --screenshot the frames are fixed
// steps of 1/60 s (paced to the wall clock) and the last one is saved as a
// PNG. --headless runs the frames without a window (and without sound), in
// real time. --stats prints the frames presented and the CPU time of every
// second (what a still screen, play or the background costs). --replay
// plays a recorded attempt again (as fast as it goes headless, in real time
// in a window, with the window's frame times) and tells whether it ended
// with the recorded state hash: exit status 0 when it did, 1 when not, 3
// when the file cannot be replayed.

#include "DesktopHost.h"
#include "FrameStats.h"
#include "FrameTimes.h"

#include "app/GameApp.h"

#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "replay/Replayer.h"

#include <algorithm>
#include <vector>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr const char* kUsage =
    "usage: blockpuzzle [--frames N] [--screenshot FILE] [--headless] [--data DIR]\n"
    "                   [--resources DIR] [--width W] [--height H] [--stats] [--replay FILE]\n";

int runHeadless(const desktop::Options& o) {
    desktop::DesktopHost host;
    if (!host.start(o)) return 1;
    host.runHeadless(o.frames > 0 ? o.frames : 600, true);
    host.stop();
    return 0;
}

bool saveScreenshot(eng::Window& window, const std::string& file);

// The replay's last line: what it ended with against what was recorded.
int replayVerdict(desktop::DesktopHost& host) {
    const replay::Replayer& r = *host.replayer();
    const replay::Attempt& a = r.attempt();
    const std::string hash = r.hash(), result = r.result().empty() ? "open" : r.result();
    const bool same = hash == a.hash;
    std::printf("replay: level %d, %lld frames, %s (recorded %s), state %s (recorded %s): %s\n", a.level,
                (long long)r.framesRun(), result.c_str(), a.result.c_str(), hash.c_str(), a.hash.c_str(),
                same ? "same" : "DIFFERENT");
    if (!same) std::printf("%s\n", r.stateText().c_str());
    return same ? 0 : 1;
}

int runReplayHeadless(const desktop::Options& o) {
    desktop::DesktopHost host;
    std::string error;
    if (!host.startReplay(o, error)) {
        std::fprintf(stderr, "blockpuzzle: cannot replay %s: %s\n", o.replay.c_str(), error.c_str());
        return 3;
    }
    host.runReplay();
    const int status = replayVerdict(host);
    host.stop();
    return status;
}

// In real time; the time each frame takes on this thread (the game's step,
// drawing and presenting: wall time and the thread's own CPU time) is summed
// up at the end.
int runReplayInWindow(eng::Window& window, const desktop::Options& o) {
    desktop::DesktopHost host;
    std::string error;
    if (!host.startReplay(o, error)) {
        std::fprintf(stderr, "blockpuzzle: cannot replay %s: %s\n", o.replay.c_str(), error.c_str());
        return 3;
    }
    window.onTouch = [](eng::TouchPhase, int, const eng::Vec2&) {}; // the attempt plays its own input
    using clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    desktop::FrameTimes times;
    auto due = clock::now();
    while (window.pollEvents() && host.replayer()->beforeFrame()) {
        times.frameStarted();
        window.renderer()->beginFrame();
        host.frame(1.0f / 60.0f);
        times.frameEnded();
        due += step;
        std::this_thread::sleep_until(due);
    }
    std::printf("%s\n%s\n", desktop::FrameTimes::format("frame time", desktop::FrameTimes::summarise(times.wallMs())).c_str(),
                desktop::FrameTimes::format("thread cpu", desktop::FrameTimes::summarise(times.cpuMs())).c_str());
    std::printf("longest frames:");
    for (size_t i : desktop::FrameTimes::longest(times.wallMs(), 5))
        std::printf(" #%zu %.1f ms (cpu %.1f)", i + 1, times.wallMs()[i], times.cpuMs()[i]);
    std::printf("\n");
    const int status = replayVerdict(host);
    if (!o.screenshot.empty() && !saveScreenshot(window, o.screenshot))
        eng::logError("blockpuzzle: cannot save the screenshot to %s", o.screenshot.c_str());
    host.stop();
    return status;
}

bool saveScreenshot(eng::Window& window, const std::string& file) {
    eng::GLRenderer* r = window.renderer();
    r->renderScene(eng::Director::instance()->getRunningScene());
    eng::Image img;
    return r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img) && img.saveToPng(file);
}

} // namespace

int main(int argc, char** argv) {
    desktop::Options o;
    o.resources = GAME_RESOURCES_DIR;
    std::string error;
    if (!desktop::parseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "blockpuzzle: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.headless) {
        if (!o.screenshot.empty()) std::fprintf(stderr, "blockpuzzle: --screenshot needs a window; ignored\n");
        return o.replay.empty() ? runHeadless(o) : runReplayHeadless(o);
    }

    eng::Window window;
    eng::Window::Options wo;
    wo.title = "Block Puzzle";
    wo.width = o.width;
    wo.height = o.height;
    wo.vsync = o.screenshot.empty() && o.replay.empty();
    if (!o.replay.empty()) {
        // The window has the attempt's screen, and keeps it.
        replay::Attempt attempt;
        std::string error;
        if (!replay::loadAttempt(o.replay, attempt, error)) {
            std::fprintf(stderr, "blockpuzzle: cannot replay %s: %s\n", o.replay.c_str(), error.c_str());
            return 3;
        }
        wo.width = attempt.width;
        wo.height = attempt.height;
        wo.resizable = false;
    }
    if (!window.open(wo)) {
        std::fprintf(stderr, "blockpuzzle: no window (use --headless to run without one)\n");
        return 1;
    }
    window.renderer()->setClearColor(eng::Color4F{0, 0, 0, 1});
    if (auto audio = eng::SdlAudioBackend::open()) eng::Audio::setBackend(std::move(audio));

    if (!o.replay.empty()) {
        const int status = runReplayInWindow(window, o);
        window.close();
        return status;
    }

    int status = 0;
    {
        desktop::DesktopHost host;
        if (!host.start(o)) return 1;
        window.onBackground = [&host] { host.background(); };
        window.onForeground = [&host] { host.foreground(); };
        // A resized window is a changed surface: the screens follow it.
        window.onResize = [](int w, int h) { GameApp::instance()->surfaceChanged(w, h); };
        window.onTouch = [&host](eng::TouchPhase phase, int id, const eng::Vec2& at) { host.touch(phase, id, at); };
        window.onStep = [&host](float dt) { host.frame(dt); };

        if (o.screenshot.empty() && o.stats) {
            desktop::FrameStats stats;
            unsigned frames = 0;
            bool drew = false;
            while (window.runOnce(&drew)) {
                stats.sample(window.presentedFrames());
                if (drew && o.frames && ++frames >= unsigned(o.frames)) break;
            }
        } else if (o.screenshot.empty()) {
            window.runLoop(unsigned(o.frames));
        } else {
            // Fixed steps, paced to the wall clock so that background loads
            // and replies have arrived by the frame they would in play.
            const int frames = o.frames > 0 ? o.frames : 60;
            using clock = std::chrono::steady_clock;
            const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
            auto due = clock::now();
            for (int i = 0; i < frames && window.pollEvents(); ++i) {
                window.renderer()->beginFrame();
                host.frame(1.0f / 60.0f);
                due += step;
                std::this_thread::sleep_until(due);
            }
            if (saveScreenshot(window, o.screenshot)) {
                eng::logInfo("blockpuzzle: frame %d saved to %s", frames, o.screenshot.c_str());
            } else {
                eng::logError("blockpuzzle: cannot save the screenshot to %s", o.screenshot.c_str());
                status = 1;
            }
            window.swap();
        }
        host.stop();
    }
    window.close();
    return status;
}
