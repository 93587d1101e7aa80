#pragma once
// Helpers of the network tests: waiting for replies by draining the
// main-thread queue, and loopback servers that misbehave on purpose.

#include "engine/base/MainThreadQueue.h"
#include "engine/net/Http.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace test {

// Drains the main-thread queue, as the director does each frame, until
// `done` holds or `limitMs` of real time passed (a network needs real time;
// the limit only stops a broken test from hanging). True when done.
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (eng::MainThreadQueue::instance().drain() == 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

// A socket on 127.0.0.1 that listens and never accepts: connections are
// completed by the kernel and then nothing is ever read or answered.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A 127.0.0.1 port nobody listens on (bound, then released).
inline int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Sends `req` and waits for its reply; `thread` gets the thread it ran on.
inline eng::HttpResponse fetch(eng::HttpRequest req, std::thread::id* thread = nullptr) {
    bool done = false;
    eng::HttpResponse out;
    req.onDone = [&](const eng::HttpResponse& r) {
        out = r;
        done = true;
        if (thread) *thread = std::this_thread::get_id();
    };
    eng::HttpClient::instance().send(std::move(req));
    pumpUntil([&] { return done; });
    return out;
}

inline eng::HttpRequest getRequest(const std::string& url) {
    eng::HttpRequest r;
    r.url = url;
    return r;
}

} // namespace test
