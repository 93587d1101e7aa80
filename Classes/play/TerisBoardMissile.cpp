// The missile gift: six missiles at six distinct random cells.

#include "play/TerisBoardGift.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "board/TerisBoardModel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/Sprite.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisBoard.h"
#include "play/TerisBoardGiftFx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

using namespace giftfx;

namespace {

constexpr int kMissiles = 6;
constexpr float kPi = 3.14159265358979f;

// Exact float comparison is enough here, since both coordinates are whole row and column numbers
// stored as floats.
bool sameCell(const eng::Vec2& a, const eng::Vec2& b) {
    return a.x == b.x && a.y == b.y;
}

// Distinct cells of the lists that lie on an n x n board.
long long distinctOnBoard(int n, const TerisBoardGift::Cells& a, const TerisBoardGift::Cells& b) {
    // The set counts a cell once even if both lists hold it, and entries off the board are
    // skipped. Without either rule the free room would come out too small.
    std::set<std::pair<float, float>> seen;
    for (const auto* list : {&a, &b})
        for (const eng::Vec2& p : *list)
            if (p.x >= 0 && p.y >= 0 && p.x < n && p.y < n) seen.insert({p.x, p.y});
    return static_cast<long long>(seen.size());
}

} // namespace

// The model work is all done within this call: the missiles are created, the gift's cells emptied
// and the board refreshed before the first flight begins. Only the gift sprite lingers, turning
// for 1.6 s before it is flung off and removed.
void TerisBoardGift::missile(TerisBoard& board, eng::Sprite* gift, int row, int col) {
    gift->runAction(SpecialEfficiency::giftTurn2());
    gift->runAction(eng::Sequence::create({
        eng::DelayTime::create(1.6f),
        eng::Spawn::create({SpecialEfficiency::giftDrop2(), flungOff(gift->getPosition())}),
        eng::RemoveSelf::create(),
    }));
    turnIntoGiftBlocks(row, col);
    // Serves both as the list of cells no missile may aim at and as the list emptied below. A gift
    // at (2, 3) gives (2, 3), (2, 4), (3, 3) and (3, 4).
    const Cells own = {eng::Vec2(row, col), eng::Vec2(row, col + 1), eng::Vec2(row + 1, col), eng::Vec2(row + 1, col + 1)};
    killRadomTileToNone(board, gift->getPosition(), own);
    TerisBoardModel* model = TerisBoardModel::boardModel();
    for (const eng::Vec2& c : own)
        if (TerisTileDefine* cell = model->cellAt(static_cast<int>(c.x), static_cast<int>(c.y))) cell->state = kStateEmpty;
    settle(board);
}

// --- targets -------------------------------------------------------------------------------

void TerisBoardGift::checkIsExist(eng::Vec2& point, const Cells& chosen, const Cells& exclude) {
    const int n = GameState::instance()->boardSize;
    // Also keeps the rand() % n below from dividing by zero.
    if (n < 1) return;
    // No free cell left: redrawing would never end.
    if (distinctOnBoard(n, chosen, exclude) >= static_cast<long long>(n) * n) return;
    // The incoming point is tested before anything is drawn, so a point that is already free is
    // kept and uses up no further rand() calls.
    for (;;) {
        auto equal = [&point](const eng::Vec2& p) { return sameCell(p, point); };
        if (std::none_of(exclude.begin(), exclude.end(), equal) && std::none_of(chosen.begin(), chosen.end(), equal))
            return;
        point.x = static_cast<float>(std::rand() % n);
        point.y = static_cast<float>(std::rand() % n);
    }
}

TerisBoardGift::Cells TerisBoardGift::chooseTargets(const Cells& exclude) {
    Cells chosen;
    const int n = GameState::instance()->boardSize;
    if (n < 1) return chosen;
    // Capping the count by the free cells means each draw below has somewhere to go. On a 3 x 3
    // board with the whole gift on it, room is 9 - 4 = 5, so five missiles fly.
    const long long room = static_cast<long long>(n) * n - distinctOnBoard(n, exclude, {});
    const int count = static_cast<int>(std::min<long long>(kMissiles, room));
    for (int k = 0; k < count; ++k) {
        eng::Vec2 t;
        t.x = static_cast<float>(std::rand() % n); // the row first
        t.y = static_cast<float>(std::rand() % n);
        checkIsExist(t, chosen, exclude);
        chosen.push_back(t);
    }
    // Sorting waits until all draws are made, so launch number k follows the row: the lowest row
    // index is attacked first. Targets in the same row come in no fixed order.
    std::sort(chosen.begin(), chosen.end(), compByme);
    return chosen;
}

// --- launch and hit ------------------------------------------------------------------------

void TerisBoardGift::killRadomTileToNone(TerisBoard& board, const eng::Vec2& from, const Cells& exclude) {
    const Cells targets = chooseTargets(exclude);
    for (size_t k = 0; k < targets.size(); ++k) launchMissile(board, from, targets[k], static_cast<int>(k));
}

void TerisBoardGift::launchMissile(TerisBoard& board, const eng::Vec2& from, const eng::Vec2& target, int k) {
    const float f = 0.2f * k;
    const float lift = eng::Director::instance()->getVisibleSize().height - from.y + 200 * g_scaleForContent;
    // k = 0 leaves to the left, then every 30 degrees clockwise over the top.
    const float a = 30.0f * k * kPi / 180;
    // The take-off offset has length lift. k = 0 gives (-lift, 0), k = 3 gives a = 90 degrees and
    // so (0, lift), and k = 5 gives about (0.87 lift, 0.5 lift).
    const eng::Vec2 takeOff(-lift * std::cos(a), lift * std::sin(a));
    const int row = static_cast<int>(target.x), col = static_cast<int>(target.y);
    // The aim is fixed at launch; the dive does not follow a board or scene that moves afterwards.
    const eng::Vec2 aim = onScene(board.positionForGrid(row, col));

    eng::Sprite* missile = frameSprite("daodan.png");
    missile->setPosition(from);
    missile->setScale(0);
    missile->setRotation(90.0f + 30.0f * k);
    addToScene(missile, 11, board);
    const eng::Size ms = missile->getContentSize();

    eng::Sprite* fumes = frameSprite("fumes.png");
    // The lower end of the picture leads in flight, so a point at 1.4 times its height lies behind
    // the tail.
    fumes->setPosition(0.5f * ms.width, 1.4f * ms.height);
    fumes->setScale(2);
    fumes->setOpacity(230);
    missile->addChild(fumes, -1);
    fumes->runAction(eng::Sequence::create({eng::DelayTime::create(f), SpecialEfficiency::daodanyanwu()}));

    eng::Node* streak = eng::MotionStreak::create(0.2f, 0.1f, 40, eng::Color3B{255, 255, 255}, "steak.png");
    if (!streak) streak = eng::Node::create(); // no trail picture: the exhaust still moves
    streak->setPosition(from);
    addToScene(streak, 10, board);
    // The missile removes itself at f + 1.6 s, before the streak goes at f + 1.8 s, so the
    // streak's callback must cope with both sprites being gone.
    eng::Weak<eng::Sprite> weakMissile(missile), weakFumes(fumes);
    char key[32];
    std::snprintf(key, sizeof key, "m_pMoStar%d", k);
    // Each tick moves the exhaust closer to the missile; 36 ticks add up to just over half the
    // missile's height.
    const float drop = ms.height / 70;
    streak->schedule(
        [streak, weakMissile, weakFumes, drop](float) {
            if (eng::Sprite* fu = weakFumes.get()) fu->setPositionY(fu->getPosition().y - drop);
            if (eng::Sprite* m = weakMissile.get()) streak->setPosition(m->getPosition());
        },
        0.04f, 36, f, key);
    // Once its trail has followed the whole flight and faded.
    streak->runAction(eng::Sequence::create({eng::DelayTime::create(f + 1.8f), eng::RemoveSelf::create()}));

    eng::Weak<TerisBoard> owner(&board);
    missile->runAction(eng::Sequence::create({
        eng::DelayTime::create(f),
        eng::ScaleTo::create(0.3f, 1),
        eng::ScaleTo::create(0.05f, 1, 0.7f),
        eng::ScaleTo::create(0.05f, 1, 1),
        eng::Spawn::create({eng::EaseCubicOut::create(eng::MoveBy::create(0.5f, takeOff)),
                            eng::CallFunc::create([] { AudioCtrl::playEffect("daojudaodanqifei.mp3"); })}),
        eng::CallFuncN::create([aim](eng::Node* self) {
            // atan2(dx, dy) is the clockwise angle from straight up, and the added 180 turns the
            // lower end towards the aim. For an aim straight below, 180 + 180 = 360 leaves the
            // picture upright, leading with its lower end.
            const eng::Vec2 p = self->getPosition();
            self->setRotation(std::atan2(aim.x - p.x, aim.y - p.y) * 180 / kPi + 180);
        }),
        eng::EaseExponentialIn::create(eng::MoveTo::create(0.5f, aim)),
        eng::CallFuncN::create([owner, row, col](eng::Node* self) {
            TerisBoard* b = owner.get();
            if (b && b->isRunning()) missileHit(*b, self, row, col);
        }),
        eng::DelayTime::create(0.2f),
        eng::CallFunc::create([weakFumes] {
            if (eng::Sprite* fu = weakFumes.get()) fu->setOpacity(0);
        }),
        eng::RemoveSelf::create(),
    }));
    missile->runAction(eng::Sequence::create({eng::DelayTime::create(f + 0.3f), eng::ScaleTo::create(0.4f, 1.2f),
                                              eng::ScaleTo::create(0.4f, 1)}));
    missile->runAction(eng::Sequence::create({eng::DelayTime::create(f + 0.5f), SpecialEfficiency::daodanAni()}));
}

// Looks the cell up at impact, not at launch, because other missiles or effects may have changed
// it during the flight.
void TerisBoardGift::missileHit(TerisBoard& board, eng::Node* missile, int row, int col) {
    TerisTileDefine* cell = TerisBoardModel::boardModel()->cellAt(row, col);
    if (cell && terisIsBossKind(cell->color)) {
        // A boss cell keeps its state and the board is not refreshed; only the damage is passed
        // on.
        damageEveryBoss(1);
    } else {
        if (cell) cell->state = kStateEmpty;
        AudioCtrl::playEffect("daojudaodandiaoluo.mp3");
        settle(board);
    }
    // Missile and blast are both added to the running scene, so the position carries over without
    // conversion.
    eng::Sprite* blast = frameSprite("ic_41.png");
    blast->setPosition(missile->getPosition());
    addToScene(blast, 10, board);
    blast->runAction(eng::Sequence::create({SpecialEfficiency::daodanFire(), eng::DelayTime::create(0.1f),
                                            eng::RemoveSelf::create()}));
}
