// The pause panel: opening, the cover nodes and the panel's buttons.

#include "play/levelPauseLayer.h"

#include "analytics/AnalyticsEvents.h"
#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Settings.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"
#include "levels/levelLayer.h"
#include "play/EffectsCatalogue.h"
#include "play/levelPlayScene.h"

#include <string>

namespace {


// Opens the pause panel over a level and takes it down again. The nodes have two parents: init
// puts the panel in the layer, while initShader puts the blur and the backdrop straight into the
// running scene, so a dismissal has to clear both. open makes its checks before building, because
// building already changes the running scene. Closing, resuming and tapping the backdrop pass
// through beginDismiss, which lets just the first of them act; restarting instead reports the
// attempt and hands over to a new level-map object.
eng::Scene* runningScene() { return eng::Director::instance()->getRunningScene(); }

// The play scene's pause button opens the layer through its pause hook;
// installing it when the library loads keeps the scene free of this module.
const bool kPauseHookInstalled = [] {
    levelPlayScene::hooks().openPause = &levelPauseLayer::openPause;
    return true;
}();

} // namespace

// --- opening -------------------------------------------------------------------

levelPauseLayer* levelPauseLayer::open(eng::Scene* scene) {
    if (!scene) return nullptr;
    if (GameState::instance()->boardPhase == 1) return nullptr;
    // The layer is found by the name it is added under, so the two must match. A layer still
    // sliding away counts too, which refuses a new pause until it has gone.
    if (scene->getChildByName(kLayerName)) return nullptr;
    levelPauseLayer* layer = createFor(scene);
    if (!layer) return nullptr;
    // The game is turn-based: nothing is paused, the layer only blocks input
    // (its backdrop swallows every touch) until it is dismissed.
    scene->addChild(layer, kLayerZ, kLayerName);
    return layer;
}

// The cast is the one use of the constant, whose initialiser installs the hook.
void levelPauseLayer::openPause(levelPlayScene& scene) {
    (void)kPauseHookInstalled;
    open(&scene);
}

levelPauseLayer* levelPauseLayer::create(levelPlayScene* scene) { return createFor(scene); }

levelPauseLayer* levelPauseLayer::createFor(eng::Scene* scene) {
    return eng::createObject<levelPauseLayer>(scene);
}

levelPauseLayer::~levelPauseLayer() = default;

bool levelPauseLayer::init(eng::Scene* scene) {
    if (!eng::Layer::init()) return false;
    scene_ = scene;

    eng::Node* panel = eng::LayoutReader::createNode(kLayoutFile);
    // This comes before initShader, so a missing layout or button fails while the running scene is
    // still untouched.
    if (!panel || !initSceneWithCsb(panel)) return false;
    panel_ = panel;
    addChild(panel);
    panel->setScale(g_scaleForContent);
    panel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The panel comes to rest on the safe area's centre.
    const eng::Vec2 centre = screenkit::safeCentre();
    // The panel starts 800 above its resting place, and the actions at the end of init bring it
    // down.
    panel->setPosition(centre + eng::Vec2(0, kEnterRaise));

    initShader();

    // This picture is optional: a layout without it still opens, unlike one that lacks a button.
    if (eng::Node* play = resume_->getChildByName("e_play_7")) {
        play->setScale(1);
        if (auto* sp = dynamic_cast<eng::Sprite*>(play)) sp->setTexture("e_play.png");
    }
    // The stored flag is true when effects are off, hence the negation for a parameter that means
    // "on".
    showSoundIcon(!eng::Settings::instance().getBool(AudioCtrl::kEffectKey));

    // The four pointers are not null here, since initSceneWithCsb has returned true.
    for (eng::Button* b : {close_, resume_, restart_, sound_}) {
        b->setPressedActionEnabled(true);
        b->setZoomScale(kButtonZoom);
    }
    eng::Weak<levelPauseLayer> self(this);
    auto wire = [self](eng::Button* b, void (levelPauseLayer::*fn)()) {
        b->addClickEventListener([self, fn](eng::Node*) {
            if (levelPauseLayer* l = self.get()) (l->*fn)();
        });
    };
    wire(close_, &levelPauseLayer::onClose);
    wire(resume_, &levelPauseLayer::onResume);
    wire(restart_, &levelPauseLayer::onRestart);
    wire(sound_, &levelPauseLayer::onAudio);

    // With the centre at y = 480 the panel falls from 1280 to 460 in 0.3 s, then rises to 480 in
    // 0.1 s.
    panel->runAction(eng::Sequence::create(
        {eng::EaseSineIn::create(eng::MoveTo::create(kDropTime, centre - eng::Vec2(0, kEnterOvershoot))),
         eng::MoveTo::create(kSettleTime, centre)}));
    return true;
}

bool levelPauseLayer::initSceneWithCsb(eng::Node* panel) {
    auto button = [panel](const char* name) {
        // A missing node and a node of another type both give nullptr, so the final check covers
        // both.
        return dynamic_cast<eng::Button*>(panel->findDescendantByName(name));
    };
    close_ = button("btnClose");
    resume_ = button("btnResume");
    restart_ = button("btnRestart");
    sound_ = button("btnAudioOn");
    title_ = panel->findDescendantByName("pause_title");
    soundIcon_ = sound_ ? dynamic_cast<eng::Sprite*>(sound_->getChildByName("e_on_9")) : nullptr;
    // The title is left out of the test, so title() may return nullptr. The others are used
    // without a check in init.
    return close_ && resume_ && restart_ && sound_ && soundIcon_;
}

void levelPauseLayer::initShader() {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    SpecialEfficiency::addSpriteBlurer(kBlurZ);

    eng::Button* backdrop = eng::Button::create(kBackdropImage);
    if (!backdrop) return;
    backdrop->setScale(kBackdropScale);
    backdrop->setOpacity(kBackdropOpacity);
    // removeCover finds the backdrop by this name.
    backdrop->setName(kBackdropName);
    backdrop->setPosition(screenkit::visibleCentre());
    // The backdrop belongs to the scene, not to the layer, and can outlive it; a tap then finds
    // the weak handle empty and does nothing.
    eng::Weak<levelPauseLayer> self(this);
    backdrop->addClickEventListener([self](eng::Node*) {
        if (levelPauseLayer* l = self.get()) l->onBackdrop();
    });
    // Z-order 9 puts the backdrop over the blur (8) and under the layer (10).
    scene->addChild(backdrop, kBackdropZ);
}

// --- the buttons ---------------------------------------------------------------

bool levelPauseLayer::beginDismiss() {
    // The slide lasts 0.4 s, and a second tap in that time would start another one. Refused taps
    // make no sound.
    if (dismissing_) return false;
    dismissing_ = true;
    AudioCtrl::playEffect(kClickSound);
    return true;
}

void levelPauseLayer::onBackdrop() {
    if (!beginDismiss()) return;
    runAction(eng::Sequence::create(
        {eng::EaseSineOut::create(eng::MoveBy::create(kLeaveTime, eng::Vec2(0, kLeaveRise))),
         eng::RemoveSelf::create()}));
    // The slide has only been started at this point, so the cover goes while the panel is still
    // moving.
    removeCover();
}

void levelPauseLayer::onClose() {
    if (!beginDismiss()) return;
    eng::Weak<levelPauseLayer> self(this);
    // The cover has to go before RemoveSelf, which may destroy the layer and end the sequence with
    // it. Until then the backdrop keeps catching taps, and beginDismiss turns them away.
    runAction(eng::Sequence::create(
        {eng::EaseSineOut::create(eng::MoveBy::create(kLeaveTime, eng::Vec2(0, kLeaveRise))),
         eng::CallFunc::create([self]() {
             if (levelPauseLayer* l = self.get()) l->removeCover();
         }),
         eng::RemoveSelf::create()}));
}

void levelPauseLayer::onResume() { onClose(); }

void levelPauseLayer::onRestart() {
    // The flag is tested but not set, so the panel stays usable if no map object can be created.
    if (dismissing_) return;
    AudioCtrl::playEffect(kClickSound);
    GameState* gs = GameState::instance();
    const int64_t stay = SpecialEfficiency::getNowTime() - gs->levelStartTime;
    const int level = gs->nowLevel;
    // After the event name the arguments are key and value pairs, with numbers turned into text.
    // The report goes out before the jump, while GameState still describes the attempt being left.
    sdk8CallEvent("cp_replay", "stay_time", std::to_string(stay), "el_set", gs->elSet, "cp_num",
                  std::to_string(level), "refresh", std::to_string(gs->refreshCount), "remove",
                  std::to_string(gs->removeCount), "life", std::to_string(gs->lifeCount), "gold",
                  std::to_string(eng::Settings::instance().getInt("coinNum")), "video",
                  std::to_string(gs->videoCount));
    // The map object only starts the level; it is never shown. The hand-over
    // replaces the running scene, which ends this layer with it.
    eng::RefPtr<levelPauseLayer> keep(this);
    // The reference in keep holds the layer until this handler returns, even if the jump releases
    // the scene that owns it.
    if (levelLayer* map = levelLayer::create()) map->jumpToLevelN(level);
}

void levelPauseLayer::onAudio() {
    if (dismissing_) return;
    // toggleEffect returns the new state, so the icon follows the switch without reading the
    // setting again.
    showSoundIcon(AudioCtrl::toggleEffect());
}

// --- helpers -------------------------------------------------------------------

void levelPauseLayer::removeCover() {
    // The scene is looked up at the time of removal, and without one there is nothing to clear.
    if (eng::Scene* scene = runningScene()) {
        scene->removeChildByName(SpecialEfficiency::kBlurNodeName);
        scene->removeChildByName(kBackdropName);
    }
}

void levelPauseLayer::showSoundIcon(bool effectsOn) {
    if (soundIcon_) soundIcon_->setTexture(effectsOn ? kIconOn : kIconOff);
}
