// The leave effects of the board view: pieces that break, drop, melt or fly
// to the goal bar, and the goal counting that goes with them.

#include "play/TerisBoard.h"

#include "app/AudioCtrl.h"
#include "board/TerisTileDefine.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisTile.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Plays how pieces leave the board and lowers the goal counts in GameState along the way. dropFunc
// asks needDropAction, then needParticleAction; each both counts a piece and tells which sort of
// effect it gets. upFunc flies a fresh copy of a tile to the goal icon, or hands it to dropFunc
// when that goal is already shown as met. limitBoomTikOpration breaks a bomb apart and passes a
// defused one on to upFunc. Score changes are announced through a custom event, for flights and
// melting ice only late in the animation.
constexpr const char* kScoreEvent = "getScore";

void dispatchScore() {
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent(kScoreEvent);
}

eng::Scene* runningScene() {
    return eng::Director::instance()->getRunningScene();
}

std::string tileFrame(int kind) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "ic_%d.png", kind);
    return frame;
}

eng::Sprite* spriteOfFrame(const std::string& frame) {
    if (eng::Sprite* s = SpecialEfficiency::createSpriteWithPlist(frame)) return s;
    return eng::Sprite::create(); // missing picture: the effect keeps its timing
}

// Effects on the scene need this, because a tile's position is relative to its parent. A node
// without a parent gives its own position unchanged.
eng::Vec2 worldPosition(const eng::Node* node) {
    const eng::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The 0.7 s flight off the board along a random tileBz path.
eng::ActionInterval* flungOff(const eng::Node* node, bool easeSineOut) {
    // The path is relative, so the node flies from wherever it stands when the move starts; the
    // present position is just passed to tileBz to shape the path.
    eng::ActionInterval* move = eng::BezierBy::create(0.7f, SpecialEfficiency::tileBz(node->getPosition()));
    return easeSineOut ? static_cast<eng::ActionInterval*>(eng::EaseSineOut::create(move)) : move;
}

// Four "ic_41.png" fragments of a bomb on the running scene (z-order 3),
// shaped like `like` at `world`; fragment i starts after delayOf() x 0.1 s.
template <class DelayIndex>
void bombFragments(const eng::Node* like, const eng::Vec2& world, int kind, DelayIndex delayOf) {
    // `like` is read during this call and not kept, so the caller may remove it right afterwards,
    // as dropFunc does.
    eng::Scene* scene = runningScene();
    if (!scene) return;
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* f = spriteOfFrame("ic_41.png");
        scene->addChild(f, 3);
        f->setPosition(world);
        f->setContentSize(like->getContentSize());
        f->setScale(like->getScaleX(), like->getScaleY());
        // delayOf runs once per fragment: a fixed value starts all four together, a random one
        // staggers them. A result of 3 waits 0.3 s.
        f->runAction(eng::Sequence::create({
            eng::DelayTime::create(delayOf() * 0.1f),
            eng::Spawn::create({SpecialEfficiency::levelTileBrokenNormal(3, kind), flungOff(f, true)}),
            eng::RemoveSelf::create(),
        }));
    }
}

bool isIceKind(int k) {
    return k == kTileDoubleIce || k == kTileIce || k == kTileFrozenDuck;
}

// Gate for the drop effects: a kind not listed here goes on to needParticleAction. A new kind has
// to be added here before a branch for it in dropFunc can be reached.
bool dropsOrBreaks(int k) {
    switch (k) {
    case 1: case 3: case 5: case 11: case 18: case 25: case 26: case 27:
    case 28: case 29: case 30: case 31: case 48:
        return true;
    default:
        return false;
    }
}

eng::FiniteTimeAction* pulse() {
    return eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.2f, 0.9f)});
}

} // namespace

// --- goal counting ----------------------------------------------------------------------

void TerisBoard::sparkLight(int which) {
    // The counts are not clamped and can pass below zero; upFunc tests for less than 1, which
    // covers that.
    GameState* gs = GameState::instance();
    if (which == 1) {
        --gs->taskLeft1;
        if (gs->nowLevel >= 1 && gs->nowLevel <= 3) dispatchScore();
    } else {
        --gs->taskLeft2;
    }
}

// Has a side effect: an accepted piece is counted, so ask once per piece. A piece that matches
// both goals counts for the first alone.
bool TerisBoard::needDropAction(const PieceList::value_type& entry) {
    const int k = entry.second;
    if (!dropsOrBreaks(k)) return false;
    GameState* gs = GameState::instance();
    if (terisTaskMatch(k, gs->taskType1)) sparkLight(1);
    else if (terisTaskMatch(k, gs->taskType2)) --gs->taskLeft2;
    return true;
}

// Counts as well. dropFunc calls it just for pieces that needDropAction refused, so none is
// counted by both.
bool TerisBoard::needParticleAction(const PieceList::value_type& entry) {
    if (!isIceKind(entry.second)) return false;
    GameState* gs = GameState::instance();
    // Any ice kind counts for any ice task.
    if (isIceKind(gs->taskType1)) sparkLight(1);
    else if (isIceKind(gs->taskType2)) --gs->taskLeft2;
    return true;
}

// --- leave effects -------------------------------------------------------------------------

void TerisBoard::dropFunc(const PieceList& pieces, bool sweep) {
    GameState* gs = GameState::instance();
    // At least 1, because the random number below is taken modulo n.
    const int n = boardDim() > 0 ? boardDim() : 1;
    for (const auto& entry : pieces) {
        eng::Sprite* p = entry.first;
        const int k = entry.second;
        const int r = std::rand();
        if (needDropAction(entry)) {
            // A random step spreads the starts: with a boardDim of 8, g runs from 0 to 7 and a
            // delay of g * 0.08 reaches 0.56 s.
            int g = r % n;
            if (sweep) {
                // Swept pieces of one branch start together: 5 steps of 0.08 s make 0.4 s, or 0.5
                // s where the step is 0.1.
                g = 5;
                p->setLocalZOrder(100);
            }
            // The order of the branches matters: this test comes before the goal test, so a block
            // breaks and is tallied even when blocks are a goal.
            if (k == kTileBlock) {
                p->runAction(eng::Sequence::create({
                    eng::DelayTime::create(g * 0.08f),
                    eng::CallFuncN::create([](eng::Node* self) { self->setLocalZOrder(20); }),
                    eng::Spawn::create({SpecialEfficiency::levelTileBrokenNormal(7, 1), flungOff(p, true)}),
                    eng::RemoveSelf::create(),
                }));
                // Both tallies rise when the effect is set up, not when the piece is gone.
                ++gs->collectCount;
                ++gs->wheelCharge;
                if (gs->missionType == 1) dispatchScore();
            } else if ((k == gs->taskType1 || k == gs->taskType2) && !giftFired && !sweep) {
                // Already counted; it vanishes where it was.
                p->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::RemoveSelf::create()}));
            } else if (k == 9 || k == kTileLightning) {
                p->removeFromParent();
            } else if (k == kTileBomb || k == kTileBombTwoLocks || k == kTileBombOneLock) {
                // The fragments take their size and place from p, so they must be made before it
                // is removed. All four share the delay g.
                bombFragments(p, worldPosition(p), k, [g] { return g; });
                p->removeAllChildren();
                p->removeFromParent();
            } else if (k == kTileChangeA || k == kTileChangeB || k == kTileChangeC) {
                p->runAction(eng::Sequence::create({
                    eng::DelayTime::create(g * 0.1f),
                    eng::Spawn::create({SpecialEfficiency::levelTrafficLightAc(k), flungOff(p, true)}),
                    eng::RemoveSelf::create(),
                }));
            } else if (k == kTileOverlay) {
                // Removed once shrunk: an invisible piece would stay on the board.
                p->runAction(eng::Sequence::create({eng::ScaleTo::create(0.5f, 0.0f), eng::RemoveSelf::create()}));
            } else {
                p->runAction(eng::Sequence::create({
                    eng::DelayTime::create(g * 0.08f),
                    eng::Spawn::create({SpecialEfficiency::levelTileDrop(k), flungOff(p, false)}),
                    eng::RemoveSelf::create(),
                }));
            }
        } else if (needParticleAction(entry)) {
            eng::Scene* scene = runningScene();
            eng::ParticleSystem* ps = SpecialEfficiency::levelParticleNomal(2);
            // The piece's action may run after the particle system has gone; the weak reference
            // then skips the restart.
            eng::Weak<eng::ParticleSystem> weakPs(ps);
            if (scene && ps) {
                scene->addChild(ps, 3);
                // Held back until the piece's own sequence restarts it, so that the particles
                // begin with the fade.
                ps->stopSystem();
                ps->setPosition(worldPosition(p));
            }
            // The score event comes at 1.2 s, after the 0.2 s fade and the 1 s wait.
            p->runAction(eng::Sequence::create({
                eng::CallFunc::create([weakPs] {
                    if (eng::ParticleSystem* s = weakPs.get()) s->resetSystem();
                }),
                eng::FadeOut::create(0.2f),
                eng::DelayTime::create(1.0f),
                eng::CallFunc::create([] { dispatchScore(); }),
                eng::RemoveSelf::create(),
            }));
        }
    }
}

// --- goal flight -------------------------------------------------------------------------

eng::Vec2 TerisBoard::goalIconPosition(const std::string& icon) const {
    eng::Vec2 world;
    // A locator set from outside goes first; if it returns false, the icon is looked up by name on
    // the scene.
    if (goalIconLocator_ && goalIconLocator_(icon, world)) return world;
    eng::Director* director = eng::Director::instance();
    if (eng::Scene* scene = director->getRunningScene()) {
        if (eng::Node* layout = scene->getChildByName("kelpoCsb")) {
            eng::Node* bar = layout->getChildByName("top_bg");
            if (!bar) bar = layout->findDescendantByName("top_bg");
            if (bar) {
                eng::Node* target = bar->getChildByName(icon);
                if (!target) target = bar->findDescendantByName(icon);
                // The icon was found below the bar, so it has a parent to convert through.
                if (target) return target->getParent()->convertToWorldSpace(target->getPosition());
            }
        }
    }
    // No goal bar on screen: aim at the top centre, where it sits.
    const eng::Vec2 o = director->getVisibleOrigin();
    // With origin (0, 0) and a visible size of 640 by 960 this gives (320, 960).
    const eng::Size v = director->getVisibleSize();
    return {o.x + v.width / 2, o.y + v.height};
}

void TerisBoard::upFunc(TerisTile* tile, int kind) {
    eng::Scene* scene = runningScene();
    if (!scene || !tile) return;
    GameState* gs = GameState::instance();
    const int k = kind;

    // A separate piece flies, so the flight does not depend on the tile staying as it is. It
    // starts invisible and is shown after 0.5 s.
    eng::Sprite* piece = spriteOfFrame(tileFrame(k));
    piece->setOpacity(0);
    piece->setPosition(worldPosition(tile));
    scene->addChild(piece, 5);

    const char* icon = nullptr;
    if (terisTaskMatch(k, gs->taskType1)) {
        // With the mark on the scene and nothing left to collect, the piece falls instead of
        // flying. It has to be made visible first, and sweep is true so that dropFunc does not
        // merely let it vanish as a counted goal piece.
        if (scene->getChildByName("leftDui") && gs->taskLeft1 < 1) {
            piece->setOpacity(255);
            dropFunc({{piece, k}}, true);
            return;
        }
        // The count falls now, before the flight; the glow's score event follows later.
        sparkLight(1);
        icon = gs->missionType == 2 ? "x1Logo" : "x3Logo";
    } else if (terisTaskMatch(k, gs->taskType2)) {
        if (scene->getChildByName("rightDui") && gs->taskLeft2 < 1) {
            piece->setOpacity(255);
            dropFunc({{piece, k}}, true);
            return;
        }
        --gs->taskLeft2;
        icon = "x3Logo1";
    } else {
        piece->removeFromParent(); // not a goal kind: nothing flies
        return;
    }
    const eng::Vec2 target = goalIconPosition(icon);

    eng::FiniteTimeAction* kindPulse = nullptr;
    if (k == kTileBomb) {
        // The digit is hidden for the same 0.5 s as the piece, so both appear together. If its
        // picture is missing, the bomb flies without a digit.
        if (eng::Sprite* digit = SpecialEfficiency::createSpriteWithPlist("5.png")) {
            const eng::Size cs = piece->getContentSize();
            digit->setPosition(cs.width / 2, cs.height / 2);
            digit->setOpacity(0);
            piece->addChild(digit, 2);
            digit->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f),
                                                    eng::CallFuncN::create([](eng::Node* d) { d->setOpacity(255); })}));
        }
        kindPulse = pulse();
    } else if (k == kTileLightning) {
        piece->setSpriteFrame("ic_19.png");
        kindPulse = pulse();
    } else if (k == kTileDuck) {
        kindPulse = SpecialEfficiency::levelTileUp(3);
        AudioCtrl::playEffect("duck.mp3");
    } else {
        piece->setSpriteFrame(tileFrame(k));
        kindPulse = pulse();
    }

    // Flight time of 0.5, 0.6 or 0.7 s. The glow below uses the same x, which keeps the two in
    // step.
    const float x = (std::rand() % 3) * 0.1f + 0.5f;
    // Each call makes one 0.1 s step with its own sound; the four used below bounce the piece at
    // the goal for 0.4 s.
    auto jump = [](float scale, uint8_t opacity) {
        return eng::Spawn::create({eng::ScaleTo::create(0.1f, scale), eng::FadeTo::create(0.1f, opacity),
                                   eng::CallFunc::create([] { AudioCtrl::playEffect("jump.mp3"); })});
    };
    // The wait and the growth take 0.5 s each, so the flight starts at 1 s. The 0.4 s pulse is
    // shorter than x, so with it the piece lands at 1 s plus x.
    piece->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.5f),
        eng::CallFuncN::create([k](eng::Node* self) {
            // The later fades to 200 and 255 bring the ice into view once it has reached the goal.
            if (k != kTileIce) self->setOpacity(255); // single ice flies invisibly
        }),
        eng::ScaleTo::create(0.5f, 1.2f),
        eng::Spawn::create({
            eng::ScaleTo::create(x, 0.7f),
            kindPulse,
            eng::EaseCubicIn::create(eng::BezierBy::create(x, SpecialEfficiency::tileBzUp(piece->getPosition(), target))),
        }),
        jump(1.0f, 200), jump(0.7f, 255), jump(1.0f, 200), jump(0.7f, 255),
        eng::FadeOut::create(0.2f),
        eng::CallFuncN::create([](eng::Node* self) { self->removeAllChildren(); }),
        eng::RemoveSelf::create(),
    }));

    eng::Sprite* glow = eng::Sprite::create("a_guang.png");
    if (!glow) glow = eng::Sprite::create();
    glow->setPosition(target);
    glow->setOpacity(0);
    scene->addChild(glow, 5);
    // For x = 0.5 the glow shows at 1.3 s, has grown by 1.6 s and then bursts with the score
    // event. A pulsing piece lands at 1.5 s, so the event comes 0.1 s after it.
    glow->runAction(eng::Sequence::create({
        eng::DelayTime::create(x + 0.8f),
        eng::CallFuncN::create([](eng::Node* self) { self->setOpacity(255); }),
        eng::ScaleTo::create(0.3f, 2.0f),
        eng::Spawn::create({eng::ScaleTo::create(0.4f, 4.0f), eng::FadeOut::create(0.4f),
                            eng::CallFunc::create([] { dispatchScore(); })}),
        eng::RemoveSelf::create(), // faded out; nothing left to show
    }));
}

// --- countdown bomb leaving the board ------------------------------------------------------------

void TerisBoard::limitBoomTikOpration(eng::Sprite*, TerisTile* tile) {
    eng::Scene* scene = runningScene();
    if (!scene || !tile) return;
    eng::Sprite* bomb = spriteOfFrame("ic_25.png");
    // The fragments copy this size, so it is set before they are made.
    bomb->setContentSize(eng::Size(75, 75));
    bomb->setPosition(worldPosition(tile));
    scene->addChild(bomb, 11);

    const eng::Node* tex = tile->getChildByName(TerisTile::kCounter);
    // A tile without a counter is treated as still holding the start value. Tag 0 is what
    // afterPlacement sets when a bomb runs out.
    const int left = tex ? tex->getTag() : TerisTile::kCounterStart;

    const int n = boardDim() > 0 ? boardDim() : 1;
    // Each fragment draws its own random delay, unlike the shared one in dropFunc.
    bombFragments(bomb, bomb->getPosition(), kTileBomb, [n] { return std::rand() % n; });

    bomb->runAction(eng::Sequence::create({SpecialEfficiency::levelLimBoom(), eng::RemoveSelf::create()}));
    AudioCtrl::playEffect("zhadanbaozha.mp3");
    if (left != 0) {
        // Defused before it went off: only the fragments and the flight show.
        upFunc(tile, kTileBomb);
        // Removing the bomb also ends the explosion just started on it. upFunc flies nothing if
        // bombs are not a goal.
        bomb->removeFromParent();
    }
}
