#pragma once
// The game's application object: what the engine (here: the host program)
// tells when launching has finished, when the application goes to the
// background and when it comes back. Main thread only.
//
// Hosts drive the game through the plain functions at the end of this file;
// they own the window (or none, headless) and set the writable directory and
// the resource root (the first search path, like the package root of a phone
// app) before gameLaunch().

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

    static constexpr float kDesignWidth = 720.0f;
    static constexpr float kDesignHeight = 1280.0f;

private:
    GameApp() = default;
    bool launched_ = false;
};

extern "C" {
// Host entry points (C linkage so every host can reach them).
void gameLaunch(void);
void gameEnterBackground(void);
void gameEnterForeground(void);
// One frame of dt seconds (the engine's frame loop step).
void gameFrame(float dt);
// The surface's size in pixels changed (GameApp::surfaceChanged).
void gameSurfaceChanged(int widthPx, int heightPx);
// The surface's safe-area insets in pixels (GameApp::setSafeAreaInsets).
void gameSafeAreaChanged(int leftPx, int topPx, int rightPx, int bottomPx);
}
