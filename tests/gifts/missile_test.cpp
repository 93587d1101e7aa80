// The missile gift: six distinct targets drawn with rand(), row first,
// never the gift's own cells; the missiles take off in target-row order,
// one every 0.2 s, and each hits 1.4 s after its start.

#include "GiftFixture.h"

#include "engine/scene/MotionStreak.h"

#include <cmath>
#include <cstdlib>

using test::GiftFixture;

namespace {

using Cells = TerisBoardGift::Cells;

Cells giftCells(int row, int col) {
    return {eng::Vec2(row, col), eng::Vec2(row, col + 1), eng::Vec2(row + 1, col), eng::Vec2(row + 1, col + 1)};
}

bool listed(const Cells& cells, float r, float c) {
    for (const eng::Vec2& p : cells)
        if (p.x == r && p.y == c) return true;
    return false;
}

// The draw as the game describes it: pairs (rand() mod n, rand() mod n), row
// first, a pair equal to an excluded or chosen cell drawn again.
Cells referenceDraw(unsigned seed, int n, const Cells& exclude) {
    std::srand(seed);
    Cells chosen;
    while (chosen.size() < 6) {
        const float r = float(std::rand() % n), c = float(std::rand() % n);
        if (!listed(exclude, r, c) && !listed(chosen, r, c)) chosen.push_back(eng::Vec2(r, c));
    }
    return chosen;
}

TEST_F(GiftFixture, TargetsAreDrawnDistinctOutsideTheGiftAndSortedByRow) {
    for (int n : {8, 9, 10})
        for (unsigned seed : {1u, 7u, 42u, 2026u, 99991u}) {
            GameState::instance()->boardSize = n;
            const Cells exclude = giftCells(n / 2, n - 2);
            const Cells want = referenceDraw(seed, n, exclude);
            std::srand(seed);
            const Cells got = TerisBoardGift::chooseTargets(exclude);
            ASSERT_EQ(got.size(), 6u) << n << " " << seed;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_TRUE(listed(want, got[i].x, got[i].y)) << n << " " << seed;
                EXPECT_FALSE(listed(exclude, got[i].x, got[i].y));
                EXPECT_GE(got[i].x, 0);
                EXPECT_LT(got[i].y, n);
                if (i) {
                    EXPECT_LE(got[i - 1].x, got[i].x);
                }
                for (size_t j = 0; j < i; ++j) EXPECT_FALSE(got[i] == got[j]);
            }
        }
}

TEST_F(GiftFixture, CheckIsExistRedrawsOnlyOnAClash) {
    GameState::instance()->boardSize = 8;
    const Cells exclude = giftCells(0, 0);
    const Cells chosen = {eng::Vec2(5, 5)};
    std::srand(3);
    const int first = std::rand();
    // A free cell is kept and costs no draw.
    std::srand(3);
    eng::Vec2 free(4, 4);
    TerisBoardGift::checkIsExist(free, chosen, exclude);
    EXPECT_EQ(free, eng::Vec2(4, 4));
    EXPECT_EQ(std::rand(), first);
    // A clash with either list draws again until the cell is free.
    for (eng::Vec2 start : {eng::Vec2(1, 0), eng::Vec2(5, 5)}) {
        eng::Vec2 p = start;
        TerisBoardGift::checkIsExist(p, chosen, exclude);
        EXPECT_FALSE(listed(exclude, p.x, p.y));
        EXPECT_FALSE(listed(chosen, p.x, p.y));
    }
    EXPECT_TRUE(TerisBoardGift::compByme(eng::Vec2(1, 7), eng::Vec2(2, 0)));
    EXPECT_FALSE(TerisBoardGift::compByme(eng::Vec2(2, 0), eng::Vec2(2, 7)));
}

TEST_F(GiftFixture, TinyOrBrokenBoardSizesNeverHang) {
    // 2 x 2 fully taken by the gift: no target at all; 3 x 3: the five left.
    GameState::instance()->boardSize = 2;
    EXPECT_TRUE(TerisBoardGift::chooseTargets(giftCells(0, 0)).empty());
    GameState::instance()->boardSize = 3;
    EXPECT_EQ(TerisBoardGift::chooseTargets(giftCells(0, 0)).size(), 5u);
    GameState::instance()->boardSize = 0;
    EXPECT_TRUE(TerisBoardGift::chooseTargets(giftCells(0, 0)).empty());
    eng::Vec2 p(0, 0);
    TerisBoardGift::checkIsExist(p, {}, giftCells(0, 0));
    EXPECT_EQ(p, eng::Vec2(0, 0));
}

class MissileBoards : public GiftFixture, public ::testing::WithParamInterface<int> {};

TEST_P(MissileBoards, SixCellsEmptyOneByOneInRowOrder) {
    const int n = GetParam();
    useBoard(n);
    fill(n);
    std::srand(1234 + n);
    const int row = n - 2, col = 0; // top-left corner
    layGift(row, col, kTileMissile);
    frame();
    // The gift's own cells go at once.
    std::set<Cell> own = {{row, col}, {row, col + 1}, {row + 1, col}, {row + 1, col + 1}};
    EXPECT_EQ(emptyCells(), own);
    advance(1.35);
    EXPECT_EQ(emptyCells(), own);
    // Missile k hits at 1.4 + 0.2 k s: one more cell each time, rows never falling.
    std::set<Cell> seen = own;
    int lastRow = -1;
    for (int k = 0; k < 6; ++k) {
        advance(k == 0 ? 0.1 : 0.2);
        const std::set<Cell> now = emptyCells();
        ASSERT_EQ(now.size(), seen.size() + 1) << "missile " << k;
        for (const Cell& c : now)
            if (!seen.count(c)) {
                EXPECT_GE(c.first, lastRow) << "missile " << k;
                lastRow = c.first;
            }
        seen = now;
    }
    advance(1.0);
    EXPECT_EQ(emptyCells().size(), 10u);
    int drops = 0, launches = 0;
    for (const std::string& s : sounds()) {
        drops += s == "daojudaodandiaoluo.mp3";
        launches += s == "daojudaodanqifei.mp3";
    }
    EXPECT_EQ(drops, 6);
    EXPECT_EQ(launches, 6);
    // Every missile, trail and explosion has gone.
    EXPECT_TRUE(atZ(scene_, 11).empty());
    EXPECT_TRUE(atZ(scene_, 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Boards, MissileBoards, ::testing::Values(8, 9, 10));

TEST_F(GiftFixture, MissilesLaunchAsGiven) {
    fill(8);
    layGift(3, 3, kTileMissile);
    board->updateTiles();
    const auto gift = atZ(scene_, 15);
    ASSERT_EQ(gift.size(), 1u);
    EXPECT_EQ(frameOf(gift[0]), "ic_43.png");
    const eng::Vec2 from = gift[0]->getPosition();
    const auto missiles = atZ(scene_, 11);
    const auto trails = atZ(scene_, 10);
    ASSERT_EQ(missiles.size(), 6u);
    ASSERT_EQ(trails.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        eng::Node* m = missiles[k];
        EXPECT_EQ(frameOf(m), "daodan.png");
        EXPECT_EQ(m->getPosition(), from);
        EXPECT_EQ(m->getScale(), 0);
        EXPECT_EQ(m->getRotation(), 90 + 30 * k);
        ASSERT_EQ(m->getChildren().size(), 1u);
        eng::Node* fumes = m->getChildren()[0];
        EXPECT_EQ(frameOf(fumes), "fumes.png");
        EXPECT_EQ(fumes->getLocalZOrder(), -1);
        EXPECT_EQ(fumes->getPosition(), eng::Vec2(0.5f * m->getContentSize().width, 1.4f * m->getContentSize().height));
        EXPECT_EQ(fumes->getScale(), 2);
        EXPECT_EQ(fumes->getOpacity(), 230);
        EXPECT_NE(dynamic_cast<eng::MotionStreak*>(trails[k]), nullptr);
        EXPECT_TRUE(trails[k]->isScheduled("m_pMoStar" + std::to_string(k)));
    }
    // Take-off: the first missile flies left by I, the fourth straight up.
    const float lift = eng::Director::instance()->getVisibleSize().height - from.y + 200 * g_scaleForContent;
    const float near = 0.01f * lift; // a frame either way
    advance(0.9);
    EXPECT_NEAR(missiles[0]->getPosition().x, from.x - lift, near);
    EXPECT_NEAR(missiles[0]->getPosition().y, from.y, near);
    // The second, 0.2 s behind, is on its way up-left at 30 degrees.
    const eng::Vec2 second = missiles[1]->getPosition() - from;
    EXPECT_LT(second.x, 0);
    EXPECT_NEAR(std::atan2(second.y, -second.x) * 180 / M_PI, 30, 0.5);
    const eng::Vec2 top = missiles[0]->getPosition();
    // Aimed at its target, it lands on the cell it empties at 1.4 s.
    const std::set<Cell> before = emptyCells();
    advance(0.5);
    const std::set<Cell> after = emptyCells();
    ASSERT_EQ(after.size(), before.size() + 1);
    Cell hit;
    for (const Cell& c : after)
        if (!before.count(c)) hit = c;
    const eng::Vec2 aim = board->positionForGrid(hit.first, hit.second);
    EXPECT_LT(missiles[0]->getPosition().distance(aim), 0.5f);
    EXPECT_NEAR(missiles[0]->getRotation(), std::atan2(aim.x - top.x, aim.y - top.y) * 180 / M_PI + 180, 1.0);
    advance(0.1);
    EXPECT_NEAR(missiles[3]->getPosition().x, from.x, near);
    EXPECT_NEAR(missiles[3]->getPosition().y, from.y + lift, near);
    // The trail follows its missile.
    EXPECT_LT(missiles[3]->getPosition().distance(trails[3]->getPosition()), 200);
}

TEST_F(GiftFixture, MissilesOnBossCellsHitEveryBossAndClearNothing) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) put(r, c, kTileBoss);
    GameState::instance()->bossSprites = {fakeBoss(0), fakeBoss(1)};
    layGift(2, 2, kTileMissile);
    frame();
    advance(3.0);
    std::vector<Damage> want;
    for (int k = 0; k < 6; ++k) want.insert(want.end(), {{fakeBoss(0), 1}, {fakeBoss(1), 1}});
    EXPECT_EQ(damage, want);
    EXPECT_EQ(emptyCells(), (std::set<Cell>{{2, 2}, {2, 3}, {3, 2}, {3, 3}}));
    for (const std::string& s : sounds()) EXPECT_NE(s, "daojudaodandiaoluo.mp3");
}

TEST_F(GiftFixture, MissilesAtEmptyCellsStillFlySoundAndExplode) {
    layGift(0, 0, kTileMissile);
    frame();
    int explosions = 0;
    for (int i = 0; i < 200; ++i) { // 3.3 s, counting explosions on the way
        frame();
        for (eng::Node* e : atZ(scene_, 10))
            if (!dynamic_cast<eng::MotionStreak*>(e) && e->getUserInt() != 1) {
                e->setUserInt(1);
                ++explosions;
            }
    }
    EXPECT_EQ(explosions, 6);
    int drops = 0;
    for (const std::string& s : sounds()) drops += s == "daojudaodandiaoluo.mp3";
    EXPECT_EQ(drops, 6);
    EXPECT_EQ(emptyCells().size(), 64u);
}

} // namespace
