#pragma once
// The desktop host around the game: the writable directory and resource
// root, the in-process host services and the simulated ad networks, the
// game's launch, and the frame loop's steps. The window itself (if any) is
// main.cpp's; everything here also runs headless, which is how the tests
// drive it. Main thread only.

#include "HostServices.h"
#include "ShowCard.h"

#include "engine/base/Events.h"
#include "engine/math/Geometry.h"

#include <functional>
#include <memory>
#include <string>

class SimAdNetwork;
namespace replay {
struct Attempt;
class AttemptRecorder;
class Replayer;
} // namespace replay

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
    // Attempts at levels kept in <data>/attempts (the newest ones); 0 records
    // none.
    int keepAttempts = 8;
    std::string replay;     // an attempt file to play again instead of the game
};

// "--frames N --screenshot FILE --headless --data DIR --resources DIR
//  --width W --height H --stats --replay FILE"; false (with a message in
// `error`) on a bad one.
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
    // One frame of the game; the attempt recorder sees its end.
    void frame(float dt);
    // Input from the window: the finger, and minimising / restoring.
    void touch(eng::TouchPhase phase, int id, const eng::Vec2& location);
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

    // The host without the game's launch: the writable directory `dataDir`,
    // the resource folders, the host services (no ad networks) and the
    // screen of options.width x height; the caller starts levels itself
    // (replays, the player bot). False when the folders cannot be set up.
    bool startBare(const Options& options, const std::string& dataDir);
    // Replays the attempt of options.replay instead of launching the game,
    // in a writable directory of its own (removed by stop()) on a bare host,
    // from the level start as the attempt had it. False (with a message)
    // when the file cannot be replayed.
    bool startReplay(const Options& options, std::string& error);
    // The replay, while one runs (frame() feeds it).
    replay::Replayer* replayer() const { return replayer_.get(); }
    // Steps the replay to its end without a window; the number of frames.
    int64_t runReplay();

    // Records attempts through `onClosed` instead of into attemptsDir()
    // (a bare host records none until asked).
    void recordAttempts(std::function<void(const replay::Attempt&)> onClosed);
    replay::AttemptRecorder* recorder() const { return recorder_.get(); }

    // Where attempts are kept.
    std::string attemptsDir() const { return writable_ + "attempts"; }

    HostServices* services() const { return services_.get(); }
    // The card over the screen while a simulated full-screen ad plays.
    const ShowCard& showCard() const { return showCard_; }
    SimAdNetwork* ads() const { return ads_.get(); }
    const std::string& writableDir() const { return writable_; }
    bool inBackground() const { return background_; }

private:
    bool prepareFiles(const Options& options, const std::string& dataDir);

    std::unique_ptr<HostServices> services_;
    std::unique_ptr<SimAdNetwork> ads_;
    std::unique_ptr<replay::AttemptRecorder> recorder_;
    std::unique_ptr<replay::Replayer> replayer_;
    ShowCard showCard_;
    std::string writable_;
    std::string scratch_; // the replay's own writable directory
    bool started_ = false;
    bool background_ = false;
    bool ownsClock_ = false; // the host set the game's clock
};

} // namespace desktop
