/*
 * Answers the development routes over HTTP on loopback, with the content rules left to DevData and
 * the sockets to httplib. start() checks the data folder, registers the handlers, binds the port
 * and only then hands the accept loop to a thread of its own. The handlers read the data folder
 * afresh at each request, so edited files are served without a restart. Reports go the other way:
 * their fields become one line appended to a file under a mutex. stop() ends the loop and joins
 * the thread.
 */
#include "DevServer.h"

#include "DevData.h"

#include <httplib.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace devserver {

namespace {

const char* kIndex =
    "development server\n"
    "POST config/level/v1/        gv=%d&cv=%d -> newest level file above cv, or 204\n"
    "GET  config/gridmarble.json  remote switch file\n"
    "POST index.php/adAction      ad-action report, appended as one JSON line\n"
    "GET  vu/catalogue.json       house-ad catalogue\n"
    "GET  vu/creatives/NAME.zip   creative archive\n";

// Cuts at the first '?': "/a?x=1" gives "x=1", and a target without one gives an empty string.
std::string queryOf(const std::string& target) {
    size_t q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

// The first field named `key` decides, even when a later duplicate holds a better number. The
// whole value must be a decimal number: "12" gives 12, while "12x", an empty value or a missing
// field gives 0. Out-of-range values are clamped by strtoll to the int64 limits.
int64_t fieldInt(const Fields& fields, const char* key) {
    for (const auto& [k, v] : fields) {
        if (k != key) continue;
        char* end = nullptr;
        long long n = std::strtoll(v.c_str(), &end, 10);
        return end && *end == '\0' && !v.empty() ? n : 0;
    }
    return 0;
}

} // namespace

struct DevServer::Impl {
    Options options;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex reportMutex;
    // Set by the serving thread when its accept loop returns, and read by start() to tell a failed
    // listen from a slow one.
    std::atomic<bool> exited{false};

    void routes();
    void appendReport(const std::string& line);
};

// httplib runs handlers on several threads, so the lock keeps each record whole on its own line.
void DevServer::Impl::appendReport(const std::string& line) {
    std::lock_guard<std::mutex> lock(reportMutex);
    FILE* f = std::fopen(options.reportsFile.c_str(), "ab");
    if (!f) {
        std::fprintf(stderr, "devserver: cannot append to %s\n", options.reportsFile.c_str());
        return;
    }
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

void DevServer::Impl::routes() {
    const std::string data = options.dataDir;

    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kIndex, "text/plain");
    });

    server.Post(R"(/config/level/v1/?)", [data](const httplib::Request& req, httplib::Response& res) {
        Fields form = decodeForm(req.body);
        LevelChoice pick = newestLevelAbove(data + "/levels", fieldInt(form, "cv"));
        std::string body;
        // A file that vanishes between the choice and the read gets the same 204 as no newer
        // level.
        if (pick.path.empty() || !readFile(pick.path, body)) {
            res.status = 204;
            return;
        }
        res.set_content(body, "application/json");
    });

    server.Get("/config/gridmarble.json", [data](const httplib::Request&, httplib::Response& res) {
        std::string body;
        if (!readFile(data + "/gridmarble.json", body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, "application/json");
    });

    server.Post("/index.php/adAction", [this](const httplib::Request& req, httplib::Response& res) {
        // Query fields come before body fields, and a name present in both is passed on twice.
        Fields fields = decodeForm(queryOf(req.target));
        for (auto& f : decodeForm(req.body)) fields.push_back(std::move(f));
        appendReport(reportLine(fields));
        res.set_content("{\"code\":0}", "application/json");
    });

    // The port is read through `this` at request time: routes() runs before the bind, when it is
    // still 0, so a copy taken here would put port 0 into the creative URLs.
    auto catalogue = [this, data](const httplib::Request&, httplib::Response& res) {
        std::string body = catalogueReply(data, "http://127.0.0.1:" + std::to_string(port) + "/");
        if (body.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(body, "application/json");
    };
    server.Get("/vu/catalogue.json", catalogue);
    server.Post("/vu/catalogue.json", catalogue);

    server.Get(R"(/vu/creatives/([^/]+))", [data](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.matches[1];
        std::string body;
        // The name is checked first, so a refused one never becomes part of a path.
        if (!plainFileName(name) || !readFile(data + "/creatives/" + name, body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, "application/zip");
    });

    if (options.logRequests) {
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::printf("%s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
            std::fflush(stdout);
        });
    }
}

DevServer::DevServer(Options options) : impl_(new Impl) {
    impl_->options = std::move(options);
    // Settled here rather than in start(), so reportsFile() gives the real path before the server
    // runs.
    if (impl_->options.reportsFile.empty())
        impl_->options.reportsFile = impl_->options.dataDir + "/adActions.jsonl";
}

DevServer::~DevServer() { stop(); }

bool DevServer::start() {
    struct stat st;
    if (::stat(impl_->options.dataDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "devserver: no data folder %s\n", impl_->options.dataDir.c_str());
        return false;
    }
    httplib::Server& s = impl_->server;
    // Request bodies are limited to 1 MiB (1 << 20 = 1048576 bytes).
    s.set_payload_max_length(1u << 20);
    s.set_tcp_nodelay(true);
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    impl_->routes();
    // Loopback only: the development server must never be reachable from the network.
    if (impl_->options.port == 0) {
        impl_->port = s.bind_to_any_port("127.0.0.1");
        if (impl_->port <= 0) return false;
    } else {
        if (!s.bind_to_port("127.0.0.1", impl_->options.port)) return false;
        impl_->port = impl_->options.port;
    }
    // Must be cleared before the thread exists; cleared later, it could wipe out the thread's own
    // `true` and leave the wait below spinning.
    impl_->exited = false;
    impl_->thread = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->exited = true;
    });
    // stop() is a no-op until the accept loop runs, so wait for it here:
    // a stop right after start must not leave the thread serving for ever.
    while (!s.is_running() && !impl_->exited) std::this_thread::yield();
    return !impl_->exited;
}

void DevServer::stop() {
    // Not joinable means never started or already joined, so repeated calls, the destructor's
    // included, do nothing.
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    // Destroying a std::thread that is still joinable terminates the process, hence the join,
    // which returns only once the accept loop has ended.
    impl_->thread.join();
}

int DevServer::port() const { return impl_->port; }

std::string DevServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

const std::string& DevServer::reportsFile() const { return impl_->options.reportsFile; }

} // namespace devserver
