// The play scene's build, its listeners, the per-frame gift hand-over and
// leaving for the level map. The touch road and the step are in
// levelPlaySceneStep.cpp.

#include "play/levelPlayScene.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "analytics/AnalyticsEvents.h"
#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "board/TerisBoardModel.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Settings.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"
#include "levels/levelLayer.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisTile.h"

#include <string>
#include <vector>

namespace {

// Level loading builds its play scene through this factory; installing it
// when the library loads means no host or launch code has to know the play
// module.
const bool kFactoryInstalled = [] {
    levelLayer::setPlaySceneFactory([]() -> eng::Scene* { return levelPlayScene::create(); });
    return true;
}();

constexpr const char* kButtonSound = "anjian.mp3";

eng::Node* child(eng::Node* parent, const char* name) { return parent ? parent->getChildByName(name) : nullptr; }

} // namespace

levelPlayScene::Hooks& levelPlayScene::hooks() {
    static Hooks h;
    return h;
}

levelPlayScene* levelPlayScene::create() { return eng::createObject<levelPlayScene>(); }

levelPlayScene::~levelPlayScene() = default;

bool levelPlayScene::init() {
    if (!eng::Scene::init()) return false;
    (void)kFactoryInstalled;
    // Without its layout there is no board to play on: the scene fails
    // before it changes anything, and level loading keeps the running scene.
    eng::RefPtr<eng::Node> layout(eng::LayoutReader::createNode(kLayoutFile));
    if (!layout) return false;
    screenkit::loadSharedSheet();
    GameState* gs = GameState::instance();
    gs->collectCount = 0;
    eng::Settings::instance().setInt("nowLevel", gs->nowLevel);
    trackedTouch = -1;

    buildLayout(layout.get());
    buildBoardAndTray();

    sdk1CallEvent("cp_play", "cp_num", std::to_string(gs->nowLevel));
    scheduleOnce(
        [this](float) {
            if (hooks().initGoals) hooks().initGoals(*this);
            else goalBannerClosed();
        },
        0.1f, kInitGoal);

    buildButtons();
    if (hooks().setLayerTaskUI) hooks().setLayerTaskUI(*this);
    buildBosses();
    buildListeners();
    if (hooks().initSlyStatue) hooks().initSlyStatue(*this);
    if (hooks().udFunc) hooks().udFunc(*this);
    finishBuild();
    scheduleUpdate();
    return true;
}

void levelPlayScene::buildLayout(eng::Node* layout) {
    background = eng::Sprite::create("b_beijing.png");
    if (background) {
        background->setName("background");
        background->setPosition(screenkit::visibleCentre());
        addChild(background);
        screenkit::coverVisible(background);
    }
    layoutRoot = layout;
    layoutRoot->setName(kLayoutName);
    layoutRoot->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    layoutRoot->setPosition(screenkit::safeCentre());
    layoutRoot->setScale(g_scaleForContent);
    addChild(layoutRoot);
    pinBars();
}

void levelPlayScene::pinBars() {
    // What lies above the board (the top bar with the goal) goes to the top
    // of the safe area, what lies below it (the tray, the wheel button) to
    // the bottom: on a screen taller than the design they would float.
    const eng::Node* bottom = child(layoutRoot, "boardBottomHolder");
    const eng::Node* top = child(layoutRoot, "boardTopHolder");
    if (!bottom || !top) return;
    const float up = screenkit::toSafeTop(layoutRoot);
    bottomShift = screenkit::toSafeBottom(layoutRoot);
    for (eng::Node* c : std::vector<eng::Node*>(layoutRoot->getChildren())) {
        if (c->getPositionY() > top->getPositionY()) screenkit::raise(c, up);
        else if (c->getPositionY() < bottom->getPositionY()) screenkit::raise(c, bottomShift);
    }
    // The bar's band reaches the screen's edges (wider screens, a notch).
    screenkit::bleedTopBar(dynamic_cast<eng::Sprite*>(child(layoutRoot, "top_bg")));
}

void levelPlayScene::buildBoardAndTray() {
    const float g = g_scaleForContent;
    const eng::Vec2 rootOrigin = layoutRoot->getBoundingBox().origin;
    eng::Node* bottom = child(layoutRoot, "boardBottomHolder");
    eng::Node* top = child(layoutRoot, "boardTopHolder");
    board = TerisBoard::create();
    if (bottom && top) {
        const eng::Vec2 d = top->getPosition() - bottom->getPosition();
        board->setDesignSize(eng::Size(d.x, d.y));
        board->setPosition(bottom->getPosition() * g + rootOrigin);
    }
    addChild(board);

    trayHolder = child(layoutRoot, "pgc_choice");
    eng::Rect trayRect;
    if (trayHolder) {
        trayHolder->setOpacity(0);
        trayHolder->setPositionY(kTrayHolderY + bottomShift);
        const eng::Rect bb = trayHolder->getBoundingBox();
        trayRect = eng::Rect(bb.origin.x * g + rootOrigin.x, bb.origin.y * g + rootOrigin.y, bb.size.width * g,
                             bb.size.height * g);
    }
    tray = TerisChoice::create(this, board->tileSize(), trayRect);
}

void levelPlayScene::buildButtons() {
    eng::Node* bar = child(layoutRoot, "top_bg");
    pauseButton = dynamic_cast<eng::Button*>(child(bar, "pgc_pause"));
    backButton = dynamic_cast<eng::Button*>(child(bar, "Button_4"));
    for (eng::Button* b : {pauseButton, backButton}) {
        if (!b) continue;
        b->setZoomScale(-0.04f);
        b->setPressedActionEnabled(true);
    }
    if (pauseButton)
        pauseButton->addClickEventListener([this](eng::Node*) {
            if (GameState::instance()->boardPhase == 1) return;
            AudioCtrl::playEffect(kButtonSound);
            if (hooks().openPause) hooks().openPause(*this);
        });
    if (backButton)
        backButton->addClickEventListener([this](eng::Node*) {
            if (GameState::instance()->boardPhase == 1) return;
            AudioCtrl::playEffect(kButtonSound);
            clearAndBackToLevel();
        });
}

void levelPlayScene::buildBosses() {
    GameState* gs = GameState::instance();
    if (gs->bossCells.empty()) return;
    board->updateTiles(); // the boss views sit on the tile views of their anchors
    const int n = gs->boardSize;
    // Anchors come from level data and may lie anywhere in the int range:
    // neighbours are computed wide and clamped (an off-board line never
    // matches), and only an anchor on the board has a tile view.
    auto clampInt = [](int64_t v) {
        return int(std::min<int64_t>(std::max<int64_t>(v, INT_MIN), INT_MAX));
    };
    for (const auto& entry : gs->bossCells) {
        const int64_t x = int64_t(entry.first.x), y = int64_t(entry.first.y);
        gs->bossColumns.push_back(clampInt(x));
        gs->bossColumns.push_back(clampInt(x - 1));
        gs->bossRows.push_back(clampInt(y));
        gs->bossRows.push_back(clampInt(y + 1));
        const bool onBoard = x >= 0 && y >= 0 && x < n && y < n;
        auto* tile = onBoard ? dynamic_cast<TerisTile*>(board->getChildByTag(
                                   TerisBoard::kTileTagBase + int(x + y * n)))
                             : nullptr;
        if (!hooks().createBoss) continue;
        if (bossSp* view = hooks().createBoss(*this, entry.second, tile)) gs->bossSprites.push_back(view);
    }
}

void levelPlayScene::buildListeners() {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](eng::Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](eng::Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](eng::Touch* t) { onTouchCancelled(t); };
    eng::EventDispatcher* events = eng::Director::instance()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(listener, this);
    touchListener_ = listener;

    // One listener of each per process: a scene left without clearing its
    // own (a retry, the next level) must not answer for the new one.
    events->removeCustomEventListeners("getScore");
    events->removeCustomEventListeners("resumSly");
    scoreSub_ = eng::EventSubscription("getScore", [this](void*) {
        if (hooks().updateScore) hooks().updateScore(*this);
        else checkLevelSuccess();
    });
    slySub_ = eng::EventSubscription("resumSly", [this](void*) {
        GameState::instance()->wheelVideoReady = true;
        if (hooks().onResumSly) {
            hooks().onResumSly(*this);
        } else if (slyButton) {
            slyButton->setEnabled(true);
            slyButton->setBright(true);
        }
    });
}

void levelPlayScene::finishBuild() {
    GameState* gs = GameState::instance();
    eng::Node* bar = child(layoutRoot, "top_bg");
    // The top bar and the wheel group are not moved up for content scales
    // below 1: they are pinned to the safe area's edges (pinBars), which a
    // further lift would push them out of.
    if (auto* label = dynamic_cast<eng::Label*>(child(bar, "Text_10"))) label->setString(std::to_string(gs->nowLevel));
    if (auto* frame = dynamic_cast<eng::Sprite*>(child(layoutRoot, "pgc_board"))) {
        if (gs->boardSize == 9) frame->setTexture("d_9_9.png");
        else if (gs->boardSize == 10) frame->setTexture("d_10_10.png");
    }
    TerisBoardModel::boardModel()->setDirty();
}

void levelPlayScene::goalBannerClosed() {
    if (tray) tray->showUpChoice(1, GameState::instance()->collectCount);
    if (hooks().initfirstLead) hooks().initfirstLead(*this);
}

void levelPlayScene::checkLevelSuccess() {
    if (hooks().checkLevelSuccess) hooks().checkLevelSuccess(*this);
}

void levelPlayScene::update(float) {
    GameState* gs = GameState::instance();
    if (gs->wheelGiftKind == 0 || !tray) return;
    gs->giftPending = true;
    gs->giftKind = gs->wheelGiftKind == 1 ? 1 : gs->wheelGiftKind == 2 ? 2 : 3;
    gs->easyShapeMode = true;
    // The gift takes the middle slot; the side pieces stay, so the gift has
    // tiles to act on even on a board the player has just emptied.
    tray->offerGift(gs->collectCount);
    gs->wheelGiftKind = 0;
}

void levelPlayScene::clearAndBackToLevel(bool clickSound) {
    TerisBoardModel::boardModel()->clearTiles();
    if (tray) tray->clearChoice();
    GameState::instance()->boardPhase = 0;
    unscheduleAllCallbacks();
    eng::Director::instance()->getEventDispatcher()->removeCustomEventListeners("getScore");
    eng::Audio::backend().stopAll();
    if (clickSound) AudioCtrl::playEffect(kButtonSound);
    if (levelLayer* map = levelLayer::create()) eng::Director::instance()->replaceScene(map);
}
