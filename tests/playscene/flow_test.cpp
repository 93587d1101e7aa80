// How players reach the play scene (home screen's play button, the map's
// level buttons) and the special reactions of the clearing pass: lightning
// beams counted with full lines, falling locks and ice particles.

#include "playscene/PlaySceneFixture.h"

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "levels/GameState.h"
#include "levels/chooseScene.h"

#include <functional>

namespace test {
namespace {

// Taps on the home screen and on the map must lead into a running play scene, and a single drop on
// a prepared board must set off the special tiles' reactions. The tests send touches through the
// director's dispatcher, move time on by hand, then read the running scene, the game state or the
// board model. The clearing tests start a level, replace its board and tray, and lay the dot at
// (0, 0) as the last cell of row 0. What the clearing adds to the scene is counted among its
// children by type, frame or z order.
class FlowTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        PLAY_REQUIRE_RESOURCES();
    }
    // A failed assertion returns from this helper alone, so the calling test is marked failed but
    // runs on. Both touches go to the node's anchor point in world coordinates, with no move
    // between them.
    void tap(eng::Node* n) {
        ASSERT_TRUE(n);
        const eng::Vec2 p = n->convertToWorldSpaceAR(eng::Vec2(0, 0));
        touch(eng::TouchPhase::Began, p);
        touch(eng::TouchPhase::Ended, p);
    }
    levelPlayScene* running() { return dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene()); }
};

TEST_F(FlowTest, HomePlayButtonOpensTheStoredLevel) {
    eng::Settings::instance().setInt("nowLevel", 3);
    chooseScene* home = chooseScene::create();
    ASSERT_TRUE(home);
    eng::Director::instance()->replaceScene(home);
    advance(1.0 / 60);
    tap(home->playButton());
    advance(0.3);
    levelPlayScene* play = running();
    ASSERT_TRUE(play);
    EXPECT_EQ(GameState::instance()->nowLevel, 3);
    EXPECT_EQ(eng::Settings::instance().getInt("nowLevel", 0), 3);
}

TEST_F(FlowTest, LeavingShowsTheMapWhoseButtonsStartLevels) {
    ASSERT_TRUE(start(2));
    scene->clearAndBackToLevel();
    auto* map = dynamic_cast<levelLayer*>(eng::Director::instance()->getRunningScene());
    ASSERT_TRUE(map);
    advance(0.5);
    eng::Node* page = map->pageView()->getPage(0);
    ASSERT_TRUE(page);
    tap(page->getChildByTag(5));
    advance(1.0 / 60);
    ASSERT_TRUE(running());
    // start(2) came first, so a 5 here comes from the tapped button. A tap does not renew the
    // fixture's scene pointer, which is why running() is asked instead.
    EXPECT_EQ(GameState::instance()->nowLevel, 5);
}

class ClearingTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Level 4 has an 8 x 8 board, which the loops up to column 7 below rely on. The level must
        // run before its board and tray can be replaced.
        ASSERT_TRUE(start(4));
        emptyBoard();
        setTray(kDot, kSquare, kBar3);
        settle();
    }
    int sceneChildren(const std::function<bool(eng::Node*)>& what) {
        int n = 0;
        for (eng::Node* c : scene->getChildren()) n += what(c);
        return n;
    }
};

TEST_F(ClearingTest, LightningBeamAndFullLineCountTogether) {
    // Row 5 holds a lightning pair; row 0 is full but for (0, 0).
    occupy(5, 2, kTileLightning);
    occupy(5, 6, kTileLightning);
    for (int c = 1; c < 8; ++c) occupy(0, c);
    advance(1.0 / 60);
    dropAt(0, 0, 0);
    for (int c = 0; c < 8; ++c) {
        EXPECT_FALSE(occupied(0, c)) << c;
        EXPECT_FALSE(occupied(5, c)) << c;
    }
    // Row 0 is one line and the beam along row 5 the second, hence frame 2 and exactly one sign.
    eng::SpriteFrame* two = eng::SpriteFrameCache::instance().getSpriteFrameByName("efficiency2.png");
    ASSERT_TRUE(two);
    EXPECT_EQ(sceneChildren([&](eng::Node* c) {
                  auto* s = dynamic_cast<eng::Sprite*>(c);
                  return s && s->isFrameDisplayed(two);
              }),
              1);
}

TEST_F(ClearingTest, LockedBombsDropLocksAndIceMelts) {
    occupy(0, 1, kTileBombTwoLocks);
    occupy(0, 2, kTileBombOneLock);
    occupy(0, 3, kTileDoubleIce);
    occupy(0, 4, kTileFrozenDuck);
    for (int c = 5; c < 8; ++c) occupy(0, c);
    advance(1.0 / 60);
    const int particlesBefore = sceneChildren([](eng::Node* c) { return dynamic_cast<eng::ParticleSystem*>(c) != nullptr; });
    dropAt(0, 0, 0);
    const int locks = sceneChildren([](eng::Node* c) { return dynamic_cast<eng::Sprite*>(c) && c->getLocalZOrder() == 5; });
    EXPECT_EQ(locks, 8); // four per locked bomb
    int turned = sceneChildren([](eng::Node* c) {
        return dynamic_cast<eng::Sprite*>(c) && c->getLocalZOrder() == 5 && c->getRotation() == 90;
    });
    EXPECT_EQ(turned, 4); // the one-lock bomb's
    const int ice = sceneChildren([](eng::Node* c) {
        return dynamic_cast<eng::ParticleSystem*>(c) != nullptr && c->getLocalZOrder() == 9;
    });
    // Two of the laid tiles carry ice, at (0, 3) and (0, 4).
    EXPECT_EQ(ice - particlesBefore, 2);
    // The layered tiles react instead of going: bombs lose a lock, ice a layer.
    EXPECT_EQ(model().cellAt(0, 1)->color, kTileBombOneLock);
    EXPECT_EQ(model().cellAt(0, 2)->color, kTileBomb);
    EXPECT_EQ(model().cellAt(0, 3)->color, kTileIce);
    advance(1.0);
    EXPECT_EQ(sceneChildren([](eng::Node* c) { return dynamic_cast<eng::Sprite*>(c) && c->getLocalZOrder() == 5; }), 0);
}

TEST_F(ClearingTest, GetScoreDuringTheClearRunsTheScoreHook) {
    int scores = 0;
    levelPlayScene::hooks().updateScore = [&](levelPlayScene&) { ++scores; };
    occupy(0, 1, kTileIce);
    for (int c = 2; c < 8; ++c) occupy(0, c);
    advance(1.0 / 60);
    dropAt(0, 0, 0);
    // The bound is open upwards: the test does not fix how often one clearing reports the score.
    EXPECT_GE(scores, 1);
}

} // namespace
} // namespace test
