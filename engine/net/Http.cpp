#include "engine/net/Http.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/HttpTransfer.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

// Threads: `send`, `cancel` and `shutdown` run on the caller's thread (the
// main thread in the game); one worker thread owns the curl multi handle and
// every easy handle. Callbacks are stored on the caller's side and never
// touched by the worker, so whatever they capture is created, called and
// destroyed on the main thread.

namespace eng {

namespace {

// State shared between the client and the closures it posts to the main
// thread; it outlives a shut-down client so late closures find nothing to run.
struct Callbacks {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::function<void(const HttpResponse&)>> byId;

    std::function<void(const HttpResponse&)> take(uint64_t id) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = byId.find(id);
        if (it == byId.end()) return {};
        auto fn = std::move(it->second);
        byId.erase(it);
        return fn;
    }
};

void deliver(const std::shared_ptr<Callbacks>& callbacks, uint64_t id, HttpResponse resp) {
    MainThreadQueue::instance().post([callbacks, id, resp = std::move(resp)] {
        if (auto fn = callbacks->take(id)) fn(resp);
    });
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

std::once_flag g_curlInit;
std::mutex g_instanceMutex;
HttpClient* g_instance = nullptr;

} // namespace

// Refuses what must never reach curl: other schemes, an empty host, and
// control characters or spaces that a server would read differently.
static const char* checkUrl(const std::string& url) {
    size_t hostStart;
    if (startsWithNoCase(url, "http://")) hostStart = 7;
    else if (startsWithNoCase(url, "https://")) hostStart = 8;
    else return "only http and https URLs are allowed";
    if (url.size() <= hostStart || url[hostStart] == '/' || url[hostStart] == '?' ||
        url[hostStart] == '#' || url[hostStart] == ':')
        return "URL has no host";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "URL contains spaces or control characters";
    return nullptr;
}

struct HttpClient::Impl {
    std::shared_ptr<Callbacks> callbacks = std::make_shared<Callbacks>();
    std::atomic<uint64_t> nextId{1};

    CURLM* multi = nullptr;
    std::thread worker;

    std::mutex queueMutex; // guards the three fields below
    std::deque<HttpJob> incoming;
    std::vector<uint64_t> cancelled;
    bool stopping = false;

    void run();
    void stopWorker();
};

// --- worker ------------------------------------------------------------------

void HttpClient::Impl::run() {
    std::unordered_map<uint64_t, std::unique_ptr<HttpTransfer>> active;
    std::unordered_map<CURL*, uint64_t> idOf;

    for (;;) {
        std::deque<HttpJob> jobs;
        std::vector<uint64_t> drop;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (stopping) break;
            jobs.swap(incoming);
            drop.swap(cancelled);
        }
        for (auto& job : jobs) {
            uint64_t id = job.id;
            auto t = std::make_unique<HttpTransfer>(std::move(job));
            if (!t->easy()) {
                deliver(callbacks, id, t->finish(CURLE_OUT_OF_MEMORY));
                continue;
            }
            if (curl_multi_add_handle(multi, t->easy()) != CURLM_OK) {
                deliver(callbacks, id, t->finish(CURLE_FAILED_INIT));
                continue;
            }
            idOf[t->easy()] = id;
            active[id] = std::move(t);
        }

        // After the new jobs, so a request cancelled before the worker saw it
        // is dropped too.
        for (uint64_t id : drop) {
            auto it = active.find(id);
            if (it == active.end()) continue;
            curl_multi_remove_handle(multi, it->second->easy());
            idOf.erase(it->second->easy());
            active.erase(it);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode rc = msg->data.result;
            auto idIt = idOf.find(easy);
            if (idIt == idOf.end()) continue;
            uint64_t id = idIt->second;
            idOf.erase(idIt);
            curl_multi_remove_handle(multi, easy);
            auto it = active.find(id);
            deliver(callbacks, id, it->second->finish(rc));
            active.erase(it);
        }
        // Sleeps until a socket is ready, a curl timer is due, or
        // send/cancel/shutdown wakes us.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    for (auto& [id, t] : active) curl_multi_remove_handle(multi, t->easy());
    active.clear();
}

// --- client ------------------------------------------------------------------

HttpClient& HttpClient::instance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new HttpClient();
    return *g_instance;
}

void HttpClient::shutdown() {
    HttpClient* client;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        client = g_instance;
        g_instance = nullptr;
    }
    delete client;
}

bool HttpClient::running() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance != nullptr;
}

void HttpClient::cancelIfRunning(uint64_t id) {
    HttpClient* client;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        client = g_instance;
    }
    // shutdown() and this are both main-thread calls: the client cannot go
    // between the look and the cancel.
    if (client) client->cancel(id);
}

HttpClient::HttpClient() : impl_(new Impl) {
    std::call_once(g_curlInit, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // The worker posts into the main-thread queue; at exit it must be
        // stopped before that queue (a function-local static) is destroyed.
        // Touching the queue first makes it older than this handler, so the
        // handler runs before the queue's destructor. The client itself is
        // left alive: its callbacks may own game objects whose destructors
        // must not run while the process is tearing its statics down.
        MainThreadQueue::instance();
        std::atexit([] {
            std::lock_guard<std::mutex> lock(g_instanceMutex);
            if (g_instance) g_instance->impl_->stopWorker();
        });
    });
    impl_->multi = curl_multi_init();
    ENG_ASSERT(impl_->multi, "curl_multi_init failed");
    impl_->worker = std::thread([impl = impl_] { impl->run(); });
}

void HttpClient::Impl::stopWorker() {
    if (!worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        stopping = true;
    }
    curl_multi_wakeup(multi);
    worker.join();
}

HttpClient::~HttpClient() {
    impl_->stopWorker();
    curl_multi_cleanup(impl_->multi);
    // Callbacks die here, on the thread that shut the client down; closures
    // still waiting in the main-thread queue find nothing to call.
    std::unordered_map<uint64_t, std::function<void(const HttpResponse&)>> dead;
    {
        std::lock_guard<std::mutex> lock(impl_->callbacks->mutex);
        dead.swap(impl_->callbacks->byId);
    }
    dead.clear();
    delete impl_;
}

uint64_t HttpClient::send(HttpRequest req) {
    uint64_t id = impl_->nextId++;
    {
        std::lock_guard<std::mutex> lock(impl_->callbacks->mutex);
        impl_->callbacks->byId[id] = req.onDone ? std::move(req.onDone)
                                                : std::function<void(const HttpResponse&)>(
                                                      [](const HttpResponse&) {});
    }
    if (const char* why = checkUrl(req.url)) {
        logError("http: refused %s request: %s", req.tag.c_str(), why);
        HttpResponse resp;
        resp.tag = req.tag;
        resp.error = why;
        deliver(impl_->callbacks, id, std::move(resp));
        return 0;
    }

    HttpJob job;
    job.id = id;
    job.method = req.method;
    job.url = std::move(req.url);
    job.body = std::move(req.body);
    job.contentType = std::move(req.contentType);
    job.headers = std::move(req.headers);
    job.tag = std::move(req.tag);
    // A request without a bound could hang for ever on a hostile network.
    job.connectTimeoutMs = req.connectTimeoutMs > 0 ? req.connectTimeoutMs : 10000;
    job.totalTimeoutMs = req.totalTimeoutMs > 0 ? req.totalTimeoutMs : 30000;
    job.maxReplyBytes = req.maxReplyBytes;
    job.caFile = std::move(req.caFile);
    {
        std::lock_guard<std::mutex> lock(impl_->queueMutex);
        impl_->incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(impl_->multi);
    return id;
}

void HttpClient::cancel(uint64_t id) {
    if (id == 0) return;
    // Destroyed here, outside the lock: the callback may own objects whose
    // destructors call back into the client.
    auto fn = impl_->callbacks->take(id);
    {
        std::lock_guard<std::mutex> lock(impl_->queueMutex);
        impl_->cancelled.push_back(id);
    }
    curl_multi_wakeup(impl_->multi);
}

size_t HttpClient::inFlight() const {
    std::lock_guard<std::mutex> lock(impl_->callbacks->mutex);
    return impl_->callbacks->byId.size();
}

uint64_t HttpClient::get(const std::string& url, const std::string& tag,
                         std::function<void(const HttpResponse&)> onDone) {
    HttpRequest req;
    req.method = HttpMethod::Get;
    req.url = url;
    req.tag = tag;
    req.onDone = std::move(onDone);
    return send(std::move(req));
}

uint64_t HttpClient::post(const std::string& url, const std::string& body, const std::string& tag,
                          std::function<void(const HttpResponse&)> onDone) {
    HttpRequest req;
    req.method = HttpMethod::Post;
    req.url = url;
    req.body = body;
    req.tag = tag;
    req.onDone = std::move(onDone);
    return send(std::move(req));
}

std::string HttpClient::formEncode(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HttpClient::formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        out += formEncode(key);
        out += '=';
        out += formEncode(value);
    }
    return out;
}

} // namespace eng
