// Dragging a tray piece over a real board view and dropping it, with the
// play scene's handling of the finger written out here: the piece's origin
// cell is mapped to a board cell (gridForPostion) and tested (canLayShape);
// laid pieces leave the tray, all others go back to their slot.

#include "play/TerisBoard.h"
#include "tray/TrayFixture.h"

namespace test {
namespace {

class DropTest : public TrayTest {
protected:
    static constexpr float kTile = 90; // 720 / 8
    void SetUp() override {
        TrayTest::SetUp();
        PLAY_REQUIRE_RESOURCES();
        view = TerisBoard::create();
        view->setDesignSize(eng::Size(720, 720));
        view->setPosition(0, 280);
        scene_->addChild(view, 1);
        // Level loading fills the model before the play scene builds the tray.
        preset(0, kSingle);
        preset(1, kSquare2);
        preset(2, kSingle);
        tray = TerisChoice::create(scene_, view->tileSize(), eng::Rect(10, -30, 600, 300));
        tray->showUpChoice(1, 0);
        advance(1.5);
    }

    bool tryLay(int& row, int& col) {
        TerisShape* p = tray->currentChoice();
        if (!p || !view->gridForPostion(p->originTileAnchor(), row, col)) return false;
        return board->canLayShape(row, col, p->shapePoints());
    }
    void moveTo(eng::Vec2 finger) {
        eng::Touch t;
        t.location = finger;
        tray->onTouchMoved(&t);
        int row = 0, col = 0;
        if (tryLay(row, col)) board->setLayTip(row, col, {kTilePreview, kStateOccupied}, tray->currentChoice()->shapePoints());
        else board->clearLayTip();
    }
    // True when the piece was laid.
    bool dropAt(eng::Vec2 finger) {
        moveTo(finger);
        int row = 0, col = 0;
        bool laid = false;
        if (tryLay(row, col)) {
            eng::RefPtr<TerisShape> p(tray->takeCurrentChoice());
            board->layShape(view, row, col, p->tileDef(), p->shapePoints(), p->specialPoints(), p->specialKind());
            p->removeFromParent();
            tray->refreshChoice(0);
            laid = true;
        }
        board->clearLayTip();
        eng::Touch t;
        t.location = finger;
        tray->onTouchEnded(&t, false);
        return laid;
    }
    bool pickUp(int slot) {
        eng::Touch t;
        t.location = regionCentre(slot);
        return tray->onTouchBegan(&t);
    }
    // The finger point that brings the square's origin cell onto the centre
    // of cell (row, col): the origin tile sits half a tile left of the
    // piece's node, which floats 200 above the finger.
    eng::Vec2 fingerFor(int row, int col) const {
        const eng::Vec2 centre(col * kTile + kTile / 2, 280 + row * kTile + kTile / 2);
        return centre + eng::Vec2(kTile / 2, -200);
    }
    bool occupied(int row, int col) const { return board->cellAt(row, col)->state == kStateOccupied; }

    TerisBoard* view = nullptr;
};

TEST_F(DropTest, FittingDropLaysThePieceOnTheCellUnderItsOrigin) {
    ASSERT_TRUE(pickUp(1));
    moveTo(fingerFor(2, 3));
    EXPECT_TRUE(board->isTipTile(2, 3));
    EXPECT_TRUE(board->isTipTile(3, 4));
    EXPECT_FALSE(board->isTipTile(2, 5));
    ASSERT_TRUE(dropAt(fingerFor(2, 3)));
    for (auto rc : {std::pair{2, 3}, {2, 4}, {3, 3}, {3, 4}}) EXPECT_TRUE(occupied(rc.first, rc.second));
    EXPECT_FALSE(occupied(2, 5));
    EXPECT_EQ(tray->choiceAt(1), nullptr);
    EXPECT_EQ(TerisChoiceModel::choiceModel()->choiceAt(1), nullptr);
    EXPECT_FALSE(board->isTipTile(2, 3));
}

TEST_F(DropTest, DropThatDoesNotFitReturnsThePiece) {
    occupy(3, 4);
    const struct { const char* what; eng::Vec2 finger; } rows[] = {
        {"onto an occupied cell", fingerFor(2, 3)},
        {"past the right edge", fingerFor(0, 7)},
        {"off the board", eng::Vec2(360, 20)},
    };
    for (const auto& r : rows) {
        TerisShape* p = tray->choiceAt(1);
        ASSERT_TRUE(pickUp(1)) << r.what;
        moveTo(r.finger);
        EXPECT_FALSE(board->isTipTile(2, 3)) << r.what << ": no preview where it does not fit";
        EXPECT_FALSE(dropAt(r.finger)) << r.what;
        EXPECT_EQ(tray->choiceAt(1), p) << r.what;
        EXPECT_NE(TerisChoiceModel::choiceModel()->choiceAt(1), nullptr) << r.what;
        EXPECT_NEAR(p->getPositionX(), tray->restPosition(1).x, 0.01f) << r.what;
        EXPECT_NEAR(p->getPositionY(), tray->restPosition(1).y, 0.01f) << r.what;
        EXPECT_FLOAT_EQ(p->getScale(), 0.4f) << r.what;
        EXPECT_FALSE(occupied(2, 3)) << r.what;
    }
}

TEST_F(DropTest, LayingTheLastPieceRefillsAgainstTheNewBoard) {
    ASSERT_TRUE(pickUp(0));
    ASSERT_TRUE(dropAt(fingerFor(0, 0) - eng::Vec2(kTile / 2, 0))); // a single: no half-tile shift
    ASSERT_TRUE(pickUp(1));
    ASSERT_TRUE(dropAt(fingerFor(4, 4)));
    ASSERT_TRUE(pickUp(2));
    ASSERT_TRUE(dropAt(fingerFor(7, 7) - eng::Vec2(kTile / 2, 0)));
    EXPECT_TRUE(occupied(0, 0));
    EXPECT_TRUE(occupied(7, 7));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(tray->choiceAt(i), nullptr) << i;
        EXPECT_TRUE(tray->choiceAt(i)->isVisible());
        EXPECT_EQ(tray->choiceAt(i)->shapePoints(), TerisChoiceModel::choiceModel()->choiceAt(i)->cells);
    }
}

} // namespace
} // namespace test
