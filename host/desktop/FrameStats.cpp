/*
 * Turns a running count of presented frames into printed rates. The first sample() only stores the
 * wall, CPU and frame readings as a baseline. Later calls return early until a second has passed,
 * then print the differences through format() and make the new readings the next baseline.
 */
#include "FrameStats.h"

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

namespace desktop {

namespace {

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

} // namespace

void FrameStats::sample(uint64_t presentedTotal) {
    const double now = wallSeconds();
    if (!started_) {
        started_ = true;
        wall_ = now;
        cpu_ = cpuSeconds();
        frames_ = presentedTotal;
        return;
    }
    if (now - wall_ < 1.0) return;
    const double cpu = cpuSeconds();
    Span s;
    s.seconds = now - wall_;
    s.frames = presentedTotal - frames_;
    s.cpuSeconds = cpu - cpu_;
    std::printf("%s\n", format(s).c_str());
    std::fflush(stdout);
    wall_ = now;
    cpu_ = cpu;
    frames_ = presentedTotal;
}

std::string FrameStats::format(const Span& s) {
    // A span of no length is divided by one second, not by zero. 30 frames and 0.25 CPU seconds in
    // 0.5 s give 60.0 frames/s and 50%.
    const double secs = s.seconds > 0 ? s.seconds : 1;
    const double cpuPerSecond = s.cpuSeconds / secs;
    char buf[96];
    std::snprintf(buf, sizeof buf, "stats: %.1f frames/s, cpu %.1f ms/s (%.0f%% of a core)", double(s.frames) / secs,
                  cpuPerSecond * 1000, cpuPerSecond * 100);
    return buf;
}

} // namespace desktop
