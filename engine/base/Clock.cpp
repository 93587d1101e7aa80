/*
 * Answers the time in microseconds from the system clock or a manual counter, and derives
 * milliseconds and seconds from that. useManual() sets the counter and clears the remainder before
 * it switches the mode; advance() then moves the counter.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace eng {

namespace {
// Manual time in microseconds; atomics so a worker may read the clock.
std::atomic<bool> g_manual{false};
std::atomic<int64_t> g_manualMicros{0};
// Sub-microsecond remainder of advance(), main thread only.
double g_fraction = 0;
} // namespace

int64_t Clock::nowMicros() {
    if (g_manual.load(std::memory_order_relaxed)) return g_manualMicros.load(std::memory_order_relaxed);
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::nowMillis() {
    int64_t us = nowMicros();
    // Rounds down before the epoch too, where plain division would round towards zero: -1 gives
    // -1, -1000 gives -1 and -1001 gives -2.
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

int64_t Clock::nowSeconds() {
    int64_t us = nowMicros();
    return us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
}

void Clock::useSystem() { g_manual = false; }

void Clock::useManual(int64_t epochMillis) {
    g_manualMicros = epochMillis * 1000;
    g_fraction = 0;
    g_manual = true;
}

bool Clock::isManual() { return g_manual; }

void Clock::advance(double seconds) {
    if (!g_manual || !(seconds > 0)) return;
    double us = seconds * 1e6 + g_fraction;
    // Steps of 1/60 s add 16666, 16667 and 16667, which is 50000 after three; the 1e-6 keeps a sum
    // just below a whole number from coming out one microsecond short.
    double whole = std::floor(us + 1e-6);
    g_fraction = us - whole;
    // When that 1e-6 tips the floor upwards, the remainder is a hair below zero and is dropped.
    if (g_fraction < 0) g_fraction = 0;
    g_manualMicros += static_cast<int64_t>(whole);
}

void Clock::setMillis(int64_t epochMillis) { useManual(epochMillis); }

} // namespace eng
