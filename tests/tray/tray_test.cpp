// The tray: slot geometry, the slide-in, grey-out and redraw, picking up and
// dragging, taking and refilling, bounds errors.

#include "app/ContentScale.h"
#include "tray/TrayFixture.h"

#include <random>

namespace test {
namespace {

constexpr float kEps = 0.01f;

void expectNear(eng::Vec2 got, eng::Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
}

TEST_F(TrayTest, SlotGeometryFollowsTheTrayRectangle) {
    makeTray();
    // a = 600 / 3 = 200; regions start 30 above the tray's origin.
    const struct { int i; eng::Vec2 regionOrigin, position; } rows[] = {
        {0, {10, 130}, {110, 280}},
        {1, {210, 130}, {270, 280}}, // centre 310, moved left by 40
        {2, {410, 130}, {430, 280}}, // centre 510, moved left by 80
    };
    for (const auto& r : rows) {
        const eng::Rect region = tray->choiceRegion(r.i);
        expectNear(region.origin, r.regionOrigin, "region origin");
        EXPECT_FLOAT_EQ(region.size.width, 200);
        EXPECT_FLOAT_EQ(region.size.height, 300);
        expectNear(tray->choicePosition(r.i), r.position, "slot position");
        expectNear(tray->restPosition(r.i), r.position + eng::Vec2(70, -27), "rest position");
    }
}

TEST_F(TrayTest, PiecesStayHiddenUntilTheyAreShown) {
    preset(0, kSingle);
    preset(2, kSquare2);
    makeTray();
    ASSERT_EQ(tray->choiceCnt(), 3);
    ASSERT_NE(tray->choiceAt(0), nullptr);
    EXPECT_EQ(tray->choiceAt(1), nullptr);
    ASSERT_NE(tray->choiceAt(2), nullptr);
    EXPECT_FALSE(tray->choiceAt(0)->isVisible());
    EXPECT_EQ(tray->choiceAt(0)->getParent(), scene_);
    EXPECT_EQ(tray->choiceAt(0)->getLocalZOrder(), TerisChoice::kPieceZ);
    EXPECT_EQ(tray->choiceAt(2)->shapePoints(), kSquare2);
}

TEST_F(TrayTest, PiecesSlideInFromTheRightBehindABlocker) {
    preset(0, kSingle);
    preset(1, kSquare2);
    preset(2, kSingle);
    makeTray();
    tray->showUpChoice(1, 0);
    const float vw = eng::Director::instance()->getVisibleSize().width;
    for (int i = 0; i < 3; ++i) {
        TerisShape* p = tray->choiceAt(i);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->getName(), "choice" + std::to_string(i));
        expectNear(p->getPosition(), tray->restPosition(i) + eng::Vec2(vw, 0), "start");
    }
    advance(1.0 / 60);
    // One blocker per sliding piece; each removes one when it arrives.
    EXPECT_EQ(childrenNamed(TerisChoice::kBlockerName), 3);
    eng::Node* blocker = scene_->getChildByName(TerisChoice::kBlockerName);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->getLocalZOrder(), TerisChoice::kBlockerZ);
    EXPECT_FLOAT_EQ(blocker->getScale(), 3);

    // A touch during the slide reaches nothing below the blocker.
    listen();
    touch(eng::TouchPhase::Began, regionCentre(1));
    EXPECT_EQ(tray->currentIndex(), -1);
    touch(eng::TouchPhase::Ended, regionCentre(1));

    advance(0.15 - 1.0 / 60);
    // Halfway there after half the slide (within a frame's travel).
    EXPECT_NEAR(tray->choiceAt(1)->getPositionX(), tray->restPosition(1).x + vw / 2, vw / 18 + 1);
    EXPECT_TRUE(sounds().empty()) << "the slide sound waits 0.3 s";
    advance(0.17);
    for (int i = 0; i < 3; ++i) expectNear(tray->choiceAt(i)->getPosition(), tray->restPosition(i), "arrived");
    EXPECT_EQ(childrenNamed(TerisChoice::kBlockerName), 0);
    EXPECT_EQ(sounds(), std::vector<std::string>{TerisChoice::kSlideSound});
}

TEST_F(TrayTest, PiecesRemovedMidSlideLeaveNoBlockerBehind) {
    trayWith(kSingle, kSingle, kSingle);
    TerisChoiceModel::choiceModel()->freeAt(0);
    TerisChoiceModel::choiceModel()->freeAt(1);
    TerisChoiceModel::choiceModel()->freeAt(2);
    tray->showUpChoice(1, 0);
    advance(0.1);
    ASSERT_EQ(childrenNamed(TerisChoice::kBlockerName), 3);
    tray->clearChoice(); // e.g. a wheel gift handed over during the slide
    advance(0.25);
    EXPECT_EQ(childrenNamed(TerisChoice::kBlockerName), 0);
}

TEST_F(TrayTest, TrayLookDependsOnTheBoardSize) {
    const struct { int n; float piece, tile, pickedTile; } rows[] = {
        {8, 0.4f, 0.95f, 0.8f}, {9, 0.4f, 0.85f, 0.8f}, {10, 0.5f, 0.75f, 0.7f}};
    // Tiles scale with the content scale, pieces do not.
    const float saved = g_scaleForContent;
    for (float cs : {1.0f, 1.5f})
        for (const auto& r : rows) {
            g_scaleForContent = cs;
            GameState::instance()->boardSize = r.n;
            TerisShape* p = TerisShape::create({kTileBlock, kStateOccupied}, eng::Size(kCell, kCell), kSquare2);
            ASSERT_NE(p, nullptr);
            p->updateWhenBack2Choice();
            EXPECT_FLOAT_EQ(p->getScale(), r.piece) << r.n << " at " << cs;
            EXPECT_FLOAT_EQ(p->tileAt(3)->getScale(), r.tile * cs) << r.n << " at " << cs;
            p->updateWhenPickup();
            EXPECT_FLOAT_EQ(p->getScale(), 1) << r.n << " at " << cs;
            EXPECT_FLOAT_EQ(p->tileAt(0)->getScale(), r.pickedTile * cs) << r.n << " at " << cs;
        }
    g_scaleForContent = saved;
}

TEST_F(TrayTest, PieceTilesAreCentredOnTheNode) {
    // A line of three: cx = 1, so the cells sit at -80, 0, 80.
    TerisShape* p = TerisShape::create({kTileBlock, kStateOccupied}, eng::Size(kCell, kCell),
                                       cells({{0, 0}, {1, 0}, {2, 0}, {0, 1}}));
    ASSERT_NE(p, nullptr);
    expectNear(p->tileAt(0)->getPosition(), {-80, 0}, "cell (0,0)");
    expectNear(p->tileAt(2)->getPosition(), {80, 0}, "cell (2,0)");
    expectNear(p->tileAt(3)->getPosition(), {-80, 80}, "cell (0,1)");
    EXPECT_EQ(p->tileAt(0)->getTag(), 10);
    EXPECT_EQ(p->tileAt(3)->getTag(), 13);
    EXPECT_FLOAT_EQ(p->tileAt(0)->tileSize().width, kCell - 2);
    // The origin cell's place, which the play scene maps to a board cell.
    expectNear(p->anchorPoint(), {-80, 0}, "anchor");
}

// usable == canLayShape(cells) for every piece after each refresh, on boards
// filled at random; the grey picture exactly on the unusable ones.
TEST_F(TrayTest, GreyExactlyWhenThePieceFitsNowhere) {
    trayWith(kSquare3, kColumn5, kSingle);
    std::mt19937 rng(3);
    for (int round = 0; round < 40; ++round) {
        board->resetBoard();
        const int density = 40 + round; // percent of occupied cells
        for (int r = 0; r < board->rows; ++r)
            for (int c = 0; c < board->cols; ++c)
                if (int(rng() % 100) < density) occupy(r, c);
        tray->upateChoiceState();
        bool anyUsable = false;
        for (int i = 0; i < 3; ++i) {
            TerisShape* p = tray->choiceAt(i);
            const bool fits = board->canLayShape(p->shapePoints());
            ASSERT_EQ(p->isUsable(), fits) << "round " << round << " slot " << i;
            anyUsable = anyUsable || fits;
            for (int t = 0; t < int(p->shapePoints().size()); ++t) {
                EXPECT_EQ(p->tileAt(t)->tileDefine().state, fits ? kStateOccupied : kStateUnusable);
                EXPECT_EQ(p->tileAt(t)->shownPicture() == TerisTile::kGreyPicture, !fits);
            }
        }
        EXPECT_EQ(tray->haveUsableChoice(), anyUsable);
    }
}

TEST_F(TrayTest, GreyPieceCannotBePickedUp) {
    fillBoard();
    freeCell(0, 0);
    trayWith(kSquare2, kSingle, kSquare2); // only the single fits
    listen();
    touch(eng::TouchPhase::Began, regionCentre(0));
    EXPECT_EQ(tray->currentIndex(), -1);
    touch(eng::TouchPhase::Ended, regionCentre(0));
    expectNear(tray->choiceAt(0)->getPosition(), tray->restPosition(0), "grey piece stays");
}

TEST_F(TrayTest, AllThreeGreyRedrawsInModeTwo) {
    // Only row 0 is free: nothing taller than one cell fits.
    fillBoard();
    for (int c = 0; c < board->cols; ++c) freeCell(0, c);
    preset(0, kColumn5);
    preset(1, kSquare2);
    preset(2, kColumn5);
    makeTray();
    tray->showUpChoice(1, 0);
    ASSERT_TRUE(tray->haveUsableChoice()) << "a redraw with a fitting piece";
    TerisChoiceModel* m = TerisChoiceModel::choiceModel();
    for (int i = 0; i < 3; ++i) {
        TerisShape* p = tray->choiceAt(i);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(m->choiceAt(i), nullptr);
        EXPECT_EQ(p->shapePoints(), m->choiceAt(i)->cells) << "the tray shows the model";
        EXPECT_EQ(p->isUsable(), board->canLayShape(p->shapePoints()));
        EXPECT_TRUE(p->isVisible());
    }
    // The three presets are gone from the scene.
    int pieces = 0;
    for (eng::Node* c : scene_->getChildren()) pieces += dynamic_cast<TerisShape*>(c) != nullptr;
    EXPECT_EQ(pieces, 3);
}

TEST_F(TrayTest, RedrawIsBoundedOnAFullBoard) {
    fillBoard();
    trayWith(kSingle, kSingle, kSingle);
    // Ended after a bounded number of draws: the last draw stays, all grey,
    // for the failure test.
    EXPECT_FALSE(tray->haveUsableChoice());
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(tray->choiceAt(i), nullptr);
        EXPECT_TRUE(tray->choiceAt(i)->isVisible());
        EXPECT_FALSE(tray->choiceAt(i)->isUsable());
    }
}

TEST_F(TrayTest, NoRedrawWhileASlotIsEmpty) {
    fillBoard();
    preset(0, kSingle);
    preset(2, kSingle);
    makeTray();
    tray->showUpChoice(1, 0); // "Vu_new" 4 and a filled model: no new draw
    EXPECT_EQ(tray->choiceAt(1), nullptr);
    EXPECT_EQ(tray->choiceAt(0)->shapePoints(), kSingle);
    advance(0.31); // greyed by the refresh after the slide, not redrawn
    EXPECT_EQ(tray->choiceAt(0)->shapePoints(), kSingle);
    EXPECT_FALSE(tray->haveUsableChoice());
}

TEST_F(TrayTest, PickUpLiftsThenFollowsTheFinger) {
    trayWith(kSingle, kSquare2, kSingle);
    listen();
    TerisShape* p = tray->choiceAt(1);
    const eng::Vec2 rest = tray->restPosition(1);
    touch(eng::TouchPhase::Began, regionCentre(1));
    ASSERT_EQ(tray->currentChoice(), p);
    expectNear(p->getPosition(), rest + eng::Vec2(0, 150), "picked up: 150 above its rest place");
    EXPECT_FLOAT_EQ(p->getScale(), 1);
    touch(eng::TouchPhase::Moved, {300, 600});
    expectNear(p->getPosition(), {300, 800}, "dragged: 200 above the finger");
    touch(eng::TouchPhase::Moved, {320, 650});
    expectNear(p->getPosition(), {320, 850}, "dragged");
    // The play scene's origin cell follows the piece.
    expectNear(p->originTileAnchor(), eng::Vec2(320, 850) + p->anchorPoint(), "origin cell");

    // Not laid: back to its rest place with the tray look, still in its slot.
    touch(eng::TouchPhase::Ended, {320, 650});
    expectNear(p->getPosition(), rest, "returned");
    EXPECT_FLOAT_EQ(p->getScale(), 0.4f);
    EXPECT_EQ(tray->currentIndex(), -1);
    EXPECT_EQ(tray->choiceAt(1), p);
    EXPECT_NE(TerisChoiceModel::choiceModel()->choiceAt(1), nullptr);
}

TEST_F(TrayTest, PickingUpOnADuckKeepsThePieceEven) {
    GameState* gs = GameState::instance();
    gs->taskType1 = kTileDuck;
    gs->taskLeft1 = 3;
    gs->baseRate["TC_STAR2"] = 99;
    trayWith(kSquare2, kSquare2, kSquare2);
    listen();
    TerisShape* p = tray->choiceAt(1);
    TerisTile* duck = p->tileAt(0);
    ASSERT_EQ(duck->tileDefine().color, kTileDuck);
    ASSERT_NE(duck->getChildByName(TerisTile::kTapArea), nullptr);
    const eng::Size& s = duck->getContentSize();
    touch(eng::TouchPhase::Began, duck->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2)));
    ASSERT_EQ(tray->currentChoice(), p);
    advance(0.5); // longer than the tap bounce
    EXPECT_FLOAT_EQ(duck->getScale(), p->tileAt(1)->getScale());
    EXPECT_FLOAT_EQ(duck->getScale(), 0.8f);
}

TEST_F(TrayTest, TouchOutsideEveryRegionTakesNothing) {
    trayWith(kSingle, kSingle, kSingle);
    eng::Touch t;
    for (eng::Vec2 p : {eng::Vec2(5, 200), eng::Vec2(300, 120), eng::Vec2(300, 440), eng::Vec2(615, 200)}) {
        t.location = p;
        EXPECT_FALSE(tray->onTouchBegan(&t)) << p.x << "," << p.y;
        EXPECT_EQ(tray->currentIndex(), -1);
    }
}

TEST_F(TrayTest, GuidanceAllowsOnlyItsSlot) {
    trayWith(kSingle, kSingle, kSingle);
    const struct { int step; int allowed; } rows[] = {{1, 0}, {2, 1}, {3, 2}, {0, -1}, {4, -1}};
    eng::Touch t;
    for (const auto& r : rows) {
        setGuidance(r.step);
        for (int i = 0; i < 3; ++i) {
            t.location = regionCentre(i);
            const eng::Vec2 before = tray->choiceAt(i)->getPosition();
            const bool took = tray->onTouchBegan(&t);
            EXPECT_EQ(took, r.allowed < 0 || r.allowed == i) << "step " << r.step << " slot " << i;
            // A refused slot stays current until the touch ends, unmoved.
            EXPECT_EQ(tray->currentIndex(), i);
            if (!took) expectNear(tray->choiceAt(i)->getPosition(), before, "refused piece unmoved");
            tray->onTouchEnded(&t, false);
        }
    }
}

TEST_F(TrayTest, TakingTheLastPieceRefillsTheTray) {
    trayWith(kSingle, kSingle, kSingle);
    listen();
    for (int i = 0; i < 3; ++i) {
        touch(eng::TouchPhase::Began, regionCentre(i));
        TerisShape* p = tray->takeCurrentChoice();
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(tray->choiceAt(i), nullptr);
        EXPECT_EQ(TerisChoiceModel::choiceModel()->choiceAt(i), nullptr);
        EXPECT_EQ(tray->currentIndex(), -1);
        p->removeFromParent();
        touch(eng::TouchPhase::Ended, regionCentre(i));
        tray->refreshChoice(0);
        if (i < 2) {
            EXPECT_EQ(tray->choiceAt(i + 1)->shapePoints(), kSingle) << "no refill before the last";
        }
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(tray->choiceAt(i), nullptr) << i;
        EXPECT_TRUE(tray->choiceAt(i)->isVisible());
        EXPECT_NE(TerisChoiceModel::choiceModel()->choiceAt(i), nullptr);
    }
    EXPECT_EQ(tray->takeCurrentChoice(), nullptr) << "nothing current";
    advance(0.4);
    for (int i = 0; i < 3; ++i) expectNear(tray->choiceAt(i)->getPosition(), tray->restPosition(i), "slid in");
}

TEST_F(TrayTest, GiftRefillKeepsOnlyTheMiddlePiece) {
    GameState* gs = GameState::instance();
    gs->giftPending = true;
    gs->giftKind = 2;
    makeTray();
    tray->showUpChoice(3, 0);
    EXPECT_EQ(tray->choiceAt(0), nullptr);
    EXPECT_EQ(tray->choiceAt(2), nullptr);
    TerisShape* gift = tray->choiceAt(1);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(scene_->getChildByName("choice0"), nullptr);
    EXPECT_EQ(scene_->getChildByName("choice2"), nullptr);
    advance(0.31);
    EXPECT_FALSE(gs->giftPending) << "cleared once the gift tile is shown";
    EXPECT_EQ(gift->specialKind(), kTileMissile);
    EXPECT_EQ(gift->specialPoints(), kSingle);
    ASSERT_EQ(gift->shapePoints().size(), 4u);
    for (int t = 0; t < 4; ++t) {
        const bool origin = gift->shapePoints()[size_t(t)] == eng::Vec2(0, 0);
        EXPECT_EQ(gift->tileAt(t)->tileDefine().color, origin ? kTileMissile : kTileGiftBlock) << t;
        EXPECT_EQ(gift->tileAt(t)->getName() == TerisTile::kGiftName, origin) << t;
    }
    // The enlarged gift tile keeps its scale through both looks.
    TerisTile* big = nullptr;
    for (int t = 0; t < 4; ++t)
        if (gift->tileAt(t)->getName() == TerisTile::kGiftName) big = gift->tileAt(t);
    ASSERT_NE(big, nullptr);
    const float scale = big->getScale();
    gift->updateWhenPickup();
    gift->updateWhenBack2Choice();
    EXPECT_FLOAT_EQ(big->getScale(), scale);
}

TEST_F(TrayTest, ChoiceAtOutOfRangeLogsAndAnswersNone) {
    makeTray();
    for (int i : {3, 7, -1}) {
        errors.clear();
        EXPECT_EQ(tray->choiceAt(i), nullptr) << i;
        ASSERT_EQ(errors.size(), 1u) << i;
        EXPECT_NE(errors[0].find("Classes/TerisChoice"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("choiceAt"), std::string::npos) << errors[0];
    }
    errors.clear();
    tray->removeChoiceAt(3, 0);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TrayTest, DelayedCallsOutliveNeitherTrayNorScene) {
    trayWith(kSingle, kSingle, kSingle);
    tray->showUpChoice(1, 0);
    tray.reset(); // the scene still runs the slide and the refresh calls
    advance(1.5);
    SUCCEED();
}

} // namespace
} // namespace test
