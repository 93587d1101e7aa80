#include "levels/chooseScene.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"
#include "levels/levelLayer.h"

namespace {
const char* const kLayoutFile = "GameChoose_kelpo.csb";
const char* const kStartKey = "startLevel"; // the delayed level start
} // namespace

chooseScene* chooseScene::create() { return eng::createObject<chooseScene>(); }

bool chooseScene::init() {
    if (!eng::Scene::init()) return false;
    openHome();
    initUI();
    AudioCtrl::loadEffectSetting();
    return true;
}

void chooseScene::clearLevelData() {
    eng::Settings& s = eng::Settings::instance();
    s.setString("game_state_json", "");
    s.setString("levelChoice", "");
}

void chooseScene::openHome() {
    GameState::instance()->boardSize = 8;
    eng::Settings& s = eng::Settings::instance();
    if (s.getInt("levelBest", 0) == 0) s.setInt("levelBest", 1);
    if (s.getBool("isOpened", false)) clearLevelData();
    else s.setInt("coinNum", 0);
    s.setBool("isOpened", true);
}

void chooseScene::initUI() {
    using eng::Vec2;
    // The layout's decorations are frames of the shared sheet, which the
    // loading screen normally has in the cache already.
    screenkit::loadSharedSheet();

    tree_ = eng::LayoutReader::createNode(kLayoutFile);
    if (!tree_) tree_ = eng::Node::create(); // the reader logged; keep a working play button
    tree_->setName("chooseCsb");
    tree_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(tree_, 2);

    corner_ = screenkit::addSprite(this, "b_accessories3.png", Vec2(0, 0), 3, Vec2(0.23f, 0.32f));
    background_ = screenkit::addSprite(this, "b_beijing.png", Vec2(), 0);
    if (background_) background_->setName("background");

    // The layout only marks where the play button goes and how large it is;
    // the button itself is rebuilt below.
    if (eng::Node* groove = tree_->getChildByName("Sprite_18")) grooveAt_ = groove->getPosition();
    else eng::logError("%s: no child 'Sprite_18'", kLayoutFile);
    eng::Size buttonSize;
    eng::Node* holder = tree_->getChildByName("Node_2");
    eng::Node* sample = holder ? holder->getChildByName("Button_4") : nullptr;
    if (sample) buttonSize = sample->getContentSize();
    else eng::logError("%s: no child 'Button_4' in 'Node_2'", kLayoutFile);
    for (const char* name : {"Sprite_18", "Sprite_17", "Node_1", "Node_2"}) tree_->removeChildByName(name);

    playHolder_ = eng::Node::create();
    playHolder_->setName("Node_1");
    tree_->addChild(playHolder_, 2);

    play_ = screenkit::makeButton("b_button.png", "b_button.png", "b_button.png");
    if (play_) {
        eng::Size ns = playHolder_->getContentSize();
        play_->setPosition(ns.width * 0.5f, ns.height * 0.5f);
        playHolder_->addChild(play_, 2);
        eng::Weak<chooseScene> self(this);
        play_->addClickEventListener([self](eng::Node*) {
            if (chooseScene* s = self.get()) s->jumpToLevelModel();
        });
        if (eng::Sprite* icon =
                screenkit::addSprite(play_, "e_play.png", Vec2(buttonSize.width * 0.5f, buttonSize.height * 0.5f), 1))
            icon->setScale(1.2f);
    }
    groove_ = screenkit::addSprite(tree_, "b_button_-groove.png", Vec2(), 1);
    layoutScreen();
}

void chooseScene::layoutScreen() {
    using eng::Vec2;
    // The art is centred on the safe area; the backdrop covers the whole
    // screen and the corner decoration sits in the screen's corner.
    tree_->setPosition(screenkit::safeCentre());
    tree_->setScale(g_scaleForContent);
    const Vec2 origin = screenkit::visibleRect().origin;
    if (corner_) corner_->setPosition(origin);
    if (background_) {
        background_->setScale(1);
        background_->setPosition(screenkit::visibleCentre());
        screenkit::coverVisible(background_);
    }
    const Vec2 at = grooveAt_ + Vec2(0, 120 * g_scaleForContent);
    playHolder_->setPosition(at);
    if (groove_) groove_->setPosition(at);
}

bool chooseScene::relayout() {
    layoutScreen();
    screenkit::refitHouseInter(this);
    return true;
}

void chooseScene::jumpToLevelModel() {
    screenkit::playButtonSound();
    if (eng::Node* node1 = tree_ ? tree_->getChildByName("Node_1") : nullptr) {
        node1->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(kPulseTime, kPulseScale), eng::ScaleTo::create(kPulseTime, 1.0f)}));
    }
    // A second click before the start replaces the pending start, so a
    // double tap starts the level once.
    scheduleOnce(
        [](float) {
            int nowLevel = eng::Settings::instance().getInt("nowLevel", 0);
            if (nowLevel == 0) nowLevel = 1;
            // A stored placeholder (saved by a build that let one start)
            // would leave the button dead: the last real level before it
            // is played instead.
            nowLevel = levelLayer::realLevelAtOrBelow(nowLevel);
            // The map is never shown: creating it resets the attempt, and the
            // play scene replaces this one.
            if (levelLayer* map = levelLayer::create()) map->jumpToLevelN(nowLevel);
        },
        kStartDelay, kStartKey);
}
