// In a GL ES 2 window (Xvfb in CI): the open pause layer over the level
// screen. The panel stands in the middle, the screen around it is dimmed
// by the backdrop, and the picture is written to pause_layer.png in the
// build folder for a look (pause_layer_muted.png with the sound off).

#if defined(GAME_WITH_WINDOW)

#include "PauseFixture.h"

#include "engine/layout/LayoutReader.h"
#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/ui/ColorLayer.h"

namespace {

class PauseWindow : public test::PauseTest {
protected:
    void SetUp() override {
        PauseTest::SetUp();
        if (!test::haveShippedResources()) GTEST_SKIP() << "no shipped resources";
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(capture_.open(360, 640));
    }
    void TearDown() override {
        capture_.close();
        PauseTest::TearDown();
    }
    eng::Image frame() { return capture_.frame(); }
    // Colour at a design point (y up), alpha dropped.
    static uint32_t at(const eng::Image& img, float x, float y) {
        const float k = float(img.width()) / 720.0f;
        return img.pixelRGBA(int(x * k), img.height() - 1 - int(y * k)) >> 8;
    }
    static int brightness(uint32_t rgb) { return int((rgb >> 16) & 0xff) + int((rgb >> 8) & 0xff) + int(rgb & 0xff); }

    test::ScreenCapture capture_;
};

TEST_F(PauseWindow, PanelInTheMiddleOverADimmedScreen) {
    // A bright screen behind, with the level layout on it.
    scene_->addChild(eng::ColorLayer::create(eng::Color4B(240, 240, 240, 255), 720, 1280), -10);
    if (eng::Node* level = eng::LayoutReader::createNode("GameLevelLayer_kelpo.csb")) scene_->addChild(level, -5);
    advance(1.0 / 60);
    eng::Image before = frame();

    tap(pauseButton);
    ASSERT_NE(layer(), nullptr);
    advance(0.5);
    eng::Image open = frame();
    EXPECT_TRUE(open.saveToPng(GAME_BINARY_DIR "/pause_layer.png"));

    // Far from the panel the backdrop darkens what was there.
    for (float y : {60.f, 1240.f}) {
        EXPECT_LT(brightness(at(open, 40, y)), brightness(at(before, 40, y)))
            << std::hex << at(open, 40, y) << " was " << at(before, 40, y);
    }
    // The panel is drawn in the middle: not the dimmed backdrop colour.
    const uint32_t middle = at(open, 360, 640);
    EXPECT_NE(middle, at(open, 40, 60)) << std::hex << middle;

    // Sound switched off: the icon changes, nothing else does.
    tap(layer()->soundButton());
    eng::Image muted = frame();
    EXPECT_TRUE(muted.saveToPng(GAME_BINARY_DIR "/pause_layer_muted.png"));
    EXPECT_EQ(at(muted, 360, 640), middle);
}

} // namespace

#endif
