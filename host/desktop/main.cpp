// blockpuzzle: the game in a desktop window, with the phone application's
// host services played in-process (simulated ad networks, an analytics log,
// device services). The mouse is the finger; minimising the window sends the
// game to the background and restoring it brings it back.
//
//   blockpuzzle [--frames N] [--screenshot FILE] [--headless] [--data DIR]
//               [--resources DIR] [--width W] [--height H] [--stats]
//
// --frames N runs N frames and quits. With --screenshot the frames are fixed
// steps of 1/60 s (paced to the wall clock) and the last one is saved as a
// PNG. --headless runs the frames without a window (and without sound), in
// real time. --stats prints the frames presented and the CPU time of every
// second (what a still screen, play or the background costs).

#include "DesktopHost.h"
#include "FrameStats.h"

#include "app/GameApp.h"

#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr const char* kUsage =
    "usage: blockpuzzle [--frames N] [--screenshot FILE] [--headless] [--data DIR]\n"
    "                   [--resources DIR] [--width W] [--height H] [--stats]\n";

int runHeadless(const desktop::Options& o) {
    desktop::DesktopHost host;
    if (!host.start(o)) return 1;
    host.runHeadless(o.frames > 0 ? o.frames : 600, true);
    host.stop();
    return 0;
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
        return runHeadless(o);
    }

    eng::Window window;
    eng::Window::Options wo;
    wo.title = "Block Puzzle";
    wo.width = o.width;
    wo.height = o.height;
    wo.vsync = o.screenshot.empty();
    if (!window.open(wo)) {
        std::fprintf(stderr, "blockpuzzle: no window (use --headless to run without one)\n");
        return 1;
    }
    window.renderer()->setClearColor(eng::Color4F{0, 0, 0, 1});
    if (auto audio = eng::SdlAudioBackend::open()) eng::Audio::setBackend(std::move(audio));

    int status = 0;
    {
        desktop::DesktopHost host;
        if (!host.start(o)) return 1;
        window.onBackground = [&host] { host.background(); };
        window.onForeground = [&host] { host.foreground(); };
        // A resized window is a changed surface: the screens follow it.
        window.onResize = [](int w, int h) { gameSurfaceChanged(w, h); };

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
