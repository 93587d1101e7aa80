// engine_window_demo: opens a window and shows the demo scene built from the
// layout file "demo.csb"; the mouse is the finger.
//
//   engine_window_demo [--frames N] [--screenshot out.png] [--width W] [--height H]
//                      [--assets DIR] [--generated DIR] [--hidden] [--taps N]
//
// --frames N runs N frames and quits. With --screenshot the frames are fixed
// steps of 1/60 s (the same picture every run) and the last one is saved as a
// PNG. --taps N presses the demo's button N times during those frames (the
// last press shortly before the picture), through the same touch path the
// mouse uses.

#include "DemoAssets.h"
#include "DemoScene.h"

#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Args {
    int frames = 0;
    std::string screenshot;
    int width = 450, height = 800;
    std::string assets = DEMO_ASSETS_DIR;
    std::string generated = DEMO_GENERATED_DIR;
    bool hidden = false;
    int taps = 0;
};

bool parseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto number = [&](int& out, int lo, int hi) {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || n < lo || n > hi) return false;
            out = int(n);
            return true;
        };
        bool ok = true;
        if (k == "--frames") ok = number(a.frames, 1, 10000000);
        else if (k == "--screenshot") ok = value(a.screenshot);
        else if (k == "--width") ok = number(a.width, 64, 8192);
        else if (k == "--height") ok = number(a.height, 64, 8192);
        else if (k == "--assets") ok = value(a.assets);
        else if (k == "--generated") ok = value(a.generated);
        else if (k == "--hidden") a.hidden = true;
        else if (k == "--taps") ok = number(a.taps, 0, 1000);
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "engine_window_demo: bad argument '%s'\n", k.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parseArgs(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: engine_window_demo [--frames N] [--screenshot out.png] [--width W] [--height H]\n"
                     "                          [--assets DIR] [--generated DIR] [--hidden] [--taps N]\n");
        return 2;
    }
    if (!demo::writeGeneratedAssets(args.generated)) {
        eng::logError("demo: cannot write the generated pictures into %s", args.generated.c_str());
        return 1;
    }
    demo::useDemoSearchPaths(args.assets, args.generated);

    eng::Window window;
    eng::Window::Options o;
    o.title = "engine demo";
    o.width = args.width;
    o.height = args.height;
    o.hidden = args.hidden;
    o.vsync = args.screenshot.empty();
    if (!window.open(o)) return 1;
    eng::Director* director = eng::Director::instance();
    director->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
    if (auto audio = eng::SdlAudioBackend::open()) eng::Audio::setBackend(std::move(audio));

    demo::DemoScene* scene = demo::DemoScene::create();
    if (!scene) {
        eng::logError("demo: the scene could not be built (is demo.csb in %s?)", args.assets.c_str());
        return 1;
    }
    director->runWithScene(scene);
    window.renderer()->setClearColor(eng::Color4F{0, 0, 0, 1});

    int status = 0;
    if (args.screenshot.empty()) {
        window.runLoop(unsigned(args.frames));
    } else {
        int frames = args.frames > 0 ? args.frames : 120;
        eng::Node* button = scene->layoutRoot()->findDescendantByName("btnPlay");
        eng::Vec2 at = button ? button->convertToWorldSpace(eng::Vec2(button->getContentSize().width * 0.5f,
                                                                         button->getContentSize().height * 0.5f))
                              : eng::Vec2();
        // Presses every 8 frames, the last one ending 10 frames before the end.
        int firstTap = std::max(0, frames - 10 - 8 * args.taps);
        eng::EventDispatcher* ev = director->getEventDispatcher();
        for (int i = 0; i < frames && window.pollEvents(); ++i) {
            if (button && args.taps > 0 && i >= firstTap && (i - firstTap) % 8 == 0 && (i - firstTap) / 8 < args.taps)
                ev->dispatchTouch(eng::TouchPhase::Began, 0, at);
            if (button && args.taps > 0 && i >= firstTap + 3 && (i - firstTap - 3) % 8 == 0 &&
                (i - firstTap - 3) / 8 < args.taps)
                ev->dispatchTouch(eng::TouchPhase::Ended, 0, at);
            director->mainLoopStep(1.0f / 60.0f);
        }
        eng::GLRenderer* r = window.renderer();
        r->renderScene(director->getRunningScene());
        eng::Image img;
        if (!r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img) || !img.saveToPng(args.screenshot)) {
            eng::logError("demo: cannot save the screenshot to %s", args.screenshot.c_str());
            status = 1;
        } else {
            eng::logInfo("demo: screenshot of frame %d saved to %s", frames, args.screenshot.c_str());
        }
        window.swap();
    }
    eng::Audio::setBackend(nullptr);
    eng::Director::release();
    window.close();
    return status;
}
