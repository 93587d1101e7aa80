// The crash reporter: a fatal signal leaves a report in the writable
// directory and the process still dies of that signal.

#include "engine/base/Files.h"
#include "engine/platform/CrashReporter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(CrashReporter, FatalSignalWritesAReportAndStillKillsTheProcess) {
    test::TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child inherits whatever the parent installed; start afresh.
        eng::Files::instance().setWritablePath(dir.path());
        const bool first = eng::CrashReporter::start("crash-app-7", false);
        const bool second = eng::CrashReporter::start("other", false);
        if (eng::CrashReporter::isStarted() && !first) ::_exit(3); // started before the fork
        if (second) ::_exit(4);
        ::raise(SIGSEGV);
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "the reporter was started in this process";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string report =
        eng::Files::instance().readText(dir.path() + "/crash-" + std::to_string(child) + ".txt");
    EXPECT_NE(report.find("app id: crash-app-7"), std::string::npos) << report;
    EXPECT_NE(report.find("signal: SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("backtrace:"), std::string::npos);
}

} // namespace
