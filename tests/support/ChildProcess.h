#pragma once
// A forked child for kill and privilege tests: the child runs a function and
// reports through a pipe; the parent reads the reports, and may kill it.

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

class ChildProcess {
public:
    // Starts `body` in a child process, which exits when it returns; `body`
    // reports to the parent with report().
    explicit ChildProcess(const std::function<void(ChildProcess&)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            out_ = fds[1];
            body(*this);
            ::_exit(0);
        }
        ::close(fds[1]);
        in_ = fds[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (in_ >= 0) ::close(in_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 && in_ >= 0; }
    pid_t pid() const { return pid_; }

    // Child side: sends `text` to the parent; false when the parent is gone.
    bool report(const std::string& text) {
        return ::write(out_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Parent side: the next `n` bytes of reports ("" when the child ended first).
    std::string read(size_t n) {
        std::string got;
        char buf[256];
        while (got.size() < n) {
            const ssize_t r = ::read(in_, buf, std::min(sizeof buf, n - got.size()));
            if (r <= 0) break;
            got.append(buf, static_cast<size_t>(r));
        }
        return got;
    }
    // Parent side: every report until the child ends.
    std::string readAll() {
        std::string got;
        char buf[256];
        for (ssize_t r; (r = ::read(in_, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(r));
        return got;
    }
    // Parent side: kills the child (SIGKILL) and reaps it.
    void kill() {
        if (pid_ > 0 && !waited_) ::kill(pid_, SIGKILL);
        wait();
    }
    // Parent side: waits for the child; true when it exited with status 0.
    bool wait() {
        if (pid_ <= 0 || waited_) return status_ == 0;
        waited_ = true;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_ == 0;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

// The id of a process that has ended (a child that exits at once).
inline pid_t endedProcessId() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

} // namespace test
