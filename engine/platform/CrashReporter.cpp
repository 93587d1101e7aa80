#include "engine/platform/CrashReporter.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace eng {

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<bool> g_started{false};
std::atomic<bool> g_enabled{true};
std::atomic<bool> g_reported{false};
std::string g_appId;
std::string g_path;
bool g_debug = false;

// Copies for the handler: std::string may not be touched there.
char g_pathBuf[4096];
char g_headerBuf[512];
size_t g_headerLen = 0;

// An address range [lo, hi) of one loaded object.
struct Span {
    uintptr_t lo = 0, hi = 0;
    bool contains(uintptr_t a) const { return a >= lo && a < hi; }
};

// What start() found for each signal, and the object that holds that
// handler's code (empty when it is SIG_DFL or SIG_IGN).
struct Previous {
    struct sigaction action;
    bool handled = false; // a function, not SIG_DFL / SIG_IGN
    Span owner;
};
Previous g_previous[kSignalCount];
Span g_self; // the object holding this code

// Room for the handler when the stack itself has overflowed.
alignas(16) char g_altStack[64 * 1024];

int slot(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

// --- loaded objects (outside the handler) ------------------------------------

struct SpanQuery {
    uintptr_t address;
    Span found;
};

int findObject(dl_phdr_info* info, size_t, void* data) {
    auto* q = static_cast<SpanQuery*>(data);
    Span s;
    bool any = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const uintptr_t lo = info->dlpi_addr + ph.p_vaddr, hi = lo + ph.p_memsz;
        if (!any || lo < s.lo) s.lo = lo;
        if (!any || hi > s.hi) s.hi = hi;
        any = true;
    }
    if (!any || !s.contains(q->address)) return 0;
    q->found = s;
    return 1;
}

Span objectAt(const void* address) {
    SpanQuery q{reinterpret_cast<uintptr_t>(address), {}};
    dl_iterate_phdr(&findObject, &q);
    return q.found;
}

// --- inside the handler: async-signal-safe only ------------------------------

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

// The instruction that faulted; 0 where this platform's context is not known.
uintptr_t faultingInstruction(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc) return 0;
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#elif defined(__arm__)
    return uintptr_t(uc->uc_mcontext.arm_pc);
#else
    return 0;
#endif
}

enum class Mapping { Unreadable, None, Anonymous, File };

uintptr_t parseHex(const char*& p) {
    uintptr_t v = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') v = v * 16 + uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + uintptr_t(c - 'a' + 10);
        else return v;
    }
}

// One line of /proc/self/maps: "lo-hi perms offset dev inode   [path]".
bool lineCovers(const char* line, uintptr_t address, Mapping* kind) {
    const char* p = line;
    const uintptr_t lo = parseHex(p);
    if (*p != '-') return false;
    ++p;
    const uintptr_t hi = parseHex(p);
    if (address < lo || address >= hi) return false;
    for (int field = 0; field < 4; ++field) { // perms, offset, dev, inode
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    *kind = *p ? Mapping::File : Mapping::Anonymous;
    return true;
}

// What is mapped at `address`, read from /proc/self/maps with plain reads.
Mapping mappingAt(uintptr_t address) {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Mapping::Unreadable;
    char buf[4096];
    char line[1024];
    size_t len = 0;
    Mapping kind = Mapping::None;
    bool found = false;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && !found; ++i) {
            if (buf[i] != '\n') {
                // A long path is cut; the addresses come first.
                if (len + 1 < sizeof line) line[len++] = buf[i];
                continue;
            }
            line[len] = '\0';
            found = lineCovers(line, address, &kind);
            len = 0;
        }
        if (found) break;
    }
    ::close(fd);
    return found ? kind : Mapping::None;
}

// Whether this signal is a crash to report (see the header).
bool isOurs(const Previous& prev, void* context) {
    if (!prev.handled) return true;
    const uintptr_t pc = faultingInstruction(context);
    if (pc == 0) return true; // cannot tell on this platform: better a report than none
    if (g_self.contains(pc)) return true;
    if (prev.owner.contains(pc)) return false;
    switch (mappingAt(pc)) {
    case Mapping::File: return true;       // another library
    case Mapping::None: return true;       // a jump to nowhere
    case Mapping::Anonymous: return false; // generated code: the earlier handler's
    case Mapping::Unreadable: return false;
    }
    return false;
}

void writeReportOnce(int sig) {
    bool expected = false;
    if (!g_reported.compare_exchange_strong(expected, true)) return;
    int fd = ::open(g_pathBuf, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        report(fd, sig);
        ::close(fd);
    }
    if (g_debug) report(STDERR_FILENO, sig);
}

void passOn(int sig, siginfo_t* info, void* context, Previous& prev) {
    if (prev.handled) {
        // Run it as the kernel would have: its mask, and the signal itself
        // blocked unless it asked for SA_NODEFER.
        sigset_t block = prev.action.sa_mask, old;
        if (!(prev.action.sa_flags & SA_NODEFER)) sigaddset(&block, sig);
        pthread_sigmask(SIG_BLOCK, &block, &old);
        const struct sigaction act = prev.action;
        if (act.sa_flags & SA_RESETHAND) prev.handled = false; // one-shot, as it asked
        if (act.sa_flags & SA_SIGINFO) act.sa_sigaction(sig, info, context);
        else act.sa_handler(sig);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return;
    }
    // Nobody else: the default action ends the process with this signal.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
}

void onSignal(int sig, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const int i = slot(sig);
    if (i >= 0) {
        Previous& prev = g_previous[i];
        if (g_enabled.load() && isOurs(prev, context)) writeReportOnce(sig);
        passOn(sig, info, context, prev);
    }
    errno = savedErrno;
}

bool isOurHandler(const struct sigaction& a) {
    return (a.sa_flags & SA_SIGINFO) && a.sa_sigaction == &onSignal;
}

// The handler runs on its own stack on this thread, unless the thread
// already has one (a host's).
void useAlternateStack() {
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    if (sigaltstack(&ss, nullptr) != 0) logError("crash reporter: no alternate signal stack");
}

} // namespace

bool CrashReporter::start(const std::string& appId, bool debug) {
    if (!g_enabled.load()) return false;
    bool expected = false;
    if (!g_started.compare_exchange_strong(expected, true)) return false;
    const std::string path = Files::instance().writablePath() + "crash-" + std::to_string(::getpid()) + ".txt";
    if (path.size() >= sizeof g_pathBuf) {
        logError("crash reporter: the report path is too long; no crash reports");
        g_enabled = false;
        return false;
    }
    g_appId = appId;
    g_debug = debug;
    g_path = path;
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
    g_self = objectAt(reinterpret_cast<const void*>(&onSignal));
    useAlternateStack();

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_NODEFER: a fault while the report is written comes back here and
    // goes straight on to the earlier handler or the default action.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int i = 0; i < kSignalCount; ++i) {
        Previous& prev = g_previous[i];
        if (sigaction(kSignals[i], &sa, &prev.action) != 0) {
            logError("crash reporter: cannot handle %s", signalName(kSignals[i]));
            std::memset(&prev.action, 0, sizeof prev.action);
            continue;
        }
        const bool info = prev.action.sa_flags & SA_SIGINFO;
        const void* fn = info ? reinterpret_cast<const void*>(prev.action.sa_sigaction)
                              : reinterpret_cast<const void*>(prev.action.sa_handler);
        prev.handled = info ? prev.action.sa_sigaction != nullptr
                            : (prev.action.sa_handler != SIG_DFL && prev.action.sa_handler != SIG_IGN);
        prev.owner = prev.handled ? objectAt(fn) : Span{};
    }
    return true;
}

void CrashReporter::disable() {
    g_enabled = false;
    if (!g_started.load()) return;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current;
        if (sigaction(kSignals[i], nullptr, &current) != 0 || !isOurHandler(current)) continue;
        sigaction(kSignals[i], &g_previous[i].action, nullptr);
    }
}

bool CrashReporter::isEnabled() { return g_enabled.load(); }
bool CrashReporter::isStarted() { return g_started.load() && g_enabled.load(); }
const std::string& CrashReporter::appId() { return g_appId; }
const std::string& CrashReporter::reportPath() { return g_path; }

} // namespace eng
