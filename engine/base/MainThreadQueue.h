#pragma once
// Hand-over from worker threads to the main thread. Workers `post` closures;
// the director runs them at the start of every frame, in posting order.
// Closures posted while the queue is draining run in the next frame.
// A closure that refers to a game object must guard it with eng::Weak.

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
public:
    static MainThreadQueue& instance();
    // Any thread.
    void post(std::function<void()> fn);
    // Main thread only. Returns how many closures ran.
    size_t drain();
    size_t pending() const;
    // Drops everything pending (shutdown and test teardown).
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace eng
