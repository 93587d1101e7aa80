// The host frame loop's time step: measured between frames, capped after a
// stall, never negative, and the interval itself when there is nothing to
// measure yet.

#include "engine/base/FrameClock.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameClock, StepsAreTheTimeBetweenFramesCappedAfterAStall) {
    double now = 100.0;
    eng::FrameClock clock([&now] { return now; });
    const double interval = 1.0 / 60.0;
    const struct {
        const char* what;
        double advance; // seconds before the tick
        double step;    // what the tick answers
    } frames[] = {
        {"first frame: the interval", 5.0, interval},
        {"a normal frame", 0.016, 0.016},
        {"a slow frame", 0.05, 0.05},
        {"a debugger stop", 42.0, eng::FrameClock::kMaxStep},
        {"right after it", 0.017, 0.017},
        {"time going backwards", -1.0, 0.0},
        {"and on from there", 0.02, 0.02},
    };
    for (const auto& f : frames) {
        now += f.advance;
        EXPECT_NEAR(clock.tick(interval), f.step, 1e-9) << f.what;
    }
    now += 30.0;
    clock.restart();
    EXPECT_NEAR(clock.tick(interval), interval, 1e-9) << "after restart nothing is measured";
    now += 0.01;
    EXPECT_NEAR(clock.tick(interval), 0.01, 1e-9);
    clock.restart();
    EXPECT_NEAR(clock.tick(2.0), eng::FrameClock::kMaxStep, 1e-9) << "a long interval is capped too";
}

} // namespace
