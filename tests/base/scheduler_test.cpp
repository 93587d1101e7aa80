/*
 * Drives a Scheduler by hand through tick(dt) and checks which callbacks run in which tick.
 * Nothing waits for real time: the tests pass the elapsed seconds themselves, so frame numbers and
 * call counts are exact. A keyed entry belongs to a target's address plus a string key, which is
 * why plain local ints serve as targets. The table of cases covers interval, repeat count and
 * delay together; the single tests cover long frames, replacement, changes made from inside
 * callbacks, pausing, update priority and removal by target.
 */
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <vector>

using eng::Scheduler;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs `frames` ticks of 1/60 s and answers the frame numbers (1-based) in
// which the callback ran.
std::vector<int> framesCalled(Scheduler& s, std::vector<int>& log, int frames) {
    for (int f = 1; f <= frames; ++f) {
        // The callback only appends a placeholder, so whatever lies past the old size was added by
        // this tick and gets its frame number. Two calls in one frame would show as the same
        // number twice.
        int before = static_cast<int>(log.size());
        s.tick(kFrame);
        for (size_t i = static_cast<size_t>(before); i < log.size(); ++i) log[i] = f;
    }
    return log;
}

struct TimingCase {
    const char* what;
    float interval;
    // Calls after the first one: 2 gives three calls, 0 gives a single call.
    unsigned repeat;
    // When not zero it takes the place of the first interval: delay 0.05 with interval 0.1 is due
    // at 0.05 s and 0.15 s, which are frames 3 and 9.
    float delay;
    int frames;
    std::vector<int> expected;
};

class SchedulerTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(SchedulerTiming, CallsLandOnTheFrameTheirTimeIsReached) {
    const TimingCase& c = GetParam();
    Scheduler s;
    int target = 0;
    std::vector<int> log;
    s.schedule(&target, "k", [&](float) { log.push_back(0); }, c.interval, c.repeat, c.delay);
    EXPECT_EQ(framesCalled(s, log, c.frames), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTiming,
    ::testing::Values(
        TimingCase{"every frame, three times", 0, 2, 0, 5, {1, 2, 3}},
        TimingCase{"interval 0.1 s: frames 6, 12, 18", 0.1f, 2, 0, 30, {6, 12, 18}},
        TimingCase{"delay 0.05 s then every 0.1 s", 0.1f, 1, 0.05f, 30, {3, 9}},
        TimingCase{"once after 0.5 s", 0, 0, 0.5f, 60, {30}},
        TimingCase{"forever every 0.25 s", 0.25f, eng::kRepeatForever, 0, 60, {15, 30, 45, 60}}));

TEST(Scheduler, LongFrameRunsOneCallPerElapsedInterval) {
    Scheduler s;
    int target = 0;
    std::vector<float> dts;
    s.schedule(&target, "k", [&](float dt) { dts.push_back(dt); }, 0.1f, eng::kRepeatForever, 0);
    // 0.35 s holds three whole intervals. Each must arrive as its own call with dt 0.1, not as one
    // call with the whole frame time.
    s.tick(0.35f);
    ASSERT_EQ(dts.size(), 3u);
    for (float dt : dts) EXPECT_FLOAT_EQ(dt, 0.1f);
    s.tick(0.05f); // 0.05 left over + 0.05 = the fourth interval
    EXPECT_EQ(dts.size(), 4u);
}

TEST(Scheduler, SchedulingAKeyAgainReplacesIt) {
    Scheduler s;
    int target = 0;
    int first = 0, second = 0;
    s.schedule(&target, "check", [&](float) { ++first; }, 0, 0, 0.5f);
    s.tick(0.4f);
    s.schedule(&target, "check", [&](float) { ++second; }, 0, 0, 0.5f);
    // 0.6 s after the first schedule but only 0.2 s after the second: replacing an entry also
    // restarts its elapsed time.
    s.tick(0.2f); // the first would have fired here
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    s.tick(0.3f);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(s.isScheduled(&target, "check"));
}

TEST(Scheduler, CallbacksMayCancelAndRescheduleDuringATick) {
    Scheduler s;
    int a = 0, b = 0;
    int calledB = 0, calledSelf = 0, calledNew = 0;
    // A runs first and cancels B, which must not run in the same tick.
    s.schedule(&a, "cancelB", [&](float) { s.unschedule(&b, "b"); }, 0, 0, 0);
    s.schedule(&b, "b", [&](float) { ++calledB; }, 0, eng::kRepeatForever, 0);
    // A callback that reschedules its own key: the new entry starts next tick.
    s.schedule(&a, "self", [&](float) {
        ++calledSelf;
        // Replaces the entry whose callback is still running, so the scheduler's entries change in
        // the middle of its own pass.
        s.schedule(&a, "self", [&](float) { ++calledNew; }, 0, 0, 0);
    }, 0, 0, 0);
    s.tick(kFrame);
    EXPECT_EQ(calledB, 0);
    EXPECT_EQ(calledSelf, 1);
    EXPECT_EQ(calledNew, 0);
    s.tick(kFrame);
    EXPECT_EQ(calledNew, 1);
    // The one-shots have run out and "b" was cancelled, so no finished entry may linger.
    EXPECT_EQ(s.entryCount(), 0u);
}

TEST(Scheduler, PausedTargetsKeepTheirElapsedTime) {
    Scheduler s;
    int target = 0;
    int calls = 0;
    s.schedule(&target, "k", [&](float) { ++calls; }, 0, 0, 0.5f);
    s.tick(0.3f);
    s.pauseTarget(&target);
    // None of these 10 s may count: 0.3 s before the pause and 0.19 s after it make 0.49 s, and
    // the last 0.01 s reaches the delay of 0.5 s.
    s.tick(10.0f);
    EXPECT_EQ(calls, 0);
    s.resumeTarget(&target);
    s.tick(0.19f);
    EXPECT_EQ(calls, 0);
    s.tick(0.01f);
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, UpdatesRunByPriorityThenRegistration) {
    Scheduler s;
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    std::vector<int> order;
    s.scheduleUpdate(&t1, 0, [&](float) { order.push_back(1); });
    // The lowest number runs first, so this one precedes t1 although it was registered later.
    s.scheduleUpdate(&t2, -5, [&](float) { order.push_back(2); });
    s.scheduleUpdate(&t3, 0, [&](float) { order.push_back(3); });
    s.scheduleUpdate(&t4, 7, [&](float) {
        order.push_back(4);
        // Removes itself while it runs, so 4 is missing from the second tick.
        s.unscheduleUpdate(&t4);
    });
    s.tick(kFrame);
    s.tick(kFrame);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 4, 2, 1, 3}));
}

TEST(Scheduler, UnscheduleAllForTargetRemovesEverythingOfIt) {
    Scheduler s;
    int target = 0, other = 0;
    int calls = 0;
    s.scheduleUpdate(&target, 0, [&](float) { ++calls; });
    s.schedule(&target, "a", [&](float) { ++calls; }, 0, eng::kRepeatForever, 0);
    // Same key on another target: it must survive the removal, and its single call accounts for
    // both the 1 and the empty scheduler at the end.
    s.schedule(&other, "a", [&](float) { ++calls; }, 0, 0, 0);
    s.unscheduleAllForTarget(&target);
    s.tick(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.entryCount(), 0u);
}

} // namespace
