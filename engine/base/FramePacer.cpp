#include "engine/base/FramePacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace eng {

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepUntilSteady(double t) {
    using namespace std::chrono;
    const auto at = steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(t)));
    std::this_thread::sleep_until(at);
}

} // namespace

FramePacer::FramePacer(Now now, SleepUntil sleepUntil)
    : now_(now ? std::move(now) : Now(steadySeconds)),
      sleepUntil_(sleepUntil ? std::move(sleepUntil) : SleepUntil(sleepUntilSteady)) {}

void FramePacer::frameStarted() { started_ = now_(); }

void FramePacer::framePresented() {
    const double t = now_();
    if (t - started_ >= kPacedShare * interval_) fullFrames_ = std::min(fullFrames_ + 1, kPacedRun);
    else fullFrames_ = 0;
    if (!(interval_ > 0) || !pacing()) {
        due_ = 0;
        return;
    }
    // Due times follow each other by exactly one interval, so the rate holds
    // at 1 / interval however late each sleep wakes. A loop that fell more
    // than a frame behind starts a new series instead of rushing to catch up.
    due_ = (due_ > 0 && due_ + interval_ >= t) ? due_ + interval_ : started_ + interval_;
    if (due_ > t) sleepUntil_(due_);
}

void FramePacer::restart() {
    due_ = 0;
    fullFrames_ = 0;
}

} // namespace eng
