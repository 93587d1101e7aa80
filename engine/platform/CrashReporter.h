#pragma once
// The crash-report kit of this build: a fatal-signal handler that writes one
// report file into the writable directory and then lets the process die as
// it would have (the default action of the signal runs). Nothing is sent
// anywhere; a host that has a real crash service reads the reports from
// there.
//
// Report file: "<writable>/crash-<pid>.txt" with the app id, the signal and
// a backtrace of the crashing thread. The path is fixed at start(), because
// the handler may only call async-signal-safe functions.
//
// start() runs once per process: later calls change nothing and answer
// false. Main thread, after the writable directory is set.

#include <string>

namespace eng {

class CrashReporter {
public:
    // Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT.
    // `debug` also prints the report on stderr.
    static bool start(const std::string& appId, bool debug);
    static bool isStarted();
    static const std::string& appId();
    // The file a crash of this process would write.
    static const std::string& reportPath();
};

} // namespace eng
