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
    // Design resolution 720 x 1280 for the director's current frame size:
    // fixed height, or fixed width on screens wider than 9:16; sets
    // g_scaleForContent.
    static void applyDesignResolution();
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
}
