// The tray drawn in a GL ES 2 window (under Xvfb in CI): three pieces at
// rest: the left one grey because it fits nowhere, the middle one carrying a
// duck on its lower-left cell, the right one plain (its bottom cell lies right
// of its middle, so it has no special cell). Set SCREENSHOT_DIR to keep the picture for a look.

#if defined(GAME_WITH_WINDOW)

#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/ui/ColorLayer.h"
#include "tray/TrayFixture.h"

#include <cstdlib>

namespace test {
namespace {

class TrayScreenshot : public TrayTest {
protected:
    void SetUp() override {
        TrayTest::SetUp();
        PLAY_REQUIRE_RESOURCES();
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(capture_.open(720, 1280));
    }
    void TearDown() override {
        tray.reset();
        capture_.close();
        TrayTest::TearDown();
    }

    eng::Image frame() { return capture_.frame(); }
    // Colour at a design point (y up), alpha ignored.
    uint32_t at(const eng::Image& img, eng::Vec2 p) const {
        const float k = float(capture_.pixelWidth()) / 720.0f;
        return img.pixelRGBA(int(p.x * k), img.height() - 1 - int(p.y * k)) | 0xff;
    }
    // World centre of a piece's tile.
    static eng::Vec2 tileCentre(TerisShape* piece, int t) {
        TerisTile* tile = piece->tileAt(t);
        const eng::Size& s = tile->getContentSize();
        return tile->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
    static bool greyish(uint32_t c) {
        const int r = int(c >> 24), g = int((c >> 16) & 0xff), b = int((c >> 8) & 0xff);
        return std::abs(r - g) < 24 && std::abs(g - b) < 24 && std::abs(r - b) < 24;
    }

    test::ScreenCapture capture_;
};

TEST_F(TrayScreenshot, GreyPieceAndSpecialTileShow) {
    scene_->addChild(eng::ColorLayer::create(eng::Color4B{40, 60, 90, 255}), -1);
    // Only rows 0 and 1 are free: the column of three fits nowhere.
    fillBoard();
    for (int c = 0; c < board->cols; ++c) {
        freeCell(0, c);
        freeCell(1, c);
    }
    GameState* gs = GameState::instance();
    gs->taskType1 = 3; // ducks to collect; always drawn
    gs->taskLeft1 = 4;
    gs->baseRate["TC_STAR2"] = 99;
    preset(0, cells({{0, 0}, {0, 1}, {0, 2}}));
    preset(1, cells({{0, 0}, {1, 0}, {2, 0}}));
    preset(2, cells({{0, 1}, {1, 1}, {1, 0}}));
    makeTray();
    tray->showUpChoice(1, 0);
    advance(1.5);

    TerisShape* grey = tray->choiceAt(0);
    TerisShape* duck = tray->choiceAt(1);
    TerisShape* plain = tray->choiceAt(2);
    ASSERT_TRUE(grey && duck && plain);
    ASSERT_FALSE(grey->isUsable());
    ASSERT_EQ(duck->specialKind(), kTileDuck);
    ASSERT_TRUE(plain->specialPoints().empty());

    eng::Image img = frame();
    ASSERT_FALSE(img.empty());
    if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/tray.png");

    for (int t = 0; t < 3; ++t) EXPECT_TRUE(greyish(at(img, tileCentre(grey, t)))) << "grey tile " << t;
    const uint32_t block = at(img, tileCentre(plain, 0));
    EXPECT_FALSE(greyish(block)) << std::hex << block;
    EXPECT_EQ(at(img, tileCentre(duck, 1)), block) << "plain cells of the middle piece";
    EXPECT_NE(at(img, tileCentre(duck, 0)), block) << "the duck cell";
}

TEST_F(TrayScreenshot, GiftPieceAndDraggedPieceShow) {
    const eng::Color4B bg{40, 60, 90, 255};
    scene_->addChild(eng::ColorLayer::create(bg), -1);
    GameState* gs = GameState::instance();
    gs->giftPending = true;
    gs->giftKind = 3; // dynamite
    makeTray();
    tray->showUpChoice(3, 0);
    advance(1.5);
    TerisShape* gift = tray->choiceAt(1);
    ASSERT_NE(gift, nullptr);
    ASSERT_EQ(gift->specialKind(), kTileDynamite);

    eng::Image img = frame();
    if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/tray_gift.png");
    const uint32_t background = (uint32_t(bg.r) << 24) | (uint32_t(bg.g) << 16) | (uint32_t(bg.b) << 8) | 0xff;
    for (int t = 0; t < 4; ++t) EXPECT_NE(at(img, tileCentre(gift, t)), background) << "gift tile " << t;

    // Picked up and dragged: full size, 200 above the finger.
    eng::Touch touch;
    touch.location = regionCentre(1);
    ASSERT_TRUE(tray->onTouchBegan(&touch));
    touch.location = eng::Vec2(360, 600);
    tray->onTouchMoved(&touch);
    img = frame();
    if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/tray_dragged.png");
    for (int t = 0; t < 4; ++t) EXPECT_NE(at(img, tileCentre(gift, t)), background) << "dragged tile " << t;
}

} // namespace
} // namespace test

#endif
