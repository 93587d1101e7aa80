#include "app/GameApp.h"

#include "analytics/UserBehaviorCollect.h"
#include "app/AudioCtrl.h"
#include "app/LoadingLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/BuildConfig.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/platform/CrashReporter.h"
#include "engine/scene/Node.h"
#include "levels/GameState.h"
#include "promo/CreativeFiles.h"
#include "promo/InterInstance.h"

#include <algorithm>
#include <cstdio>

namespace {

GameApp* g_app = nullptr;

eng::Settings& settings() { return eng::Settings::instance(); }

std::string secondsText(int64_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(seconds));
    return buf;
}

// The folders of the packaged resources, in lookup order.
const char* const kResourceFolders[] = {"res", "fonts", "image", "imageplist", "Shaders", "music", "VuRes"};

} // namespace

GameApp* GameApp::instance() {
    if (!g_app) g_app = new GameApp();
    return g_app;
}

void GameApp::release() {
    delete g_app;
    g_app = nullptr;
}

void GameApp::updateInterNum() {
    if (promo::parseDecimal(settings().getString("firstUp", "")) == 0)
        settings().setString("firstUp", secondsText(eng::Clock::nowSeconds()));
    const int protect = settings().getInt("newInterProtectNum", 0);
    if (protect != 0) settings().setInt("newInterProtectNum", protect - 1);
}

std::vector<std::string> GameApp::resourceSearchPaths(const std::string& root) {
    std::vector<std::string> paths;
    if (!root.empty()) paths.push_back(root);
    const std::string base = root.empty() || root.back() == '/' ? root : root + "/";
    for (const char* folder : kResourceFolders) paths.push_back(base + folder);
    return paths;
}

void GameApp::appendSearchPaths() {
    eng::Files& files = eng::Files::instance();
    // The root the host installed (the package's resource folder); without
    // one the folders are taken relative to the working directory.
    const std::string root = files.searchPaths().empty() ? std::string() : files.searchPaths().front();
    for (const std::string& path : resourceSearchPaths(root)) files.addSearchPath(path);
    if (!files.writablePath().empty()) files.addSearchPath(files.writablePath());
}

void GameApp::applyDesignResolution() {
    eng::Director* d = eng::Director::instance();
    d->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::FixedHeight);
    const eng::Size frame = d->getFrameSize();
    if (frame.height > 0 && frame.width / frame.height > kDesignWidth / kDesignHeight)
        d->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::FixedWidth);
    g_scaleForContent = contentScaleFor(d->getSafeArea().size);
}

float GameApp::contentScaleFor(const eng::Size& safe) {
    if (!(safe.width > 0 && safe.height > 0)) return 1.0f;
    return std::min(safe.width / kDesignWidth, safe.height / kDesignHeight);
}

void GameApp::surfaceChanged(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) {
        eng::logError("surface: ignored size %d x %d", widthPx, heightPx);
        return;
    }
    eng::Director* d = eng::Director::instance();
    d->setFrameSize(float(widthPx), float(heightPx));
    if (!launched_) return; // the launch lays out for it
    applyDesignResolution();
    d->relayoutRunningScene();
}

void GameApp::setSafeAreaInsets(int leftPx, int topPx, int rightPx, int bottomPx) {
    auto clamp = [](int v) { return v < 0 ? 0 : v; };
    insets_ = Insets{clamp(leftPx), clamp(topPx), clamp(rightPx), clamp(bottomPx)};
    eng::Director* d = eng::Director::instance();
    d->setSafeAreaInsets(float(leftPx), float(topPx), float(rightPx), float(bottomPx));
    if (!launched_) return; // the launch lays out for them
    d->relayoutRunningScene();
}

void GameApp::applicationDidFinishLaunching() {
    if (!ENG_CHECK(!launched_, "Classes/GameApp", "applicationDidFinishLaunching")) return;
    launched_ = true;
    // The rendering surface is the host's: it opened the window (or runs
    // headless) and set the director's frame size before calling us.
    eng::Director* director = eng::Director::instance();

    // What an earlier process killed mid-write left behind: temporaries of
    // atomic writes, half-downloaded or half-installed creatives.
    eng::Files::sweepStaleTemporaries(eng::Files::instance().writablePath());
    promo::sweepCreatives(promo::creativesRoot());

    updateInterNum();
    eng::CrashReporter::start(eng::buildSetting("GAME_CRASH_APP_ID"), false);
    appendSearchPaths();
    UserBehaviorCollect::instance()->saveFirstInTime();

    // The engine has no frame-statistics overlay, so there is nothing to hide.
    director->setAnimationInterval(1.0 / 60.0);
    // The content scale follows the area screens lay out for: the frame's,
    // or a letterboxed screen's own after a size change.
    director->setVisibleAreaListener(
        [director] { g_scaleForContent = contentScaleFor(director->getSafeArea().size); });
    applyDesignResolution();

    if (LoadingLayer* loading = LoadingLayer::create()) director->runWithScene(loading);
    else eng::logError("launch: the loading scene could not be built");
}

void GameApp::applicationDidEnterBackground() {
    eng::Director* director = eng::Director::instance();
    director->pause();
    UserBehaviorCollect::instance()->saveBackTime();
    AudioCtrl::loadEffectSetting();
    // A fresh process has not loaded a level yet (0): the stored one stays.
    const int level = GameState::instance()->nowLevel;
    if (level >= 1) settings().setInt("nowLevel", level);
    director->getEventDispatcher()->dispatchCustomEvent("appEnterBg");
    settings().setString("enterBackTime", secondsText(eng::Clock::nowSeconds()));
}

void GameApp::applicationWillEnterForeground() {
    eng::Director::instance()->resume();
    // The stored form of launch times: epoch seconds in a 32-bit integer.
    settings().setInt("Vu_OpenTime", static_cast<int32_t>(eng::Clock::nowSeconds()));
    showVuInter();
    AudioCtrl::loadEffectSetting();
    GameState::instance()->getLevelJsonFromSever();
}

void GameApp::showVuInter() {
    InterInstance* inter = InterInstance::getInstance();
    const int64_t now = eng::Clock::nowSeconds();
    const int64_t away = now - promo::parseDecimal(settings().getString("enterBackTime", ""));
    const int r = eng::Random::uniformInt(1, 100);

    const bool longEnough = away > inter->minBackSeconds;
    int protect = settings().getInt("newInterProtectNum", 0);
    if (longEnough && protect != 0) {
        protect -= 1;
        settings().setInt("newInterProtectNum", protect);
    }
    GameState* gs = GameState::instance();
    if (!(r <= inter->showChance && inter->houseAdsReady && gs->houseAdsEnabled && longEnough && protect == 0))
        return;

    eng::Scene* scene = eng::Director::instance()->getRunningScene();
    if (!scene) return;
    // Bound to the scene: a scene replaced within the half second takes the
    // show with it, as the player has moved on.
    scene->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([] {
        InterInstance::getInstance()->showInRotation("VuBackEnter", GameState::instance()->houseInterCounter);
    })}));
}

extern "C" {

void gameLaunch(void) { GameApp::instance()->applicationDidFinishLaunching(); }
void gameEnterBackground(void) { GameApp::instance()->applicationDidEnterBackground(); }
void gameEnterForeground(void) { GameApp::instance()->applicationWillEnterForeground(); }
void gameFrame(float dt) { eng::Director::instance()->mainLoopStep(dt); }
}
