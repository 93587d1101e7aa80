// The goal banner, the goal bar and both result screens drawn in a GL ES 2
// window (under Xvfb in CI). Set SCREENSHOT_DIR to keep the pictures.

#if defined(GAME_WITH_WINDOW)

#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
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
        ASSERT_TRUE(capture_.open());
    }
    void TearDown() override {
        capture_.close();
        GoalsTest::TearDown();
    }
    eng::Image frame(const char* name) { return capture_.frame(name); }
    uint32_t at(const eng::Image& img, eng::Vec2 p) const { return capture_.at(img, p); }
    ScreenCapture capture_;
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
