#pragma once
// Records every attempt at a level as it is played, so that it can be
// replayed exactly (Replayer.h). A host that records puts its input through
// the recorder (touches, going to the background and back) and tells it
// when each frame has ended; the recorder installs itself as the level
// loader's seed source, so each level start opens an attempt with a fresh
// seed and a snapshot of what the start found.
//
// An attempt ends at its result, at the end of the frame in which the level
// was won or the failure screen opened; when the play scene goes before
// that ("left": back to the map, a restart from the pause layer); or when
// the host finishes ("open"). Its state hash is taken at that moment. Input
// after the result (the result screen's buttons, a continue after a video)
// is not part of it: what follows a rewarded video depends on the host.
//
// One recorder at a time; it removes its seed source when destroyed. Main
// thread only.

#include "replay/Attempt.h"

#include "engine/base/Events.h"
#include "engine/base/Object.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <functional>
#include <string>

class levelPlayScene;

namespace replay {

class AttemptRecorder {
public:
    using Closed = std::function<void(const Attempt&)>;

    explicit AttemptRecorder(Closed onClosed);
    ~AttemptRecorder();
    AttemptRecorder(const AttemptRecorder&) = delete;
    AttemptRecorder& operator=(const AttemptRecorder&) = delete;

    // Where the seeds of attempts come from (the level being started is
    // given); by default std::random_device.
    using SeedSource = std::function<uint32_t(int level)>;
    void setSeedSource(SeedSource source) { seeds_ = std::move(source); }

    // Input: recorded when an attempt is open, then dispatched.
    void touch(eng::TouchPhase phase, int id, const eng::Vec2& location);
    // Call around the game's background and foreground hooks; `millis` is
    // the clock after the host set it for the time spent away.
    void background();
    void foreground(int64_t millis);

    // After each frame: closes the attempt when it has reached its end.
    void frameEnded();
    // Closes an open attempt as "open" (the host is stopping).
    void finish();

    bool recording() const { return open_; }
    const Attempt& current() const { return attempt_; }

private:
    uint32_t onLevelStart(int level);
    void record(AttemptEvent e);
    void close(const char* result);
    int64_t frameIndex() const;

    Closed onClosed_;
    Attempt attempt_;
    bool open_ = false;
    uint64_t startFrame_ = 0;
    bool sceneSeen_ = false;
    eng::Weak<levelPlayScene> scene_;
    SeedSource seeds_;
};

// Writes `attempt` into `dir` as attempt-<start ms>-L<level>.json and
// keeps only the `keep` newest attempt files there. False (one log line)
// when the file cannot be written.
bool saveAttempt(const std::string& dir, const Attempt& attempt, int keep);

} // namespace replay
