// The lucky wheel drawn in a GL ES 2 window (under Xvfb in CI): opened over
// the level, mid-spin, and the prize flying out. Set SCREENSHOT_DIR to keep
// the pictures.

#if defined(GAME_WITH_WINDOW)

#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/ClippingNode.h"
#include "wheel/WheelFixture.h"

#include <cstdlib>
#include <string>

namespace test {
namespace {

// Draws real frames of the level and compares single pixels between them, so the checks are about
// what is visible and not about node state. The set-up skips when resources or a display are
// lacking, and opens the capture before a test body runs. Each test brings the level to a chosen
// moment with advance, takes a frame, and compares points of the disc, the darkened level or the
// overlay's hole. The capture is closed before the base fixture is torn down.
class WheelScreenshot : public WheelTest {
protected:
    void SetUp() override {
        WheelTest::SetUp();
        PLAY_REQUIRE_RESOURCES();
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(capture_.open());
    }
    void TearDown() override {
        capture_.close();
        WheelTest::TearDown();
    }
    eng::Image frame(const char* name) { return capture_.frame(name); }
    uint32_t at(const eng::Image& img, eng::Vec2 p) const { return capture_.at(img, p); }
    static int brightness(uint32_t rgba) {
        return int((rgba >> 24) & 0xff) + int((rgba >> 16) & 0xff) + int((rgba >> 8) & 0xff);
    }
    ScreenCapture capture_;
};

TEST_F(WheelScreenshot, WheelOpensSpinsAndShowsThePrize) {
    ASSERT_TRUE(startCharged(2));
    const eng::Image before = frame("wheel_before.png");
    Slyder* wheel = openWheel(4);
    ASSERT_NE(wheel, nullptr);
    eng::Node* disc = wheel->wheel();
    // Converted through the parent, because a node's position is given in its parent's space.
    const eng::Vec2 discCentre = disc->getParent()->convertToWorldSpace(disc->getPosition());
    // A point of the level far from the wheel: only the dark overlay covers it.
    const eng::Vec2 corner(40, 40);

    advance(0.5);
    const eng::Image open = frame("wheel_open.png");
    // Samples 180 units above the centre, a point on the disc, so the pixel must differ from the
    // frame taken before opening.
    EXPECT_NE(at(open, discCentre + eng::Vec2(0, 180)), at(before, discCentre + eng::Vec2(0, 180))) << "the disc shows";
    // The added 1 turns "less than" into "not brighter", so a corner that was already black still
    // passes.
    EXPECT_LT(brightness(at(open, corner)), brightness(at(before, corner)) + 1) << "the level is darkened";

    advance(4.5);
    frame("wheel_spinning.png");
    // The clock stands at 0.5 + 4.5 = 5 seconds, so this reaches 12.3, when the wheel has closed
    // and the prize is in flight.
    advance(12.3 - 5.0);
    const eng::Image prize = frame("wheel_prize.png");
    EXPECT_FALSE(wheelOpen());
    EXPECT_NE(at(prize, discCentre + eng::Vec2(0, 180)), at(open, discCentre + eng::Vec2(0, 180)));
}

TEST_F(WheelScreenshot, GuidanceOverlayHasAHoleOverTheFirstTarget) {
    // Both settings must be in place before the start for the guidance to appear on level 1.
    eng::Settings::instance().setInt("Vu_new", 0);
    eng::Settings::instance().setInt("levelBest", 1);
    ASSERT_TRUE(start(1));
    advance(0.8);
    const eng::Image img = frame("guidance_step1.png");
    eng::Node* hole = scene->getChildByName("clipNode");
    ASSERT_NE(hole, nullptr);
    // The stencil shapes the hole, so its position is a point that must stay bright; (40, 40)
    // stands for the covered rest.
    const eng::Vec2 inHole = static_cast<eng::ClippingNode*>(hole)->getStencil()->getPosition();
    EXPECT_GT(brightness(at(img, inHole)), brightness(at(img, eng::Vec2(40, 40))))
        << "the hole is brighter than the darkened rest";
}

} // namespace
} // namespace test

#endif
