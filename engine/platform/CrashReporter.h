#pragma once
// The crash-report kit of this build: a fatal-signal handler that writes one
// report file into the writable directory. Nothing is sent anywhere; a host
// that has a real crash service reads the reports from there, or switches
// this one off (disable()).
//
// The library shares its process with a host, often a VM that uses SIGSEGV,
// SIGBUS, SIGILL or SIGFPE for itself (implicit null checks, stack banging,
// division checks in generated code). So the handlers found at start() are
// kept and every signal is passed on to them after ours has run:
//  - with no earlier handler (or SIG_DFL / SIG_IGN) every fatal signal is a
//    crash: the report is written and the default action ends the process;
//  - with an earlier handler, the report is written only when the fault is
//    not the earlier handler's own business: the faulting instruction lies in
//    the object holding this code, or in another loaded library, or nowhere
//    mapped. Faults in the earlier handler's own object or in anonymous
//    executable memory (a VM's generated code) are left to it unreported.
//    Either way the earlier handler then runs with its own flags and mask;
//    if it resolves the fault the process goes on.
// At most one report is written per process. The handler runs on an
// alternate signal stack on the thread that called start(), so a stack
// overflow there is reported too.
//
// Report file: "<writable>/crash-<pid>.txt" with the app id, the signal and
// a backtrace of the crashing thread. The path is fixed at start(), because
// the handler may only call async-signal-safe functions; a writable path
// too long for that buffer disables the reports (one log line) rather than
// writing anywhere else.
//
// start() runs once per process: later calls change nothing and answer
// false. Main thread, after the writable directory is set.

#include <string>

namespace eng {

class CrashReporter {
public:
    // Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT.
    // `debug` also prints the report on stderr. False when already started,
    // switched off, or the report path cannot be held.
    static bool start(const std::string& appId, bool debug);
    // The host has a crash service of its own: start() installs nothing
    // from now on, and handlers already installed are replaced by the ones
    // found at start() (where ours are still the installed ones; where
    // another handler has taken over since, ours only passes signals on).
    static void disable();
    static bool isEnabled();
    // Handlers are installed and reporting.
    static bool isStarted();
    static const std::string& appId();
    // The file a crash of this process would write.
    static const std::string& reportPath();
};

} // namespace eng
