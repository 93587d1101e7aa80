// Boss levels drawn in a window: each boss's picture covers its block, over
// the boss cells, and the board around it is drawn as usual. Set
// SCREENSHOT_DIR to keep the pictures.

#include "BossFixture.h"

#include "engine/base/Director.h"
#include "engine/platform/Window.h"
#include "support/ScreenCapture.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using test::BossFixture;

namespace {

class BossWindowTest : public BossFixture, public ::testing::WithParamInterface<int> {};

TEST_P(BossWindowTest, BossesDrawOverTheirBlocks) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    const int level = GetParam();
    test::ScreenCapture window;
    ASSERT_TRUE(window.open(360, 640));
    eng::Director* director = eng::Director::instance();
    ASSERT_TRUE(loadLevel(level));
    bossSp::buildBosses(board);
    GameState* gs = GameState::instance();
    ASSERT_EQ(gs->bossSprites.size(), gs->bossCells.size());
    advance(0.5);

    eng::GLRenderer* r = window.renderer();
    eng::Image img = window.frame("boss_level" + std::to_string(level) + ".png");
    ASSERT_GT(img.width(), 0);
    auto pixel = [&](eng::Vec2 design) {
        int x = int(design.x / 2), y = img.height() - 1 - int(design.y / 2);
        return img.pixelRGBA(x, y);
    };
    auto brightness = [](uint32_t c) { return int(c >> 24) + int((c >> 16) & 0xff) + int((c >> 8) & 0xff); };
    for (bossSp* boss : gs->bossSprites) {
        const eng::Size cs = boss->getContentSize();
        const eng::Vec2 centre = boss->convertToWorldSpace(eng::Vec2(cs.width / 2, cs.height / 2));
        EXPECT_GT(brightness(pixel(centre)), 60) << "boss type " << boss->getType();
        // The boss, not the boss-cell tile under it, is what shows there: the
        // same spot with the boss hidden looks different.
        const uint32_t withBoss = pixel(centre);
        boss->setVisible(false);
        r->renderScene(director->getRunningScene());
        eng::Image bare;
        ASSERT_TRUE(r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &bare));
        const int x = int(centre.x / 2), y = bare.height() - 1 - int(centre.y / 2);
        EXPECT_NE(bare.pixelRGBA(x, y), withBoss) << "boss type " << boss->getType();
        boss->setVisible(true);
    }
    director->replaceScene(eng::Scene::create());
    board = nullptr;
    director->stepFrames(2);
    EXPECT_TRUE(gs->bossSprites.empty());
    window.close();
}

INSTANTIATE_TEST_SUITE_P(Levels, BossWindowTest, ::testing::Values(10, 120, 160));

} // namespace

namespace {

// Coins and notes on their way to the goal icon, drawn mid-flight: each is
// drawn where it is, above the board.
TEST_F(BossFixture, CoinsDrawInFlight) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    test::ScreenCapture window;
    ASSERT_TRUE(window.open(360, 640));
    eng::Director* director = eng::Director::instance();
    ASSERT_TRUE(loadLevel(120));
    bossSp::buildBosses(board);
    ASSERT_EQ(GameState::instance()->bossSprites.size(), 2u);
    bossSp::hitAll(1);
    advance(1.35); // the pig's coin and the note are both on their way

    eng::Image img = window.frame("boss_coins.png");
    ASSERT_GT(img.width(), 0);
    for (bossSp* boss : GameState::instance()->bossSprites) {
        eng::Node* coin = boss->getChildByName("coin0");
        ASSERT_NE(coin, nullptr) << boss->getType();
        const eng::Vec2 at = boss->convertToWorldSpace(coin->getPosition());
        EXPECT_GT(at.y, boss->getPositionY() + board->getPositionY() + 20) << "type " << boss->getType();
        // The brightest pixel around the coin's centre (a note is thin).
        int best = 0;
        for (int dx = -4; dx <= 4; ++dx)
            for (int dy = -4; dy <= 4; ++dy) {
                const uint32_t c = img.pixelRGBA(int(at.x / 2) + dx, img.height() - 1 - int(at.y / 2) + dy);
                best = std::max(best, int(c >> 24) + int((c >> 16) & 0xff) + int((c >> 8) & 0xff));
            }
        EXPECT_GT(best, 60) << "type " << boss->getType();
    }
    director->replaceScene(eng::Scene::create());
    board = nullptr;
    director->stepFrames(2);
    window.close();
}

} // namespace
