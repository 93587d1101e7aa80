#pragma once
// HTTP client. Requests run on a worker thread; the reply is delivered on the
// main thread through the MainThreadQueue, in a callback that also sees the
// request's tag. Only http:// and https:// URLs are accepted; TLS
// certificates are always verified. Redirects are followed (at most 5) to the
// same scheme or a stronger one: never from https to http. Every request has
// a connect time-out, a total time-out and a bound on the reply size;
// exceeding any of them is a failure (`ok` false), and the body read so far
// is dropped.
//
// A callback bound to an object that may be gone by the time the reply comes
// must guard it with eng::Weak (or be cancelled with HttpClient::cancel).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

enum class HttpMethod { Get, Post };

struct HttpResponse {
    bool ok = false;          // a complete reply was received (any status code)
    long status = 0;          // HTTP status, 0 when no reply
    std::string body;
    std::string error;        // why ok is false
    std::string tag;
    // Body bytes taken off the network, counted also when the body was
    // dropped: shows how far a refused transfer got (diagnostics, tests).
    size_t bytesReceived = 0;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;                            // POST body
    std::string contentType = "application/x-www-form-urlencoded";
    std::vector<std::string> headers;            // "Name: value"
    std::string tag;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    size_t maxReplyBytes = 8u << 20;
    // Certificates to trust instead of the system's store (a PEM file); for
    // servers of our own with a certificate of their own, such as tests'.
    std::string caFile;
    std::function<void(const HttpResponse&)> onDone; // main thread
};

class HttpClient {
public:
    static HttpClient& instance();
    // Stops the workers; requests in flight are abandoned and their callbacks
    // never run. Safe to call with requests in flight. Call it on the main
    // thread; instance() afterwards makes a fresh client.
    static void shutdown();
    // Whether a client exists (instance() was called since the last shutdown()).
    static bool running();
    // cancel(id) on the client if one exists. For owners that may outlive the
    // client: after shutdown() their requests are gone already, and
    // instance().cancel() would only start a fresh client to cancel nothing.
    static void cancelIfRunning(uint64_t id);

    // Returns a request id (0 when the request was refused at once, e.g. a
    // non-http URL; then onDone is still called on the main thread with ok false).
    uint64_t send(HttpRequest req);
    // The callback of that request will not be called.
    void cancel(uint64_t id);
    size_t inFlight() const;

    // Convenience wrappers.
    uint64_t get(const std::string& url, const std::string& tag,
                 std::function<void(const HttpResponse&)> onDone);
    uint64_t post(const std::string& url, const std::string& body, const std::string& tag,
                  std::function<void(const HttpResponse&)> onDone);

    // application/x-www-form-urlencoded encoding of a value / of key=value pairs in order.
    static std::string formEncode(const std::string& value);
    static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);

private:
    HttpClient();
    ~HttpClient();
    struct Impl;
    Impl* impl_;
};

} // namespace eng
