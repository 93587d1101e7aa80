/*
 * Formats a printf-style message into one string before taking any lock, then hands it to the
 * installed sink or, without one, to stdout or stderr. One mutex covers both delivery and
 * replacement, so lines do not interleave, and setLogSink() returns only when no call is still
 * inside the old sink.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

// The sink runs with the mutex held, and the mutex is not recursive: a sink must not log or
// replace the sink itself.
void emit(LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, line);
        return;
    }
    FILE* out = level == LogLevel::Error ? stderr : stdout;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    // The first pass uses up the copy; `args` stays fresh for the second, needed once the text
    // reaches 512 bytes.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

} // namespace

void logInfo(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = vformat(fmt, args);
    va_end(args);
    emit(LogLevel::Info, line);
}

void logError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = vformat(fmt, args);
    va_end(args);
    emit(LogLevel::Error, line);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

void logAssert(const char* file, const char* operation, int line, const char* what) {
    logError("%s:%d: %s: assertion failed: %s", file, line, operation, what);
}

} // namespace eng
