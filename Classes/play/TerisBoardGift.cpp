// The gift handler, the hammer, the dynamite and the boss-damage seam. The
// missiles are in TerisBoardMissile.cpp; shared helpers in TerisBoardGiftFx.h.

#include "play/TerisBoardGift.h"

#include "play/bossSp.h"

#include "app/AudioCtrl.h"
#include "board/TerisBoardModel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/bossSp.h"
#include "play/TerisBoard.h"
#include "play/TerisBoardGiftFx.h"
#include "play/TerisTile.h"

#include <algorithm>
#include <cstdio>

namespace {

// Fires a gift of one of three kinds: giftCheck tests the cell, shows the gift picture and passes
// control to hammer, missile or dynamite. The hammer changes the model at once, while the dynamite
// burns a fuse first and blasts from a delayed action on the board. Both turn the gift's own cells
// into gift blocks, leave boss cells in place but damage bosses, and finish with settle. Boss
// damage goes through g_bossDamage, a replaceable handler filled at load time.
TerisBoardGift::BossDamage g_bossDamage;

} // namespace

namespace giftfx {

eng::Scene* runningScene() {
    return eng::Director::instance()->getRunningScene();
}

eng::Sprite* frameSprite(const std::string& frame) {
    if (eng::Sprite* s = SpecialEfficiency::createSpriteWithPlist(frame)) return s;
    return eng::Sprite::create(); // no picture: the effect keeps its timing
}

eng::Sprite* imageSprite(const std::string& file) {
    if (eng::Sprite* s = eng::Sprite::create(file)) return s;
    return eng::Sprite::create();
}

eng::ActionInterval* flungOff(const eng::Vec2& from) {
    return eng::EaseSineOut::create(eng::BezierBy::create(0.7f, SpecialEfficiency::tileBz(from)));
}

// A shake moves the scene node itself by up to 30 units, so a world point can differ from the same
// point inside the scene. Without a scene the point is returned as it came.
eng::Vec2 onScene(const eng::Vec2& world) {
    eng::Scene* scene = runningScene();
    return scene ? scene->convertToNodeSpace(world) : world;
}

// Effects hang on the scene, not on the board, and would outlive it; bindToBoard prevents that.
// Without a scene the effect is neither added nor bound.
void addToScene(eng::Node* effect, int z, TerisBoard& board) {
    if (eng::Scene* scene = runningScene()) {
        scene->addChild(effect, z);
        TerisBoardGift::bindToBoard(effect, board);
    }
}

// Last step of a strike: call it after the cells have been changed, as it marks the model dirty
// and updates the tiles in one go.
void settle(TerisBoard& board) {
    TerisBoardModel::boardModel()->setDirty();
    GameState::instance()->boardPhase = 2;
    board.updateTiles();
}

} // namespace giftfx

using namespace giftfx;

// --- installation and the common start -------------------------------------------------

void TerisBoardGift::install() {
    TerisBoard::setGiftHandler(&TerisBoardGift::giftCheck);
}

namespace {
// Every board of the game fires its gifts here, and bosses take gift damage
// through their own hit series; both are set when the library loads.
const bool kGiftsInstalled = [] {
    // Objects in one source file are initialised from top to bottom, so g_bossDamage must stay
    // above this one; otherwise the handler would be stored before the variable is constructed.
    TerisBoardGift::install();
    // With this handler set, damageBoss leaves bossHits alone and the boss's own hit series takes
    // over.
    TerisBoardGift::setBossDamage([](bossSp* boss, int hits) { boss->runBreakAction(hits); });
    return true;
}();
} // namespace

void TerisBoardGift::bindToBoard(eng::Node* effect, TerisBoard& board) {
    // The board may be destroyed first, so it is watched through a weak reference. The plain
    // effect pointer will do because the callback sits in the effect's own schedule.
    eng::Weak<TerisBoard> owner(&board);
    effect->schedule(
        [owner, effect](float) {
            TerisBoard* b = owner.get();
            if (!b || !b->isRunning()) effect->removeFromParent(); // nothing of `effect` is read after this
        },
        0, eng::kRepeatForever, 0, kOwnerGuard);
}

void TerisBoardGift::giftCheck(TerisBoard& board, const TerisTileDefine& def, int row, int col) {
    const int kind = def.color;
    // Other kinds leave at once, before giftFired or the board is touched.
    if (kind != kTileHammer && kind != kTileMissile && kind != kTileDynamite) return;
    TerisBoardModel* model = TerisBoardModel::boardModel();
    if (!ENG_CHECK(model->onBoard(row, col), "Classes/TerisBoard", "giftCheck")) return;
    // A gift whose lower-left cell sits in the top row or the right column has
    // cells off the board: those are skipped.
    ENG_CHECK(model->onBoard(row + 1, col + 1), "Classes/TerisBoard", "giftCheck");

    // While this is set, dropFunc no longer lets goal pieces merely vanish but gives them the
    // effect of their kind.
    board.giftFired = true;
    char frame[32];
    std::snprintf(frame, sizeof frame, "ic_%d.png", kind);
    eng::Sprite* gift = frameSprite(frame);
    const eng::Size gs = gift->getContentSize();
    // The gift covers two by two cells, and (row, col) is the lower-left one. Its centre lies half
    // a cell up and right, which is a quarter of a picture two cells wide: 35 for a width of 140.
    gift->setPosition(onScene(board.positionForGrid(row, col)) + eng::Vec2(gs.width / 4, gs.height / 4));
    addToScene(gift, 15, board);

    if (kind == kTileHammer) hammer(board, gift, row, col);
    else if (kind == kTileMissile) missile(board, gift, row, col);
    else dynamite(board, gift, row, col);
}

void giftfx::turnIntoGiftBlocks(int row, int col) {
    TerisBoardModel* model = TerisBoardModel::boardModel();
    // Cells off the board come back null and are skipped. The others change colour but keep their
    // state, which hammer and dynamiteBlast clear afterwards.
    for (int r = row; r <= row + 1; ++r)
        for (int c = col; c <= col + 1; ++c)
            if (TerisTileDefine* cell = model->cellAt(r, c)) cell->color = kTileGiftBlock;
    model->setDirty();
}

// --- hammer --------------------------------------------------------------------------------

void TerisBoardGift::hammer(TerisBoard& board, eng::Sprite* gift, int row, int col) {
    // Two actions run on the gift side by side: this turn and, further down, the 1.4 s wait and
    // drop that end with its removal.
    gift->runAction(SpecialEfficiency::giftTurn1());
    const eng::Vec2 at = gift->getPosition();
    struct Wave { const char* file; const char* direction; bool mirrorX, mirrorY; };
    // Two pictures serve four waves: the second of each pair is the mirrored first, with the same
    // direction name.
    static const Wave kWaves[] = {{"quanright.png", "right", false, false}, {"quanright.png", "right", true, false},
                                  {"quanup.png", "up", false, false},       {"quanup.png", "up", false, true}};
    for (const Wave& w : kWaves) {
        eng::Sprite* wave = imageSprite(w.file);
        if (w.mirrorX) wave->setScaleX(-1);
        if (w.mirrorY) wave->setScaleY(-1);
        wave->setPosition(at);
        addToScene(wave, 14, board);
        wave->runAction(eng::Sequence::create({SpecialEfficiency::giftDirec(w.direction), eng::RemoveSelf::create()}));
    }
    AudioCtrl::playEffect("daojuchuizi.mp3");
    gift->runAction(eng::Sequence::create({
        eng::DelayTime::create(1.4f),
        eng::Spawn::create({SpecialEfficiency::giftDrop1(), flungOff(at)}),
        eng::RemoveSelf::create(),
    }));
    turnIntoGiftBlocks(row, col);

    // The strike is immediate; the animation only follows it.
    TerisBoardModel* model = TerisBoardModel::boardModel();
    // Boss kinds can turn up in several struck cells; the flag limits the damage to one call per
    // strike.
    bool bossStruck = false;
    for (int r = 0; r < model->rows; ++r)
        for (int c = 0; c < model->cols; ++c) {
            // Leaves a cross two cells wide. A gift at row 2, column 3 on an 8 by 8 board strikes
            // rows 2 and 3 and columns 3 and 4: 16 + 16 - 4 = 28 cells.
            if (r != row && r != row + 1 && c != col && c != col + 1) continue;
            TerisTileDefine* cell = model->cellAt(r, c);
            if (terisIsBossKind(cell->color)) {
                // The first boss in the list takes the hits, whichever boss cell was reached, and
                // boss cells keep their state.
                if (!bossStruck) damageFirstBoss(2);
                bossStruck = true;
            } else {
                cell->state = kStateEmpty;
            }
        }
    settle(board);
}

// --- dynamite ------------------------------------------------------------------------------

void TerisBoardGift::dynamite(TerisBoard& board, eng::Sprite* gift, int row, int col) {
    dynamiteFuse(board, gift);
    // Runs beside the sequence below. Clearing the children at 0.7 s takes away the body, bar and
    // spark that dynamiteFuse added.
    gift->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.7f),
        eng::CallFuncN::create([](eng::Node* self) { self->removeAllChildren(); }), // the fuse has burnt
        SpecialEfficiency::giftTurn3(),
    }));
    // The steps before the burst take 0.4 + 0.3 + 4 x 0.02 + 0.2 + 0.2 = 1.18 s, close to the 1.2
    // s that the debris and the model's blast wait. Change one of these times and the others have
    // to follow. The four small turns add up to zero.
    gift->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.4f),
        eng::ScaleTo::create(0.3f, 0.8f),
        eng::RotateBy::create(0.02f, 10),
        eng::RotateBy::create(0.02f, -10),
        eng::RotateBy::create(0.02f, -10),
        eng::RotateBy::create(0.02f, 10),
        eng::DelayTime::create(0.2f),
        eng::ScaleTo::create(0.2f, 1.5f),
        eng::Spawn::create({SpecialEfficiency::levelLimBoom(),
                            eng::CallFunc::create([] { AudioCtrl::playEffect("daojutnt.mp3"); })}),
        eng::RemoveSelf::create(),
    }));

    const eng::Vec2 at = gift->getPosition();
    const float w = gift->getContentSize().width;
    // Three pieces on each side: for a gift 150 wide they start 60 to the left and right of its
    // centre.
    for (int side : {-1, 1})
        for (int i = 0; i < 3; ++i) {
            eng::Sprite* debris = frameSprite("ic_41.png");
            debris->setPosition(at.x + side * w / 2.5f, at.y);
            debris->runAction(eng::Sequence::create({
                eng::DelayTime::create(1.2f),
                eng::Spawn::create({SpecialEfficiency::explosiveBroken(), flungOff(debris->getPosition())}),
                eng::RemoveSelf::create(), // flung off the screen
            }));
            addToScene(debris, 16, board);
        }
    // Done at once, though the blast comes 1.2 s later; in between these cells already count as
    // gift blocks.
    turnIntoGiftBlocks(row, col);

    TerisBoard* self = &board; // the action dies with the board
    board.runAction(eng::Sequence::create({
        eng::DelayTime::create(1.2f),
        eng::CallFunc::create([self, row, col] { dynamiteBlast(*self, row, col); }),
    }));
}

void TerisBoardGift::dynamiteFuse(TerisBoard& board, eng::Sprite* gift) {
    const eng::Size size = gift->getContentSize();
    const float w = size.width, h = size.height;

    eng::Sprite* body = frameSprite("e_explosive4.png");
    body->setContentSize(size);
    body->setPosition(w / 2, h / 2);
    // The fuse parts are children of the gift, placed in its own coordinates, so they move and
    // disappear with it. The negative order puts the body behind the gift.
    gift->addChild(body, -1);

    eng::ProgressBar* bar = eng::ProgressBar::create("e_explosive5.png", 100);
    if (!bar) bar = eng::ProgressBar::create();
    bar->setPercent(100);
    bar->setDirection(eng::ProgressBar::Direction::Right);
    bar->setScale(-0.9f, 0.9f); // mirrored, at 0.9
    bar->setPosition(w / 2.3f, h / 1.15f);
    gift->addChild(bar, 2);

    eng::Sprite* spark = frameSprite("e_explosive3.png");
    spark->setScale(0.7f);
    spark->setPosition(w / 3.05f, h / 1.01f);
    gift->addChild(spark, 3);
    spark->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(0.1f, 1.0f), eng::FadeTo::create(0.1f, 200)}),
        eng::Spawn::create({eng::ScaleTo::create(0.1f, 0.7f), eng::FadeTo::create(0.1f, 255)}),
    })));

    // The schedule belongs to the board and can still fire after the gift's children are gone,
    // hence the weak references.
    eng::Weak<eng::ProgressBar> weakBar(bar);
    eng::Weak<eng::Sprite> weakSpark(spark);
    board.schedule(
        [weakBar, weakSpark, w, h](float) {
            eng::ProgressBar* b = weakBar.get();
            if (!b) return;
            // Each tick takes 10 off, so the bar is empty after ten ticks, about 0.2 s; max keeps
            // a further tick from going below 0.
            b->setPercent(std::max(0.0f, b->getPercent() - 10));
            // The spark stops once the bar is empty: it moves on nine ticks, in all w / 5 to the
            // right and 9h / 40 down.
            if (b->getPercent() > 0)
                if (eng::Sprite* s = weakSpark.get()) s->setPosition(s->getPosition() + eng::Vec2(w / 45, -h / 40));
        },
        0.02f, 10, 0, "off");
}

void TerisBoardGift::dynamiteBlast(TerisBoard& board, int row, int col) {
    TerisBoardModel::setShockScreen(1.0f);
    TerisBoardModel* model = TerisBoardModel::boardModel();
    bool bossStruck = false;
    // The gift's own cells plus a ring of one make 4 by 4. For a gift at (0, 0) just rows and
    // columns 0 to 2 exist, so nine cells are struck.
    for (int i = row - 1; i <= row + 2; ++i)
        for (int j = col - 1; j <= col + 2; ++j) {
            TerisTileDefine* cell = model->cellAt(i, j);
            if (!cell) continue;
            if (terisIsBossKind(cell->color)) {
                // Unlike the hammer, this hits the whole boss list, but once per blast however
                // many boss cells it reaches.
                if (!bossStruck) damageEveryBoss(2);
                bossStruck = true;
            } else {
                cell->state = kStateEmpty;
            }
            // Boss cells flash too, although they are not emptied.
            eng::Sprite* flash = frameSprite("ic_45.png");
            SpecialEfficiency::scaleSetting(flash);
            flash->setPosition(onScene(board.positionForGrid(i, j)));
            addToScene(flash, 2, board);
            // Removed once faded, so sixteen invisible flashes do not stay.
            flash->runAction(eng::Sequence::create({eng::FadeOut::create(1.0f), eng::RemoveSelf::create()}));
        }
    settle(board);
}

// --- boss damage -----------------------------------------------------------------------------

void TerisBoardGift::setBossDamage(BossDamage damage) {
    // Replaces the handler in use; an empty one brings back the plain counting in damageBoss.
    g_bossDamage = std::move(damage);
}

void TerisBoardGift::damageBoss(bossSp* boss, int hits) {
    // Filtered here, so a handler is not called with a null boss or with fewer than one hit.
    if (!boss || hits < 1) return;
    if (g_bossDamage) {
        g_bossDamage(boss, hits);
        return;
    }
    // Without a handler the hits are just tallied and announced.
    GameState::instance()->bossHits += hits;
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("getScore");
}

void TerisBoardGift::damageFirstBoss(int hits) {
    // A reference will do, since the list is not read again once the first boss has been picked.
    const std::vector<bossSp*>& bosses = GameState::instance()->bossSprites;
    if (!bosses.empty()) damageBoss(bosses.front(), hits);
}

void TerisBoardGift::damageEveryBoss(int hits) {
    // A copy: a boss's damage may change the list.
    const std::vector<bossSp*> bosses = GameState::instance()->bossSprites;
    // Each boss takes the full number of hits; they are not shared out.
    for (bossSp* boss : bosses) damageBoss(boss, hits);
}
