#pragma once
// A GL ES 2 window for screenshot tests (under Xvfb in CI): draws the running
// scene, reads the pixels back, and keeps the picture in $SCREENSHOT_DIR when
// that is set, so a person can look at it.

#if defined(GAME_WITH_WINDOW)

#include "engine/base/Director.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace test {

class ScreenCapture {
public:
    // Opens a fixed-size window and shows the whole design screen in it.
    bool open(int width = 720, int height = 1280) {
        eng::Window::Options o;
        o.width = width;
        o.height = height;
        o.resizable = false;
        o.vsync = false;
        if (!window_.open(o)) return false;
        designWidth_ = float(width);
        eng::Director::instance()->setDesignResolutionSize(float(width), float(height), eng::ResolutionPolicy::ShowAll);
        return true;
    }
    void close() { window_.close(); }

    // The running scene drawn on black, as an image (row 0 at the top).
    eng::Image frame(const char* name) {
        eng::GLRenderer* r = window_.renderer();
        r->setClearColor(eng::Color4F{0, 0, 0, 1});
        r->renderScene(eng::Director::instance()->getRunningScene());
        eng::Image img;
        EXPECT_TRUE(r->readPixels(0, 0, window_.pixelWidth(), window_.pixelHeight(), &img));
        window_.swap();
        if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/" + name);
        return img;
    }
    // RGBA of the pixel under a design point (y up), alpha forced opaque.
    uint32_t at(const eng::Image& img, eng::Vec2 p) const {
        const float k = float(window_.pixelWidth()) / designWidth_;
        return img.pixelRGBA(int(p.x * k), img.height() - 1 - int(p.y * k)) | 0xff;
    }
    eng::Window& window() { return window_; }

private:
    eng::Window window_;
    float designWidth_ = 720;
};

} // namespace test

#endif
