/*
 * Measures the step from the time source and clamps both it and the given frame interval to 0
 * through kMaxStep: a 0.25 s gap between two ticks answers 0.1.
 */
#include "engine/base/FrameClock.h"

#include <algorithm>
#include <chrono>

namespace eng {

namespace {
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

FrameClock::FrameClock(Source now) : now_(now ? std::move(now) : Source(&steadySeconds)) {}

double FrameClock::tick(double frameInterval) {
    const double t = now_();
    const double step = started_ ? std::clamp(t - last_, 0.0, kMaxStep) : std::clamp(frameInterval, 0.0, kMaxStep);
    last_ = t;
    started_ = true;
    return step;
}

} // namespace eng
