// The house interstitial with its icon row drawn in a GL ES 2 window (under
// Xvfb in CI). Set SCREENSHOT_DIR to keep the picture for a look.

#if defined(GAME_WITH_WINDOW)

#include "HouseAdFixture.h"

#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"

#include <cstdlib>

namespace test {
namespace {

class HouseAdScreenshot : public HouseAdFixture {
protected:
    void SetUp() override {
        HouseAdFixture::SetUp();
        if (IsSkipped()) return;
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        capture_.setClearColor(eng::Color4F{0.2f, 0.4f, 0.2f, 1});
        ASSERT_TRUE(capture_.open(720, 1280));
    }
    void TearDown() override {
        capture_.close();
        HouseAdFixture::TearDown();
    }
    eng::Image frame() { return capture_.frame(); }
    uint32_t at(const eng::Image& img, eng::Vec2 p) const {
        const float k = float(capture_.pixelWidth()) / 720.0f;
        return img.pixelRGBA(int(p.x * k), img.height() - 1 - int(p.y * k)) | 0xff;
    }
    static int brightness(uint32_t c) { return int(c >> 24) + int((c >> 16) & 0xff) + int((c >> 8) & 0xff); }

    test::ScreenCapture capture_;
};

TEST_F(HouseAdScreenshot, InterstitialWithItsIconRow) {
    inter()->readyList = {"1", "0", "2", "3"};
    inter()->doshowInter(1);
    ASSERT_NE(shown(), nullptr);
    advance(1.0); // opening animations and the row's fade-in done

    eng::Image img = frame();
    ASSERT_FALSE(img.empty());
    if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/house_interstitial.png");

    // The dimmed backdrop, the creative's picture over it, the white row.
    const uint32_t dim = at(img, eng::Vec2(20, 1000));
    EXPECT_LT(brightness(dim), 120) << std::hex << dim;
    EXPECT_GT(brightness(at(img, eng::Vec2(360, 760))), brightness(dim) + 60);
    eng::ScrollView* r = row(shown());
    ASSERT_NE(r, nullptr);
    const eng::Vec2 gap = r->getChildByName("1")->convertToWorldSpace(eng::Vec2(118 + 6, 59));
    EXPECT_GT(brightness(at(img, gap)), 700) << "white row background between frames";
    // Every icon shows inside its frame: not the row's white (sampled beside
    // the centre, where the creatives' own pictures may be white).
    for (const char* t : {"1", "0", "2", "3"}) {
        eng::Node* button = iconButton(shown(), t);
        ASSERT_NE(button, nullptr) << t;
        EXPECT_LT(brightness(at(img, centreOf(button) - eng::Vec2(35, 0))), 700) << t;
    }
}

} // namespace
} // namespace test

#endif
