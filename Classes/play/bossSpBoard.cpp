// The boss breaking apart, and the bosses of a level: building them over
// their anchor tiles and passing a step's line hits on to them.

#include "play/bossSp.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisBoard.h"
#include "play/TerisTile.h"

#include <cstdlib>
#include <vector>

void bossSp::runSuccessAction() {
    if (broken_) return;
    broken_ = true;
    stopAllActions();
    unscheduleAllCallbacks();
    eng::Audio::backend().stopAll();
    removeAllChildren();
    if (type_ == kTypePig) {
        breakPig();
        runAction(eng::Sequence::create({SpecialEfficiency::levelCoinBreak(), eng::RemoveSelf::create()}));
    } else {
        runAction(eng::Sequence::create(
            {eng::Spawn::create({SpecialEfficiency::phonograph(),
                                 eng::EaseSineOut::create(eng::BezierBy::create(0.7f, SpecialEfficiency::tileBz(getPosition())))}),
             eng::RemoveSelf::create()}));
    }
}

void bossSp::breakPig() {
    eng::Node* parent = getParent();
    if (!parent) return;
    for (int k = 0; k < 6; ++k) {
        eng::Sprite* piece = eng::Sprite::create("PigBroken.png");
        if (!piece) return;
        piece->setPosition(getPosition());
        piece->setScale(getScaleX(), getScaleY()); // as large as the boss on this board
        parent->addChild(piece, kBoardZOrder);
        const float delay = float(std::rand() % 6) * 0.08f;
        const float angle = float(std::rand() % 40 - 40);
        piece->runAction(eng::Sequence::create(
            {eng::DelayTime::create(delay),
             eng::Spawn::create({SpecialEfficiency::levelBossSuccessCreate(), eng::RotateTo::create(1.5f, angle),
                                 eng::BezierBy::create(1.5f, SpecialEfficiency::tileBz(piece->getPosition()))}),
             eng::RemoveSelf::create()}));
    }
}

// --- the bosses of a level ------------------------------------------------------------

bossSp* bossSp::createOnBoard(TerisBoard* board, int type, eng::Node* tile) {
    if (!board || !tile) return nullptr;
    bossSp* boss = create(type, tile);
    if (!boss) return nullptr;
    board->addChild(boss, kBoardZOrder);
    boss->setScale(tile->getScaleX(), tile->getScaleY());
    boss->runStartAction();
    return boss;
}

void bossSp::buildBosses(TerisBoard* board) {
    GameState* gs = GameState::instance();
    if (gs->bossCells.empty()) return;
    if (board) board->updateTiles(); // the anchors' tile views must exist
    const int n = gs->boardSize;
    for (const auto& entry : gs->bossCells) {
        const int x = int(entry.first.x), y = int(entry.first.y);
        gs->bossColumns.push_back(x);
        gs->bossColumns.push_back(x - 1);
        gs->bossRows.push_back(y);
        gs->bossRows.push_back(y + 1);
        if (!board || x < 0 || y < 0 || x >= n || y >= n) continue;
        eng::Node* tile = board->getChildByTag(TerisBoard::kTileTagBase + x + y * n);
        if (bossSp* boss = createOnBoard(board, entry.second, tile)) gs->bossSprites.push_back(boss);
    }
}

void bossSp::hitAll(int hits) {
    if (hits < 1) return;
    // A copy: a boss may leave the list while the hits are handed out.
    const std::vector<bossSp*> bosses = GameState::instance()->bossSprites;
    for (bossSp* boss : bosses) {
        boss->runBreakAction(hits);
        boss->setStayTime(0);
    }
}

void bossSp::stayAll() {
    const std::vector<bossSp*> bosses = GameState::instance()->bossSprites;
    for (bossSp* boss : bosses) boss->addStaytime();
}

void bossSp::breakAll() {
    const std::vector<bossSp*> bosses = GameState::instance()->bossSprites;
    for (bossSp* boss : bosses) boss->runSuccessAction();
}

void bossSp::removeAll() {
    // Each boss takes itself off the list when it goes.
    const std::vector<bossSp*> bosses = GameState::instance()->bossSprites;
    for (bossSp* boss : bosses) boss->removeFromParent();
}

// --- the play scene's boss hooks ---------------------------------------------------------
// Installed once at load time, where the play scene is part of the build.

#if __has_include("play/levelPlayScene.h")
#include "play/levelPlayScene.h"

void bossSp::installHooks() {
    levelPlayScene::Hooks& h = levelPlayScene::hooks();
    h.createBoss = [](levelPlayScene& scene, int type, TerisTile* tile) -> bossSp* {
        return bossSp::createOnBoard(scene.board, type, tile);
    };
    h.bossesHit = [](levelPlayScene&, int hits) { bossSp::hitAll(hits); };
    h.bossesStay = [](levelPlayScene&) { bossSp::stayAll(); };
    h.bossesDefeated = [](levelPlayScene&) { bossSp::breakAll(); };
    h.bossesRemove = [](levelPlayScene&) { bossSp::removeAll(); };
}

namespace {
[[maybe_unused]] const bool kBossHooksInstalled = (bossSp::installHooks(), true);
} // namespace
#else
void bossSp::installHooks() {}
#endif
