// The dynamite gift: a 0.2 s fuse burns down, and 1.2 s after firing the
// 4 x 4 area around the gift is cleared, in-board cells only; every boss
// takes 2 hits once.

#include "GiftFixture.h"

#include "engine/scene/ProgressBar.h"

using test::GiftFixture;

namespace {

struct AreaCase {
    int n, row, col;
};

class DynamiteArea : public GiftFixture, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(DynamiteArea, BlastClearsTheInBoardCellsOfItsArea) {
    const AreaCase c = GetParam();
    useBoard(c.n);
    fill(c.n);
    layGift(c.row, c.col, kTileDynamite);
    frame();
    // The fuse burns: nothing is cleared yet, the gift's cells are gift blocks.
    EXPECT_TRUE(emptyCells().empty());
    EXPECT_EQ(kindAt(c.row, c.col), kTileGiftBlock);
    advance(1.15);
    EXPECT_TRUE(emptyCells().empty());
    EXPECT_TRUE(atZ(scene_, 2).empty());
    advance(0.1);

    std::set<Cell> expected;
    for (int r = c.row - 1; r <= c.row + 2; ++r)
        for (int col = c.col - 1; col <= c.col + 2; ++col)
            if (r >= 0 && col >= 0 && r < c.n && col < c.n) expected.insert({r, col});
    EXPECT_EQ(emptyCells(), expected);
    // One flash per visited cell, on it.
    std::set<Cell> flashed;
    for (eng::Node* f : atZ(scene_, 2)) {
        EXPECT_EQ(frameOf(f), "ic_45.png");
        for (const Cell& e : expected)
            if (f->getPosition() == scene_->convertToNodeSpace(board->positionForGrid(e.first, e.second)))
                flashed.insert(e);
    }
    EXPECT_EQ(atZ(scene_, 2).size(), expected.size());
    EXPECT_EQ(flashed, expected); // where the cells are, the scene's shake aside
    EXPECT_EQ(GameState::instance()->boardPhase, 2);
    // The flashes fade out over 1 s and go.
    advance(1.1);
    EXPECT_TRUE(atZ(scene_, 2).empty());
}

INSTANTIATE_TEST_SUITE_P(Boards, DynamiteArea,
                         ::testing::Values(AreaCase{8, 3, 3}, AreaCase{8, 0, 0}, AreaCase{8, 6, 6},
                                           AreaCase{8, 0, 6}, AreaCase{9, 7, 0}, AreaCase{9, 0, 4},
                                           AreaCase{10, 8, 8}, AreaCase{10, 4, 0}, AreaCase{10, 5, 5}));

TEST_F(GiftFixture, DynamiteFuseBurnsAsGiven) {
    fill(8);
    layGift(3, 3, kTileDynamite);
    board->updateTiles();
    const auto gifts = atZ(scene_, 15);
    ASSERT_EQ(gifts.size(), 1u);
    eng::Node* gift = gifts[0];
    EXPECT_EQ(frameOf(gift), "ic_44.png");
    const eng::Size s = gift->getContentSize();
    const float w = s.width, h = s.height;
    ASSERT_EQ(gift->getChildren().size(), 3u);
    eng::Node* body = atZ(gift, -1).at(0);
    auto* bar = dynamic_cast<eng::ProgressBar*>(atZ(gift, 2).at(0));
    eng::Node* spark = atZ(gift, 3).at(0);
    EXPECT_EQ(frameOf(body), "e_explosive4.png");
    EXPECT_EQ(body->getContentSize(), s);
    EXPECT_EQ(body->getPosition(), eng::Vec2(w / 2, h / 2));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100);
    EXPECT_EQ(bar->getDirection(), eng::ProgressBar::Direction::Right);
    EXPECT_EQ(bar->getScaleX(), -0.9f);
    EXPECT_EQ(bar->getScaleY(), 0.9f);
    EXPECT_EQ(bar->getPosition(), eng::Vec2(w / 2.3f, h / 1.15f));
    EXPECT_EQ(frameOf(spark), "e_explosive3.png");
    EXPECT_EQ(spark->getScale(), 0.7f);
    const eng::Vec2 spark0(w / 3.05f, h / 1.01f);
    EXPECT_EQ(spark->getPosition(), spark0);
    EXPECT_TRUE(board->isScheduled("off"));

    // Six debris pieces, three on each side of the gift.
    const auto debris = atZ(scene_, 16);
    ASSERT_EQ(debris.size(), 6u);
    int left = 0, right = 0;
    for (eng::Node* d : debris) {
        EXPECT_EQ(frameOf(d), "ic_41.png");
        EXPECT_FLOAT_EQ(d->getPosition().y, gift->getPosition().y);
        if (std::abs(d->getPosition().x - (gift->getPosition().x - w / 2.5f)) < 1e-3f) ++left;
        if (std::abs(d->getPosition().x - (gift->getPosition().x + w / 2.5f)) < 1e-3f) ++right;
    }
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 3);

    // Eleven calls 0.02 s apart: the bar empties in ten, the spark moves nine times.
    advance(0.3);
    EXPECT_EQ(bar->getPercent(), 0);
    EXPECT_FALSE(board->isScheduled("off"));
    const eng::Vec2 moved = spark->getPosition() - spark0;
    EXPECT_NEAR(moved.x, 9 * w / 45, 1e-3);
    EXPECT_NEAR(moved.y, -9 * h / 40, 1e-3);
    // The fuse is removed at 0.7 s; the bang sounds at 1.18 s.
    advance(0.45);
    EXPECT_TRUE(gift->getChildren().empty());
    clearSounds();
    advance(0.45);
    EXPECT_EQ(sounds(), std::vector<std::string>{"daojutnt.mp3"});
}

TEST_F(GiftFixture, DynamiteHitsEveryBossByTwoOnce) {
    fill(8);
    for (int r = 4; r < 6; ++r)
        for (int c = 4; c < 6; ++c) put(r, c, kTileBoss);
    GameState::instance()->bossSprites = {fakeBoss(0), nullptr, fakeBoss(1)};
    layGift(2, 2, kTileDynamite); // the area reaches row 4, column 4: one boss cell
    frame();
    advance(1.25);
    EXPECT_EQ(damage, (std::vector<Damage>{{fakeBoss(0), 2}, {fakeBoss(1), 2}}));
    damage.clear();
    layGift(4, 2, kTileDynamite); // rows 3..6, columns 1..4: two boss cells, still one blow
    frame();
    advance(1.25);
    EXPECT_EQ(damage, (std::vector<Damage>{{fakeBoss(0), 2}, {fakeBoss(1), 2}}));
    for (int r = 4; r < 6; ++r)
        for (int c = 4; c < 6; ++c) EXPECT_EQ(model->cellAt(r, c)->state, kStateOccupied);
    // The blast flashes boss cells too: 16 cells visited.
    EXPECT_EQ(atZ(scene_, 2).size(), 16u);
}

} // namespace
