// The goal banner, the goal bar and both result screens drawn in a GL ES 2
// window (under Xvfb in CI). Set SCREENSHOT_DIR to keep the pictures.

#if defined(GAME_WITH_WINDOW)

#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "goals/GoalsFixture.h"
#include "levels/ScreenKit.h"

#include <cstdlib>

namespace test {
namespace {

class GoalsScreenshot : public GoalsTest {
protected:
    void SetUp() override {
        GoalsTest::SetUp();
        PLAY_REQUIRE_RESOURCES();
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        eng::Window::Options o;
        o.width = 720;
        o.height = 1280;
        o.resizable = false;
        o.vsync = false;
        ASSERT_TRUE(window_.open(o));
        eng::Director::instance()->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
    }
    void TearDown() override {
        window_.close();
        GoalsTest::TearDown();
    }
    eng::Image frame(const char* name) {
        eng::GLRenderer* r = window_.renderer();
        r->setClearColor(eng::Color4F{0, 0, 0, 1});
        r->renderScene(eng::Director::instance()->getRunningScene());
        eng::Image img;
        EXPECT_TRUE(r->readPixels(0, 0, window_.pixelWidth(), window_.pixelHeight(), &img));
        window_.swap();
        if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/" + name);
        return img;
    }
    uint32_t at(const eng::Image& img, eng::Vec2 p) const {
        const float k = float(window_.pixelWidth()) / 720.0f;
        return img.pixelRGBA(int(p.x * k), img.height() - 1 - int(p.y * k)) | 0xff;
    }
    eng::Window window_;
};

TEST_F(GoalsScreenshot, BannerGoalBarAndResultScreens) {
    ASSERT_TRUE(PlaySceneTest::start(2));
    advance(0.6); // the banner has arrived
    frame("goals_banner.png");
    advance(2.5);
    ASSERT_EQ(child(goals::kBannerName), nullptr);
    // A point on the panels' pale card, left of the goal band; sky in play.
    const eng::Vec2 centre = screenkit::visibleCentre() + eng::Vec2(-270, -300);
    const eng::Image play = frame("goals_bar.png");

    eng::Node* panel = fail();
    ASSERT_NE(panel, nullptr);
    const eng::Image failed = frame("goals_fail.png");
    EXPECT_NE(at(play, centre), at(failed, centre)) << "the failure panel covers the board";

    tap(button(panel, "btnNext_0")); // no video unit: the level continues
    advance(0.5);
    gs().missionType = 1;
    gs().missionScore = 10;
    gs().collectCount = 10;
    scene->checkLevelSuccess();
    advance(2.5);
    const eng::Image won = frame("goals_win.png");
    EXPECT_NE(at(play, centre), at(won, centre)) << "the success panel covers the board";
}

} // namespace
} // namespace test

#endif
