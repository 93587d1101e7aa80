#include "engine/platform/CrashReporter.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace eng {

namespace {

std::atomic<bool> g_started{false};
std::string g_appId;
std::string g_path;
bool g_debug = false;

// Copies for the handler: std::string may not be touched there.
char g_pathBuf[1024];
char g_headerBuf[512];
size_t g_headerLen = 0;

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void writeAll(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

void writeStr(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }

void writeInt(int fd, long v) {
    char buf[24];
    int i = sizeof buf;
    bool neg = v < 0;
    unsigned long u = neg ? 0ul - unsigned(v) : unsigned(v);
    do {
        buf[--i] = char('0' + u % 10);
        u /= 10;
    } while (u && i > 1);
    if (neg) buf[--i] = '-';
    writeAll(fd, buf + i, sizeof buf - size_t(i));
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void report(int fd, int sig) {
    writeAll(fd, g_headerBuf, g_headerLen);
    writeStr(fd, "signal: ");
    writeStr(fd, signalName(sig));
    writeStr(fd, " (");
    writeInt(fd, sig);
    writeStr(fd, ")\nbacktrace:\n");
#if defined(__GLIBC__)
    void* frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
#endif
}

void onFatalSignal(int sig) {
    // A second fault inside the handler goes straight to the default action.
    static volatile sig_atomic_t inHandler = 0;
    if (!inHandler) {
        inHandler = 1;
        int fd = ::open(g_pathBuf, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            report(fd, sig);
            ::close(fd);
        }
        if (g_debug) report(STDERR_FILENO, sig);
    }
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

bool CrashReporter::start(const std::string& appId, bool debug) {
    bool expected = false;
    if (!g_started.compare_exchange_strong(expected, true)) return false;
    g_appId = appId;
    g_debug = debug;
    g_path = Files::instance().writablePath() + "crash-" + std::to_string(::getpid()) + ".txt";
    if (g_path.size() >= sizeof g_pathBuf) {
        logError("crash reporter: report path too long, reports go to /tmp");
        g_path = "/tmp/crash-" + std::to_string(::getpid()) + ".txt";
    }
    std::memcpy(g_pathBuf, g_path.c_str(), g_path.size() + 1);
    std::string header = "app id: " + appId.substr(0, 256) + "\npid: " + std::to_string(::getpid()) + "\n";
    g_headerLen = header.size();
    std::memcpy(g_headerBuf, header.data(), g_headerLen);

#if defined(__GLIBC__)
    // backtrace() loads libgcc on first use, which is not safe inside a
    // handler; one call here does it in advance.
    void* warm[1];
    backtrace(warm, 1);
#endif
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    return true;
}

bool CrashReporter::isStarted() { return g_started.load(); }
const std::string& CrashReporter::appId() { return g_appId; }
const std::string& CrashReporter::reportPath() { return g_path; }

} // namespace eng
