#pragma once
// The time step of a host-driven frame loop: the monotonic time since the
// previous frame, capped, so a stall (a slow frame, a debugger stop, a
// surface that stopped drawing for a while) does not make every action jump
// ahead at once. The desktop window and the phone entry points both step the
// director with it. Main thread only.
//
// The first tick after construction or restart() answers the frame
// interval given to it: nothing to measure yet. Steady time going backwards
// (it should not) answers 0.

#include <functional>

namespace eng {

class FrameClock {
public:
    // Longest step handed to the director, seconds.
    static constexpr double kMaxStep = 0.1;

    // Seconds of a monotonic clock; tests give their own.
    using Source = std::function<double()>;
    explicit FrameClock(Source now = {});

    // Seconds to step this frame.
    double tick(double frameInterval);
    // The next tick measures nothing (after a pause or a new surface).
    void restart() { started_ = false; }

private:
    Source now_;
    double last_ = 0;
    bool started_ = false;
};

} // namespace eng
