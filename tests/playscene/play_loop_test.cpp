// The play scene on real levels: build, the touch road (pick up, preview,
// drop), the next-frame clearing with its combo sign, the tray refill, the
// step check and the failure test, the wheel gift hand-over, the listeners
// and leaving for the level map.

#include "playscene/PlaySceneFixture.h"
#include "support/HostRecorder.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"

#include <algorithm>

namespace test {
namespace {

// Real levels are played through touches and a clock moved by hand, and the outcome is read from
// the board model, the tray, the game state, the recorded sounds and counters placed in the
// scene's hooks. Most tests begin on an emptied 8 x 8 board with a dot, a square and a bar of
// three in slots 0 to 2; the others start their own levels. Laying a piece happens at the lift of
// the finger, clearing one frame later, and the step and failure checks later still, so the
// advances between calls matter. A touch lock follows a drop, and settle() has to let it run out
// before the next piece is picked up.
int count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

class PlayLoopTest : public PlaySceneTest {
protected:
    // The order matters: the level has to run before its board and tray are replaced, settle()
    // releases the touch lock, and the sounds are cleared last so that a test sees just those it
    // causes itself.
    void SetUp() override {
        PlaySceneTest::SetUp();
        PLAY_REQUIRE_RESOURCES();
        ASSERT_TRUE(start(4));
        emptyBoard();
        setTray(kDot, kSquare, kBar3);
        settle();
        clearSounds();
    }
    // Scene children showing combo frame "efficiency<n>.png".
    int comboSigns(int n) {
        eng::SpriteFrame* f =
            eng::SpriteFrameCache::instance().getSpriteFrameByName("efficiency" + std::to_string(n) + ".png");
        // A frame name the cache does not know counts as no sign. Only direct children of the
        // scene are looked at.
        int k = 0;
        for (eng::Node* c : scene->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c)) k += f && s->isFrameDisplayed(f);
        return k;
    }
};

TEST_F(PlaySceneTest, LevelStartBuildsTheScreenAndStoresTheLevel) {
    PLAY_REQUIRE_RESOURCES();
    // The recorder has to exist before start(), because the play report is sent while the level
    // starts.
    HostRecorder host;
    ASSERT_TRUE(start(7));
    int played = 0;
    for (const eng::JavaCall& c : host.calls())
        played += c.method == "DataReport1" && c.args == eng::JavaArgs{std::string("cp_play"), std::string("cp_num"), std::string("7")};
    EXPECT_EQ(played, 1);
    EXPECT_EQ(eng::Settings::instance().getInt("nowLevel", 0), 7);
    eng::Node* root = scene->getChildByName(levelPlayScene::kLayoutName);
    ASSERT_TRUE(root);
    auto* level = dynamic_cast<eng::Label*>(root->getChildByName("top_bg")->getChildByName("Text_10"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getString(), "7");
    // The board's lower-left corner sits on the bottom holder, its size
    // reaches the top holder (layout 720 x 1280 centred, content scale 1).
    EXPECT_FLOAT_EQ(scene->board->getPositionX(), 48);
    EXPECT_FLOAT_EQ(scene->board->getPositionY(), 420);
    // The board is centred across the 720 wide design: 48 + 624 leaves 48 on the right.
    EXPECT_FLOAT_EQ(scene->board->designSize.width, 624);
    // The banner step (no goals module here) filled the tray: three pieces on show.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tray().choiceAt(i)) << i;
        EXPECT_TRUE(tray().choiceAt(i)->isVisible()) << i;
    }
    EXPECT_EQ(scene->trayHolder->getOpacity(), 0);
    EXPECT_FALSE(scene->touchLock);
}

TEST_F(PlaySceneTest, BoardFrameAndCellsFollowTheBoardSize) {
    PLAY_REQUIRE_RESOURCES();
    // One level for each board size: 8, 9 and 10 cells a side. The board keeps its width of 624,
    // so the tiles shrink from 78 to about 69.3 and then 62.4.
    struct Case { int level, n; const char* frame; } cases[] = {{4, 8, "d_8_8.png"}, {44, 9, "d_9_9.png"}, {81, 10, "d_10_10.png"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(start(c.level)) << c.level;
        EXPECT_EQ(GameState::instance()->boardSize, c.n);
        auto* frame = dynamic_cast<eng::Sprite*>(scene->layoutRoot->getChildByName("pgc_board"));
        ASSERT_TRUE(frame && frame->getTexture());
        const std::string& path = frame->getTexture()->getPath();
        // Only the end of the path is compared, so the folder the texture was loaded from does not
        // matter.
        EXPECT_EQ(path.substr(path.size() - std::string(c.frame).size()), c.frame) << c.level;
        EXPECT_FLOAT_EQ(scene->board->tileSize().width, 624.0f / float(c.n)) << c.level;
        // Leaves for the map, so that the next case does not start on top of a running level.
        scene->clearAndBackToLevel();
    }
}

TEST_F(PlayLoopTest, DragPreviewsAndDropLaysThePiece) {
    // The square's origin cell is held over (2, 3), so it covers (2, 3), (2, 4), (3, 3) and (3,
    // 4). The preview shows in tileDef() while the cell's own state stays unoccupied until the
    // finger lifts.
    const eng::Vec2 finger = dragTo(1, 2, 3);
    // While dragging, the preview covers the square's cells.
    EXPECT_EQ(model().tileDef(2, 3).color, kTilePreview);
    EXPECT_EQ(model().tileDef(3, 4).color, kTilePreview);
    EXPECT_FALSE(occupied(2, 3));
    touch(eng::TouchPhase::Ended, finger);
    for (auto [r, c] : {std::pair{2, 3}, {2, 4}, {3, 3}, {3, 4}}) EXPECT_TRUE(occupied(r, c)) << r << "," << c;
    EXPECT_FALSE(occupied(4, 3));
    EXPECT_FALSE(model().isTipTile(2, 3));
    EXPECT_EQ(GameState::instance()->moveCount, 1);
    EXPECT_FALSE(GameState::instance()->elSet.empty());
    EXPECT_EQ(tray().choiceAt(1), nullptr);
    // The list is compared whole and in order. A refused drop gives the first and last sound
    // without "fangzhi.mp3", which therefore marks a piece that was laid.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"naqi.mp3", "fangzhi.mp3", "fanghui.mp3"}));
    // The touch lock holds for 0.21 s.
    EXPECT_TRUE(scene->touchLock);
    // 0.2 s is just short of the lock's 0.21 s, and the next step to 0.25 s is past it.
    advance(0.2);
    EXPECT_TRUE(scene->touchLock);
    advance(0.05);
    EXPECT_FALSE(scene->touchLock);
}

TEST_F(PlayLoopTest, DropsThatDoNotFitReturnThePiece) {
    occupy(5, 5);
    struct Case { const char* what; int row, col; };
    // The square reaches one cell up and one to the right of its origin. From (4, 4) it hits the
    // taken (5, 5), and from (7, 7) it would need row 8 and column 8, which an 8 x 8 board lacks.
    for (const Case& k : {Case{"off the board", -3, 2}, Case{"over a taken cell", 4, 4}, Case{"over the edge", 7, 7}}) {
        clearSounds();
        dropAt(1, k.row, k.col);
        settle();
        EXPECT_EQ(GameState::instance()->moveCount, 0) << k.what;
        ASSERT_TRUE(tray().choiceAt(1)) << k.what;
        EXPECT_EQ(tray().choiceAt(1)->getPosition(), tray().restPosition(1)) << k.what;
        EXPECT_EQ(sounds(), (std::vector<std::string>{"naqi.mp3", "fanghui.mp3"})) << k.what;
        // Row -3 is no board cell, so the query uses row 0 for that case.
        EXPECT_FALSE(model().isTipTile(k.row < 0 ? 0 : k.row, k.col)) << k.what;
    }
    // The one taken cell left is the block placed at (5, 5); none of the three drops added to the
    // board.
    int taken = 0;
    for (const auto& c : model().cells) taken += c.state == kStateOccupied;
    EXPECT_EQ(taken, 1);
}

TEST_F(PlayLoopTest, FullLineClearsOnTheNextFrameWithoutComboSign) {
    for (int c = 1; c < 8; ++c) occupy(0, c);
    advance(1.0 / 60);
    // Drag and lift are separate calls here because dropAt() would also advance the frame, and the
    // full but uncleared row could not be seen.
    const eng::Vec2 finger = dragTo(0, 0, 0);
    touch(eng::TouchPhase::Ended, finger);
    EXPECT_TRUE(occupied(0, 0)); // laid, not yet cleared
    EXPECT_TRUE(occupied(0, 7));
    advance(1.0 / 60);
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(occupied(0, c)) << c;
    EXPECT_EQ(GameState::instance()->boardPhase, 2);
    // The line count is already back at zero after the clearing pass, so the next step does not
    // inherit it.
    EXPECT_EQ(scene->linesThisStep, 0);
    advance(0.1);
    // Eight cells went, but the sound is expected once for the line.
    EXPECT_EQ(count(sounds(), "mutouxiaochu.mp3"), 1);
    EXPECT_EQ(comboSigns(1), 0);
    EXPECT_EQ(scene->getPosition(), eng::Vec2(0, 0)); // no shake
}

TEST_F(PlayLoopTest, AShakeBeforeTheNextFrameDoesNotLoseTheClearing) {
    // A bomb blast shakes the scene, which stops every action on it; it may
    // land in the same long frame as the drop.
    for (int c = 1; c < 8; ++c) occupy(0, c);
    advance(1.0 / 60);
    const eng::Vec2 finger = dragTo(0, 0, 0);
    touch(eng::TouchPhase::Ended, finger);
    // It has to stand between the lift and the advance, while the clearing is still pending. A
    // clearing that waited as an action on the scene would be lost here.
    scene->setShockScreen(1);
    advance(1.0 / 60);
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(occupied(0, c)) << c;
}

TEST_F(PlayLoopTest, TwoRowsAndAColumnShowComboThreeAndShake) {
    // The square at (0, 0) completes rows 0 and 1 and column 0.
    for (int c = 2; c < 8; ++c) {
        occupy(0, c);
        occupy(1, c);
    }
    for (int r = 2; r < 8; ++r) occupy(r, 0);
    advance(1.0 / 60);
    dropAt(1, 0, 0);
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(occupied(0, c) || occupied(1, c)) << c;
    for (int r = 0; r < 8; ++r) EXPECT_FALSE(occupied(r, 0)) << r;
    EXPECT_EQ(comboSigns(3), 1);
    advance(0.03);
    EXPECT_NE(scene->getPosition(), eng::Vec2(0, 0)); // the scene is shaking
    advance(1.0);
    // The shake must end exactly where it began; a leftover offset would shift the whole scene.
    EXPECT_EQ(scene->getPosition(), eng::Vec2(0, 0));
    advance(1.5);
    EXPECT_EQ(comboSigns(3), 0); // faded out and gone
}

TEST_F(PlayLoopTest, LayingTheThirdPieceRefillsTheTray) {
    dropAt(0, 0, 0);
    settle();
    dropAt(1, 3, 3);
    settle();
    // A used slot stays empty until the third piece is laid; the tray is not refilled piece by
    // piece.
    EXPECT_EQ(tray().choiceAt(0), nullptr);
    // The three pieces lie on separate cells and fill no line, so the refill is tested without a
    // clearing.
    dropAt(2, 6, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tray().choiceAt(i)) << i;
    EXPECT_FALSE(TerisChoiceModel::choiceModel()->isChoiceEmpty());
    EXPECT_EQ(GameState::instance()->moveCount, 3);
}

TEST_F(PlayLoopTest, AComboOnTheThirdPieceKeepsTheNewTraysSlideIn) {
    // The square laid last completes rows 0 and 1: the tray is drawn at the
    // drop and the shake starts one frame later, inside the tray's 0.3 s.
    for (int c = 2; c < 8; ++c) {
        occupy(0, c);
        occupy(1, c);
    }
    advance(1.0 / 60);
    // The dot and the bar are laid away from rows 0 and 1, so those rows wait for the square.
    dropAt(0, 5, 5);
    settle();
    dropAt(2, 6, 0);
    settle();
    clearSounds();
    dropAt(1, 0, 0);
    advance(0.03);
    ASSERT_NE(scene->getPosition(), eng::Vec2(0, 0)) << "the scene is shaking";
    // About 0.35 s have now passed since the drop (one frame, 0.03 and 0.3), which is beyond the
    // tray's 0.3 s. The slide sound must have come once although the shake began in between.
    advance(0.3);
    EXPECT_EQ(count(sounds(), TerisChoice::kSlideSound), 1);
}

TEST_F(PlayLoopTest, FailureScreenOpensOnceWhenNothingFits) {
    int opened = 0;
    // The hook checks the flags itself, because both must already be set when the failure screen
    // is called for, not just afterwards.
    levelPlayScene::hooks().gameOverUI = [&](levelPlayScene& s) {
        ++opened;
        EXPECT_TRUE(s.levelOver);
        EXPECT_TRUE(s.touchLock);
    };
    // Everything taken but a 2 x 2 hole at (0, 0) and a diagonal of single
    // gaps that keeps every line from filling.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            *model().cellAt(r, c) = {kTileBlock, (c == (r + 3) % 8 || (r < 2 && c < 2)) ? kStateEmpty : kStateOccupied};
    model().setDirty();
    setTray(kSquare, kSquare, kSquare);
    settle();
    dropAt(0, 0, 0);
    ASSERT_EQ(GameState::instance()->moveCount, 1);
    // With the frame inside dropAt() this is about 0.92 s after the drop, short of the full
    // second; the next advance brings it to about 1.12 s.
    advance(0.9);
    EXPECT_EQ(opened, 0); // "check" at 0.5 s, "OverLim" half a second later
    advance(0.2);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(tray().haveUsableChoice());
    advance(3);
    EXPECT_EQ(opened, 1);
    // Locked: a touch on the tray is refused.
    touch(eng::TouchPhase::Began, slotCentre(1));
    // -1 means that no finger is being followed.
    EXPECT_EQ(scene->trackedTouch, -1);
}

TEST_F(PlayLoopTest, NoFailureWhileAPieceFitsOrTheLevelIsWon) {
    int opened = 0;
    levelPlayScene::hooks().gameOverUI = [&](levelPlayScene&) { ++opened; };
    dropAt(0, 0, 0);
    // Two seconds are well past the point, one second after a drop, where the failure screen would
    // open.
    advance(2);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(scene->levelOver);

    settle();
    for (auto& c : model().cells) c = {kTileBlock, kStateOccupied};
    *model().cellAt(7, 7) = {kTileBlock, kStateEmpty};
    model().setDirty();
    scene->levelWon = true;
    scene->checkGameOver();
    advance(1);
    EXPECT_EQ(opened, 0);
}

TEST_F(PlayLoopTest, StepCheckRunsTheSuccessTestFourTimes) {
    int tests = 0;
    levelPlayScene::hooks().checkLevelSuccess = [&](levelPlayScene&) { ++tests; };
    dropAt(0, 4, 4);
    const int afterClearing = tests; // the clearing pass itself may test
    advance(0.45);
    EXPECT_EQ(tests, afterClearing);
    // The step check comes 0.5 s after the drop. The time so far is about 0.47 s, so 0.1 s passes
    // that mark and the added 4/60 leaves room for four frames.
    advance(0.1 + 4.0 / 60);
    EXPECT_EQ(tests, afterClearing + 4);
    advance(1);
    // A further second brings no more tests, so the repetition ends by itself after four.
    EXPECT_EQ(tests, afterClearing + 4);
}

TEST_F(PlayLoopTest, SecondFingerIsIgnoredWhileDragging) {
    const eng::Vec2 finger = dragTo(1, 2, 2, 1);
    touch(eng::TouchPhase::Began, slotCentre(2), 2);
    // Had the second finger been accepted, this move would have pulled the bar out of slot 2.
    touch(eng::TouchPhase::Moved, eng::Vec2(100, 900), 2);
    EXPECT_EQ(scene->trackedTouch, 1);
    EXPECT_EQ(model().tileDef(2, 2).color, kTilePreview);
    touch(eng::TouchPhase::Ended, finger, 1);
    EXPECT_TRUE(occupied(2, 2));
    EXPECT_EQ(GameState::instance()->moveCount, 1);
    ASSERT_TRUE(tray().choiceAt(2));
}

TEST_F(PlayLoopTest, CancelledDragReturnsThePiece) {
    dragTo(1, 2, 2);
    touch(eng::TouchPhase::Cancelled, eng::Vec2(0, 0));
    EXPECT_EQ(scene->trackedTouch, -1);
    EXPECT_FALSE(model().isTipTile(2, 2));
    EXPECT_EQ(GameState::instance()->moveCount, 0);
    // Read without an advance: after a cancel the piece is at its rest position at once.
    EXPECT_EQ(tray().choiceAt(1)->getPosition(), tray().restPosition(1));
}

TEST_F(PlayLoopTest, TouchEndAsksForTheWheelOnlyWhileItsButtonIsDisabled) {
    int asked = 0;
    levelPlayScene::hooks().checkCanSlyUse = [&](levelPlayScene&) { ++asked; };
    eng::Button* wheel = eng::Button::create();
    scene->addChild(wheel);
    // The scene asks about whichever button stands in this field, so the test can switch its own
    // on and off.
    scene->slyButton = wheel;
    dropAt(0, 4, 4);
    settle();
    EXPECT_EQ(asked, 0);
    wheel->setEnabled(false);
    dropAt(1, 0, 0);
    EXPECT_EQ(asked, 1);
    // A locked bomb dropping its locks asks again, one frame after the drop.
    settle();
    // Columns 3 to 7 of row 7 are taken, and the bar laid from (7, 0) covers 0 to 2 and completes
    // the row. The lift accounts for the second question, the clearing in the next frame for the
    // third.
    for (int c = 3; c < 8; ++c) occupy(7, c, c == 4 ? kTileBombTwoLocks : kTileBlock);
    advance(1.0 / 60);
    const eng::Vec2 finger = dragTo(2, 7, 0); // the bar of three, from the left end
    touch(eng::TouchPhase::Ended, finger);
    EXPECT_EQ(asked, 2);
    advance(1.0 / 60);
    EXPECT_EQ(asked, 3);
}

TEST_F(PlayLoopTest, GuidanceStepOneAcceptsOnlyItsCell) {
    // The fixture stored 4 before the level started. Changing the value now still takes effect, so
    // the step is looked up while playing and not just at the start.
    eng::Settings::instance().setInt("Vu_new", 1);
    dropAt(0, 4, 4); // fits, but not the guided cell
    settle();
    EXPECT_EQ(GameState::instance()->moveCount, 0);
    int advanced = 0;
    levelPlayScene::hooks().advanceLead = [&](levelPlayScene&) { ++advanced; };
    dropAt(0, 3, 1);
    EXPECT_TRUE(occupied(3, 1));
    EXPECT_EQ(advanced, 1);
}

TEST_F(PlayLoopTest, WheelGiftTakesTheMiddleSlotAndTheSidePiecesStay) {
    GameState* gs = GameState::instance();
    // The pointers are kept so that the later checks prove the side pieces are the same objects
    // and not equal new ones.
    TerisShape* left = tray().choiceAt(0);
    TerisShape* right = tray().choiceAt(2);
    gs->wheelGiftKind = 2;
    advance(1.0 / 60);
    // The request is used up within one frame; a value left standing would ask for the gift again.
    EXPECT_EQ(gs->wheelGiftKind, 0);
    EXPECT_TRUE(gs->easyShapeMode);
    advance(1);
    EXPECT_EQ(tray().choiceAt(0), left);
    EXPECT_EQ(tray().choiceAt(2), right);
    ASSERT_TRUE(tray().choiceAt(1));
    EXPECT_EQ(tray().choiceAt(1)->tileDef().color, kTileGiftBlock);
    EXPECT_EQ(tray().choiceAt(1)->specialKind(), kTileMissile) << "the gift piece carries the missile";
    EXPECT_NE(left->specialKind(), kTileMissile);
    EXPECT_NE(right->specialKind(), kTileMissile);
    EXPECT_FALSE(gs->giftPending) << "cleared once the gift piece shows";
    // The model has to agree with the tray on show: the dot and the bar keep their slots, and the
    // square in the middle gives way to the gift.
    EXPECT_EQ(TerisChoiceModel::choiceModel()->choiceAt(0)->cells, kDot);
    EXPECT_EQ(TerisChoiceModel::choiceModel()->choiceAt(1)->tileDef.color, kTileGiftBlock);
    EXPECT_EQ(TerisChoiceModel::choiceModel()->choiceAt(2)->cells, kBar3);
}

TEST_F(PlaySceneTest, OneScoreListenerPerProcessAcrossRetries) {
    PLAY_REQUIRE_RESOURCES();
    int scores = 0;
    levelPlayScene::hooks().updateScore = [&](levelPlayScene&) { ++scores; };
    ASSERT_TRUE(start(4));
    ASSERT_TRUE(start(4)); // a retry builds a new scene while the old one is still alive
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("getScore");
    // Two scenes have been built, yet one event must count once. A listener added by each scene
    // would give 2.
    EXPECT_EQ(scores, 1);
    // Set to false first, so that the true below can only come from the event.
    GameState::instance()->wheelVideoReady = false;
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("resumSly");
    EXPECT_TRUE(GameState::instance()->wheelVideoReady);
}

TEST_F(PlayLoopTest, BackButtonLeavesForTheMapAndEmptiesTheModels) {
    // A piece is laid first so that the board has something to lose when the models are emptied.
    dropAt(1, 2, 2);
    settle();
    int scores = 0;
    levelPlayScene::hooks().updateScore = [&](levelPlayScene&) { ++scores; };
    clearSounds();
    const eng::Vec2 back = scene->backButton->convertToWorldSpaceAR(eng::Vec2(0, 0));
    touch(eng::TouchPhase::Began, back);
    touch(eng::TouchPhase::Ended, back);
    EXPECT_TRUE(dynamic_cast<levelLayer*>(eng::Director::instance()->getRunningScene()));
    for (const auto& c : model().cells) EXPECT_EQ(c.state, kStateEmpty);
    EXPECT_TRUE(TerisChoiceModel::choiceModel()->isChoiceEmpty());
    // Everything playing is stopped, then the button's sound plays.
    const auto& calls = eng::Audio::silent()->calls;
    auto stop = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.op == "stopAll"; });
    ASSERT_NE(stop, calls.end());
    // The search begins at the stop call, so a button sound played before it, and cut off by it,
    // would not count.
    EXPECT_TRUE(std::any_of(stop, calls.end(), [](const auto& c) { return c.file == "anjian.mp3"; }));
    advance(2); // nothing of the old scene fires any more
    // The hook is still installed, so a score of 0 means that the event no longer reaches it once
    // the play scene has been left.
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("getScore");
    EXPECT_EQ(scores, 0);
}

TEST_F(PlayLoopTest, BackButtonDoesNothingOnceTheLevelIsWon) {
    // Only the phase is set and not scene->levelWon, so the refusal tested here rests on the
    // phase.
    GameState::instance()->boardPhase = 1;
    const eng::Vec2 back = scene->backButton->convertToWorldSpaceAR(eng::Vec2(0, 0));
    touch(eng::TouchPhase::Began, back);
    touch(eng::TouchPhase::Ended, back);
    EXPECT_EQ(eng::Director::instance()->getRunningScene(), scene);
}

} // namespace
} // namespace test
