// In a GL ES 2 window (Xvfb in CI): tile views draw their pictures where
// they stand, and the blurred backdrop covers the screen upright (a flipped
// snapshot would put the picture at the bottom) and softened.

#if defined(GAME_WITH_WINDOW)

#include "PlayFixture.h"

#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/ui/ColorLayer.h"
#include "play/TerisTile.h"

#include <cstdlib>

namespace {

class PlayWindow : public test::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        if (!test::haveShippedResources()) GTEST_SKIP() << "no shipped resources";
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(capture_.open(360, 640));
        scene_ = eng::Scene::create();
        eng::Director::instance()->replaceScene(scene_);
    }
    void TearDown() override {
        capture_.close();
        PlayFixture::TearDown();
    }
    eng::Image frame() { return capture_.frame(); }
    // Colour at a design point (y up), alpha dropped.
    static uint32_t at(const eng::Image& img, float x, float y) {
        const float k = float(img.width()) / 720.0f;
        return img.pixelRGBA(int(x * k), img.height() - 1 - int(y * k)) >> 8;
    }
    static int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xff); }

    test::ScreenCapture capture_;
};

TEST_F(PlayWindow, TilesDrawAndTheBackdropIsUprightAndSoft) {
    scene_->addChild(eng::ColorLayer::create(eng::Color4B(0, 0, 0, 255), 720, 1280), -10);
    // A plain block (orange) near the top left; nothing near the bottom left.
    TerisTile* t = TerisTile::create(TerisTileDefine(1, 1), eng::Size(78, 78));
    ASSERT_NE(t, nullptr);
    t->setScale(2);
    t->setPosition(150, 1100);
    scene_->addChild(t);
    advance(1.0 / 60);

    eng::Image sharp = frame();
    const uint32_t tile = at(sharp, 150, 1100);
    EXPECT_GT(channel(tile, 16), 180) << std::hex << tile; // orange: strong red
    EXPECT_LT(channel(tile, 0), 120) << std::hex << tile;
    EXPECT_EQ(at(sharp, 150, 180), 0u);

    ASSERT_NE(SpecialEfficiency::addSpriteBlurer(9), nullptr);
    t->removeFromParent(); // only the backdrop can show the tile now
    advance(1.0 / 60);
    eng::Image blurred = frame();
    const uint32_t centre = at(blurred, 150, 1100);
    EXPECT_GT(channel(centre, 16), 150) << std::hex << centre;
    EXPECT_EQ(at(blurred, 150, 180), 0u) << "backdrop upside down";
    // The tile's hard edge is softened: just outside it some colour bleeds.
    float edge = 150;
    while (edge < 400 && at(sharp, edge, 1100) != 0) edge += 1;
    ASSERT_LT(edge, 400);
    EXPECT_GT(channel(at(blurred, edge + 1, 1100), 16), 0) << "backdrop not blurred";
}

} // namespace

#endif
