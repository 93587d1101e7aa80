#pragma once
// Plays a recorded attempt again: puts back what its start found
// (AttemptStage.h), sets the screen size and the clock, starts the level
// with the recorded seed in the phase of the frame it started in, and feeds
// the recorded input frame by frame. The host steps the frames:
//
//   replay::Replayer r(attempt);
//   if (!r.start(error)) ...;
//   while (r.beforeFrame()) director->mainLoopStep(1.0f / 60);
//   r.hash();  // equals attempt.hash when the run matched the recording
//
// The game must be set up the way a host does before it launches the game
// (writable directory, resource search paths, no scene needs to run). The
// replay owns the level loader's seed source while it lives. Main thread
// only.

#include "replay/Attempt.h"

#include <cstdint>
#include <string>

namespace replay {

class Replayer {
public:
    explicit Replayer(Attempt attempt);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Prepares the game and starts the level (or arranges for it to start
    // in the next frame). False, with a reason, when it cannot.
    bool start(std::string& error);
    // Before each frame: dispatches the input that came after the frames run
    // so far. False once the attempt's frames have all run (step no more).
    bool beforeFrame();

    bool started() const { return started_; }
    // Frames of the attempt run so far.
    int64_t framesRun() const;
    const Attempt& attempt() const { return attempt_; }
    // The state now, as text and hash (PlayState.h).
    std::string stateText() const;
    std::string hash() const;
    // The result the game shows now: "success", "failure" or "" (still
    // playing, or no play scene).
    std::string result() const;

private:
    void beginLevel();
    void dispatch(const AttemptEvent& e);

    Attempt attempt_;
    size_t next_ = 0;
    uint64_t startFrame_ = 0;
    bool started_ = false;
    bool prepared_ = false;
};

// Reads an attempt file (a relative path is taken from the working
// directory). False, with a reason, when it cannot be read or is not an
// attempt.
bool loadAttempt(const std::string& path, Attempt& out, std::string& error);

} // namespace replay
