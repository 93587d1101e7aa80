// The boss view: look, placement, tap bounce, idle reminder and damage.
// Breaking apart and the level helpers are in bossSpBoard.cpp.

#include "play/bossSp.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisBoard.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Draws the boss, decorates and places it, and turns taps, idle steps and damage into animation.
// init checks its input, then initBossInfo adds the type's extra pictures and sets the position,
// and initTouchBt adds the tap button. Damage enters through runBreakAction, which creates the
// coins and glows and hands each coin to startCoin; a coin's flight ends up in countHit, the place
// where GameState::bossHits rises. The idle reminder stops the actions on the boss itself, so work
// that must survive it runs on child nodes or as scheduled callbacks. Once broken_ is set, taps,
// reminders and new damage are ignored.
constexpr int kBounceTag = 0xB05; // the tap bounce, so a second tap restarts it

// The pattern must hold exactly one %d: "boss%d.png" with 2 gives "boss2.png". Text beyond 63
// characters is cut off, not overrun.
std::string numbered(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// A picture of the boss, centred on it at z-order z.
eng::Sprite* addCentred(eng::Node* boss, const std::string& file, int z, const char* name = nullptr) {
    eng::Sprite* s = eng::Sprite::create(file);
    if (!s) return nullptr;
    // Children are placed in the boss's own coordinates, so half its content size is its centre
    // whatever the boss's scale or place on the board.
    const eng::Size cs = boss->getContentSize();
    s->setPosition(cs.width / 2, cs.height / 2);
    if (name) boss->addChild(s, z, name);
    else boss->addChild(s, z);
    return s;
}

// The blink of a coin on arrival: A, B, A, B.
eng::FiniteTimeAction* arrivalBlink() {
    // Each call builds new actions, so no action object appears twice in the sequence. Four steps
    // of 0.1 s take 0.4 s and end at scale 0.7 with full opacity.
    auto a = [] { return eng::Spawn::create({eng::ScaleTo::create(0.1f, 1.0f), eng::FadeTo::create(0.1f, 200)}); };
    auto b = [] { return eng::Spawn::create({eng::ScaleTo::create(0.1f, 0.7f), eng::FadeTo::create(0.1f, 255)}); };
    return eng::Sequence::create({a(), b(), a(), b()});
}

} // namespace

bossSp* bossSp::create(int type, eng::Node* anchor) { return eng::createObject<bossSp>(type, anchor); }

bool bossSp::init(int type, eng::Node* anchor) {
    // The type also picks the picture file names, so it is checked before the first one is built.
    if ((type != kTypePig && type != kTypePhonograph) || !anchor) return false;
    if (!initWithFile(numbered("boss%d.png", type))) return false;
    type_ = type;
    anchor_ = anchor;
    initBossInfo();
    initTouchBt(anchor);
    return true;
}

bossSp::~bossSp() {
    auto& list = GameState::instance()->bossSprites;
    // A boss that was never listed, such as one whose init failed, matches nothing here and leaves
    // the list as it was.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void bossSp::initBossInfo() {
    setTexture(numbered("boss%d.png", type_));
    if (type_ == kTypePig) {
        // At -2 the picture lies below the coins, which runBreakAction adds at -1.
        addCentred(this, numbered("boss%d_s.png", 1), -2);
    } else {
        if (eng::Sprite* horn = addCentred(this, numbered("boss%d_s.png", 2), 2, kHorn)) {
            // One round takes 1.2 s and ends at scale 1.0, so the loop repeats without a jump. It
            // runs on the horn, out of reach of the stopAllActions in runThreeAction.
            horn->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::ScaleTo::create(0.3f, 1.02f), eng::ScaleTo::create(0.3f, 1.0f),
                 eng::ScaleTo::create(0.3f, 0.98f), eng::ScaleTo::create(0.3f, 1.0f)})));
        }
        if (eng::Sprite* disc = addCentred(this, numbered("boss%d_ss.png", 2), 1)) {
            disc->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.8f, 360)));
            // The first sound plays after 2 s, the second 5 s later, at 7 s.
            disc->runAction(eng::Sequence::create(
                {eng::DelayTime::create(2), eng::CallFunc::create([] { AudioCtrl::playEffect("liushengji1.mp3"); }),
                 eng::DelayTime::create(5), eng::CallFunc::create([] { AudioCtrl::playEffect("liushengjiRota.mp3"); })}));
        }
        // The repeats are a scheduled callback, not an action, so runThreeAction does not end
        // them; runSuccessAction does, by unscheduling the boss's callbacks.
        schedule([](float) { AudioCtrl::playEffect("liushengjiRota.mp3"); }, 19, 100, 0, kRotaSchedule);
    }

    eng::Node* anchor = anchor_.get();
    // The anchor is held weakly. If its tile is gone when this is called again, the boss keeps its
    // present position.
    if (!anchor) return;
    const eng::Vec2 p = anchor->getPosition();
    const eng::Size a = anchor->getContentSize();
    const float s = g_scaleForContent;
    const int n = GameState::instance()->boardSize;
    // With a 60 x 60 tile and n = 9, n / 2 is 4 in whole numbers, so the offset is 4 - 30 = -26
    // across and 30 - 5 = 25 up, each times s. With n = 10 the offset across is -25.
    if (n == 9 || n == 10) {
        const float half = float(n / 2);
        setPosition(p.x + (half - 0.5f * a.width) * s, p.y + (0.5f * a.height - 5) * s);
    } else {
        // The anchor is the lower-right cell, so half a tile left and half a tile up leads to the
        // middle of the 2 x 2 block.
        setPosition(p.x - 0.5f * a.width * s, p.y + 0.5f * a.height * s);
    }
}

void bossSp::initTouchBt(eng::Node* /*anchor*/) {
    // createOnBoard adds the boss to the board after this has run, so this is just a starting
    // value; the tap handler reads the z-order again.
    restZ_ = getLocalZOrder();
    eng::Button* bt = eng::Button::create("ic_41.png");
    // Without the picture the boss cannot be tapped, but init still succeeds.
    if (!bt) {
        eng::logError("boss: no tap button picture");
        return;
    }
    const eng::Size cs = getContentSize();
    bt->setPosition(eng::Vec2(cs.width / 2, cs.height / 2));
    // The picture only sizes the touch area: drawn, the opaque boss-cell
    // brick would hide the boss's face.
    bt->setOpacity(0);
    // Z-order 5 keeps the button above the disc (1), the horn (2) and the flying notes (3).
    addChild(bt, 5, kTapButton);
    bt->addClickEventListener([this](eng::Node*) {
        if (broken_) return;
        // The z-order to come back to is the one the board gave the boss;
        // a tap during a bounce keeps the one from before it.
        if (getActionByTag(kBounceTag)) stopActionByTag(kBounceTag);
        else restZ_ = getLocalZOrder();
        // A boss resting at 10 rises to 110 for the first 0.1 s. A second tap in that time still
        // works with 10; reading the z-order then would make 110 the resting value.
        const int z0 = restZ_;
        eng::Node* anchor = anchor_.get();
        // createOnBoard gave the boss the tile's scale, so the bounce returns to that. The boss's
        // own scale may be a passing value while a bounce runs.
        const float back = anchor ? anchor->getScale() : getScale();
        eng::Action* bounce = eng::Sequence::create(
            {eng::Spawn::create({eng::CallFunc::create([this, z0] { setLocalZOrder(z0 + 100); }),
                                 eng::ScaleTo::create(0.1f, 1.01f)}),
             eng::Spawn::create({eng::CallFunc::create([this, z0] { setLocalZOrder(z0); }),
                                 eng::ScaleTo::create(0.1f, back)})});
        bounce->setTag(kBounceTag);
        runAction(bounce);
    });
}

void bossSp::addStaytime() {
    ++stayTime_;
    runThreeAction();
}

void bossSp::runThreeAction() {
    // Acts at 3, 6, 9 and so on. Zero also passes the test, but addStaytime counts up before it
    // calls this.
    if (broken_ || stayTime_ % 3 != 0) return;
    stopAllActions();
    if (type_ == kTypePig) {
        runAction(SpecialEfficiency::levelBoss10Create());
    } else if (eng::Node* horn = getChildByName(kHorn)) {
        horn->runAction(SpecialEfficiency::levelBoss20Create());
    }
}

eng::Vec2 bossSp::goalIconWorld() const {
    for (eng::Node* n = getParent(); n; n = n->getParent())
        if (auto* board = dynamic_cast<TerisBoard*>(n)) return board->goalIconPosition("x1Logo");
    eng::Director* d = eng::Director::instance();
    return {d->getVisibleOrigin().x + d->getVisibleSize().width / 2,
            d->getVisibleOrigin().y + d->getVisibleSize().height};
}

void bossSp::runBreakAction(int hits) {
    const eng::Vec2 world = goalIconWorld();
    // Coins are children of the boss and need the goal in its coordinates; the glows sit on the
    // scene and use the world position.
    const eng::Vec2 target = convertToNodeSpace(world);
    if (hits < 1 || broken_) return;
    eng::Scene* scene = eng::Director::instance()->getRunningScene();
    const eng::Size cs = getContentSize();
    for (int i = 0; i < hits; ++i) {
        if (eng::Sprite* coin = eng::Sprite::create(numbered("a_gold%d.png", type_))) {
            coin->setPosition(cs.width / 2, cs.height / 2);
            coin->setOpacity(0); // shown when it sets off
            addChild(coin, -1, numbered(kCoinName, i));
        }
        // Without a running scene the glows are left out, but the coins still fly.
        if (!scene) continue;
        if (eng::Sprite* glow = eng::Sprite::create("a_guang.png")) {
            glow->setPosition(world);
            glow->setOpacity(0);
            scene->addChild(glow, 5, numbered(kGlowName, i));
        }
    }
    for (int i = 0; i < hits; ++i) {
        startCoin(i, target);
        if (!scene) continue;
        if (eng::Node* glow = scene->getChildByName(numbered(kGlowName, i))) {
            // Glow i lights up at i + 1.5 s, just before note i of the phonograph lands at i + 1.6
            // s. It grows for 1 s and leaves the scene at i + 2.5 s.
            glow->runAction(eng::Sequence::create(
                {eng::DelayTime::create(float(i) + 1.5f), eng::CallFuncN::create([](eng::Node* g) { g->setOpacity(255); }),
                 eng::ScaleTo::create(0.3f, 2),
                 eng::Spawn::create({eng::ScaleTo::create(0.7f, 4), eng::FadeOut::create(0.4f)}),
                 eng::RemoveSelf::create()}));
        }
    }
}

void bossSp::startCoin(int i, const eng::Vec2& target) {
    eng::Node* coin = getChildByName(numbered(kCoinName, i));
    const float fi = float(i);
    if (type_ == kTypePig) {
        // The jumps start 2 s apart: three hits give 0, 2 and 4 s.
        runAction(eng::Sequence::create(
            {eng::DelayTime::create(2 * fi),
             eng::Spawn::create({SpecialEfficiency::levelPigPlayCreate(),
                                 eng::CallFunc::create([] { AudioCtrl::playEffect("pig.mp3"); })})}));
        // Coin i waits 1.5i + 1 s, fades in for 0.1 s and flies for 0.5i + 0.5 s, so coin 0 lands
        // at 1.6 s and coin 1 at 3.6 s.
        if (!coin) return;
        // The hit is counted by the boss half a second after the coin sets
        // off, on a scheduled callback: the idle reminder stops the boss's
        // actions and must not swallow a hit.
        coin->runAction(eng::Sequence::create(
            {eng::DelayTime::create(1.5f * fi + 1), eng::FadeIn::create(0.1f),
             eng::Spawn::create({SpecialEfficiency::levelGoldPlayCreate(), eng::ScaleTo::create(0.2f, 1),
                                 eng::EaseCubicIn::create(eng::MoveTo::create(0.5f * fi + 0.5f, target)),
                                 arrivalBlink(),
                                 eng::CallFuncN::create([](eng::Node* c) {
                                     // The boss is found as the coin's parent. Raising hitSerial_
                                     // gives each pending count its own key, so "hit1" and "hit2"
                                     // can wait side by side.
                                     if (auto* boss = dynamic_cast<bossSp*>(c->getParent()))
                                         boss->scheduleOnce([boss](float) { boss->countHit(); }, 0.5f,
                                                            numbered("hit%d", ++boss->hitSerial_));
                                 })}),
             eng::RemoveSelf::create()}));
    } else {
        if (eng::Node* horn = getChildByName(kHorn))
            horn->runAction(eng::Sequence::create({eng::DelayTime::create(2 * fi), SpecialEfficiency::levelBoss20Create()}));
        if (!coin) return;
        // Raised from -1 to 3, the note flies in front of the disc and the horn.
        coin->setLocalZOrder(3);
        coin->setScale(0);
        // The curve is worked out now, from the note's resting place, although the flight starts
        // later.
        const eng::Vec2 from = coin->getPosition();
        coin->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.6f * fi + 1),
             eng::Spawn::create({eng::ScaleTo::create(0.5f, 1.2f),
                                 eng::Sequence::create({eng::FadeIn::create(0.1f),
                                                        eng::BezierTo::create(0.4f * fi + 0.5f, SpecialEfficiency::yinfuBz(from, target)),
                                                        eng::CallFuncN::create([](eng::Node* c) {
                                                            // A note is counted when its flight ends, before the
                                                            // blink. This runs on the note itself, so the idle
                                                            // reminder cannot stop it and no scheduled callback
                                                            // is needed.
                                                            if (auto* boss = dynamic_cast<bossSp*>(c->getParent())) boss->countHit();
                                                        }),
                                                        arrivalBlink()})}),
             eng::RemoveSelf::create()}));
    }
}

void bossSp::countHit() {
    // The total rises before the event goes out, so a "getScore" listener reads the new value.
    ++GameState::instance()->bossHits;
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("getScore");
}
