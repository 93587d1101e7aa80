// The gifts drawn mid-effect in a window: hammer waves over its cleared
// cross, the dynamite's fuse, and missiles climbing on their trails. Set
// SCREENSHOT_DIR to keep the pictures.

#include "GiftFixture.h"

#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"

#include <cstdlib>

using test::GiftFixture;

namespace {

class GiftWindowTest : public GiftFixture {
protected:
    // Renders the running scene; false without a display.
    bool shoot(const std::string& name, eng::Image& img) {
        eng::GLRenderer* r = window_.renderer();
        r->setClearColor(eng::Color4F{0, 0, 0, 1});
        r->renderScene(eng::Director::instance()->getRunningScene());
        if (!r->readPixels(0, 0, window_.pixelWidth(), window_.pixelHeight(), &img)) return false;
        if (const char* out = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(out) + "/" + name + ".png");
        return true;
    }
    bool open() {
        eng::Window::Options o;
        o.width = 360;
        o.height = 640;
        o.resizable = false;
        o.vsync = false;
        if (!window_.open(o)) return false;
        eng::Director::instance()->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
        return true;
    }
    void TearDown() override {
        if (window_.isOpen()) {
            eng::Director::instance()->replaceScene(eng::Scene::create());
            eng::Director::instance()->stepFrames(1);
            window_.close();
        }
        GiftFixture::TearDown();
    }
    // Brightness (sum of RGB) at a design point; the window is half size.
    static int brightness(const eng::Image& img, eng::Vec2 design) {
        const uint32_t c = img.pixelRGBA(int(design.x / 2), img.height() - 1 - int(design.y / 2));
        return int(c >> 24) + int((c >> 16) & 0xff) + int((c >> 8) & 0xff);
    }
    eng::Window window_;
};

TEST_F(GiftWindowTest, GiftsDrawMidEffect) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(open());
    const TerisColor kinds[] = {kTileBlock, kTileCandy, kTileDuck, kTileIce};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) put(r, c, kinds[(r + c) % 4]);
    std::srand(5);
    layGift(1, 1, kTileHammer);
    layGift(5, 5, kTileDynamite);
    frame();
    advance(0.1);
    eng::Image img;
    ASSERT_TRUE(shoot("gifts_fuse", img));
    // The fuse's spark burns on the dynamite.
    eng::Node* dynamite = atZ(scene_, 15).at(1);
    eng::Node* spark = atZ(dynamite, 3).at(0);
    EXPECT_GT(brightness(img, dynamite->convertToWorldSpace(spark->getPosition())), 60);
    advance(0.2);
    layGift(5, 1, kTileMissile);
    frame();
    advance(0.55);
    ASSERT_TRUE(shoot("gifts_mid_effect", img));
    // The hammer's cross is empty far from every effect: row 1 at column 7
    // and column 1 at row 3 show the clear colour.
    EXPECT_LT(brightness(img, board->positionForGrid(3, 7) + eng::Vec2(0, 30)), 700);
    // Untouched tiles still show.
    EXPECT_GT(brightness(img, board->positionForGrid(7, 3)), 60);
    // The missiles are drawn where they fly.
    int drawn = 0;
    for (eng::Node* m : atZ(scene_, 11)) {
        const eng::Vec2 p = m->getPosition();
        if (p.x < 8 || p.y < 8 || p.x > 712 || p.y > 1272) continue;
        drawn += brightness(img, p) > 60;
    }
    EXPECT_GT(drawn, 0);
    // The gifts still stand where they were laid.
    ASSERT_EQ(atZ(scene_, 15).size(), 3u); // the hammer drops at 1.4 s
    EXPECT_GT(brightness(img, board->positionForGrid(5, 5) + eng::Vec2(20, 20)), 60);

    advance(0.6); // past the blast
    ASSERT_TRUE(shoot("gifts_after_blast", img));
    EXPECT_EQ(model->cellAt(5, 5)->state, kStateEmpty);
}

} // namespace
