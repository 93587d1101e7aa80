/*
 * Ends a level: builds the success or failure panel over the play scene, fills in how each goal
 * went and carries out the button the player picks. A win goes through missionSuccessLayer, which
 * admits it once, and on to replaceToSuccessLayer; a loss goes through gameOverUI. Both use
 * loadPanel and showLevelResult, which read the shared GameState. Panels and masks are children of
 * the scene and are found again by name, so those names tie the code that adds them to the code
 * that removes them. Delayed steps and button callbacks that need the scene hold a weak reference
 * and test it when they run.
 */
#include "play/LevelResult.h"

#include "ads/AdFrontEnds.h"
#include "ads/AdUtils.h"
#include "analytics/AnalyticsEvents.h"
#include "analytics/UserBehaviorCollect.h"
#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "board/TerisBoardModel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Settings.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"
#include "levels/levelLayer.h"
#include "play/LevelGoals.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisChoice.h"
#include "play/levelPlayScene.h"
#include "promo/InterInstance.h"

#include <algorithm>
#include <memory>

namespace result {
namespace {

using eng::Vec2;
using Weak = eng::Weak<levelPlayScene>;

// Texture put on a goal's mark when the goal was missed; a met goal keeps the picture the layout
// gave it.
constexpr const char* kUnmetMark = "f_huode1.png";

std::string num(int64_t v) { return std::to_string(v); }
// Boss levels hold back the success panel and the fireworks longer than other levels do.
bool bossLevel() { return GameState::instance()->missionType == 5; }

eng::Button* blackBox(levelPlayScene& scene, const char* name, uint8_t opacity, float scale, int z) {
    eng::Button* b = eng::Button::create("board_blackBox.png", "", "", eng::Button::TextureType::Frame);
    if (!b) return nullptr;
    b->setOpacity(opacity);
    b->setScale(scale);
    b->setPosition(screenkit::visibleCentre());
    scene.addChild(b, z, name);
    return b;
}

// Returns the panel parked above the screen, or nullptr when the layout cannot be loaded. The
// caller has to run moveIn on it to bring it into view.
eng::Node* loadPanel(levelPlayScene& scene, const char* file, const char* name, int z) {
    eng::Node* panel = eng::LayoutReader::createNode(file);
    if (!panel) return nullptr;
    panel->setName(name);
    panel->setScale(g_scaleForContent);
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Panels come to rest on the safe area's centre (the visible centre
    // unless a notch or a gesture bar takes a side).
    const Vec2 c = screenkit::safeCentre();
    // Distance from the resting centre to the top of the screen, plus half the panel's height,
    // plus the margin, so that even the panel's lower edge starts out of sight. With the screen
    // top at 1280, the centre at 640 and a panel 1000 high this is 640 + 500 + kPanelMargin. The
    // scale and the centred anchor must be set before this, because the box height and the half
    // depend on them.
    const float above =
        screenkit::visibleRect().maxY() - c.y + panel->getBoundingBox().size.height / 2 + kPanelMargin;
    panel->setPosition(c + Vec2(0, std::max(kPanelLift, above)));
    scene.addChild(panel, z);
    return panel;
}

// Ease-in to 50 below the centre, then up to the centre.
eng::FiniteTimeAction* moveIn() {
    // The targets are absolute, so the panel lands on the centre from whatever height loadPanel
    // chose. The whole move takes 0.4 s.
    const Vec2 c = screenkit::safeCentre();
    return eng::Sequence::create({eng::EaseIn::create(eng::MoveTo::create(0.3f, c - Vec2(0, 50)), 2),
                                  eng::MoveTo::create(0.1f, c)});
}

// After 2 s, the house-ad icon row at the panel's centre + (0, dy).
void iconRowLater(eng::Node* panel, float dy) {
    // The delay runs on the panel itself, so the callback gets the panel as its argument and needs
    // no weak reference. Whether house ads are ready is asked once, after the delay; if they are
    // not, the row is left out for good.
    panel->runAction(eng::Sequence::create({eng::DelayTime::create(2), eng::CallFuncN::create([dy](eng::Node* p) {
                                                InterInstance* house = InterInstance::getInstance();
                                                if (!house->houseAdsReady) return;
                                                const eng::Size s = p->getContentSize();
                                                house->addIconList(p, Vec2(s.width / 2, s.height / 2 + dy));
                                            })}));
}

// Looking a node up also reveals it. showLevelResult asks only for the nodes of the level's own
// goal kind, so those of the other kinds stay as the layout left them.
eng::Node* child(eng::Node* panel, const char* name) {
    eng::Node* n = panel->getChildByName(name);
    if (n) n->setVisible(true);
    return n;
}
// The mark is revealed in both cases; only an unmet goal changes its texture. A missing node, or
// one that is not a sprite, is passed over.
void mark(eng::Node* panel, const char* name, bool met) {
    auto* s = dynamic_cast<eng::Sprite*>(child(panel, name));
    if (s && !met) s->setTexture(kUnmetMark);
}
void text(eng::Node* panel, const char* name, int v) {
    if (auto* l = dynamic_cast<eng::Label*>(child(panel, name))) l->setString(num(v));
}
void logo(eng::Node* panel, const char* name, int kind) {
    if (eng::Node* n = child(panel, name)) goals::setTaskLogo(n, kind);
}

// The continue button's endless pulse.
eng::Action* pulse() {
    // Eight steps of 0.4 s and a rest of 4 s make a cycle of 7.2 s. The last step returns to 1.0,
    // so the button rests at its normal size. The tag lets the retry and give-up handlers stop the
    // pulse.
    std::vector<eng::FiniteTimeAction*> v;
    for (float s : {1.05f, 1.0f, 0.95f, 1.0f, 1.05f, 1.0f, 0.95f, 1.0f}) v.push_back(eng::ScaleTo::create(0.4f, s));
    v.push_back(eng::DelayTime::create(4));
    auto* forever = eng::RepeatForever::create(eng::Sequence::create(v));
    forever->setTag(kPulseTag);
    return forever;
}

// The next level, or the map after the last level that can be played.
void leaveForNextLevel(Weak weak) {
    levelPlayScene* scene = weak.get();
    if (!scene) return;
    GameState* gs = GameState::instance();
    // Tested before nowLevel is raised, so on the way back to the map it still names the level
    // just won.
    if (!levelLayer::canStartLevel(gs->nowLevel + 1)) {
        scene->clearAndBackToLevel(false); // the next button has clicked
        return;
    }
    gs->nowLevel += 1;
    // The layer is not added to any scene here; the RefPtr holds it while it makes the jump.
    eng::RefPtr<levelLayer> map(levelLayer::create());
    if (map) map->jumpToLevelN(gs->nowLevel);
}

void onNext(Weak weak, eng::Button* next) {
    levelPlayScene* scene = weak.get();
    if (!scene) return;
    AudioCtrl::playEffect(screenkit::kButtonSound);
    GameState* gs = GameState::instance();
    eng::Node* panel = scene->getChildByName(kSuccessName);
    if (!panel) return;
    // A second tap would queue a second departure, and each departure raises nowLevel by one.
    next->setTouchEnabled(false);
    // Level 1 leaves 2.4 s after the tap (0.4 + 2 + 0), later levels after 3.9 s (0.4 + 2 + 1.5).
    const float settle = gs->nowLevel == 1 ? 0.0f : 1.5f;
    // The sequence runs on the panel, so the panel is moved out of sight but not removed: removing
    // it would cut off the board clearing and the jump to the next level.
    panel->runAction(eng::Sequence::create(
        {eng::CallFunc::create([weak] {
             if (levelPlayScene* s = weak.get()) s->removeChildByName(kSwallowName);
         }),
         eng::MoveBy::create(0.4f, Vec2(0, 2000)), eng::DelayTime::create(2), eng::CallFunc::create([weak] {
             levelPlayScene* s = weak.get();
             if (!s) return;
             GameState::instance()->boardPhase = 1;
             TerisBoardModel::boardModel()->overSuccess(s->board);
         }),
         eng::DelayTime::create(settle), eng::CallFunc::create([weak] { leaveForNextLevel(weak); })}));
}

} // namespace

// Sends the level's figures as text under the given event name. They are read at the moment of the
// call, so it must run before nowLevel or the counters change. The coin total comes from the saved
// settings, not from the game state.
void reportResult(const std::string& event) {
    const GameState& gs = *GameState::instance();
    sdk8CallEvent(event, "stay_time", num(SpecialEfficiency::getNowTime() - gs.levelStartTime), "el_set", gs.elSet,
                  "cp_num", num(gs.nowLevel), "refresh", num(gs.refreshCount), "remove", num(gs.removeCount),
                  "life", num(gs.lifeCount), "gold", num(eng::Settings::instance().getInt("coinNum")), "video",
                  num(gs.videoCount));
}

void missionSuccessLayer(levelPlayScene& scene) {
    // The success test can pass again while the panel is up; this flag keeps the report and the
    // panel to one per scene.
    if (scene.successShown) return;
    scene.successShown = true;
    // Hooks may be empty, so each one is tested before it is called.
    if (levelPlayScene::hooks().udFuncEnd) levelPlayScene::hooks().udFuncEnd(scene);
    if (levelPlayScene::hooks().hideHintHand) levelPlayScene::hooks().hideHintHand(scene);
    const GameState& gs = *GameState::instance();
    UserBehaviorCollect::instance()->upLevel(gs.nowLevel);
    reportResult("cp_success");
    if (scene.pauseButton) scene.pauseButton->addClickEventListener([](eng::Node*) {});
    if (scene.backButton) scene.backButton->addClickEventListener([](eng::Node*) {});
    replaceToSuccessLayer(scene, 2);
}

void replaceToSuccessLayer(levelPlayScene& scene, int delaySeconds) {
    Weak weak(&scene);
    eng::Node* panel = loadPanel(scene, kSuccessFile, kSuccessName, 20);
    // The box lies one layer below the panel and starts fully transparent; it darkens when the
    // panel sets off. onNext removes it by name.
    eng::Button* swallow = blackBox(scene, kSwallowName, 0, 2, 19);
    if (!panel) return;
    // On the failure panel a button of this name offers to continue, which has no use after a win.
    if (eng::Node* n = panel->getChildByName("btnNext_0")) n->setVisible(false);
    if (auto* s = panel->getChildByName<eng::Sprite>("f_tgameover_6")) s->setTexture("f_win.png");

    iconRowLater(panel, -400);
    panel->runAction(eng::Sequence::create({eng::DelayTime::create(3), eng::CallFunc::create([] { showAdFunc(); })}));
    // A boss level ignores delaySeconds and waits 4 s. With the usual 2 the panel starts down at 2
    // s and rests at 2.4 s.
    const float arrive = bossLevel() ? 4.0f : float(delaySeconds);
    // Held weakly because onNext may take the box away, and because it is null when its picture
    // could not be loaded.
    eng::Weak<eng::Button> weakSwallow(swallow);
    panel->runAction(eng::Sequence::create({eng::DelayTime::create(arrive), eng::CallFunc::create([weakSwallow] {
                                                if (eng::Button* b = weakSwallow.get()) b->setOpacity(175);
                                            }),
                                            moveIn()}));

    fireWorkFunc(scene);
    showLevelResult(panel);

    if (auto* home = panel->getChildByName<eng::Button>("Button_5")) {
        home->addClickEventListener([weak](eng::Node*) {
            if (levelPlayScene* s = weak.get()) s->clearAndBackToLevel(); // plays the button sound
        });
    }
    if (auto* next = panel->getChildByName<eng::Button>("btnNext")) {
        next->setZoomScale(0.1f);
        next->setPressedActionEnabled(true);
        next->addClickEventListener([weak](eng::Node* b) { onNext(weak, static_cast<eng::Button*>(b)); });
    }
}

void showAdFunc() {
    // The callback loads the next ad for the same place. AdUtils::existing() may return null,
    // hence the test.
    AdUtils::instance()->getInterstitialAdUtils()->show(kInterPlace, [] {
        if (AdUtils* ads = AdUtils::existing()) ads->getInterstitialAdUtils()->preload(kInterPlace);
    });
}

// The wheel cannot be opened over the fireworks, the failure screen or a
// continue video.
void disableWheelButton(levelPlayScene& scene) {
    if (eng::Button* b = scene.slyButton) {
        b->setEnabled(false);
        b->setBright(false);
    }
}

void fireWorkFunc(levelPlayScene& scene) {
    const Vec2 c = screenkit::safeCentre();
    const float k = g_scaleForContent;
    // Offsets are multiplied by the content scale like the sprites, so the three bursts keep their
    // arrangement on any screen size.
    const Vec2 offsets[3] = {Vec2(-300, 0), Vec2(0, 400), Vec2(300, -100)};
    const uint8_t peaks[3] = {230, 240, 230};
    // One second after the panel sets off: 3 s against its usual 2 s, and 5 s against 4 s on a
    // boss level.
    const float wait = bossLevel() ? 5.0f : 3.0f;
    Weak weak(&scene);
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* s = eng::Sprite::create("congratulation.png");
        if (!s) continue;
        s->setScale(4 * k);
        s->setOpacity(0);
        s->setPosition(c + offsets[i] * k);
        s->setTag(kFireworkTag);
        scene.addChild(s, 21);
        // The stagger of 0.5 s per sprite follows the shared wait, so on an ordinary level the
        // sprites begin to appear at 3.0, 3.5 and 4.0 s. Each one removes itself at the end.
        std::vector<eng::FiniteTimeAction*> steps = {
            eng::DelayTime::create(wait),
            eng::CallFunc::create([weak] {
                AudioCtrl::playEffect("chenggong.mp3");
                if (levelPlayScene* sc = weak.get()) disableWheelButton(*sc);
            }),
            eng::DelayTime::create(0.5f * i), eng::FadeTo::create(0.1f, peaks[i])};
        // Without the animation the sprite still fades in and out and is removed.
        if (eng::ActionInterval* anim = SpecialEfficiency::congraAniCreate()) steps.push_back(anim);
        steps.push_back(eng::FadeOut::create(0.1f));
        steps.push_back(eng::RemoveSelf::create());
        s->runAction(eng::Sequence::create(steps));
    }
}

// Fills the success and the failure panel alike from the current game state, so it has to run
// before a retry or a new level changes that state. An unknown goal kind reveals nothing.
void showLevelResult(eng::Node* panel) {
    if (!panel) return;
    const GameState& gs = *GameState::instance();
    // collectCount serves as the score, and reaching the target exactly is enough: 500 of 500 is
    // met, 499 is not.
    const bool scoreMet = gs.collectCount >= gs.missionScore;
    switch (gs.missionType) {
    case 1:
        text(panel, "x0ScoreTex", gs.missionScore);
        mark(panel, "x0dui", scoreMet);
        break;
    case 2:
        logo(panel, "x1Logo", gs.taskType1);
        // taskLeft1 counts down, so zero or below means done. For whole numbers this is the same
        // test as the "<= 0" used in the other cases.
        mark(panel, "x1dui", gs.taskLeft1 < 1);
        break;
    case 3:
        logo(panel, "x2Logo", gs.taskType1);
        child(panel, "x2ScoreLogo");
        text(panel, "x2ScoreTex", gs.missionScore);
        mark(panel, "x2dui1", gs.taskLeft1 <= 0);
        mark(panel, "x2dui2", scoreMet);
        break;
    case 4:
        // The bomb mark goes on one logo only: task 1's when it is a bomb task.
        logo(panel, "x3Logo", gs.taskType1);
        // With kinds 25 and 25 only the first logo gets the bomb mark; with kinds 3 and 25 the
        // flag is true and the second logo gets it.
        if (eng::Node* n = child(panel, "x3Logo1")) goals::setTaskLogo(n, gs.taskType2, gs.taskType1 != 25);
        mark(panel, "x3dui1", gs.taskLeft1 <= 0);
        mark(panel, "x3dui2", gs.taskLeft2 < 1);
        break;
    case 5:
        // A boss goal borrows the logo and mark of the single collect task and puts the boss
        // picture on the logo.
        if (auto* s = dynamic_cast<eng::Sprite*>(child(panel, "x1Logo"))) s->setTexture(goals::bossPicture(gs));
        mark(panel, "x1dui", gs.bossHits >= gs.bossHpTotal);
        break;
    default: break;
    }
}

void gameOverUI(levelPlayScene& scene) {
    Weak weak(&scene);
    // Added before the panel, which has the same z of 21, so that the panel lies on top of it.
    blackBox(scene, kMaskName, 175, 3, 21);
    AudioCtrl::playEffect("fail.mp3");
    disableWheelButton(scene);
    eng::Node* panel = loadPanel(scene, kFailFile, kFailName, 21);
    if (!panel) return;
    iconRowLater(panel, -500);

    auto* cont = panel->getChildByName<eng::Button>("btnNext_0");
    auto* retry = panel->getChildByName<eng::Button>("btnNext");
    auto* giveUp = panel->getChildByName<eng::Button>("Button_5");
    eng::Weak<eng::Button> wCont(cont), wRetry(retry);
    // Both buttons start at nothing and grow once the panel has landed: the move ends at 0.4 s,
    // the growth runs from 0.6 to 0.8 s.
    if (cont) cont->setScale(0);
    if (retry) retry->setScale(0);
    panel->runAction(eng::Sequence::create({moveIn(), eng::DelayTime::create(0.2f), eng::CallFunc::create([wCont, wRetry] {
                                                if (eng::Button* b = wCont.get()) b->runAction(eng::ScaleTo::create(0.2f, 1));
                                                if (eng::Button* b = wRetry.get()) b->runAction(eng::ScaleTo::create(0.2f, 1));
                                            })}));
    // The pulse waits for 1 s, after the growth has ended at 0.8 s, because both change the
    // button's scale and would fight over it.
    panel->runAction(eng::Sequence::create({eng::DelayTime::create(1), eng::CallFunc::create([wCont] {
                                                if (eng::Button* b = wCont.get()) b->runAction(pulse());
                                            })}));
    showLevelResult(panel);

    if (cont) {
        // One video per tap until it is answered: the button takes no touches
        // while a video is asked for, and only a video closed without the
        // reward gives it back.
        auto asking = std::make_shared<bool>(false);
        cont->addClickEventListener([weak, asking](eng::Node* b) {
            if (*asking) return;
            *asking = true;
            AudioCtrl::playEffect(screenkit::kButtonSound);
            GameState* gs = GameState::instance();
            // Counted when the video is asked for, not when the reward comes, so the "video"
            // figure in the report includes videos closed early.
            gs->videoCount += 1;
            gs->wheelVideoReady = false;
            eng::Weak<eng::Button> button(static_cast<eng::Button*>(b));
            static_cast<eng::Button*>(b)->setTouchEnabled(false);
            // One reward per show, however often the host reports it.
            auto granted = std::make_shared<bool>(false);
            VideoAdUtils* video = AdUtils::instance()->getVideoAdUtils();
            video->showVideo(
                kVideoPlace,
                [button, asking, granted] {
                    if (AdUtils* ads = AdUtils::existing()) ads->getVideoAdUtils()->preload(kVideoPlace);
                    // After a reward the close changes nothing: asking stays true and the button
                    // stays off, as this panel is about to be removed.
                    if (*granted) return;
                    *asking = false;
                    if (eng::Button* c = button.get()) c->setTouchEnabled(true);
                },
                [weak, granted] {
                    if (AdUtils* ads = AdUtils::existing()) ads->getVideoAdUtils()->preload(kVideoPlace);
                    levelPlayScene* s = weak.get();
                    if (*granted || !s) return;
                    *granted = true; // the screen is going: the button stays off
                    // Runs on the scene, not on the panel, because removeAllChoiceAndRefresh
                    // removes the panel. levelOver is cleared last, when the tray has been
                    // refilled.
                    s->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), eng::CallFunc::create([weak] {
                                                           levelPlayScene* sc = weak.get();
                                                           if (!sc) return;
                                                           removeAllChoiceAndRefresh(*sc);
                                                           GameState::instance()->lifeCount += 1;
                                                           sc->levelOver = false;
                                                       })}));
                });
            if (levelPlayScene* s = weak.get()) disableWheelButton(*s);
        });
    }
    if (retry) {
        retry->addClickEventListener([weak, wCont](eng::Node* b) {
            levelPlayScene* s = weak.get();
            if (!s) return;
            static_cast<eng::Button*>(b)->setTouchEnabled(false);
            AudioCtrl::playEffect(screenkit::kButtonSound);
            GameState* gs = GameState::instance();
            sdk1CallEvent("cp_retry", "cp_num", num(gs->nowLevel));
            // Tiles, tray and board phase are reset before the jump. nowLevel is left alone, so
            // the same level starts again.
            TerisBoardModel::boardModel()->clearTiles();
            if (s->tray) s->tray->clearChoice();
            gs->boardPhase = 0;
            if (eng::Button* c = wCont.get()) c->stopActionByTag(kPulseTag);
            eng::RefPtr<levelLayer> map(levelLayer::create());
            if (map) map->jumpToLevelN(gs->nowLevel);
        });
    }
    if (giveUp) {
        giveUp->addClickEventListener([weak, wCont, wRetry](eng::Node* b) {
            levelPlayScene* s = weak.get();
            if (!s) return;
            static_cast<eng::Button*>(b)->setTouchEnabled(false); // one report, one departure
            AudioCtrl::playEffect(screenkit::kButtonSound);
            if (eng::Button* c = wCont.get()) {
                c->stopActionByTag(kPulseTag);
                c->setVisible(false);
            }
            if (eng::Button* r = wRetry.get()) r->setVisible(false);
            if (eng::Node* p = s->getChildByName(kFailName)) {
                // The panel is gone after 0.6 s (0.2 + 0.4), so the rest of the departure, which
                // takes 1.5 s, is run on the scene by runGameoverAction.
                p->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f),
                                                    eng::EaseOut::create(eng::MoveBy::create(0.4f, Vec2(0, 1500)), 2),
                                                    eng::RemoveSelf::create()}));
            }
            if (eng::Node* m = s->getChildByName(kMaskName)) {
                m->setName(""); // the fading mask is no longer the failure screen's
                m->runAction(eng::Sequence::create({eng::FadeOut::create(0.2f), eng::RemoveSelf::create()}));
            }
            runGameoverAction(*s);
        });
    }
}

// Ends a lost level in two steps: after 0.5 s the board and the bosses are dealt with, and 1 s
// later the loss is reported and the scene left. The scene is tested again at each step.
void runGameoverAction(levelPlayScene& scene) {
    Weak weak(&scene);
    scene.runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), eng::CallFunc::create([weak] {
             levelPlayScene* s = weak.get();
             if (!s) return;
             TerisBoardModel::boardModel()->overSetEnable(s->board);
             if (levelPlayScene::hooks().bossesRemove) levelPlayScene::hooks().bossesRemove(*s);
         }),
         eng::DelayTime::create(1), eng::CallFunc::create([weak] {
             levelPlayScene* s = weak.get();
             if (!s) return;
             // Reported before leaving, while the game state still describes the lost level.
             reportResult("cp_fail");
             s->clearAndBackToLevel();
         })}));
}

// Resumes the level after a rewarded video: unlocks touches, replaces the tray's choices with
// three new ones and takes down the failure screen. It does not clear the board's tiles; the
// caller counts the extra life and clears levelOver.
void removeAllChoiceAndRefresh(levelPlayScene& scene) {
    GameState* gs = GameState::instance();
    gs->boardPhase = 0;
    scene.touchLock = false;
    if (scene.tray) {
        scene.tray->clearChoice();
        // Set before showUpChoice so that the mode is already on when the new choices are made.
        gs->easyShapeMode = true;
        scene.tray->showUpChoice(3, gs->collectCount);
    }
    scene.removeChildByName(kMaskName);
    scene.removeChildByName(kFailName);
    gs->suppressBreakAnim = true;
}

} // namespace result
