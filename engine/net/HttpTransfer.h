#pragma once
// One transfer of the HTTP client's worker (internal to engine/net). Owns the
// curl easy handle, applies the client's safety settings and collects the
// reply under its size bound. Worker thread only.

#include "engine/net/Http.h"

#include <curl/curl.h>

#include <string>
#include <vector>

namespace eng {

// What the worker needs of a request; the callback stays on the caller's side.
struct HttpJob {
    uint64_t id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;
    std::string contentType;
    std::vector<std::string> headers;
    std::string tag;
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    size_t maxReplyBytes = 0;
    std::string caFile;
};

class HttpTransfer {
public:
    explicit HttpTransfer(HttpJob job);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Null when curl could not make a handle.
    CURL* easy() const { return easy_; }
    // The reply for the callback once curl reports the transfer done with `rc`.
    HttpResponse finish(CURLcode rc);

private:
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    void configure();

    HttpJob job_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    std::string noProxy_;
    std::string body_;
    size_t received_ = 0; // body bytes curl handed us, including a refused chunk
    bool overflow_ = false;
    char errbuf_[CURL_ERROR_SIZE] = {};
};

} // namespace eng
