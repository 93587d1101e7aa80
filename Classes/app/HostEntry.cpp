// The entry points of a host that owns the rendering surface (a phone's
// activity and GL surface view; the JVM host). Each is one host callback;
// see GameApp.h for what they mean and host/jvm/README.md for the thread
// rule they share.

#include "app/GameApp.h"

#include "ads/AdUtils.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/HostSurface.h"
#include "engine/render/Texture.h"
#include "engine/scene/BMFont.h"
#include "levels/LevelData.h"
#include "promo/InterInstance.h"
#include "promo/LoadccbInstance.h"

#include <string>
#include <thread>

namespace {

// What the entry points have been told so far. Reset by gameShutdown().
struct HostState {
    bool created = false;
    std::string resourceRoot, writableDir; // as the host gave them
    bool launchPending = false;            // a surface came; the launch waits for its size
    bool background = false;
    bool threadKnown = false;
    std::thread::id thread;                // the one that renders
};
HostState g_host;

// Every entry point runs on the rendering thread; a call from another one
// is the host's mistake and is not carried out.
bool onRenderThread(const char* entry) {
    const std::thread::id me = std::this_thread::get_id();
    if (!g_host.threadKnown) {
        g_host.thread = me;
        g_host.threadKnown = true;
    }
    if (g_host.thread == me) return true;
    eng::logError("%s: called off the rendering thread; ignored", entry);
    ENG_ASSERT(false, "host entry points run on the thread that renders");
    return false;
}

std::string text(const char* s) { return s ? s : ""; }

void launchNow() {
    g_host.launchPending = false;
    if (!g_host.created) {
        eng::logError("surface: the game was not created (gameCreate); it does not start");
        ENG_ASSERT(false, "gameCreate comes before the first surface");
        return;
    }
    GameApp::instance()->applicationDidFinishLaunching();
}

} // namespace

void GameApp::lowMemory() {
    // Everything here is loaded again from the files on next use.
    eng::TextureCache::instance().removeUnusedTextures();
    eng::BMFont::clearCache();
    LevelData::clearCache();
    eng::Audio::backend().uncacheAll();
}

void GameApp::shutdown() {
    // The ad layer first: its front-ends and adapters cancel their timers
    // and may still call the host while they go.
    AdUtils::release();
    InterInstance::clearInstance();
    eng::HttpClient::shutdown();
    eng::TextureCache::instance().waitForLoader();
    eng::HostSurface::release(); // detaches from the director before it goes
    eng::Director::release();
    eng::MainThreadQueue::instance().clear();
    LoadccbInstance::release();
    GameApp::release();
    eng::Settings::release();
}

extern "C" {

int gameCreate(const char* resourceRoot, const char* writableDir, const char* locale) {
    if (!onRenderThread("create")) return 0;
    const std::string root = text(resourceRoot), dir = text(writableDir);
    if (g_host.created) {
        if (root == g_host.resourceRoot && dir == g_host.writableDir) return 1;
        eng::logError("create: the game already runs on '%s'; new folders refused", g_host.writableDir.c_str());
        return 0;
    }
    if (root.empty() || !eng::Files::isDirectory(root)) {
        eng::logError("create: no resource folder at '%s'", root.c_str());
        return 0;
    }
    if (dir.empty() || !eng::Files::createDirectories(dir)) {
        eng::logError("create: cannot make the writable directory '%s'", dir.c_str());
        return 0;
    }
    eng::Files& files = eng::Files::instance();
    files.setWritablePath(dir);
    files.setSearchPaths({root}); // the package root: launch appends its folders
    eng::Settings::release();     // the store opens in the writable directory from now on
    GameApp::instance()->setLocale(text(locale));
    g_host.created = true;
    g_host.resourceRoot = root;
    g_host.writableDir = dir;
    return 1;
}

void gameSetCrashReporting(int enabled) {
    if (!onRenderThread("setCrashReporting")) return;
    if (!enabled) eng::CrashReporter::disable();
}

void gameSurfaceCreated(void) {
    if (!onRenderThread("surfaceCreated")) return;
    eng::HostSurface::instance().created();
    if (!GameApp::instance()->launched()) g_host.launchPending = true;
}

void gameSurfaceChanged(int widthPx, int heightPx) {
    if (!onRenderThread("surfaceChanged")) return;
    if (widthPx <= 0 || heightPx <= 0) {
        eng::logError("surfaceChanged: %d x %d pixels ignored", widthPx, heightPx);
        return;
    }
    eng::HostSurface::instance().changed(widthPx, heightPx);
    GameApp::instance()->surfaceChanged(widthPx, heightPx);
    if (g_host.launchPending) launchNow();
}

void gameSafeAreaChanged(int leftPx, int topPx, int rightPx, int bottomPx) {
    if (!onRenderThread("safeAreaChanged")) return;
    GameApp::instance()->setSafeAreaInsets(leftPx, topPx, rightPx, bottomPx);
}

void gameSurfaceDestroyed(void) {
    if (!onRenderThread("surfaceDestroyed")) return;
    eng::HostSurface::instance().destroyed();
}

void gameDrawFrame(void) {
    if (!onRenderThread("drawFrame")) return;
    if (g_host.launchPending) launchNow();
    if (!GameApp::instance()->launched()) return;
    eng::HostSurface::instance().drawFrame();
}

void gameTouch(int pointerId, int phase, float xPx, float yPx) {
    if (!onRenderThread("touch")) return;
    static const eng::TouchPhase kPhases[] = {eng::TouchPhase::Began, eng::TouchPhase::Moved,
                                              eng::TouchPhase::Ended, eng::TouchPhase::Cancelled};
    if (phase < 0 || phase > 3 || !GameApp::instance()->launched()) return;
    eng::HostSurface::instance().touch(pointerId, kPhases[phase], xPx, yPx);
}

void gamePause(void) {
    if (!onRenderThread("pause")) return;
    if (!GameApp::instance()->launched() || g_host.background) return;
    g_host.background = true;
    GameApp::instance()->applicationDidEnterBackground();
}

void gameResume(void) {
    if (!onRenderThread("resume")) return;
    if (!g_host.background) return;
    g_host.background = false;
    eng::HostSurface::instance().restartClock(); // the time away is not one long frame
    GameApp::instance()->applicationWillEnterForeground();
}

int gameBackPressed(void) {
    if (!onRenderThread("backPressed")) return 0;
    return GameApp::instance()->backPressed() ? 1 : 0;
}

void gameLowMemory(void) {
    if (!onRenderThread("lowMemory")) return;
    GameApp::lowMemory();
}

void gameShutdown(void) {
    if (!onRenderThread("shutdown")) return;
    GameApp::shutdown();
    g_host = HostState{};
}

} // extern "C"
