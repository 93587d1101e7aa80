/*
 * Stores one wall and one CPU duration for each frameStarted() and frameEnded() pair, in two
 * vectors where the same index means the same frame. The static functions take such a list and
 * reduce it to figures, a text line or the numbers of the slowest frames.
 */
#include "FrameTimes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace desktop {
namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double threadCpuMs() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

} // namespace

void FrameTimes::frameStarted() {
    wallStart_ = nowMs();
    cpuStart_ = threadCpuMs();
}

void FrameTimes::frameEnded() {
    wall_.push_back(nowMs() - wallStart_);
    cpu_.push_back(threadCpuMs() - cpuStart_);
}

FrameTimes::Summary FrameTimes::summarise(std::vector<double> ms, double thresholdMs) {
    Summary s;
    s.frames = ms.size();
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    // An even count takes the upper of the two middle values: index 2 of 4.
    s.median = ms[ms.size() / 2];
    // With 200 frames this is index 198, the second longest.
    s.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    s.max = ms.back();
    // A frame of exactly the threshold is not counted.
    s.over = size_t(ms.end() - std::upper_bound(ms.begin(), ms.end(), thresholdMs));
    s.overShare = double(s.over) / double(ms.size());
    return s;
}

std::vector<size_t> FrameTimes::longest(const std::vector<double>& ms, size_t n) {
    std::vector<size_t> order(ms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    n = std::min(n, order.size());
    // Sorts frame numbers by their times, and only the first n places.
    std::partial_sort(order.begin(), order.begin() + long(n), order.end(), [&](size_t a, size_t b) { return ms[a] > ms[b]; });
    order.resize(n);
    return order;
}

std::string FrameTimes::format(const char* what, const Summary& s) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s: %zu frames, median %.2f ms, 99th %.2f ms, max %.1f ms, over 16.7 ms: %zu (%.2f%%)",
                  what, s.frames, s.median, s.p99, s.max, s.over, 100.0 * s.overShare);
    return buf;
}

} // namespace desktop
