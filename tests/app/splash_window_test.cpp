// The splash drawn in a real GL ES 2 window (under Xvfb in CI): the launch
// with a window's frame size shows the splash over the whole screen.

#if defined(GAME_WITH_WINDOW)

#include "AppFixture.h"

#include "app/LoadingLayer.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <set>

namespace {

class SplashWindow : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        eng::Window::Options o;
        o.width = 360;
        o.height = 640;
        o.resizable = false;
        o.vsync = false;
        o.hidden = true;
        ASSERT_TRUE(window.open(o));
    }
    void TearDown() override {
        window.close();
        AppFixture::TearDown();
    }
    eng::Image frame() {
        eng::GLRenderer* r = window.renderer();
        r->renderScene(director()->getRunningScene());
        eng::Image img;
        EXPECT_TRUE(r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img));
        window.swap();
        return img;
    }
    eng::Window window;
};

TEST_F(SplashWindow, SplashFillsTheScreen) {
    const unsigned decodes = eng::Image::decodesOnThisThread();
    gameLaunch();
    ASSERT_NE(dynamic_cast<LoadingLayer*>(director()->getRunningScene()), nullptr);
    EXPECT_FLOAT_EQ(g_scaleForContent, 1.0f) << "a 9:16 window";
    window.renderer()->beginFrame();
    director()->mainLoopStep(1.0f / 60.0f);
    EXPECT_EQ(eng::Image::decodesOnThisThread(), decodes) << "no picture decoded on the main thread before the first frame";
    // The splash's pictures arrive from the loader thread.
    eng::TextureCache::instance().waitForLoader();
    for (int i = 0; i < 10; ++i) {
        window.renderer()->beginFrame();
        director()->mainLoopStep(1.0f / 60.0f);
    }
    const eng::Image img = frame();
    ASSERT_EQ(img.width(), window.pixelWidth());
    // The background reaches every corner (a sky colour, not the clear colour).
    for (auto [x, y] : {std::pair{2, 2}, {img.width() - 3, 2}, {2, img.height() - 3}, {img.width() - 3, img.height() - 3}}) {
        const uint32_t c = img.pixelRGBA(x, y);
        const int r = int(c >> 24), g = int((c >> 16) & 0xff), b = int((c >> 8) & 0xff);
        EXPECT_GT(r + g + b, 200) << "corner " << x << "," << y;
    }
    // Logo, pieces and bar: many colours, not one flat fill.
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixelRGBA(x, y) >> 8);
    EXPECT_GT(colours.size(), 50u);
}

} // namespace

#endif // GAME_WITH_WINDOW
