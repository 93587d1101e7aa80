#include "engine/net/HttpTransfer.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace eng {

namespace {

bool hasHeader(const std::vector<std::string>& headers, const char* name) {
    size_t n = std::char_traits<char>::length(name);
    for (const auto& h : headers) {
        if (h.size() <= n || h[n] != ':') continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = std::tolower(static_cast<unsigned char>(h[i])) == name[i];
        if (same) return true;
    }
    return false;
}

// Loopback never goes through a proxy, whatever the environment says, so the
// development server and the tests work on machines with a proxy set.
std::string noProxyList() {
    std::string list = "127.0.0.1,localhost,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            list += ',';
            list += v;
            break;
        }
    }
    return list;
}

// The URL without its query, for log lines: queries may carry user data.
std::string withoutQuery(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

} // namespace

HttpTransfer::HttpTransfer(HttpJob job) : job_(std::move(job)) {
    easy_ = curl_easy_init();
    if (easy_) configure();
}

HttpTransfer::~HttpTransfer() {
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(headerList_);
}

void HttpTransfer::configure() {
    CURL* e = easy_;
    curl_easy_setopt(e, CURLOPT_URL, job_.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect keeps the scheme or goes to a stronger one: an https request
    // is never led on to plain http.
    const bool secure = job_.url.size() >= 8 && std::equal(job_.url.begin(), job_.url.begin() + 8, "https://",
                                                           [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, job_.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, job_.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job_.totalTimeoutMs);
    noProxy_ = noProxyList();
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy_.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "blockpuzzle-core/1");
    // Compressed replies are decoded before they reach onWrite, so the size
    // bound applies to what we keep, not to what travelled.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    // A declared Content-Length over the bound fails before any body is read.
    if (job_.maxReplyBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job_.maxReplyBytes));

    for (const auto& h : job_.headers) headerList_ = curl_slist_append(headerList_, h.c_str());
    if (job_.method == HttpMethod::Post) {
        if (!hasHeader(job_.headers, "content-type") && !job_.contentType.empty())
            headerList_ = curl_slist_append(headerList_, ("Content-Type: " + job_.contentType).c_str());
        // No "100 Continue" round trip: servers that ignore it cost a second.
        headerList_ = curl_slist_append(headerList_, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job_.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, job_.body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (headerList_) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);
}

size_t HttpTransfer::onWrite(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    size_t n = size * count;
    t->received_ += n;
    if (n > t->job_.maxReplyBytes - t->body_.size()) {
        // Returning short aborts the transfer: nothing past the bound is kept.
        t->overflow_ = true;
        return 0;
    }
    t->body_.append(data, n);
    return n;
}

HttpResponse HttpTransfer::finish(CURLcode rc) {
    HttpResponse resp;
    resp.tag = job_.tag;
    resp.bytesReceived = received_;
    if (rc == CURLE_OK && easy_) {
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        resp.ok = true;
        resp.status = status;
        resp.body = std::move(body_);
        return resp;
    }
    if (overflow_ || rc == CURLE_FILESIZE_EXCEEDED)
        resp.error = "reply larger than " + std::to_string(job_.maxReplyBytes) + " bytes";
    else if (errbuf_[0])
        resp.error = errbuf_;
    else
        resp.error = curl_easy_strerror(rc);
    body_.clear();
    body_.shrink_to_fit();
    logError("http: %s %s failed: %s", job_.tag.c_str(), withoutQuery(job_.url).c_str(),
             resp.error.c_str());
    return resp;
}

} // namespace eng
