// No gift effect outlives its board view: once the board has gone, its
// effects leave the scene and nothing touches the board model any more.

#include "GiftFixture.h"

using test::GiftFixture;

namespace {

class GiftLifetime : public GiftFixture, public ::testing::WithParamInterface<TerisColor> {};

TEST_P(GiftLifetime, BoardRemovedMidEffect) {
    fill(8);
    layGift(3, 3, GetParam());
    frame();
    advance(0.5); // fuse burning, missiles climbing
    EXPECT_FALSE(scene_->getChildren().size() <= 1);
    const std::vector<TerisTileDefine> cells = model->cells;
    const int phase = GameState::instance()->boardPhase;
    GameState::instance()->boardPhase = 0;
    board->removeFromParent(); // the scene held the board's last reference
    board = nullptr;
    frame();
    EXPECT_TRUE(scene_->getChildren().empty()); // gone at once, not when done
    advance(4.0);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(model->cells[i].state, cells[i].state) << i;
        EXPECT_EQ(model->cells[i].color, cells[i].color) << i;
    }
    EXPECT_EQ(GameState::instance()->boardPhase, 0) << "was " << phase;
    EXPECT_TRUE(damage.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, GiftLifetime, ::testing::Values(kTileHammer, kTileMissile, kTileDynamite));

TEST_F(GiftFixture, SceneReplacedMidEffect) {
    fill(8);
    layGift(0, 0, kTileMissile);
    layGift(4, 4, kTileDynamite);
    frame();
    advance(0.3);
    const std::vector<TerisTileDefine> cells = model->cells;
    eng::Director::instance()->replaceScene(eng::Scene::create());
    board = nullptr;
    advance(4.0);
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(model->cells[i].state, cells[i].state) << i;
    EXPECT_TRUE(eng::Director::instance()->getRunningScene()->getChildren().empty());
}

TEST_F(GiftFixture, EffectsEndByThemselves) {
    fill(8);
    layGift(0, 0, kTileMissile);
    layGift(4, 4, kTileDynamite);
    layGift(0, 5, kTileHammer);
    frame();
    advance(5.0);
    // Only the board stays on the scene; its own leave effects have ended too.
    ASSERT_EQ(scene_->getChildren().size(), 1u);
    EXPECT_EQ(scene_->getChildren()[0], board);
    for (eng::Node* c : board->getChildren())
        EXPECT_NE(dynamic_cast<TerisTile*>(c), nullptr) << "left on the board: " << frameOf(c);
    EXPECT_FALSE(board->isScheduled("off"));
    EXPECT_EQ(board->getNumberOfRunningActions(), 0u);
}

} // namespace
