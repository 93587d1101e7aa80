#pragma once
// Time-driven callbacks. Main thread only.
//
// Two kinds of entries, both keyed by a target pointer:
//  - per-frame updates (`scheduleUpdate`): called every frame with the frame
//    delta, ordered by priority (lower first), then by registration order.
//  - named callbacks (`schedule`): `key` names the callback within its target.
//    Scheduling a key that is already scheduled for the target replaces it
//    (the old one is cancelled first).
//
// Timing of a named callback with interval I, repeat R and delay D:
//  - the first call happens once D seconds have elapsed (D = 0: once I has
//    elapsed; I = 0 and D = 0: in the next frame), the following ones every I
//    seconds; a frame that spans several intervals makes one call per elapsed
//    interval, each with dt = I (I = 0: one call per frame with the frame dt);
//  - R = kRepeatForever calls until cancelled; otherwise R + 1 calls in all,
//    after which the entry removes itself.
// Elapsed time is compared with a tolerance of 1e-6 s, so six frames of 1/60 s
// make exactly 0.1 s.
//
// Callbacks may schedule and unschedule anything, including themselves, while
// the scheduler is running; a callback cancelled during a tick is not called
// again in that tick. Paused targets keep their elapsed time and resume where
// they stopped.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();

    // Advances all entries by dt seconds (dt >= 0). Order within a tick:
    // per-frame updates with priority < 0, then priority 0, then > 0, then the
    // named callbacks in scheduling order.
    void tick(float dt);

    void scheduleUpdate(void* target, int priority, Callback cb, bool paused = false);
    void unscheduleUpdate(void* target);

    void schedule(void* target, const std::string& key, Callback cb, float interval,
                  unsigned repeat, float delay, bool paused = false);
    void unschedule(void* target, const std::string& key);
    bool isScheduled(void* target, const std::string& key) const;
    // Removes the target's named callbacks and its per-frame update.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Time scale applied to every dt (1 = normal speed).
    void setTimeScale(float s) { timeScale_ = s; }
    float timeScale() const { return timeScale_; }

    size_t entryCount() const; // for leak checks in tests

private:
    struct Impl;
    Impl* impl_;
    float timeScale_ = 1.0f;
};

} // namespace eng
