/*
 * Presents the level's goal, tracks its progress and decides when it is met, switching on
 * missionType throughout. The functions reach the play scene through hooks filled in during static
 * initialisation. initGoals opens the level with a blurred, dimmed banner, setLayerTaskUI fills
 * the goal bar, and updateScore refreshes the bar after progress and ends in checkLevelSuccess.
 * The numbers live in the GameState singleton; labels and marks only display them. Delayed
 * callbacks hold a weak reference to the scene and do nothing once it is gone.
 */
#include "play/LevelGoals.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/base/Settings.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"
#include "play/LevelResult.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisBoard.h"
#include "play/levelPlayScene.h"

#include <cstdio>

namespace goals {
namespace {

// The task kind that gets extra bomb pictures, in front of its logo from setTaskLogo and behind it
// from bombBackdrop.
constexpr int kBombKind = 25;
constexpr int kBannerActionTag = 0x60a1;

std::string num(int v) { return std::to_string(v); }
std::string fmt(const char* f, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}
// Callers pass the target first and the progress second, so a goal of 500 with 120 collected reads
// "500/120".
std::string pair(int a, int b) { return num(a) + "/" + num(b); }

// A missing parent or child is silently skipped here and in the helpers below, so a layout may
// lack a node without breaking the goal code.
void show(eng::Node* parent, const char* name) {
    if (eng::Node* n = parent ? parent->getChildByName(name) : nullptr) n->setVisible(true);
}
// Turns visibility on but leaves opacity alone, so a label faded out by hideNode stays unseen even
// when its text is set again.
void setText(eng::Node* parent, const char* name, const std::string& text) {
    if (auto* l = parent ? parent->getChildByName<eng::Label>(name) : nullptr) {
        l->setString(text);
        l->setVisible(true);
    }
}
// Uses opacity instead of visibility, so a later setText does not bring a finished task's label
// back.
void hideNode(eng::Node* parent, const char* name) {
    if (eng::Node* n = parent ? parent->getChildByName(name) : nullptr) n->setOpacity(0);
}
eng::Vec2 posOf(eng::Node* parent, const char* name) {
    eng::Node* n = parent ? parent->getChildByName(name) : nullptr;
    return n ? n->getPosition() : eng::Vec2();
}
// A score that is reached keeps showing: its check mark goes after the
// label's right end (and 10 lower), anchored by its left side.
const eng::Vec2 kAfterLabel(0, 0.5f);
// The result depends on how wide the text is, so set the final text before calling this. A box
// ending at x = 320 on a label at y = 50 gives (320, 40).
eng::Vec2 afterLabel(eng::Node* parent, const char* name) {
    eng::Node* n = parent ? parent->getChildByName(name) : nullptr;
    if (!n) return eng::Vec2();
    return eng::Vec2(n->getBoundingBox().maxX(), n->getPositionY() - 10);
}
void bossLogo(eng::Node* parent, const GameState& gs) {
    if (auto* s = parent ? parent->getChildByName<eng::Sprite>("x1Logo") : nullptr) {
        s->setTexture(bossPicture(gs));
        s->setVisible(true);
    }
}
void taskLogo(eng::Node* parent, const char* name, int kind) {
    eng::Node* logo = parent ? parent->getChildByName(name) : nullptr;
    if (!logo) return;
    setTaskLogo(logo, kind);
    logo->setVisible(true);
}
// The second task of goal kind 4 also gets the bomb picture behind its logo.
void bombBackdrop(eng::Node* logo, int kind) {
    // Does nothing for kinds other than the bomb, or when the logo node is missing.
    if (!logo || kind != kBombKind) return;
    if (eng::Sprite* back = eng::Sprite::createWithSpriteFrameName("a_zha2.png")) {
        const eng::Size s = logo->getContentSize();
        back->setPosition(s.width / 2, s.height / 2);
        logo->addChild(back, -1, kBombMarkTag);
    }
}

// Goal contents shared by the bar and the banner for the task kinds.
void fillTasks(eng::Node* root, const GameState& gs) {
    switch (gs.missionType) {
    case 2:
        taskLogo(root, "x1Logo", gs.taskType1);
        show(root, "x1dian1");
        setText(root, "x1Tex", num(gs.taskLeft1));
        break;
    case 3:
        taskLogo(root, "x2Logo", gs.taskType1);
        show(root, "x2dian1");
        setText(root, "x2Tex", num(gs.taskLeft1));
        break;
    case 4:
        taskLogo(root, "x3Logo", gs.taskType1);
        setText(root, "x3Tex", num(gs.taskLeft1));
        taskLogo(root, "x3Logo1", gs.taskType2);
        // Unlike the helpers, this line dereferences root directly, so root must not be null. Both
        // callers return early when their bar or banner is missing.
        bombBackdrop(root->getChildByName("x3Logo1"), gs.taskType2);
        setText(root, "x3Tex1", num(gs.taskLeft2));
        show(root, "x3dian1");
        show(root, "x3dian2");
        break;
    default:
        break;
    }
}

// Reached from the banner's own timed sequence and from a tap on the mask. The banner's presence
// is what lets it run: after the first close the name is no longer found, so goalBannerClosed() is
// not called again.
void closeBanner(eng::Weak<levelPlayScene> weak) {
    levelPlayScene* scene = weak.get();
    if (!scene || !scene->getChildByName(kBannerName)) return;
    scene->removeChildByName(kBannerName);
    scene->removeChildByName(SpecialEfficiency::kBlurNodeName);
    scene->removeChildByName(kMaskName);
    scene->goalBannerClosed();
}

// Runs `f` on the next frame, once per frame and key.
void nextFrame(levelPlayScene& scene, const char* key, std::function<void()> f) {
    scene.scheduleOnce([f](float) { f(); }, 0, key);
}

// Shows the remaining count, never below 0: a left of -2 reads "0". At 0 or less the label and its
// dot fade out and the check mark takes the label's place; the faded label keeps its position, so
// posOf still finds it.
void refreshTaskLabel(levelPlayScene& scene, const char* label, const char* dot, int left,
                      const char* mark) {
    eng::Node* bar = goalBar(scene);
    setText(bar, label, num(left < 0 ? 0 : left));
    if (left > 0) return;
    hideNode(bar, label);
    hideNode(bar, dot);
    showCompleteTask(scene, mark, posOf(bar, label));
}

} // namespace

// Reads GameState alone, so the answer does not depend on labels being up to date. An unknown
// mission type is never met.
bool goalMet(const GameState& gs) {
    switch (gs.missionType) {
    case 1: return gs.collectCount >= gs.missionScore;
    case 2: return gs.taskLeft1 <= 0;
    case 3: return gs.collectCount >= gs.missionScore && gs.taskLeft1 <= 0;
    case 4: return gs.taskLeft1 <= 0 && gs.taskLeft2 <= 0;
    // An exact match, unlike the other goals: 12 hits of 10 do not count until the delayed step in
    // refreshBossCoin sets bossHits back to 10.
    case 5: return gs.bossHits == gs.bossHpTotal;
    default: return false;
    }
}

// Moves the stored best forward only when the level just won is that best. With 12 stored, winning
// 12 stores 13 and returns true, while replaying 5 changes nothing and returns false.
bool raiseLevelBest(int level) {
    eng::Settings& s = eng::Settings::instance();
    if (s.getInt("levelBest") != level) return false;
    s.setInt("levelBest", level + 1);
    return true;
}

// Gives nullptr when the scene has no layout root or the layout has no such node, so callers must
// allow for a missing bar.
eng::Node* goalBar(levelPlayScene& scene) {
    return scene.layoutRoot ? scene.layoutRoot->findDescendantByName("top_bg") : nullptr;
}

std::string bossPicture(const GameState& gs) {
    // Takes the value of the last entry in bossCells. With no entries the type is 0 and the
    // picture is a_gold0.png.
    const int type = gs.bossCells.empty() ? 0 : gs.bossCells.rbegin()->second;
    return fmt("a_gold%d.png", type);
}

void setTaskLogo(eng::Node* logo, int kind, bool bombMark) {
    // The cast also yields nullptr for a null logo, so one test covers both a missing node and one
    // that is not a sprite.
    auto* sprite = dynamic_cast<eng::Sprite*>(logo);
    if (!sprite) return;
    sprite->setSpriteFrame(fmt("ic_%d.png", kind));
    // The lookup by name keeps repeated calls on the same logo from stacking several marks.
    if (!bombMark || kind != kBombKind || logo->getChildByName(kBombMarkName)) return;
    if (eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("5.png")) {
        const eng::Size s = logo->getContentSize();
        mark->setPosition(s.width / 2, s.height / 2);
        mark->setTag(kBombMarkTag);
        logo->addChild(mark, 10, kBombMarkName);
    }
}

void setLayerTaskUI(levelPlayScene& scene) {
    // Comes before the bar check, so the tiles are updated even when the layout has no goal bar.
    if (scene.board) scene.board->updateTiles();
    eng::Node* bar = goalBar(scene);
    if (!bar) return;
    const GameState& gs = *GameState::instance();
    switch (gs.missionType) {
    case 1: setText(bar, "x0ScoreTex", pair(gs.missionScore, gs.collectCount)); break;
    case 3: setText(bar, "x2ScoreTex", pair(gs.missionScore, gs.collectCount)); break;
    case 5:
        bossLogo(bar, gs);
        show(bar, "x1dian1");
        // The bar counts boss hits upwards from 0, while the banner in initGoals shows the total
        // to reach.
        setText(bar, "x1Tex", "0");
        break;
    default: break;
    }
    fillTasks(bar, gs);
}

void initGoals(levelPlayScene& scene) {
    const GameState& gs = *GameState::instance();
    // The banner comes to rest on the safe area's centre; the dimmer covers
    // the whole visible area.
    const eng::Vec2 centre = screenkit::safeCentre();
    // The callbacks below can fire after the player has left the level. They ask this reference
    // for the scene and stop if it answers null.
    eng::Weak<levelPlayScene> weak(&scene);

    eng::Button* mask = eng::Button::create("board_blackBox.png", "", "", eng::Button::TextureType::Frame);
    if (mask) {
        mask->setOpacity(80);
        mask->setScale(3);
        mask->setPosition(screenkit::visibleCentre());
        scene.addChild(mask, 10, kMaskName);
    }
    // Goes in at z-order 9, below the mask and banner at 10. The picture is taken at this call,
    // before the banner is added, so the banner is not blurred into it. It is attached to the
    // running scene but later removed from `scene`, so the two must be the same here.
    SpecialEfficiency::addSpriteBlurer(9);

    eng::Node* banner = eng::LayoutReader::createNode(kBannerFile);
    if (!banner) { // no banner to show: the level starts at once
        scene.removeChildByName(SpecialEfficiency::kBlurNodeName);
        scene.removeChildByName(kMaskName);
        scene.goalBannerClosed();
        return;
    }
    setText(banner, "Text_10", num(gs.nowLevel));
    banner->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    banner->setScale(g_scaleForContent);
    banner->setPosition(centre + eng::Vec2(0, kBannerLift));
    scene.addChild(banner, 10, kBannerName);
    switch (gs.missionType) {
    case 1: setText(banner, "x0ScoreTex", fmt("GOAL: %d", gs.missionScore)); break;
    case 3:
        show(banner, "x2ScoreLogo");
        setText(banner, "x2ScoreTex", fmt("GOAL: %d", gs.missionScore));
        break;
    case 5:
        bossLogo(banner, gs);
        show(banner, "x1dian1");
        setText(banner, "x1Tex", num(gs.bossHpTotal));
        break;
    default: break;
    }
    fillTasks(banner, gs);

    // The same point the banner started from, so it leaves the way it came.
    const eng::Vec2 away = centre + eng::Vec2(0, kBannerLift);
    // Moves in for 0.3 seconds, settles 50 units higher in 0.1, waits kBannerPause and leaves in
    // 0.4, then closes: 0.8 seconds plus the pause when nobody taps.
    auto* run = eng::Sequence::create(
        {eng::EaseIn::create(eng::MoveTo::create(0.3f, centre), 2),
         eng::MoveTo::create(0.1f, centre + eng::Vec2(0, 50)), eng::DelayTime::create(kBannerPause),
         eng::EaseOut::create(eng::MoveTo::create(0.4f, away), 2),
         eng::CallFunc::create([weak] { closeBanner(weak); })});
    run->setTag(kBannerActionTag);
    banner->runAction(run);

    if (mask) {
        mask->addClickEventListener([weak, away](eng::Node* m) {
            levelPlayScene* s = weak.get();
            eng::Node* b = s ? s->getChildByName(kBannerName) : nullptr;
            if (!b) return;
            static_cast<eng::Button*>(m)->setTouchEnabled(false); // one close only
            // Drops the timed sequence, including its closing step, so the early exit is the one
            // movement left and its own last step does the closing.
            b->stopAllActions();
            b->runAction(eng::Sequence::create({eng::EaseOut::create(eng::MoveTo::create(0.4f, away), 2),
                                                eng::CallFunc::create([weak] { closeBanner(weak); })}));
        });
    }
    if (auto* home = banner->getChildByName<eng::Button>("Button_8")) {
        home->addClickEventListener([weak](eng::Node*) {
            if (levelPlayScene* s = weak.get()) s->clearAndBackToLevel(); // plays the button sound
        });
    }
}

void showCompleteTask(levelPlayScene& scene, const std::string& name, const eng::Vec2& position,
                      const eng::Vec2& anchor) {
    // The name doubles as a guard: updateScore may call this again and again for a finished goal,
    // yet the mark is added and its sound played once.
    if (scene.getChildByName(name)) return;
    eng::Node* bar = goalBar(scene);
    eng::Sprite* mark = eng::Sprite::create("f_huode.png");
    if (!bar || !mark) return;
    mark->setScale(0.7f);
    mark->setAnchorPoint(anchor);
    // The position arrives in the bar's coordinates but the mark becomes a child of the scene, so
    // it is converted through world space.
    mark->setPosition(scene.convertToNodeSpace(bar->convertToWorldSpace(position)));
    scene.addChild(mark, 8, name);
    mark->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.2f), eng::CallFunc::create([] { AudioCtrl::playEffect("duihao.mp3"); })}));
}

void refreshBossCoin(levelPlayScene& scene) {
    GameState* gs = GameState::instance();
    auto* label = goalBar(scene) ? goalBar(scene)->getChildByName<eng::Label>("x1Tex") : nullptr;
    if (!label) return;
    // Cancels the wait started by the previous hit, so the check comes two seconds after the last
    // one. Hits at 0 and 1.5 seconds lead to a single check at 3.5 seconds.
    label->stopAllActions();
    label->setString(num(gs->bossHits));
    eng::Weak<levelPlayScene> weak(&scene);
    label->runAction(eng::Sequence::create({eng::DelayTime::create(2), eng::CallFunc::create([weak] {
                                                GameState* g = GameState::instance();
                                                levelPlayScene* s = weak.get();
                                                if (!s || g->bossHits < g->bossHpTotal) return;
                                                // Cuts any overshoot back to the total before the
                                                // hook runs, which is what makes the equality test
                                                // in goalMet hold.
                                                g->bossHits = g->bossHpTotal;
                                                // installHooks does not set this hook, so it has to
                                                // be tested before the call.
                                                if (levelPlayScene::hooks().bossesDefeated)
                                                    levelPlayScene::hooks().bossesDefeated(*s);
                                            })}));
}

void updateScore(levelPlayScene& scene) {
    const GameState& gs = *GameState::instance();
    eng::Node* bar = goalBar(scene);
    eng::Weak<levelPlayScene> weak(&scene);
    switch (gs.missionType) {
    case 1:
        if (gs.collectCount < gs.missionScore) {
            setText(bar, "x0ScoreTex", pair(gs.missionScore, gs.collectCount));
        } else {
            // Shows the target on both sides, so 620 collected of 500 reads "500/500". The text is
            // set before afterLabel measures where it ends.
            setText(bar, "x0ScoreTex", pair(gs.missionScore, gs.missionScore));
            showCompleteTask(scene, kLeftMark, afterLabel(bar, "x0ScoreTex"), kAfterLabel);
        }
        break;
    case 2:
        // The count is read when the callback runs, not now, so task changes made later in this
        // frame still reach the label.
        nextFrame(scene, "goalTask", [weak] {
            if (levelPlayScene* s = weak.get())
                refreshTaskLabel(*s, "x1Tex", "x1dian1", GameState::instance()->taskLeft1, kLeftMark);
        });
        break;
    case 3:
        // The score half is refreshed at once and the task half on the next frame; each gets its
        // mark on its own, but goalMet needs both.
        if (gs.collectCount < gs.missionScore) {
            setText(bar, "x2ScoreTex", pair(gs.missionScore, gs.collectCount));
        } else {
            setText(bar, "x2ScoreTex", pair(gs.missionScore, gs.missionScore));
            showCompleteTask(scene, kRightMark, afterLabel(bar, "x2ScoreTex"), kAfterLabel);
        }
        nextFrame(scene, "goalTask", [weak] {
            if (levelPlayScene* s = weak.get())
                refreshTaskLabel(*s, "x2Tex", "x2dian1", GameState::instance()->taskLeft1, kRightMark);
        });
        break;
    case 4:
        nextFrame(scene, "goalTask", [weak] {
            levelPlayScene* s = weak.get();
            if (!s) return;
            const GameState& g = *GameState::instance();
            refreshTaskLabel(*s, "x3Tex", "x3dian1", g.taskLeft1, kLeftMark);
            refreshTaskLabel(*s, "x3Tex1", "x3dian2", g.taskLeft2, kRightMark);
        });
        break;
    case 5:
        refreshBossCoin(scene);
        if (gs.bossHits >= gs.bossHpTotal) {
            // The mark takes its place from the label, which is then faded out together with its
            // dot.
            showCompleteTask(scene, kLeftMark, posOf(bar, "x1Tex"));
            hideNode(bar, "x1Tex");
            hideNode(bar, "x1dian1");
        }
        break;
    default: break;
    }
    // Runs in the same call, without waiting for the label updates queued for the next frame.
    checkLevelSuccess(scene);
}

void checkLevelSuccess(levelPlayScene& scene) {
    GameState* gs = GameState::instance();
    // levelWon makes the win happen once, so further score updates cannot raise the best level
    // again or open a second result layer.
    if (scene.levelWon || !goalMet(*gs)) return;
    scene.touchLock = true;
    scene.levelWon = true;
    // Progress is stored at the moment of winning, before the boss delay, so leaving during that
    // delay does not lose it.
    raiseLevelBest(gs->nowLevel);
    if (gs->missionType != 5) {
        result::missionSuccessLayer(scene);
        return;
    }
    eng::Weak<levelPlayScene> weak(&scene);
    // A boss win waits kBossSuccessDelay before the result layer opens; touches are already locked
    // by then.
    scene.scheduleOnce([weak](float) {
        if (levelPlayScene* s = weak.get()) result::missionSuccessLayer(*s);
    }, kBossSuccessDelay, kBossSuccessKey);
}

void installHooks() {
    levelPlayScene::Hooks& h = levelPlayScene::hooks();
    h.setLayerTaskUI = setLayerTaskUI;
    h.initGoals = initGoals;
    h.updateScore = updateScore;
    h.checkLevelSuccess = checkLevelSuccess;
    h.gameOverUI = result::gameOverUI;
}

namespace {
// The comma expression calls installHooks() and then yields true as the initial value. This
// happens during static initialisation, so hooks() must already return a usable object at that
// point, and the linker must keep this object file for the hooks to be set.
[[maybe_unused]] const bool installed = (installHooks(), true);
} // namespace

} // namespace goals
