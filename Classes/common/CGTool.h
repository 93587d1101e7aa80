#pragma once
// Small random-number and clock helper shared by the ad conditions and the ad
// adapters. Its clock is eng::Clock, so simulated time (manual mode) moves the
// ad layer's timers and timestamps together. Main thread only.

#include <cstdint>

class CGTool {
public:
    // Created on first use; creating it seeds the C library's rand() with the
    // current time (eng::Clock, so a manual clock gives repeatable draws).
    static CGTool* getInstance();
    static void release();

    // a when a is not below b; otherwise a + (b - a) * rand() / 2147483647,
    // so the draw lies in [a, b].
    static float randFloat(float a, float b);
    // Seconds since the Unix epoch.
    static int64_t getCurTimeSec();
    // A day number derived from the current epoch time alone (not from a
    // stored first-launch time): ((int32 seconds) / 60 + 1) / 1440 + 1.
    static int daysFromFirstLaunch();

private:
    CGTool();
};
