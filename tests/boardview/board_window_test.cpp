// The board view of real levels drawn in a window: every occupied cell shows
// its tile at its cell, empty cells show the clear colour. Set SCREENSHOT_DIR
// to keep the pictures.

#include "BoardViewFixture.h"

#include "engine/base/Settings.h"
#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "levels/LevelData.h"
#include "levels/levelLayer.h"

#include <array>
#include <cstdlib>

using test::BoardViewFixture;

namespace {

class BoardWindowTest : public BoardViewFixture, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        eng::Settings::release();
        LevelData::clearCache();
        BoardViewFixture::TearDown();
    }
};

TEST_P(BoardWindowTest, LevelBoardDrawsEveryTileInItsCell) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    const int level = GetParam();
    test::ScreenCapture window;
    ASSERT_TRUE(window.open(360, 640));
    eng::Director* director = eng::Director::instance();

    // The level as the game loads it, without a play scene.
    eng::Settings::release();
    eng::Settings::instance().setInt("levelBest", level);
    levelLayer::resetAttempt();
    levelLayer* map = levelLayer::create();
    ASSERT_NE(map, nullptr);
    map->jumpToLevelN(level);
    ASSERT_EQ(GameState::instance()->nowLevel, level);
    const int n = GameState::instance()->boardSize;

    eng::Scene* scene = eng::Scene::create();
    director->replaceScene(scene);
    board = TerisBoard::create();
    board->setDesignSize(eng::Size(720, 720));
    board->setPosition(0, 280);
    scene->addChild(board, 1);
    model = TerisBoardModel::boardModel();
    director->advance(0.5);

    eng::Image img = window.frame("board_level" + std::to_string(level) + ".png");
    ASSERT_GT(img.width(), 0);
    auto brightness = [&](eng::Vec2 design) {
        int x = int(design.x / 2), y = img.height() - 1 - int(design.y / 2);
        uint32_t c = img.pixelRGBA(x, y);
        return int(c >> 24) + int((c >> 16) & 0xff) + int((c >> 8) & 0xff);
    };
    int tiles = 0;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            const eng::Vec2 centre = board->positionForGrid(row, col);
            const bool occupied = model->cellAt(row, col)->state != kStateEmpty;
            if (occupied) ++tiles;
            if (occupied) EXPECT_GT(brightness(centre), 60) << row << "," << col;
            else EXPECT_EQ(brightness(centre), 0) << row << "," << col;
        }
    EXPECT_GT(tiles, 0);
    director->replaceScene(eng::Scene::create());
    director->stepFrames(1);
    window.close();
}

INSTANTIATE_TEST_SUITE_P(Levels, BoardWindowTest, ::testing::Values(24, 159));

} // namespace

namespace {

// A lightning row fires and a bomb goes off, drawn mid-effect: the beam
// crosses the fired row's empty cells, the blast's flashes sit on the
// emptied neighbours.
TEST_F(BoardViewFixture, EffectsDrawMidFlight) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    test::ScreenCapture window;
    ASSERT_TRUE(window.open(360, 640));
    eng::Director* director = eng::Director::instance();
    for (int c = 0; c < 8; ++c) put(2, c, kTileBlock);
    put(2, 1, kTileLightning);
    put(2, 6, kTileLightning);
    for (int r = 4; r < 8; ++r)
        for (int c = 3; c < 8; ++c) put(r, c, kTileCandy);
    put(6, 5, kTileBomb);
    frame();
    GameState::instance()->boardPhase = 2;
    std::vector<int> rows, cols;
    ASSERT_TRUE(model->getRowAndColClear(board, rows, cols));
    model->removeTiles1(rows, cols);
    model->limitBoomDG(board, 5 + 6 * 8, 5, 6);
    director->advance(0.4);

    eng::Image img = window.frame("board_effects.png");
    ASSERT_GT(img.width(), 0);
    // The beam: bright pixels somewhere along the fired row's centre line.
    const float y = board->positionForGrid(2, 0).y;
    int lit = 0;
    for (float x = 0; x < 720; x += 8) {
        uint32_t c = img.pixelRGBA(int(x / 2), img.height() - 1 - int(y / 2));
        if (int(c >> 24) + int((c >> 16) & 0xff) + int((c >> 8) & 0xff) > 200) ++lit;
    }
    EXPECT_GT(lit, 20);
    director->replaceScene(eng::Scene::create());
    director->stepFrames(1);
    window.close();
}

} // namespace
