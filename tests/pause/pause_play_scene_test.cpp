// The pause layer on the real play scene of a shipped level: its pause
// button opens the layer through the pause hook,
// and restart hands over to a fresh play scene of the same level.

#include "playscene/PlaySceneFixture.h"

#include "engine/ui/Button.h"
#include "play/levelPauseLayer.h"

namespace {

class PausePlayScene : public test::PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        levelPlayScene::hooks().openPause = &levelPauseLayer::openPause; // the fixture empties the hooks
    }
    void tap(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        const eng::Size s = n->getContentSize();
        const eng::Vec2 at = n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
        touch(eng::TouchPhase::Began, at, ++id_);
        advance(1.0 / 60);
        touch(eng::TouchPhase::Ended, at, id_);
        advance(1.0 / 60);
    }
    levelPauseLayer* pauseLayer() const {
        return dynamic_cast<levelPauseLayer*>(scene->getChildByName(levelPauseLayer::kLayerName));
    }
    int id_ = 100;
};

TEST_F(PausePlayScene, PauseButtonOpensTheLayerAndRestartStartsTheLevelAgain) {
    PLAY_REQUIRE_RESOURCES();
    ASSERT_NE(start(6), nullptr); // a level without preset pieces
    levelPlayScene* first = scene;
    eng::RefPtr<levelPlayScene> keep(first);
    ASSERT_NE(first->pauseButton, nullptr);
    // A tray the level never offers, to tell it from the new level's.
    const TerisCells odd = test::shape({{0, 0}, {2, 0}});
    setTray(odd, odd, odd);
    clearSounds();

    tap(first->pauseButton);
    levelPauseLayer* l = pauseLayer();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLocalZOrder(), levelPauseLayer::kLayerZ);
    EXPECT_EQ(l->playScene(), first);
    EXPECT_FALSE(first->isPaused()); // turn-based: the panel only blocks input
    EXPECT_EQ(sounds(), std::vector<std::string>{"anjian.mp3"}); // the scene's button click only
    advance(0.5);

    tap(l->restartButton());
    auto* second = dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(GameState::instance()->nowLevel, 6);
    EXPECT_EQ(second->getChildByName(levelPauseLayer::kLayerName), nullptr);
    EXPECT_FALSE(second->isPaused());
    advance(1);
    for (int i = 0; i < TerisChoiceModel::kSlotCount; ++i) {
        const TerisShapeDefine* piece = TerisChoiceModel::choiceModel()->choiceAt(i);
        EXPECT_TRUE(piece && piece->cells != odd) << "slot " << i << " kept the abandoned attempt's piece";
    }
}

TEST_F(PausePlayScene, PauseButtonDoesNothingOnceTheLevelIsWon) {
    PLAY_REQUIRE_RESOURCES();
    ASSERT_NE(start(1), nullptr);
    GameState::instance()->boardPhase = 1;
    tap(scene->pauseButton);
    EXPECT_EQ(pauseLayer(), nullptr);
    EXPECT_EQ(scene->getChildByName(levelPauseLayer::kBackdropName), nullptr);
    EXPECT_FALSE(scene->isPaused());
}

} // namespace
