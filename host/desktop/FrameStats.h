#pragma once
// Frames presented and CPU time per second, the figures of what a screen
// costs (a still screen, play, the background): `blockpuzzle --stats` prints
// one line a second. CPU time is the whole process's (every thread, the GL
// driver's included), user and system. Main thread only.

#include <cstdint>
#include <string>

namespace desktop {

class FrameStats {
public:
    // Once per turn of the loop, with the window's count of presented
    // frames; prints a line when a second or more has passed.
    void sample(uint64_t presentedTotal);

    struct Span {
        double seconds = 0;    // wall time
        uint64_t frames = 0;   // frames presented
        double cpuSeconds = 0; // process CPU time
    };
    // "stats: 60.0 frames/s, cpu 85.2 ms/s (9% of a core)".
    static std::string format(const Span& s);

private:
    bool started_ = false;
    double wall_ = 0, cpu_ = 0;
    uint64_t frames_ = 0;
};

} // namespace desktop
