// The wheel button: set-up, charge, enabling rules, hints and opening.

#include "play/levelPlaySly.h"

#include "ads/AdUtils.h"
#include "analytics/UserBehaviorNative.h"
#include "app/ContentScale.h"
#include "board/TerisBoardModel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Settings.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "play/Slyder.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisChoice.h"
#include "play/levelPlayLead.h"
#include "play/levelPlayScene.h"

#include <cstdio>
#include <string>

namespace levelPlaySly {
namespace {

// Accepts a null button, so the result of a lookup can be passed in unchecked. Enabled and bright
// change together, so the look matches the state that slyButtonDisabled reads.
void setButtonOn(eng::Button* b, bool on) {
    if (!b) return;
    b->setEnabled(on);
    b->setBright(on);
}

// While the guidance runs the wheel stays shut: its gift would take the
// guided piece's slot and leave the step nothing it accepts. Charge, hints
// and a ready video wait for the guidance's own offer at its end.
bool heldByGuidance(levelPlayScene& scene) {
    // More than a test: while the guidance runs it also shuts the button again, so callers that
    // return on true leave the wheel closed.
    if (!levelPlayLead::inProgress()) return false;
    setButtonOn(scene.slyButton, false);
    return true;
}

float trayY(levelPlayScene& scene) { return scene.trayHolder ? scene.trayHolder->getPositionY() : 0; }

// Fills the hooks during static initialisation, so levelPlayScene::hooks() has to be usable at
// that point.
const bool kInstalled = [] {
    installSlyHooks();
    return true;
}();

} // namespace

void installSlyHooks() {
    (void)kInstalled;
    auto& h = levelPlayScene::hooks();
    h.initSlyStatue = &initSlyStatue;
    h.initfirstLead = &levelPlayLead::initfirstLead;
    h.advanceLead = &levelPlayLead::advanceLead;
    h.checkCanSlyUse = &checkCanSlyUse;
    h.checkSlyCanUse = &checkSlyCanUse;
    h.refreshSlyBar = &refreshSlyBar;
    h.slyButtonDisabled = [](levelPlayScene& s) { return s.slyButton && !s.slyButton->isEnabled(); };
    h.onResumSly = [](levelPlayScene& s) {
        if (!heldByGuidance(s)) setButtonOn(s.slyButton, true);
    };
    h.udFunc = &udFunc;
    h.udFuncEnd = &udFuncEnd;
    h.hideHintHand = [](levelPlayScene& s) {
        if (!s.hand) return;
        s.hand->stopAllActions();
        s.hand->setVisible(false);
    };
}

// Run it after layoutRoot and trayHolder are set: without them the button is not found and the
// tray height counts as 0. initLoadingBar comes last because it places the bar at the button found
// here.
void initSlyStatue(levelPlayScene& scene) {
    GameState* gs = GameState::instance();
    scene.slyGroup = scene.layoutRoot ? scene.layoutRoot->getChildByName(kGroup) : nullptr;
    scene.slyButton = scene.slyGroup ? scene.slyGroup->getChildByName<eng::Button>(kButton) : nullptr;
    if (scene.slyGroup) scene.slyGroup->setPositionY(trayY(scene) + 120);
    if (scene.slyButton) {
        // The listener holds the scene weakly, so a tap that arrives after the scene is gone does
        // nothing.
        eng::Weak<levelPlayScene> self(&scene);
        scene.slyButton->addClickEventListener([self](eng::Node*) {
            if (levelPlayScene* s = self.get()) addSlyFunc(*s);
        });
    }
    gs->levelStartTime = SpecialEfficiency::getNowTime();

    eng::Settings& st = eng::Settings::instance();
    const int adPop = st.getInt("levelad_pop", kDefaultAdPopLevel);
    // With the default limit of 8, level 9, or level 3 with a levelBest of 9, starts with the
    // button shut. Level 8 with a best of 8 starts charged, with two free hints.
    if (adPop < gs->nowLevel || adPop < st.getInt("levelBest", 0)) {
        setButtonOn(scene.slyButton, false);
    } else {
        scene.slyCharged = true;
        scene.freeHintsLeft = kFreeHints;
    }
    initLoadingBar(scene);
}

void initLoadingBar(levelPlayScene& scene) {
    if (!scene.slyGroup || !scene.slyButton) return;
    const eng::Vec2 at = scene.slyButton->getPosition();
    if (eng::Sprite* back = eng::Sprite::create("d_jindudi.png")) {
        back->setPosition(at);
        scene.slyGroup->addChild(back, kBarBackZ);
    }
    // The picture is looked for as a sprite frame first, then as a file of the same name. With
    // neither, slyBar stays null, which its users test for.
    scene.slyBar = eng::ProgressBar::createWithSpriteFrameName("d_jindutiao.png", 0);
    if (!scene.slyBar) scene.slyBar = eng::ProgressBar::create("d_jindutiao.png", 0);
    if (scene.slyBar) {
        scene.slyBar->setPosition(at);
        scene.slyGroup->addChild(scene.slyBar, kBarZ);
    }
}

void refreshSlyBar(levelPlayScene& scene) {
    // The bar stops at 100 while the charge may run past it: 130 shows as 100 and offers the
    // wheel, 99 does not. slyCharged is set even while the guidance keeps the button shut.
    const int charge = GameState::instance()->wheelCharge;
    if (scene.slyBar) scene.slyBar->setPercent(charge >= 100 ? 100.0f : static_cast<float>(charge));
    if (charge >= 100) {
        scene.slyCharged = true;
        showSlyCanUse(scene);
    }
}

// Outside the guidance it tries, in order, a free hint, a video already loaded, and a preload for
// later. With two free hints the first two calls show the hint animation; from the third on the
// button opens only if a video is ready.
void checkCanSlyUse(levelPlayScene& scene) {
    if (heldByGuidance(scene)) return;
    if (scene.freeHintsLeft > 0) {
        --scene.freeHintsLeft;
        showSlyCanUse(scene);
    } else if (GameState::instance()->wheelVideoReady) {
        setButtonOn(scene.slyButton, true);
    } else if (VideoAdUtils* v = AdUtils::instance()->getVideoAdUtils()) {
        v->preload(Slyder::kVideoPlace);
    }
}

void showSlyCanUse(levelPlayScene& scene) {
    if (heldByGuidance(scene)) return;
    setButtonOn(scene.slyButton, true);
    if (scene.hand) {
        eng::Sprite* hand = scene.hand;
        hand->stopAllActions();
        hand->setVisible(false);
        eng::Node* anchor = scene.layoutRoot ? scene.layoutRoot->getChildByName(kHandAnchor) : nullptr;
        // The anchor's point goes through world space because the hand need not share its parent.
        // Only x survives, since the next line sets y from the tray.
        if (anchor && anchor->getParent()) hand->setPosition(anchor->getParent()->convertToWorldSpace(anchor->getPosition()));
        hand->setPositionY(trayY(scene) + (g_scaleForContent < 1 ? 80 : 20));
        using namespace eng;
        // The moves cancel out, -20 + 20 - 20 + 20 = 0 on x and likewise on y, so the hand does
        // not drift from pass to pass.
        hand->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(2), Show::create(), FadeIn::create(0.3f), MoveBy::create(0.15f, Vec2(-20, 20)),
             MoveBy::create(0.15f, Vec2(20, -20)), MoveBy::create(0.15f, Vec2(-20, 20)),
             MoveBy::create(0.15f, Vec2(20, -20)), FadeOut::create(0.3f), DelayTime::create(2)})));
    }
    if (eng::Button* b = scene.slyButton) {
        using namespace eng;
        // Stops the previous wiggle first, or two endless loops would run on the button together.
        b->stopAllActions();
        b->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(2), RotateTo::create(0.08f, 10), RotateTo::create(0.12f, -10),
             RotateTo::create(0.12f, 0), ScaleTo::create(0.04f, 1.2f, 1), ScaleTo::create(0.04f, 1, 1.2f),
             ScaleTo::create(0.04f, 1, 1), MoveBy::create(0.14f, Vec2(0, 4)), MoveBy::create(0.14f, Vec2(0, -4)),
             DelayTime::create(3)})));
    }
}

Slyder* addSlyFunc(levelPlayScene& scene) {
    if (heldByGuidance(scene)) return nullptr; // a tap already under way
    // The charge is spent only when the bar is full; a wheel opened through a free hint or a video
    // leaves a partial charge in place.
    if (scene.slyBar && scene.slyBar->getPercent() >= 100) {
        scene.slyBar->setPercent(0);
        GameState::instance()->wheelCharge = 0;
    }
    // Shut at once so that a second tap opens no second wheel. The wiggle may stop halfway, so
    // angle and scale go back to rest.
    if (eng::Button* b = scene.slyButton) {
        setButtonOn(b, false);
        b->stopAllActions();
        b->setRotation(0);
        b->setScale(1);
    }
    if (scene.hand) {
        scene.hand->stopAllActions();
        scene.hand->setVisible(false);
    }
    scene.removeChildByName(levelPlayLead::kMaskSly); // the first offer, taken
    Slyder* wheel = Slyder::create(scene.slyCharged);
    eng::Scene* running = eng::Director::instance()->getRunningScene();
    if (!wheel || !running) return nullptr;
    // The overlay goes first: a wheel whose video is unavailable may finish
    // its hand-over only later, but a closed video removes the overlay at once.
    if (eng::Button* mask = eng::Button::create("board_blackBox.png")) {
        eng::Director* d = eng::Director::instance();
        const eng::Size v = d->getVisibleSize();
        mask->setOpacity(175);
        mask->setScale(3);
        mask->setPosition(d->getVisibleOrigin() + eng::Vec2(v.width / 2, v.height / 2));
        running->addChild(mask, kMaskZ, kMask);
    }
    scene.addChild(wheel, kWheelZ);
    return wheel;
}

void checkSlyCanUse(levelPlayScene&) {
    // This can shut the button but not open it. The button is looked up by name from the running
    // scene, not taken from the argument; a missing node on the way ends in null, which
    // setButtonOn ignores.
    if (TerisBoardModel::boardModel()->checkHasFour()) return;
    eng::Scene* running = eng::Director::instance()->getRunningScene();
    eng::Node* root = running ? running->getChildByName(levelPlayScene::kLayoutName) : nullptr;
    eng::Node* group = root ? root->getChildByName(kGroup) : nullptr;
    setButtonOn(group ? group->getChildByName<eng::Button>(kButton) : nullptr, false);
}

namespace {

// A milestone event of the current level, sent once: "Up%d_start" /
// "Up%d_end" guard "First_Start%d" / "First_end%d".
void milestoneOnce(const char* keyFormat, const char* eventFormat) {
    // A level outside this list sends nothing: the start of level 10 gives the key Up10_start and
    // the event First_Start10, level 11 gives neither.
    static const int kMilestones[] = {1, 2, 3, 4, 5, 10, 13, 14, 20, 50};
    const int level = GameState::instance()->nowLevel;
    for (int m : kMilestones) {
        if (m != level) continue;
        char key[32];
        std::snprintf(key, sizeof key, keyFormat, level);
        eng::Settings& st = eng::Settings::instance();
        if (st.getBool(key, false)) return;
        // Marked before the event goes out, so starting the same level again finds the key and
        // returns.
        st.setBool(key, true);
        char event[32];
        std::snprintf(event, sizeof event, eventFormat, level);
        UserBehaviorNative::FirebaseLogS(event, "", "");
        return;
    }
}

} // namespace

void udFunc(levelPlayScene&) { milestoneOnce("Up%d_start", "First_Start%d"); }

void udFuncEnd(levelPlayScene&) { milestoneOnce("Up%d_end", "First_end%d"); }

} // namespace levelPlaySly
