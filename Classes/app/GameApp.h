#pragma once
// The game's application object: what the engine (here: the host program)
// tells when launching has finished, when the application goes to the
// background and when it comes back. Main thread only.
//
// Hosts drive the game through the plain functions at the end of this file.
// A phone application (and the JVM host) forwards its activity and surface
// callbacks one to one to the game* entry points of the second block
// (HostEntry.cpp; JNI natives of GameJni in app/jni): create, surface
// created / changed / destroyed, draw frame, touch, pause, resume, back,
// low memory, shutdown. The desktop host owns its window and calls the
// first block: it sets the writable directory and the resource root (the
// first search path, like the package root of a phone app) before
// gameLaunch() and steps gameFrame() itself.
//
// Every entry point runs on the one thread that renders; host callbacks
// reach it through the host's queue (host/jvm/README.md).

#include "app/ContentScale.h"
#include "engine/math/Geometry.h"

#include <string>
#include <vector>

class GameApp {
public:
    static GameApp* instance();
    static void release();

    // Launch: first-run times, crash reporter, search paths, frame rate,
    // design resolution and content scale, then the loading scene.
    void applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Records "firstUp" on the first launch and uses up one protected launch.
    static void updateInterNum();
    // The return-to-foreground house interstitial.
    static void showVuInter();
    // The host's surface has a new size in pixels (rotation, split screen, a
    // foldable, a desktop window resized). Before the launch it only sets the
    // director's frame size; after it, the design resolution and the content
    // scale are computed for the new size and the running screen is re-laid,
    // or shown letterboxed when it cannot be (Director::relayoutRunningScene);
    // screens built later are laid out for it. A size that is not positive
    // is a data error: one log line, nothing changes.
    void surfaceChanged(int widthPx, int heightPx);
    // The safe-area insets of the surface in pixels (notch, rounded corners,
    // gesture bar): buttons and bars are kept out of them; the running
    // screen is re-laid. Negative values count as 0.
    void setSafeAreaInsets(int leftPx, int topPx, int rightPx, int bottomPx);

    // Design resolution 720 x 1280 for the director's current frame size:
    // fixed height, or fixed width on screens wider than 9:16; sets
    // g_scaleForContent.
    static void applyDesignResolution();
    // The content scale of a screen laid out in `safe`, a part of the
    // visible area: the 720 x 1280 design fits it whole. Without insets this
    // is the visible width / 720 (fixed height) or the visible height / 1280
    // (fixed width); insets that eat into the limiting side make it smaller.
    static float contentScaleFor(const eng::Size& safe);
    // Appends the resource folders under the resource root, then the
    // writable directory.
    static void appendSearchPaths();
    // The resource root followed by its folders, in lookup order (what the
    // game searches before the writable directory).
    static std::vector<std::string> resourceSearchPaths(const std::string& root);

    bool launched() const { return launched_; }

    // The insets last given to setSafeAreaInsets (negative ones as 0).
    struct Insets {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    const Insets& safeAreaInsets() const { return insets_; }

    // The device's locale as the host gave it ("en_US", "de-AT", ...).
    const std::string& locale() const { return locale_; }
    void setLocale(const std::string& l) { locale_ = l; }

    // The back key: what the current screen's back button does when a
    // player taps it (BackKey.cpp). False when the screen has none, so the
    // host may do its own (leave the application).
    bool backPressed();
    // The system is short of memory: drops what the caches can load again.
    static void lowMemory();
    // Ends the game: ad layer, house ads, HTTP, loaders, surface, director,
    // settings, in that order. The host's own services go after it.
    static void shutdown();

    static constexpr float kDesignWidth = 720.0f;
    static constexpr float kDesignHeight = 1280.0f;

private:
    GameApp() = default;
    bool launched_ = false;
    Insets insets_;
    std::string locale_;
};

extern "C" {
// Host entry points (C linkage so every host can reach them).
void gameLaunch(void);
void gameEnterBackground(void);
void gameEnterForeground(void);
// One frame of dt seconds (the engine's frame loop step).
void gameFrame(float dt);

// --- a host that owns the surface (phone activity and GL surface view) ---
// Resource root (the packaged resources), writable directory (created if
// missing) and the device's locale; nothing is written anywhere else
// afterwards. Before everything else; false (one log line) when the
// resource root is not a folder or the writable directory cannot be made.
// A later call with the same folders (an activity made again) changes
// nothing and answers true.
int gameCreate(const char* resourceRoot, const char* writableDir, const char* locale);
// enabled = 0: the host has its own crash service; ours stays off (and is
// taken out if already in).
void gameSetCrashReporting(int enabled);
// A new rendering surface (see eng::HostSurface). The first one starts the
// game; its launch runs once the surface's size is known (the surface
// changed that follows, or the first frame).
void gameSurfaceCreated(void);
void gameSurfaceChanged(int widthPx, int heightPx);
void gameSafeAreaChanged(int leftPx, int topPx, int rightPx, int bottomPx);
void gameSurfaceDestroyed(void);
// One frame; the engine measures the step itself (capped after a stall).
void gameDrawFrame(void);
// phase: 0 began, 1 moved, 2 ended, 3 cancelled; x, y in surface pixels
// from the top left. Other phases and non-finite positions are ignored.
void gameTouch(int pointerId, int phase, float xPx, float yPx);
// The activity's pause and resume: the background and foreground steps,
// once per real change (a resume before the launch or without a pause
// does nothing).
void gamePause(void);
void gameResume(void);
// 1 when the current screen's back button took the key.
int gameBackPressed(void);
void gameLowMemory(void);
// The activity is finishing: GameApp::shutdown().
void gameShutdown(void);
}
