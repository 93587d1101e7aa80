// The home scene and the level map drawn with the game's pictures in a GL ES 2
// window (under Xvfb in CI): open levels are orange, locked and placeholder
// levels grey, numbers are drawn above the buttons (none on placeholders),
// and the play button shows. Skipped without a display. Set SCREENSHOT_DIR to
// keep the pictures.

#include "MapFixture.h"

#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "levels/chooseScene.h"

#include <cstdlib>
#include <string>

namespace {

struct Rgb {
    int r, g, b;
};

class MapRender : public test::MapSandbox {
protected:
    void SetUp() override {
        MapSandbox::SetUp();
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        eng::Window::Options o;
        o.width = 360;
        o.height = 640;
        o.resizable = false;
        o.vsync = false;
        ASSERT_TRUE(window_.open(o));
        director->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
    }
    void TearDown() override {
        window_.close();
        MapSandbox::TearDown();
    }

    eng::Image frame(const std::string& keepAs) {
        eng::GLRenderer* r = window_.renderer();
        r->renderScene(director->getRunningScene());
        eng::Image img;
        EXPECT_TRUE(r->readPixels(0, 0, window_.pixelWidth(), window_.pixelHeight(), &img));
        window_.swap();
        if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/" + keepAs);
        return img;
    }
    // Colour at a design point (y up).
    Rgb at(const eng::Image& img, eng::Vec2 p) const {
        const float k = float(window_.pixelWidth()) / 720.0f;
        const int px = int(p.x * k), py = img.height() - 1 - int(p.y * k);
        uint32_t c = img.pixelRGBA(px, py);
        return Rgb{int(c >> 24), int((c >> 16) & 0xff), int((c >> 8) & 0xff)};
    }
    // Dark pixels (the numbers' outline) inside a design rectangle.
    int darkPixels(const eng::Image& img, const eng::Rect& r) const {
        int n = 0;
        for (float y = r.minY(); y < r.maxY(); y += 2)
            for (float x = r.minX(); x < r.maxX(); x += 2) {
                Rgb c = at(img, eng::Vec2(x, y));
                if (c.r + c.g + c.b < 250) ++n;
            }
        return n;
    }

    eng::Window window_;
};

TEST_F(MapRender, OpenLockedAndPlaceholderLevelsLookDifferent) {
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.push_back(std::to_string(i));
    names.push_back("TODO");
    names.push_back("TODO");
    writePackaged(test::namedLevelFile(names));
    settings().setInt("levelBest", 7);
    levelLayer* map = showMap();
    director->advance(0.1);
    eng::Image img = frame("map_best7.png");
    ASSERT_FALSE(img.empty());

    eng::Node* page = map->pageView()->getPage(0);
    ASSERT_NE(page, nullptr);
    std::vector<eng::Button*> buttons; // in slot order: z 2 (open) first would mix them up
    for (int slot = 0; slot < 12; ++slot)
        for (eng::Node* c : page->getChildren())
            if (auto* b = dynamic_cast<eng::Button*>(c))
                if (b->getPosition() == map->convertPagePos(slot, nullptr, b->getContentSize())) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 12u);

    for (int slot = 0; slot < 12; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        eng::Button* b = buttons[size_t(slot)];
        // The body of the button, beside the star or lock in the middle.
        Rgb body = at(img, centreOf(b) + eng::Vec2(-32, 5));
        if (slot < 7) {
            EXPECT_GT(body.r, 200);
            EXPECT_LT(body.b, 120);
        } else {
            EXPECT_LT(std::abs(body.r - body.b), 50);
            EXPECT_GT(body.r, 120);
        }
        // The number sits on the button's top edge.
        const eng::Size s = b->getContentSize();
        eng::Vec2 top = b->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height));
        eng::Rect labelArea(top.x - 40, top.y - 10, 80, 40);
        if (slot < 10) EXPECT_GT(darkPixels(img, labelArea), 10);
        else EXPECT_EQ(darkPixels(img, labelArea), 0);
    }
}

TEST_F(MapRender, HomeShowsThePlayButton) {
    writePackaged(test::levelFile(1, 31));
    chooseScene* home = chooseScene::create();
    show(home);
    director->advance(0.1);
    eng::Image img = frame("home.png");
    ASSERT_FALSE(img.empty());
    Rgb body = at(img, centreOf(home->playButton()) + eng::Vec2(-90, 0));
    EXPECT_GT(body.g, body.r + 60);
    EXPECT_GT(body.g, body.b);
}

} // namespace
