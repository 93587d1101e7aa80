#pragma once
// Error and info logging. One line per call; the sink is replaceable so tests
// can read what was logged. Thread-safe.

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Info, Error };

using LogSink = std::function<void(LogLevel, const std::string& line)>;

// printf-style; the line carries no trailing newline.
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (default: info to stdout, errors to stderr). An empty
// function restores the default. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Writes the bounds-assertion line: "<file>:<line>: <operation>: assertion failed: <what>".
// `file` is the game's own name for the source ("Classes/TerisBoardModel").
void logAssert(const char* file, const char* operation, int line, const char* what);

} // namespace eng

// Data or bounds errors: logs one line and evaluates to the condition, so the
// caller can bail out without touching anything out of range:
//   if (!ENG_CHECK(i < n, "Classes/TerisBoardModel", "getTile")) return none;
#define ENG_CHECK(cond, file, op) \
    ((cond) ? true : (::eng::logAssert((file), (op), __LINE__, #cond), false))

// Programmer errors: a message in the error log. Builds with
// ENG_ABORT_ON_ASSERT (the test builds) stop at the first one.
#ifdef ENG_ABORT_ON_ASSERT
#define ENG_ASSERT(cond, msg) \
    do { if (!(cond)) { ::eng::logAssert(__FILE__, __func__, __LINE__, (msg)); ::abort(); } } while (0)
#else
#define ENG_ASSERT(cond, msg) \
    do { if (!(cond)) ::eng::logAssert(__FILE__, __func__, __LINE__, (msg)); } while (0)
#endif
