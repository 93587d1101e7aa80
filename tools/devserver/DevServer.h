#pragma once
// The development server: level server, remote switch file, ad-action report
// endpoint, house-ad catalogue and creative archives, over HTTP on loopback
// only. Routes are listed in README.md. The `devserver` program runs one;
// tests start one in-process on a free port.

#include <memory>
#include <string>

namespace devserver {

struct Options {
    std::string dataDir;     // see DevData.h for the layout
    std::string reportsFile; // JSON lines of ad-action reports; "" = <dataDir>/adActions.jsonl
    int port = 0;            // 0 = any free port
    bool logRequests = false;
};

class DevServer {
public:
    explicit DevServer(Options options);
    ~DevServer(); // stops the server
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds 127.0.0.1 and starts serving on a thread of its own. False when
    // the data folder is missing or the port cannot be bound.
    bool start();
    void stop();

    int port() const;
    // "http://127.0.0.1:PORT/"
    std::string baseUrl() const;
    const std::string& reportsFile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace devserver
