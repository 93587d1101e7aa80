#pragma once
// The time every frame of a run takes on the game's thread: the wall time
// from the frame's start to its picture presented, and the CPU time the
// thread itself spent in it (without the time it waited for the GL driver's
// workers or was preempted by other processes). `blockpuzzle --replay` in a
// window sums them up at the end. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace desktop {

class FrameTimes {
public:
    void frameStarted();
    void frameEnded();

    struct Summary {
        size_t frames = 0;
        double median = 0, p99 = 0, max = 0; // milliseconds
        size_t over = 0;                     // frames longer than the threshold
        double overShare = 0;                // of all frames, 0..1
    };
    // Over the frames recorded so far; `thresholdMs` is one frame at 60 Hz
    // unless given.
    static Summary summarise(std::vector<double> ms, double thresholdMs = 1000.0 / 60.0);
    const std::vector<double>& wallMs() const { return wall_; }
    const std::vector<double>& cpuMs() const { return cpu_; }

    // "<what>: 6665 frames, median 4.10 ms, 99th 9.80 ms, max 212.0 ms, over 16.7 ms: 12 (0.18%)".
    static std::string format(const char* what, const Summary& s);
    // The numbers (from 0) of the `n` longest frames, longest first.
    static std::vector<size_t> longest(const std::vector<double>& ms, size_t n);

private:
    double wallStart_ = 0, cpuStart_ = 0;
    std::vector<double> wall_, cpu_;
};

} // namespace desktop
