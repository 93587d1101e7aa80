#pragma once
// An HTTP server on 127.0.0.1 (a free port) that gives every request to its
// path the reply the test has set, and records the request bodies. For tests
// of the game's requests against a real socket.

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

class CannedServer {
public:
    // `path` "" answers every path. With `closeEachConnection` no idle
    // keep-alive connection is left for stop() to wait out; a test that sends
    // many requests may keep connections for speed.
    explicit CannedServer(const std::string& path = "", int status = 200, std::string body = "",
                          bool closeEachConnection = true)
        : status_(status), body_(std::move(body)) {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            bodies_.push_back(req.body);
            res.status = status_;
            // A type the server never compresses, so the reply goes out as set.
            res.set_content(body_, "application/octet-stream");
        };
        const std::string pattern = path.empty() ? ".*" : path;
        server_.Get(pattern, handle);
        server_.Post(pattern, handle);
        if (closeEachConnection) server_.set_keep_alive_max_count(1);
        // Headers and body go out in separate writes; without this each reply
        // waits for the client's delayed acknowledgement.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CannedServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void answer(int status, std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // Bodies of the requests received so far, in arrival order.
    std::vector<std::string> bodies() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }
    int requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(bodies_.size());
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    int status_;
    std::string body_;
    std::vector<std::string> bodies_;
};

} // namespace test
