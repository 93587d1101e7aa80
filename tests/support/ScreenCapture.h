#pragma once
// A GL ES 2 window for screenshot tests (under Xvfb in CI): draws the running
// scene, reads the pixels back, and keeps the picture in $SCREENSHOT_DIR when
// that is set, so a person can look at it. The design screen is always
// 720 x 1280; a smaller window shows it scaled down.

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
    static constexpr float kDesignWidth = 720, kDesignHeight = 1280;

    // Opens a fixed-size window showing the whole design screen.
    bool open(int width = 720, int height = 1280) {
        eng::Window::Options o;
        o.width = width;
        o.height = height;
        o.resizable = false;
        o.vsync = false;
        if (!window_.open(o)) return false;
        eng::Director::instance()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                          eng::ResolutionPolicy::ShowAll);
        return true;
    }
    void close() { window_.close(); }

    // Colour behind the scene (black unless set).
    void setClearColor(const eng::Color4F& c) { clear_ = c; }

    // The running scene drawn, as an image (row 0 at the top); kept as
    // $SCREENSHOT_DIR/<name> when both are given.
    eng::Image frame(const std::string& name = "") {
        eng::GLRenderer* r = window_.renderer();
        r->setClearColor(clear_);
        r->renderScene(eng::Director::instance()->getRunningScene());
        eng::Image img;
        EXPECT_TRUE(r->readPixels(0, 0, window_.pixelWidth(), window_.pixelHeight(), &img));
        window_.swap();
        const char* dir = std::getenv("SCREENSHOT_DIR");
        if (dir && !name.empty()) img.saveToPng(std::string(dir) + "/" + name);
        return img;
    }
    // RGBA of the pixel under a design point (y up), alpha forced opaque.
    uint32_t at(const eng::Image& img, eng::Vec2 p) const {
        const float k = float(img.width()) / kDesignWidth;
        return img.pixelRGBA(int(p.x * k), img.height() - 1 - int(p.y * k)) | 0xff;
    }

    eng::GLRenderer* renderer() { return window_.renderer(); }
    int pixelWidth() const { return window_.pixelWidth(); }
    int pixelHeight() const { return window_.pixelHeight(); }

private:
    eng::Window window_;
    eng::Color4F clear_{0, 0, 0, 1};
};

} // namespace test

#endif
