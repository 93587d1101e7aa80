// The crash reporter: a fatal signal leaves a report in the writable
// directory; the process still dies of that signal, or the handler that was
// there before runs after the report; faults that belong to that handler
// (a VM's generated code) are left to it without a report.

#include "engine/base/Files.h"
#include "engine/platform/CrashReporter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Exit codes of the children.
constexpr int kStartedBefore = 3;     // the reporter was already running in this process
constexpr int kPrevRanAfterReport = 41;
constexpr int kPrevRanNoReport = 40;
constexpr int kNotReached = 5;

struct Outcome {
    pid_t pid = 0;
    int status = 0;
    std::string report;
    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
};

// Runs `body` in a child whose writable directory is `dir`.
Outcome inChild(const test::TempDir& dir, const std::function<void()>& body) {
    Outcome o;
    o.pid = ::fork();
    if (o.pid == 0) {
#if defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer its fault handlers would be the handlers the
        // reporter finds and chains to; the child starts as a process without.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, SIG_DFL);
#endif
        eng::Files::instance().setWritablePath(dir.path());
        if (eng::CrashReporter::isStarted()) ::_exit(kStartedBefore);
        body();
        ::_exit(kNotReached);
    }
    ::waitpid(o.pid, &o.status, 0);
    o.report = eng::Files::instance().readText(dir.path() + "/crash-" + std::to_string(o.pid) + ".txt");
    return o;
}

// A real fault, which the undefined-behaviour checker must let happen.
__attribute__((no_sanitize("undefined"))) void faultHere() {
    volatile int* volatile p = nullptr;
    *p = 1;
}

// The handler a host had installed before the reporter: tells by its exit
// code whether the report was already written when it ran.
void hostHandler(int, siginfo_t*, void*) {
    const std::string& path = eng::CrashReporter::reportPath();
    ::_exit(::access(path.c_str(), F_OK) == 0 ? kPrevRanAfterReport : kPrevRanNoReport);
}

void installHostHandler(void (*fn)(int, siginfo_t*, void*)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = fn;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
}

TEST(CrashReporter, FatalSignalWritesAReportAndStillKillsTheProcess) {
    test::TempDir dir;
    const Outcome o = inChild(dir, [] {
        const bool first = eng::CrashReporter::start("crash-app-7", false);
        const bool second = eng::CrashReporter::start("other", false);
        if (!first || second) ::_exit(4);
        ::raise(SIGSEGV);
    });
    if (o.exited(kStartedBefore)) GTEST_SKIP() << "the reporter was started in this process";
    ASSERT_TRUE(o.killedBy(SIGSEGV)) << "status " << o.status;
    EXPECT_NE(o.report.find("app id: crash-app-7"), std::string::npos) << o.report;
    EXPECT_NE(o.report.find("signal: SIGSEGV"), std::string::npos) << o.report;
    EXPECT_NE(o.report.find("backtrace:"), std::string::npos);
}

TEST(CrashReporter, AStackOverflowIsReportedFromTheAlternateStack) {
    test::TempDir dir;
    const Outcome o = inChild(dir, [] {
        eng::CrashReporter::start("deep", false);
        std::function<int(int)> down = [&down](int n) {
            volatile char frame[512];
            frame[n % sizeof frame] = char(n);
            return down(n + 1) + frame[0];
        };
        down(0);
    });
    if (o.exited(kStartedBefore)) GTEST_SKIP() << "the reporter was started in this process";
    EXPECT_TRUE(o.killedBy(SIGSEGV)) << "status " << o.status;
    EXPECT_NE(o.report.find("signal: SIGSEGV"), std::string::npos) << o.report;
}

TEST(CrashReporter, TheEarlierHandlerRunsAfterTheReportOfOurCrash) {
    const struct {
        const char* what;
        const char* signal;
        void (*fault)();
    } cases[] = {
        {"a fault in our code", "signal: SIGSEGV", &faultHere},
        {"a signal raised in the C library", "signal: SIGBUS", [] { ::raise(SIGBUS); }},
        {"abort", "signal: SIGABRT", [] { std::abort(); }},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const Outcome o = inChild(dir, [&c] {
            installHostHandler(&hostHandler);
            eng::CrashReporter::start("chained", false);
            c.fault();
        });
        if (o.exited(kStartedBefore)) GTEST_SKIP() << "the reporter was started in this process";
        EXPECT_TRUE(o.exited(kPrevRanAfterReport)) << c.what << ": status " << o.status;
        EXPECT_NE(o.report.find(c.signal), std::string::npos) << c.what << ": " << o.report;
    }
}

TEST(CrashReporter, SwitchedOffItPutsBackTheHostsHandlers) {
    test::TempDir dir;
    const Outcome o = inChild(dir, [] {
        installHostHandler(&hostHandler);
        if (!eng::CrashReporter::start("off", false)) ::_exit(6);
        eng::CrashReporter::disable();
        struct sigaction now;
        sigaction(SIGSEGV, nullptr, &now);
        if (!(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != &hostHandler) ::_exit(7);
        if (eng::CrashReporter::isStarted() || eng::CrashReporter::start("again", false)) ::_exit(8);
        faultHere();
    });
    if (o.exited(kStartedBefore)) GTEST_SKIP() << "the reporter was started in this process";
    EXPECT_TRUE(o.exited(kPrevRanNoReport)) << "status " << o.status;
    EXPECT_TRUE(o.report.empty()) << o.report;
}

// A VM's way with SIGSEGV: generated code in anonymous memory faults on
// purpose and the VM's handler resumes it further on. x86-64 and AArch64
// only (the code bytes are machine code).
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
// mov eax, [0]; ret — 7 bytes of load, then the return.
const unsigned char kLoadNull[] = {0x8b, 0x04, 0x25, 0x00, 0x00, 0x00, 0x00, 0xc3};
constexpr size_t kCodeBytes = sizeof kLoadNull;
constexpr size_t kLoadSize = 7;
greg_t& pcOf(void* uc) { return static_cast<ucontext_t*>(uc)->uc_mcontext.gregs[REG_RIP]; }
#else
// mov x0, #0; ldr w0, [x0]; ret
const uint32_t kLoadNullWords[] = {0xd2800000, 0xb9400000, 0xd65f03c0};
const void* const kLoadNull = kLoadNullWords;
constexpr size_t kCodeBytes = sizeof kLoadNullWords;
constexpr size_t kLoadSize = 4;
auto& pcOf(void* uc) { return static_cast<ucontext_t*>(uc)->uc_mcontext.pc; }
#endif

uintptr_t g_codeLo = 0, g_codeHi = 0;
volatile int g_resumed = 0;

void vmHandler(int sig, siginfo_t* info, void* uc) {
    auto& pc = pcOf(uc);
    if (sig == SIGSEGV && uintptr_t(pc) >= g_codeLo && uintptr_t(pc) < g_codeHi) {
        pc += kLoadSize; // the "null check" is answered, the code goes on
        ++g_resumed;
        return;
    }
    hostHandler(sig, info, uc);
}

TEST(CrashReporter, AVmsOwnFaultsInGeneratedCodeAreLeftToIt) {
    test::TempDir dir;
    const Outcome o = inChild(dir, [] {
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) ::_exit(9);
        std::memcpy(page, kLoadNull, kCodeBytes);
        if (::mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0) ::_exit(9);
        __builtin___clear_cache(static_cast<char*>(page), static_cast<char*>(page) + 64);
        g_codeLo = reinterpret_cast<uintptr_t>(page);
        g_codeHi = g_codeLo + 64;
        installHostHandler(&vmHandler);
        eng::CrashReporter::start("vm", false);
        auto generated = reinterpret_cast<int (*)()>(page);
        for (int i = 0; i < 500; ++i) generated();
        if (g_resumed != 500) ::_exit(10);
        if (::access(eng::CrashReporter::reportPath().c_str(), F_OK) == 0) ::_exit(11);
        faultHere(); // and a crash of ours is still reported
    });
    if (o.exited(kStartedBefore)) GTEST_SKIP() << "the reporter was started in this process";
    if (o.exited(9)) GTEST_SKIP() << "no executable memory here";
    EXPECT_TRUE(o.exited(kPrevRanAfterReport)) << "status " << o.status;
    EXPECT_NE(o.report.find("signal: SIGSEGV"), std::string::npos) << o.report;
}
#endif

} // namespace
