#pragma once
// The one wall clock of the game. Everything that asks for "now" goes
// through here, so tests can replace it.
//
// Two modes:
//  - system (default): the real time of day.
//  - manual: a simulated time that only moves when told to. The director
//    advances it by every frame's delta, so simulated play keeps timers
//    driven by the scheduler and timestamps read from the clock in step.

#include <cstdint>

namespace eng {

class Clock {
public:
    // Whole seconds since the Unix epoch (the game's stored times).
    static int64_t nowSeconds();
    // Milliseconds since the Unix epoch (the ad layer's timestamps).
    static int64_t nowMillis();
    // Microseconds since the Unix epoch.
    static int64_t nowMicros();

    static void useSystem();
    // Switches to manual mode starting at `epochMillis`.
    static void useManual(int64_t epochMillis);
    static bool isManual();
    // Moves manual time forward (no effect in system mode). Fractions of a
    // millisecond are kept, so 60 steps of 1/60 s make exactly one second.
    static void advance(double seconds);
    // Sets manual time (switching to manual mode if needed).
    static void setMillis(int64_t epochMillis);
};

} // namespace eng
