/*
 * Exercises HttpClient against servers on the loopback address, with the test thread acting as the
 * main thread: a callback runs only when that thread drains the main-thread queue. TestServer
 * supplies normal, oversized and cut-off replies, while SilentServer and closedPort supply silence
 * and refusal. After each HttpTest case the client is shut down before the queue is cleared,
 * because callbacks capture locals of the test by reference and must not outlive it.
 */
#include "engine/net/Http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/resource.h>

#include <atomic>
#include <map>

#include "net/NetSupport.h"

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

namespace {

constexpr size_t kFifty = 50u << 20;

// A loopback server with well-behaved and hostile routes.
class TestServer {
public:
    TestServer() {
        // Static, because the content providers below run after their handler has returned, and
        // because lambdas can use it without a capture.
        static const std::string chunk(64 * 1024, 'x');
        s_.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("reply " + req.get_param_value("n"), "text/plain");
        });
        s_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        s_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        s_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        s_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello?n=r");
        });
        // 50 MB without a declared length: only the client's own count stops it.
        s_.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
            // The counter lives inside the provider, and each request builds a new one, so every
            // download starts from zero. 800 chunks of 64 KB make up the 50 MB.
            res.set_chunked_content_provider("application/octet-stream",
                [sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                    if (sent >= kFifty) {
                        sink.done();
                        return true;
                    }
                    sent += chunk.size();
                    return sink.write(chunk.data(), chunk.size());
                });
        });
        // 50 MB announced in Content-Length.
        s_.Get("/huge-length", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kFifty, "application/octet-stream",
                [](size_t offset, size_t length, httplib::DataSink& sink) {
                    // The provider is called again until the declared length has been sent; min
                    // keeps the last write from running past it.
                    return sink.write(chunk.data(), std::min(length, chunk.size()));
                });
        });
        // Promises 1000 bytes, sends 100, closes the connection.
        s_.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain",
                [](size_t offset, size_t, httplib::DataSink& sink) {
                    // The first call sends 100 bytes, so the second comes with offset 100, and
                    // returning false makes the server give up the reply.
                    if (offset > 0) return false;
                    sink.write(chunk.data(), 100);
                    return true;
                });
        });
        s_.set_tcp_nodelay(true);
        // Binding happens on this thread so that port_ is set before the listener starts. The
        // constructor then waits until the server runs, so a test can connect at once.
        port_ = s_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { s_.listen_after_bind(); });
        while (!s_.is_running()) std::this_thread::yield();
    }
    ~TestServer() {
        // listen_after_bind returns only once the server is stopped, so joining first would hang.
        s_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server s_;
    std::thread thread_;
    int port_ = 0;
};

class HttpTest : public ::testing::Test {
protected:
    void TearDown() override {
        // TearDown runs before server_ is destroyed, so the client is gone while its server still
        // exists.
        HttpClient::shutdown();
        eng::MainThreadQueue::instance().clear();
    }
    TestServer server_;
};

// Peak resident memory of the process, which Linux reports in kB. The peak never falls, so the
// difference between two readings is the growth in between.
long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST_F(HttpTest, RepliesArriveOnTheMainThreadWithTheirTag) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::map<std::string, HttpResponse> got;
    bool offMainThread = false;
    // Kept under the test server's listen backlog (5), past which the kernel
    // drops connection attempts and the client retries a second later.
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        std::string tag = "req" + std::to_string(i);
        // The tag is captured by value because the loop variable is gone when the reply arrives;
        // the other captures are locals of the test that last through the wait.
        HttpClient::instance().get(server_.url("/hello?n=" + std::to_string(i)), tag,
                                   [&, tag](const HttpResponse& r) {
                                       // Collected with |= so that one callback on the wrong
                                       // thread is enough to fail the test.
                                       offMainThread |= std::this_thread::get_id() != mainThread;
                                       got[tag] = r;
                                   });
    }
    // Nothing is delivered until the main thread drains its queue.
    EXPECT_TRUE(got.empty());
    // Replies may finish in any order, so they are filed by tag and the wait is for their number.
    ASSERT_TRUE(test::pumpUntil([&] { return got.size() == n; }));
    EXPECT_FALSE(offMainThread);
    for (int i = 0; i < n; ++i) {
        const HttpResponse& r = got["req" + std::to_string(i)];
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.tag, "req" + std::to_string(i));
        EXPECT_EQ(r.body, "reply " + std::to_string(i));
    }
    // A request no longer counts as in flight once its callback has run.
    EXPECT_EQ(HttpClient::instance().inFlight(), 0u);
}

TEST_F(HttpTest, PostSendsItsBodyAsAForm) {
    std::string body = HttpClient::formEncode({{"gv", "102"}, {"cv", "5"}});
    HttpResponse r;
    bool done = false;
    HttpClient::instance().post(server_.url("/echo"), body, "getLevelJsonFromSever",
                                [&](const HttpResponse& x) { r = x, done = true; });
    ASSERT_TRUE(test::pumpUntil([&] { return done; }));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.tag, "getLevelJsonFromSever");
    // /echo returns the content type, a '|' and the body, so one comparison covers the header the
    // client adds and the bytes it sends.
    EXPECT_EQ(r.body, "application/x-www-form-urlencoded|gv=102&cv=5");
}

TEST_F(HttpTest, StatusAndBodyAreDeliveredAsTheServerSentThem) {
    struct Case { const char* path; long status; const char* body; };
    // `ok` means that a complete reply arrived, so a 404 is still ok and keeps its body. The
    // redirect is followed, and the caller sees the final 200 with "reply r".
    for (const Case& c : {Case{"/empty", 200, ""}, Case{"/missing", 404, "nope"},
                          Case{"/redirect", 200, "reply r"}}) {
        HttpResponse r = test::fetch(test::getRequest(server_.url(c.path)));
        EXPECT_TRUE(r.ok) << c.path << ": " << r.error;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
    }
}

TEST_F(HttpTest, UrlsOtherThanHttpAreRefusedButStillAnsweredOnTheMainThread) {
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "", "http://", "https:///x",
                            "gopher://127.0.0.1/", "127.0.0.1/x", "http://127.0.0.1/a b"}) {
        bool called = false;
        HttpResponse r;
        uint64_t id = HttpClient::instance().get(url, "bad", [&](const HttpResponse& x) { r = x, called = true; });
        EXPECT_EQ(id, 0u) << url;
        EXPECT_FALSE(called) << "called inside send for " << url;
        ASSERT_TRUE(test::pumpUntil([&] { return called; })) << url;
        EXPECT_FALSE(r.ok) << url;
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_EQ(r.tag, "bad");
        EXPECT_FALSE(r.error.empty());
    }
    // Upper-case schemes are still http.
    EXPECT_TRUE(test::fetch(test::getRequest("HTTP://127.0.0.1:" + server_.url("/empty").substr(17))).ok);
}

TEST_F(HttpTest, AServerThatNeverAnswersIsTimedOut) {
    test::SilentServer silent;
    HttpRequest req = test::getRequest(silent.url("config/gridmarble.json"));
    req.tag = "getJs";
    // Far below the 10 seconds of pumpUntil, so the client's own limit has to end the request.
    req.totalTimeoutMs = 300;
    HttpResponse r = test::fetch(req);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.tag, "getJs");
    // The first letter is left out so that "Timed out" and "timed out" both match.
    EXPECT_NE(r.error.find("imed out"), std::string::npos) << r.error;
}

TEST_F(HttpTest, RefusedConnectionIsAFailure) {
    HttpResponse r = test::fetch(test::getRequest("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/"));
    EXPECT_FALSE(r.ok);
    // Status 0 stands for no usable HTTP reply; the failures of this test, the timeout and the
    // cut-off body all report it.
    EXPECT_EQ(r.status, 0);
}

TEST_F(HttpTest, FiftyMegabyteRepliesAreRefusedWithoutBeingKept) {
    const size_t bound = 8u << 20;
    // Read before the first download, since a peak reached earlier cannot be undone. The 30 MB
    // allowed below leaves room for the 8 MB bound but not for one full 50 MB reply.
    const long rssBefore = maxRssKb();
    for (const char* path : {"/huge-chunked", "/huge-length"}) {
        HttpRequest req = test::getRequest(server_.url(path));
        // The bound is set per request, here to 8 MB, and both routes must hit it: one announces
        // its size, the other does not.
        req.maxReplyBytes = bound;
        HttpResponse r = test::fetch(req);
        EXPECT_FALSE(r.ok) << path;
        // The server did answer 200, but a refused transfer reports neither that status nor a
        // partial body.
        EXPECT_EQ(r.status, 0) << path;
        EXPECT_TRUE(r.body.empty()) << path;
        EXPECT_NE(r.error.find("larger than"), std::string::npos) << path << ": " << r.error;
        // The transfer stops at the bound, give or take one network chunk.
        EXPECT_LE(r.bytesReceived, bound + 64 * 1024) << path;
    }
    // Peak memory grew by far less than the 50 MB that were offered
    // (sanitizers multiply every byte by their shadow memory: not measured).
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(maxRssKb() - rssBefore, 30 * 1024) << "grew by " << (maxRssKb() - rssBefore) << " kB";
#else
    (void)rssBefore;
#endif
}

TEST_F(HttpTest, AReplyCutOffInTheBodyIsAFailure) {
    HttpResponse r = test::fetch(test::getRequest(server_.url("/truncated")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    // 100 of the 1000 promised bytes did arrive; they are dropped so that a caller cannot take
    // them for a whole reply.
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpTest, CancelledRequestsNeverCallBack) {
    test::SilentServer silent;
    bool cancelledRan = false;
    // The silent server keeps this request open, so it is certain to be in flight when it is
    // cancelled.
    uint64_t id = HttpClient::instance().get(silent.url(), "x", [&](const HttpResponse&) { cancelledRan = true; });
    ASSERT_NE(id, 0u);
    EXPECT_EQ(HttpClient::instance().inFlight(), 1u);
    HttpClient::instance().cancel(id);
    EXPECT_EQ(HttpClient::instance().inFlight(), 0u);
    // Another request still goes through after the cancel.
    EXPECT_TRUE(test::fetch(test::getRequest(server_.url("/empty"))).ok);
    // Checked after a later request has pumped the queue, which gave a stray callback its chance
    // to run.
    EXPECT_FALSE(cancelledRan);
}

TEST_F(HttpTest, ShutdownWithRequestsInFlightIsClean) {
    test::SilentServer silent;
    // Atomic, so that the count stays valid even if a callback were wrongly run on another thread.
    std::atomic<int> calls{0};
    // The callbacks own something, to show they are destroyed, not leaked.
    auto owned = std::make_shared<int>(1);
    for (int i = 0; i < 5; ++i)
        HttpClient::instance().get(silent.url(), "t", [&calls, owned](const HttpResponse&) { ++calls; });
    // A finished reply already waiting in the queue must not run either.
    bool fastRan = false;
    HttpClient::instance().get(server_.url("/empty"), "fast", [&](const HttpResponse&) { fastRan = true; });
    // Waits up to about 10 seconds by watching pending() and sleeping. pumpUntil would not do
    // here, because it drains the queue and would run the very callback that has to stay waiting.
    for (int i = 0; i < 10000 && eng::MainThreadQueue::instance().pending() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(eng::MainThreadQueue::instance().pending(), 0u);
    // Shutdown must withdraw the queued reply as well as the open requests; the drain that follows
    // would run whatever was left.
    HttpClient::shutdown();
    eng::MainThreadQueue::instance().drain();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_FALSE(fastRan);
    // Each of the five callbacks held a copy of the pointer, so a count of 1 shows that all of
    // them were destroyed.
    EXPECT_EQ(owned.use_count(), 1);
    // A fresh client serves afterwards.
    EXPECT_TRUE(test::fetch(test::getRequest(server_.url("/hello?n=2"))).ok);
}

// Letters, digits and "-._*" stay, a space becomes '+', and the other inputs turn into %XX in
// upper case, byte by byte: the two bytes C3 A9 give %C3%A9.
TEST(HttpFormEncode, EncodesReservedCharactersAndKeepsOrder) {
    struct Case { const char* in; const char* out; };
    for (const Case& c : {Case{"", ""}, Case{"abcXYZ019-._*", "abcXYZ019-._*"}, Case{"a b", "a+b"},
                          Case{"a&b=c", "a%26b%3Dc"}, Case{"(1.0,2.5)", "%281.0%2C2.5%29"},
                          Case{"/?#%+", "%2F%3F%23%25%2B"}, Case{"\xc3\xa9\n", "%C3%A9%0A"}}) {
        EXPECT_EQ(HttpClient::formEncode(c.in), c.out) << c.in;
    }
    // Keys and values are encoded separately and then joined, so '&' inside a key cannot end the
    // field. An empty value keeps its '='.
    EXPECT_EQ(HttpClient::formEncode({{"country", "U S"}, {"sign", ""}, {"k&", "v="}}),
              "country=U+S&sign=&k%26=v%3D");
}

} // namespace
