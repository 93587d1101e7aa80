#pragma once
// The desktop host around the game: the writable directory and resource
// root, the in-process host services and the simulated ad networks, the
// game's launch, and the frame loop's steps. The window itself (if any) is
// main.cpp's; everything here also runs headless, which is how the tests
// drive it. Main thread only.

#include "HostServices.h"

#include <memory>
#include <string>

class SimAdNetwork;

namespace desktop {

struct Options {
    std::string dataDir;    // writable directory; "" = defaultDataDir()
    std::string resources;  // resource root (the packaged Resources/ folder)
    int frames = 0;         // run this many frames and quit (0 = until closed)
    std::string screenshot; // PNG of the last frame (window only)
    bool headless = false;
    bool stats = false;     // print frames presented and CPU time each second
    int width = 540, height = 960; // window or simulated screen, pixels
    uint32_t adSeed = 1;    // simulated ad networks
    bool echoAnalytics = true;
};

// "--frames N --screenshot FILE --headless --data DIR --resources DIR
//  --width W --height H --stats"; false (with a message in `error`) on a bad one.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
// $XDG_DATA_HOME/blockpuzzle, else ~/.local/share/blockpuzzle.
std::string defaultDataDir();

class DesktopHost {
public:
    DesktopHost();
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Sets up files and services and launches the game on a screen of
    // width x height pixels (the window's, or simulated). False when the
    // resource folder is missing or the writable directory cannot be made.
    bool start(const Options& options);
    void frame(float dt);
    void background();
    void foreground();
    // Ends the game: ad layer and house ads, simulated networks, HTTP,
    // loaders, director, host services, in that order. Safe to call twice.
    void stop();

    // Headless: `frames` fixed steps of 1/60 s. In real time each step also
    // waits for its moment on the wall clock, so background loads and
    // network replies arrive as they would in a window; otherwise the steps
    // run back to back (tests).
    void runHeadless(int frames, bool realTime = false);

    HostServices* services() const { return services_.get(); }
    SimAdNetwork* ads() const { return ads_.get(); }
    const std::string& writableDir() const { return writable_; }
    bool inBackground() const { return background_; }

private:
    std::unique_ptr<HostServices> services_;
    std::unique_ptr<SimAdNetwork> ads_;
    std::string writable_;
    bool started_ = false;
    bool background_ = false;
};

} // namespace desktop
