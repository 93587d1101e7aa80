// The play scene drawn in a GL ES 2 window (under Xvfb in CI): level 1 as
// the shipped data lays it out, a piece dragged over the board with its
// preview, and a laid piece. Set SCREENSHOT_DIR to keep the pictures.

#if defined(GAME_WITH_WINDOW)

#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "play/TerisTile.h"
#include "playscene/PlaySceneFixture.h"

#include <cstdlib>

namespace test {
namespace {

class PlayScreenshot : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        PLAY_REQUIRE_RESOURCES();
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(capture_.open());
    }
    void TearDown() override {
        capture_.close();
        PlaySceneTest::TearDown();
    }
    eng::Image frame(const char* name) { return capture_.frame(name); }
    uint32_t at(const eng::Image& img, eng::Vec2 p) const { return capture_.at(img, p); }
    eng::Vec2 cell(int row, int col) { return scene->board->positionForGrid(row, col); }

    ScreenCapture capture_;
};

TEST_F(PlayScreenshot, BoardTrayPreviewAndLaidPiece) {
    ASSERT_TRUE(start(1));
    frame("play_start.png");

    emptyBoard();
    setTray(kSquare, kBar3, kDot);
    settle();
    const eng::Image empty = frame("play_empty.png");
    TerisTile* resting = tray().choiceAt(0)->tileAt(0);
    const eng::Vec2 slot = resting->convertToWorldSpace(
        eng::Vec2(resting->getContentSize().width / 2, resting->getContentSize().height / 2));
    const uint32_t free = at(empty, cell(4, 4));
    EXPECT_EQ(at(empty, cell(2, 2)), free) << "free cells look alike";

    const eng::Vec2 finger = dragTo(0, 2, 2);
    advance(1.0 / 60);
    const eng::Image dragging = frame("play_dragging.png");
    EXPECT_NE(at(dragging, cell(2, 2)), free) << "the preview shows on the board";
    EXPECT_EQ(at(dragging, cell(5, 5)), free);

    touch(eng::TouchPhase::Ended, finger);
    advance(0.5);
    const eng::Image laid = frame("play_laid.png");
    EXPECT_NE(at(laid, cell(3, 3)), free) << "the laid piece";
    EXPECT_EQ(at(laid, cell(5, 5)), free);
    // The dragged piece covered its preview; once laid, the tray slot it came
    // from is bare.
    EXPECT_NE(at(empty, slot), at(laid, slot)) << "the slot before and after";
}

TEST_F(PlayScreenshot, TenByTenBoardFillsItsFrame) {
    ASSERT_TRUE(start(81));
    frame("play_81.png");
    emptyBoard();
    advance(3); // the emptied tiles' leave effects run out
    const eng::Image img = frame("play_10x10.png");
    // Every corner cell is a free cell of the board picture, none the sky.
    const uint32_t free = at(img, cell(5, 5));
    for (auto [r, c] : {std::pair{0, 0}, {0, 9}, {9, 0}, {9, 9}}) EXPECT_EQ(at(img, cell(r, c)), free) << r << "," << c;
}

} // namespace
} // namespace test

#endif
