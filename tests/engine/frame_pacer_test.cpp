// Frame pacing on a simulated steady clock: a loop with vsync is left alone,
// one without is held at the frame rate, and neither a late wake-up, a slow
// frame nor a return from the background makes it rush.

#include "engine/base/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr double kInterval = 1.0 / 60.0;

// A frame loop on a fake clock: each frame's work (and present) takes
// `work(i)` seconds; sleeps wake `lateBy` seconds after their due time.
struct SimLoop {
    double t = 100;
    double lateBy = 0;
    int sleeps = 0;
    eng::FramePacer pacer{[this] { return t; }, [this](double until) {
                              ++sleeps;
                              t = std::max(t, until) + lateBy;
                          }};
    std::vector<double> starts;

    template <class Work>
    void run(int frames, Work work) {
        for (int i = 0; i < frames; ++i) {
            starts.push_back(t);
            pacer.frameStarted();
            t += work(i);
            pacer.framePresented();
        }
    }
    // Frames per second over the frames started so far.
    double rate() const { return double(starts.size() - 1) / (starts.back() - starts.front()); }
};

TEST(FramePacer, VsyncPacedLoopIsLeftAlone) {
    SimLoop loop;
    loop.pacer.setInterval(kInterval);
    loop.run(120, [](int) { return kInterval; }); // presenting waits for the refresh
    EXPECT_EQ(loop.sleeps, 0);
    EXPECT_FALSE(loop.pacer.pacing());
}

TEST(FramePacer, LoopWithoutVsyncIsHeldAtTheFrameRate) {
    struct Case {
        const char* what;
        double work, lateBy;
    } cases[] = {
        {"fast frames, exact wake-ups", 0.002, 0},
        {"fast frames, late wake-ups", 0.002, 0.001},
        {"frames just under the share", 0.7 * kInterval, 0.0005},
    };
    for (const Case& c : cases) {
        SimLoop loop;
        loop.lateBy = c.lateBy;
        loop.pacer.setInterval(kInterval);
        loop.run(600, [&](int) { return c.work; });
        EXPECT_TRUE(loop.pacer.pacing()) << c.what;
        EXPECT_NEAR(loop.rate(), 60.0, 0.2) << c.what;
    }
}

TEST(FramePacer, SlowFrameStartsANewSeriesInsteadOfABurst) {
    SimLoop loop;
    loop.pacer.setInterval(kInterval);
    loop.run(60, [](int i) { return i == 30 ? 0.25 : 0.002; });
    // After the stall every frame still waits about one interval for the
    // next: no frames run back to back to make up the lost time.
    for (size_t i = 32; i < loop.starts.size(); ++i)
        EXPECT_GT(loop.starts[i] - loop.starts[i - 1], 0.9 * kInterval) << "frame " << i;
}

TEST(FramePacer, SlowRenderingIsNotSlowedFurther) {
    SimLoop loop;
    loop.pacer.setInterval(kInterval);
    loop.run(120, [](int) { return 0.03; });
    EXPECT_EQ(loop.sleeps, 0);
}

TEST(FramePacer, FirstFrameAfterARestartIsNotDelayed) {
    SimLoop loop;
    loop.pacer.setInterval(kInterval);
    loop.run(30, [](int) { return 0.002; });
    loop.t += 5; // the loop slept in the background
    loop.pacer.restart();
    const int sleepsBefore = loop.sleeps;
    const double back = loop.t;
    loop.run(1, [](int) { return 0.002; });
    EXPECT_DOUBLE_EQ(loop.starts.back(), back) << "drawn at once";
    EXPECT_EQ(loop.sleeps, sleepsBefore + 1) << "then paced again";
}

TEST(FramePacer, ZeroIntervalNeverSleeps) {
    SimLoop loop;
    loop.pacer.setInterval(0);
    loop.run(30, [](int) { return 0.001; });
    EXPECT_EQ(loop.sleeps, 0);
}

} // namespace
