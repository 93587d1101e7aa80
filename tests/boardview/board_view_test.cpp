// The board view: grid geometry, the refresh pass keeping one tile view per
// occupied cell, and the leave effects that count goal progress.

#include "BoardViewFixture.h"

#include "app/ContentScale.h"

using test::BoardViewFixture;

namespace {

class BoardViewTest : public BoardViewFixture {};

class BoardGridTest : public BoardViewFixture, public ::testing::WithParamInterface<int> {};

} // namespace

// --- geometry ------------------------------------------------------------------

TEST_P(BoardGridTest, CellCentresMapBackToTheirCell) {
    const int n = GetParam();
    useBoard(n);
    // Inside a moved and scaled parent, so that world and parent space differ.
    eng::Node* holder = eng::Node::create();
    holder->setPosition(40, 100);
    holder->setScale(0.5f);
    scene_->addChild(holder);
    board->retain();
    board->removeFromParent();
    holder->addChild(board);
    board->release();

    const float w = 720.0f / n;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const eng::Vec2 p = board->positionForGrid(r, c);
            EXPECT_FLOAT_EQ(p.x, 40 + 0.5f * (c + 0.5f) * w);
            int row = -1, col = -1;
            ASSERT_TRUE(board->gridForPostion(p, row, col)) << r << "," << c;
            EXPECT_EQ(row, r);
            EXPECT_EQ(col, c);
        }
    // The top and right edges answer one past the last cell; beyond is off.
    const eng::Vec2 topRight = holder->convertToWorldSpace(eng::Vec2(0, 280) + eng::Vec2(720, 720));
    int row = -1, col = -1;
    ASSERT_TRUE(board->gridForPostion(topRight, row, col));
    EXPECT_EQ(row, n);
    EXPECT_EQ(col, n);
    row = col = 77;
    EXPECT_FALSE(board->gridForPostion(topRight + eng::Vec2(1, 0), row, col));
    EXPECT_FALSE(board->gridForPostion(holder->convertToWorldSpace(eng::Vec2(-1, 300)), row, col));
    EXPECT_EQ(row, 77);
    EXPECT_EQ(col, 77);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardGridTest, ::testing::Values(8, 9, 10));

TEST_F(BoardViewTest, RowsAreSpacedByTheTileWidth) {
    board->setDesignSize(eng::Size(720, 400));
    EXPECT_FLOAT_EQ(board->tileSize().height, 50);
    const eng::Vec2 p = board->positionForGrid(2, 1);
    EXPECT_FLOAT_EQ(p.x, 1.5f * 90);
    EXPECT_FLOAT_EQ(p.y, 280 + 2.5f * 90);
    EXPECT_EQ(board->numToboardPos(1, 2), eng::Vec2(1.5f * 90, 2.5f * 90));
    // No design size yet: every point is off the board.
    board->setDesignSize(eng::Size());
    int row = 5, col = 5;
    EXPECT_FALSE(board->gridForPostion(eng::Vec2(0, 280), row, col));
}

TEST_F(BoardViewTest, ContentScaleShrinksTilesAndTheBoardAlike) {
    g_scaleForContent = 0.5f;
    board->setDesignSize(eng::Size(720, 720));
    EXPECT_EQ(board->getContentSize(), eng::Size(360, 360));
    EXPECT_EQ(board->tileSize(), eng::Size(45, 45));
    int row = -1, col = -1;
    ASSERT_TRUE(board->gridForPostion(eng::Vec2(7 * 45 + 1, 280 + 3 * 45 + 1), row, col));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 7);
    EXPECT_FALSE(board->gridForPostion(eng::Vec2(361, 300), row, col));
    put(3, 7, kTileBlock);
    frame();
    EXPECT_EQ(view(3, 7)->getPosition(), eng::Vec2(7.5f * 45, 3.5f * 45));
}

// --- refresh pass ------------------------------------------------------------------

TEST_F(BoardViewTest, OneTaggedViewPerOccupiedCell) {
    put(0, 0, kTileBlock);
    put(3, 5, kTileDuck);
    put(7, 7, kTileBomb);
    frame();
    EXPECT_FALSE(model->modelDirty());
    int views = 0;
    for (eng::Node* c : board->getChildren())
        if (dynamic_cast<TerisTile*>(c)) ++views;
    EXPECT_EQ(views, 3);
    TerisTile* duck = dynamic_cast<TerisTile*>(board->getChildByTag(1000 + 5 + 3 * 8));
    ASSERT_NE(duck, nullptr);
    EXPECT_EQ(duck->tileDefine(), TerisTileDefine(kTileDuck, kStateOccupied));
    EXPECT_EQ(duck->getPosition(), eng::Vec2(5.5f * 90, 3.5f * 90));

    // A kind change redraws the same view; outside the settling phase a
    // vanished tile just goes, without effects or counting.
    GameState::instance()->boardPhase = 0;
    GameState::instance()->taskType1 = kTileDuck;
    GameState::instance()->taskLeft1 = 4;
    put(0, 0, kTileCandy);
    put(3, 5, kTileDuck, kStateEmpty);
    frame();
    EXPECT_EQ(view(0, 0)->tileDefine().color, kTileCandy);
    EXPECT_EQ(view(3, 5), nullptr);
    EXPECT_TRUE(atZ(board, 11).empty());
    EXPECT_EQ(GameState::instance()->taskLeft1, 4);
}

TEST_F(BoardViewTest, GiftCheckMayRefreshFromInsideThePass) {
    // A gift handler that changes the model and refreshes at once, as the
    // gift effects do.
    int calls = 0;
    TerisBoard::setGiftHandler([&](TerisBoard& b, const TerisTileDefine& d, int row, int col) {
        ++calls;
        EXPECT_EQ(d.color, kTileHammer);
        model->cellAt(row, col)->color = kTileGiftBlock;
        model->cellAt(0, 7)->state = kStateEmpty; // already walked
        model->cellAt(7, 7)->state = kStateEmpty; // not walked yet
        model->setDirty();
        b.updateTiles();
    });
    put(0, 7, kTileBlock);
    put(7, 7, kTileBlock);
    frame();
    put(2, 2, kTileHammer);
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(model->modelDirty());
    EXPECT_EQ(view(0, 7), nullptr);
    EXPECT_EQ(view(7, 7), nullptr);
    ASSERT_NE(view(2, 2), nullptr);
    EXPECT_EQ(view(2, 2)->tileDefine().color, kTileGiftBlock);
}

// --- leave effects and goal counting ------------------------------------------------

TEST_F(BoardViewTest, VanishedGoalTileFliesAndCountsOnce) {
    GameState* gs = GameState::instance();
    gs->nowLevel = 5;
    gs->missionType = 2;
    gs->taskType1 = kTileDuck;
    gs->taskLeft1 = 3;
    // Held here: an autoreleased node would be gone after the first frame.
    eng::RefPtr<eng::Node> goal(eng::Node::create());
    goal->setPosition(600, 1200);
    board->setGoalIconLocator([&](const std::string& icon, eng::Vec2& at) {
        EXPECT_EQ(icon, "x1Logo");
        at = goal->getPosition();
        return true;
    });
    put(2, 3, kTileDuck);
    frame();
    gs->boardPhase = 2;
    put(2, 3, kTileDuck, kStateEmpty);
    frame();
    EXPECT_EQ(gs->taskLeft1, 2);
    EXPECT_EQ(view(2, 3), nullptr);
    EXPECT_EQ(atZ(scene_, 5).size(), 2u); // the flying piece and its glow
    // From level 4 on, "getScore" comes with the glow, not at once.
    EXPECT_EQ(scoreEvents, 0);
    advance(4);
    EXPECT_EQ(gs->taskLeft1, 2);
    EXPECT_EQ(scoreEvents, 1);
    EXPECT_TRUE(atZ(scene_, 5).empty());
    EXPECT_TRUE(atZ(board, 11).empty());
}

TEST_F(BoardViewTest, EarlyLevelsScoreAtOnceAndCountCrackedDucksAsDucks) {
    GameState* gs = GameState::instance();
    gs->nowLevel = 2;
    gs->taskType1 = kTileDuck;
    gs->taskLeft1 = 3;
    put(1, 1, kTileCrackedDuck);
    frame();
    gs->boardPhase = 2;
    put(1, 1, kTileCrackedDuck, kStateEmpty);
    frame();
    // Not a flight (11 is not the task kind itself): it drops, counted once.
    EXPECT_EQ(gs->taskLeft1, 2);
    EXPECT_EQ(scoreEvents, 1);
    advance(3);
    EXPECT_EQ(gs->taskLeft1, 2);
}

TEST_F(BoardViewTest, CompletedTaskDropsInsteadOfFlying) {
    GameState* gs = GameState::instance();
    gs->nowLevel = 9;
    gs->taskType1 = kTileCandy;
    gs->taskLeft1 = 0;
    eng::Node* done = eng::Node::create();
    done->setName("leftDui");
    scene_->addChild(done);
    put(4, 4, kTileCandy);
    frame();
    gs->boardPhase = 2;
    put(4, 4, kTileCandy, kStateEmpty);
    frame();
    // The piece got the sweep's z-order 100 and there is no glow.
    EXPECT_EQ(atZ(scene_, 100).size(), 1u);
    EXPECT_TRUE(atZ(scene_, 5).empty());
    advance(3);
    EXPECT_TRUE(atZ(scene_, 100).empty());
    EXPECT_EQ(scoreEvents, 0);
}

TEST_F(BoardViewTest, GoalTileBlownUpByABombVanishesQuietlyUntilAGiftFired) {
    GameState* gs = GameState::instance();
    gs->nowLevel = 9;
    gs->taskType1 = kTileCandy;
    gs->taskLeft1 = 5;
    for (bool gift : {false, true}) {
        SCOPED_TRACE(gift);
        board->giftFired = gift;
        put(4, 4, kTileCandy);
        frame();
        view(4, 4)->setName(TerisBoard::kUnusedName);
        gs->boardPhase = 2;
        put(4, 4, kTileCandy, kStateEmpty);
        frame();
        EXPECT_TRUE(atZ(scene_, 5).empty()); // no flight
        advance(0.55);
        // Quiet: gone after 0.5 s. After a gift: still dropping.
        EXPECT_EQ(atZ(board, 11).size(), gift ? 1u : 0u);
        advance(3);
    }
    EXPECT_EQ(gs->taskLeft1, 3);
}

TEST_F(BoardViewTest, PlainBlocksAndIceCountTheirOwnCounters) {
    GameState* gs = GameState::instance();
    gs->missionType = 1;
    gs->taskType1 = kTileDoubleIce;
    gs->taskLeft1 = 9;
    gs->nowLevel = 7;
    put(0, 0, kTileBlock);
    put(0, 1, kTileBlock);
    put(0, 2, kTileIce);
    frame();
    gs->boardPhase = 2;
    for (int c = 0; c < 3; ++c) model->cellAt(0, c)->state = kStateEmpty;
    model->setDirty();
    frame();
    EXPECT_EQ(gs->collectCount, 2);
    EXPECT_EQ(gs->wheelCharge, 2);
    EXPECT_EQ(scoreEvents, 2);   // missionType 1: one per block
    EXPECT_EQ(gs->taskLeft1, 8); // single ice counts for the ice task
    advance(1.5);
    EXPECT_EQ(scoreEvents, 3);   // the melted ice's particle burst ends
    EXPECT_TRUE(atZ(board, 11).empty() || atZ(board, 20).size() <= 2);
    advance(3);
    EXPECT_TRUE(atZ(board, 11).empty());
    EXPECT_TRUE(atZ(board, 20).empty());
}

TEST_F(BoardViewTest, BombWithoutCounterCountsAsFiveLeft) {
    GameState* gs = GameState::instance();
    gs->nowLevel = 9;
    gs->taskType1 = kTileBomb;
    gs->taskLeft1 = 2;
    put(5, 5, kTileBomb);
    frame();
    view(5, 5)->removeChildByName(TerisTile::kCounter);
    board->limitBoomTikOpration(nullptr, view(5, 5));
    EXPECT_EQ(gs->taskLeft1, 1);           // flies to the goal bar
    EXPECT_TRUE(atZ(scene_, 11).empty());  // big bomb sprite removed at once
    EXPECT_EQ(atZ(scene_, 3).size(), 4u);  // fragments
    // A bomb that went off (count 0) shows its blast and does not fly.
    view(5, 5)->addChild(eng::Node::create(), 0, TerisTile::kCounter);
    view(5, 5)->getChildByName(TerisTile::kCounter)->setTag(0);
    board->limitBoomTikOpration(nullptr, view(5, 5));
    EXPECT_EQ(gs->taskLeft1, 1);
    EXPECT_EQ(atZ(scene_, 11).size(), 1u);
    advance(20);
    EXPECT_TRUE(atZ(scene_, 11).empty());
    EXPECT_TRUE(atZ(scene_, 3).empty());
}

TEST_F(BoardViewTest, ClearedPreviewLeavesNoEffectAndCountsNothing) {
    GameState* gs = GameState::instance();
    gs->boardPhase = 2; // e.g. a gift still settling while the player drags
    model->setLayTip(1, 1, TerisTileDefine(kTilePreview, kStateOccupied), TerisCells{eng::Vec2(0, 0), eng::Vec2(1, 0)});
    frame();
    ASSERT_NE(view(1, 1), nullptr);
    EXPECT_EQ(view(1, 1)->tileDefine().color, kTilePreview);
    model->clearLayTip();
    frame();
    EXPECT_EQ(view(1, 1), nullptr);
    EXPECT_TRUE(atZ(board, 11).empty());
    EXPECT_EQ(gs->collectCount, 0);
}
