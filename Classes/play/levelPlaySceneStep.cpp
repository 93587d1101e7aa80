// The play scene's touch road and its step: drag with preview, drop, the
// clearing one frame later, the step check and the failure test, and the
// effects the clearing shows (removal particles, falling locks, shake,
// combo sign).

#include "play/levelPlayScene.h"

#include "app/AudioCtrl.h"
#include "board/TerisBoardModel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Settings.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "levels/SdkShapeManager.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBombTwoLocks = 26;
constexpr int kBombOneLock = 27;
constexpr int kDoubleIce = 2;
constexpr int kFrozenDuck = 10;
// The combo pictures run from 2 to 12 lines; longer combos show the last.
constexpr int kMaxComboFrame = 12;

TerisBoardModel* boardModel() { return TerisBoardModel::boardModel(); }

// Read from the settings at each call, so a change of step counts at once. With nothing stored it
// is 0, which tryLayCurrentShape treats as no limit on the target cell.
int guidanceStep() { return eng::Settings::instance().getInt("Vu_new", 0); }

} // namespace

// --- touches --------------------------------------------------------------------------------

bool levelPlayScene::onTouchBegan(eng::Touch* touch) {
    GameState::instance()->suppressBreakAnim = false;
    if (hooks().hideHintHand) {
        hooks().hideHintHand(*this);
    } else if (hand) {
        hand->stopAllActions();
        hand->setVisible(false);
    }
    // The lock is set by onTouchEnded for kTouchLockTime and by overLim once the game is lost. A
    // touch refused here leaves trackedTouch alone.
    if (touchLock) return false;
    if (trackedTouch != -1) return true; // a second finger: taken, and ignored
    if (!tray || !tray->onTouchBegan(touch)) return false;
    AudioCtrl::playEffect("naqi.mp3");
    trackedTouch = touch->id;
    return true;
}

void levelPlayScene::onTouchMoved(eng::Touch* touch) {
    GameState::instance()->boardPhase = 0;
    if (touch->id != trackedTouch || !tray) return;
    tray->onTouchMoved(touch);
    updatePreview();
}

// Asks tryLayCurrentShape, the same test the drop uses, so the preview appears just where a
// release would lay the piece, the guidance's fixed cells included. Elsewhere the old preview is
// cleared, or it would linger on the last good cell.
void levelPlayScene::updatePreview() {
    int row = 0, col = 0;
    TerisBoardModel* model = boardModel();
    if (tryLayCurrentShape(row, col))
        model->setLayTip(row, col, TerisTileDefine{kTilePreview, kStateOccupied}, tray->currentChoice()->shapePoints());
    else
        model->clearLayTip();
}

// Asks for the wheel only while its button is shut, because the installed checkCanSlyUse may spend
// one of the scene's free hints.
void levelPlayScene::recheckSlyButton() {
    const bool slyDisabled = hooks().slyButtonDisabled ? hooks().slyButtonDisabled(*this)
                                                       : slyButton && !slyButton->isEnabled();
    if (slyDisabled && hooks().checkCanSlyUse) hooks().checkCanSlyUse(*this);
}

// A release locks new touches for a moment, whichever finger it was. For the tracked finger it
// then tries to lay the piece and ends the drag; another finger returns early and leaves the drag
// as it is.
void levelPlayScene::onTouchEnded(eng::Touch* touch) {
    recheckSlyButton();
    touchLock = true;
    schedule(
        [this](float) {
            touchLock = false;
            unschedule(kClose);
        },
        0, 1, kTouchLockTime, kClose);
    // Kept for convertLablePos, which places the combo sign when the clearing runs a frame later.
    lastDropPoint = touch->getLocation() + eng::Vec2(0, kDropLift);
    if (touch->id != trackedTouch || !tray) return;
    // Moves the piece to the release point first; otherwise the test below would use the place of
    // the last move event.
    tray->onTouchMoved(touch);
    int row = 0, col = 0;
    TerisBoardModel* model = boardModel();
    if (tryLayCurrentShape(row, col)) {
        AudioCtrl::playEffect("fangzhi.mp3");
        putLipAndRefresh(model, row, col);
        // Also true for step 0, so the hook is called after drops outside the guidance too.
        if (guidanceStep() <= 3 && hooks().advanceLead) hooks().advanceLead(*this);
    }
    AudioCtrl::playEffect("fanghui.mp3");
    model->clearLayTip();
    tray->onTouchEnded(touch, false);
    trackedTouch = -1;
}

void levelPlayScene::onTouchCancelled(eng::Touch* touch) {
    if (touch->id != trackedTouch) return;
    boardModel()->clearLayTip();
    if (tray) tray->onTouchEnded(touch, true);
    trackedTouch = -1;
}

// --- the drop ---------------------------------------------------------------------------------

bool levelPlayScene::tryLayCurrentShape(int& row, int& col) {
    // Takes the piece's anchor from its parent's space to world space and on to a board cell, then
    // asks the model whether the shape fits there. Row and col may be written even when the answer
    // is false, so callers use them only after true.
    TerisShape* piece = tray ? tray->currentChoice() : nullptr;
    if (!piece || !board) return false;
    eng::Node* parent = piece->getParent();
    const eng::Vec2 anchor = piece->originTileAnchor();
    const eng::Vec2 world = parent ? parent->convertToWorldSpace(anchor) : anchor;
    if (!board->gridForPostion(world, row, col)) return false;
    // The board's top and right edges answer N: off the board.
    TerisBoardModel* model = boardModel();
    if (!model->onBoard(row, col)) return false;
    const bool fits = model->canLayShape(row, col, piece->shapePoints());
    // Guided steps accept one cell each: in step 1 a piece that would fit at row 2, col 2 is still
    // refused, as only row 3, col 1 counts.
    switch (guidanceStep()) {
    case 1: return fits && row == 3 && col == 1;
    case 2: return fits && row == 1 && col == 3;
    case 3: return fits && row == 3 && col == 5;
    default: return fits;
    }
}

void levelPlayScene::putLipAndRefresh(TerisBoardModel* model, int row, int col) {
    if (!tray || !model) return;
    // The tray gives the piece up here, and the RefPtr holds it until this method returns, past
    // its removal from the scene.
    eng::RefPtr<TerisShape> piece(tray->takeCurrentChoice());
    if (!piece) return;
    const TerisCells cells = piece->shapePoints();
    model->layShape(board, row, col, piece->tileDef(), cells, piece->specialPoints(), piece->specialKind());
    GameState* gs = GameState::instance();
    gs->moveCount += 1;
    if (eng::RefPtr<SdkShapeManager> shapes = SdkShapeManager::create())
        shapes->translateShape(cells, 1, gs->elSet, piece->originTileAnchor(), piece->specialKind());

    // Next frame. A scheduled call, not an action: a shake stops every action
    // on the scene, and a bomb blast in the same long frame would otherwise
    // drop the step's clearing.
    const int cellCount = int(cells.size());
    scheduleOnce(
        [this, cellCount](float) {
            boardModel()->clearLayTip();
            checkGameStateAfterStep(cellCount);
        },
        0, kAfterDrop);
    piece->removeFromParent();
    tray->refreshChoice(gs->collectCount);
}

// --- the step -------------------------------------------------------------------------------------

void levelPlayScene::checkGameStateAfterStep(int /*cellCount*/) {
    // Clears in two passes: first the lines from getRowAndColClear with mode 2, then the full rows
    // and columns with mode 1. linesThisStep adds up over both and goes back to 0 at the end, so
    // one line in each pass makes a combo of 2.
    TerisBoardModel* model = boardModel();
    std::vector<int> rows, cols;
    if (model->getRowAndColClear(board, rows, cols)) removeFunc(rows, cols, 0, 2);

    // Emptied so that lines of the first pass are not handed to removeFunc and counted a second
    // time.
    rows.clear();
    cols.clear();
    int bossLineHits = 0;
    if (model->getFullRowAndColumns(rows, cols, bossLineHits)) {
        if (bossLineHits > 0 && hooks().bossesHit) hooks().bossesHit(*this, bossLineHits);
        removeFunc(rows, cols, 0, 1);
    } else if (hooks().bossesStay) {
        hooks().bossesStay(*this);
    }

    // Dropping the pending check before scheduling a new one makes the delay count from the latest
    // drop.
    unschedule(kCheck);
    schedule([this](float) { runCheck(); }, 0, 3, kCheckDelay, kCheck);
    linesThisStep = 0;
}

// checkGameOver merely schedules its test, so a win recorded before overLim runs still prevents
// the game-over screen.
void levelPlayScene::runCheck() {
    checkLevelSuccess();
    checkGameOver();
    if (hooks().refreshSlyBar) hooks().refreshSlyBar(*this);
}

void levelPlayScene::checkGameOver() {
    if (hooks().checkSlyCanUse) hooks().checkSlyCanUse(*this);
    // Replaces a test still waiting, so the repeated runs of runCheck leave at most one overLim
    // pending.
    unschedule(kOverLim);
    scheduleOnce([this](float) { overLim(); }, kOverLimDelay, kOverLim);
}

void levelPlayScene::overLim() {
    if (!tray) return;
    // The choices are updated before they are asked about, as the board has changed since the
    // drop. levelWon and levelOver keep the hook from running after a win or twice for one loss.
    tray->upateChoiceState();
    if (tray->haveUsableChoice() || levelWon || levelOver) return;
    levelOver = true;
    touchLock = true;
    if (hooks().gameOverUI) hooks().gameOverUI(*this);
}

// --- clearing -------------------------------------------------------------------------------------

void levelPlayScene::removeFunc(const std::vector<int>& rows, const std::vector<int>& cols, int /*extra*/, int mode) {
    // Copies position and colour of the occupied cells first, shows the effects from those copies,
    // and then has the model remove the tiles. Read after the removal, the cells could no longer
    // tell which effect to show.
    TerisBoardModel* model = boardModel();
    while (eng::Node* copy = board->getChildByName("m_changeCopy")) copy->removeFromParent();

    PieceMap rowPieces, colPieces;
    auto enter = [&](PieceMap& pieces, int row, int col) {
        const TerisTileDefine* cell = model->cellAt(row, col);
        if (!cell || cell->state != kStateOccupied) return;
        const eng::Vec2 p = board->positionForGrid(row, col);
        pieces.emplace(std::make_pair(p.x, p.y), cell->color);
    };
    for (int row : rows) {
        linesThisStep += 1;
        for (int col = 0; col < model->cols; ++col) enter(rowPieces, row, col);
    }
    for (int col : cols) {
        linesThisStep += 1;
        for (int row = model->rows - 1; row >= 0; --row) enter(colPieces, row, col);
    }
    setRowsParticle(rowPieces);
    setColsParticle(colPieces);

    if (trayHolder)
        trayHolder->runAction(eng::CallFunc::create([] { AudioCtrl::playEffect("mutouxiaochu.mp3"); }));

    // Counts the whole step so far, not this call: after one line in the first pass, two more in
    // the second show the sign for 3.
    if (linesThisStep >= 2) {
        setShockScreen(1);
        showCombo(linesThisStep);
    }

    GameState::instance()->boardPhase = 2;
    if (mode == 1) model->removeTiles(rows, cols);
    else model->removeTiles1(rows, cols);
    model->setDirty();
    checkLevelSuccess();
}

void levelPlayScene::showCombo(int lines) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "efficiency%d.png", std::min(lines, kMaxComboFrame));
    eng::Sprite* sign = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sign) return;
    sign->setScale(0.6f);
    sign->setPosition(convertLablePos());
    sign->setOpacity(0);
    addChild(sign, kComboZ);
    // The sign waits invisible for 0.5 s, jumps to full opacity through a fade of zero length,
    // fades over 1.2 s and removes itself: 1.7 s in all.
    sign->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeTo::create(0, 255),
                                           eng::FadeOut::create(1.2f), eng::RemoveSelf::create()}));
}

static void removalParticles(levelPlayScene& scene, const levelPlayScene::PieceMap& pieces) {
    for (const auto& entry : pieces) {
        const eng::Vec2 position(entry.first.first, entry.first.second);
        switch (entry.second) {
        case kBombTwoLocks: scene.fourLockDrop(false, position); break;
        case kBombOneLock: scene.fourLockDrop(true, position); break;
        case kDoubleIce:
        case kFrozenDuck: {
            eng::ParticleSystem* ice = SpecialEfficiency::levelParticleNomal(2);
            if (!ice) break;
            ice->setPosition(position);
            // Stopped before it joins the scene and restarted by the callback 0.1 s later. The
            // cast there holds because the action runs on this same particle system.
            ice->stopSystem();
            scene.addChild(ice, 9);
            ice->runAction(eng::Sequence::create(
                {eng::DelayTime::create(0.1f), eng::CallFuncN::create([](eng::Node* n) {
                     static_cast<eng::ParticleSystem*>(n)->resetSystem();
                 })}));
            break;
        }
        default: break;
        }
    }
}

void levelPlayScene::setRowsParticle(const PieceMap& pieces) { removalParticles(*this, pieces); }
void levelPlayScene::setColsParticle(const PieceMap& pieces) { removalParticles(*this, pieces); }

void levelPlayScene::fourLockDrop(bool turned, const eng::Vec2& position) {
    recheckSlyButton(); // the wheel may be offered again
    for (int i = 1; i <= 4; ++i) {
        eng::Sprite* lock = eng::Sprite::create("a_lock.png");
        if (!lock) return;
        if (turned) lock->setRotation(90);
        lock->setPosition(position);
        addChild(lock, 5);
        // The fall takes 0.7 s and the fade 0.8 s. A spawn ends with its longest action, so the
        // lock has faded out before it is removed.
        std::vector<eng::FiniteTimeAction*> together{
            eng::BezierBy::create(0.7f, SpecialEfficiency::tileBz(position)), eng::FadeOut::create(0.8f)};
        if (eng::ActionInterval* drop = SpecialEfficiency::lockDrop(i)) together.push_back(drop);
        lock->runAction(eng::Sequence::create({eng::Spawn::create(together), eng::RemoveSelf::create()}));
    }
}

void levelPlayScene::setShockScreen(float duration) { TerisBoardModel::setShockScreen(duration); }

eng::Vec2 levelPlayScene::convertLablePos() const {
    // Changes x alone: right of column 4 the sign moves to column 4, left of column 1 to column 3,
    // and in between it stays. A drop over column 6 shows at column 4, one over column 0 at column
    // 3.
    eng::Vec2 p = lastDropPoint;
    if (!board) return p;
    const float col4 = board->positionForGrid(0, 4).x;
    const float col1 = board->positionForGrid(0, 1).x;
    if (p.x > col4) p.x = col4;
    else if (p.x < col1) p.x = board->positionForGrid(0, 3).x;
    return p;
}
