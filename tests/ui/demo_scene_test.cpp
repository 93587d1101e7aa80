// The window demo's scene, built from host/demo/assets/demo.csb: headless
// (every test) and drawn in a GL ES 2 window when a display is there (under
// Xvfb in CI), where the pixels are checked.

#include "UiFixture.h"

#include "DemoAssets.h"
#include "DemoScene.h"

#include "engine/layout/ActionTimeline.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

using eng::Vec2;
using uitest::UiTest;

class DemoSceneTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(demo::writeGeneratedAssets(dir.path() + "/gen"));
        demo::useDemoSearchPaths(std::string(GAME_SOURCE_DIR) + "/host/demo/assets/", dir.path() + "/gen/");
    }
    demo::DemoScene* start() {
        auto* s = demo::DemoScene::create();
        if (s) director->replaceScene(s);
        return s;
    }
    eng::Node* find(demo::DemoScene* s, const char* name) { return s->layoutRoot()->findDescendantByName(name); }
    Vec2 centreOf(eng::Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
};

TEST_F(DemoSceneTest, BuildsFromTheLayoutAndReacts) {
    demo::DemoScene* s = start();
    ASSERT_NE(s, nullptr);
    for (const char* n : {"title", "subtitle", "panel", "tile_0", "tile_4", "score", "charge", "btnPlay", "row",
                          "sparkles", "burst", "f9"})
        EXPECT_NE(find(s, n), nullptr) << n;
    auto* score = dynamic_cast<eng::Label*>(find(s, "score"));
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(score->isBMFont());
    EXPECT_EQ(score->getString(), "0");

    // The file's timeline autoplays "idle": the tiles bob.
    ASSERT_NE(s->timeline(), nullptr);
    EXPECT_EQ(s->timeline()->currentAnimation(), "idle");
    eng::Node* tile = find(s, "tile_0");
    director->advance(0.5);
    EXPECT_NEAR(tile->getPositionY(), 16, 1e-3);
    director->advance(0.5);
    EXPECT_NEAR(tile->getPositionY(), 0, 1e-3);

    // Particles run headless.
    director->advance(1.0);
    auto* sparkles = dynamic_cast<eng::ParticleSystem*>(find(s, "sparkles"));
    ASSERT_NE(sparkles, nullptr);
    EXPECT_GT(sparkles->getParticleCount(), 10);

    // The button, pressed through the touch path the mouse uses.
    auto* burst = dynamic_cast<eng::ParticleSystem*>(find(s, "burst"));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getParticleCount(), 0);
    Vec2 at = centreOf(find(s, "btnPlay"));
    down(at);
    director->stepFrames(3);
    EXPECT_LT(dynamic_cast<eng::Button*>(find(s, "btnPlay"))->currentZoom(), 1);
    up(at);
    director->stepFrames(3);
    EXPECT_EQ(s->score(), 1);
    EXPECT_EQ(score->getString(), "1");
    EXPECT_FLOAT_EQ(dynamic_cast<eng::ProgressBar*>(find(s, "charge"))->getPercent(), 10);
    EXPECT_GT(burst->getParticleCount(), 0);
    EXPECT_EQ(s->timeline()->currentAnimation(), "idle"); // the pop runs on its own timeline

    // The row scrolls under the finger; a drag there does not press the button.
    auto* row = dynamic_cast<eng::ScrollView*>(find(s, "row"));
    ASSERT_NE(row, nullptr);
    Vec2 r = centreOf(row);
    drag(r, r - Vec2(200, 0), 10);
    EXPECT_LT(row->getInnerContainerPosition().x, -150);
    director->advance(3.0);
    EXPECT_GE(row->getInnerContainerPosition().x, 620.0f - row->getInnerContainerSize().width);
    EXPECT_EQ(s->score(), 1);

    // The backdrop: a sprite of the last blur pass, the program carries the
    // uniforms the blur shader reads.
    ASSERT_NE(s->backdrop(), nullptr);
    ASSERT_NE(s->blurProgram(), nullptr);
    eng::ShaderProgram::Uniform u;
    ASSERT_TRUE(s->blurProgram()->getUniform("resolution", &u));
    EXPECT_FLOAT_EQ(u.f[0], 360);
    ASSERT_TRUE(s->blurProgram()->getUniform("blurRadius", &u));
    EXPECT_FLOAT_EQ(u.f[0], demo::DemoScene::kBlurRadius);
    ASSERT_TRUE(s->blurProgram()->getUniform("sampleNum", &u));
    EXPECT_FLOAT_EQ(u.f[0], demo::DemoScene::kBlurSamples);
    EXPECT_EQ(s->backdrop()->getBoundingBox().size, eng::Size(720, 1280));
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

// In a window: the blurred backdrop, the labels and the button are where the
// layout puts them.
TEST_F(DemoSceneTest, DrawsInAWindow) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    eng::Window window;
    eng::Window::Options o;
    o.width = 360;
    o.height = 640;
    o.resizable = false;
    o.vsync = false;
    ASSERT_TRUE(window.open(o));
    director->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
    demo::DemoScene* s = start();
    ASSERT_NE(s, nullptr);
    // The white gem of frame "f8" half outside the row's right edge (x 670).
    auto* row = dynamic_cast<eng::ScrollView*>(find(s, "row"));
    ASSERT_NE(row, nullptr);
    row->setInnerContainerPosition(Vec2(660 - 50 - 1035, 0));
    director->advance(0.5);
    eng::GLRenderer* r = window.renderer();
    r->renderScene(director->getRunningScene());
    eng::Image img;
    ASSERT_TRUE(r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img));
    if (const char* out = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(out) + "/demo_scene.png");
    auto px = [&](Vec2 design) {
        int x = int(design.x / 2), y = img.height() - 1 - int(design.y / 2);
        uint32_t c = img.pixelRGBA(x, y);
        return std::array<int, 3>{int(c >> 24), int((c >> 16) & 0xff), int((c >> 8) & 0xff)};
    };
    // The button's face is green.
    auto b = px(centreOf(find(s, "btnPlay")) + Vec2(90, 0));
    EXPECT_GT(b[1], b[0] + 60) << "button";
    // The blurred board shows through at the screen's edge: not the clear
    // colour, and neighbouring pixels differ only a little (it is blurred).
    auto e1 = px(Vec2(12, 640)), e2 = px(Vec2(16, 640));
    EXPECT_GT(e1[0] + e1[1] + e1[2], 60) << "backdrop";
    for (int i = 0; i < 3; ++i) EXPECT_LT(std::abs(e1[i] - e2[i]), 24) << "backdrop is soft";
    // The title's white glyphs.
    eng::Rect t = find(s, "title")->getBoundingBox();
    int white = 0;
    for (float x = t.minX(); x < t.maxX(); x += 4)
        for (float y = t.minY(); y < t.maxY(); y += 4) {
            auto c = px(Vec2(x, y));
            if (c[0] > 230 && c[1] > 230 && c[2] > 230) ++white;
        }
    EXPECT_GT(white, 50) << "title";
    // The row clips its content at its edge.
    auto inside = px(Vec2(650, 265)), outside = px(Vec2(686, 265));
    EXPECT_GT(std::min({inside[0], inside[1], inside[2]}), 150) << "gem inside the row";
    EXPECT_LT(std::min({outside[0], outside[1], outside[2]}), 150) << "gem clipped outside the row";
    director->replaceScene(eng::Scene::create());
    director->stepFrames(1);
    window.close();
}

} // namespace
