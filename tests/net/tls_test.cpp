// TLS certificates are verified: an https server on 127.0.0.1 with a
// self-signed certificate (valid for that address, trusted by nobody) must be
// refused, while the same server answers a client that skips verification.

#include "engine/net/Http.h"

#include <gtest/gtest.h>
#include <atomic>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "net/NetSupport.h"
#include "support/TempDir.h"

namespace {

// Writes a fresh P-256 key and a self-signed certificate for IP 127.0.0.1.
bool makeSelfSigned(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool good = key && cert;
    if (good) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
        good = san && X509_add_ext(cert, san, -1) && X509_sign(cert, key, EVP_sha256());
        X509_EXTENSION_free(san);
    }
    FILE* c = good ? fopen(certPath.c_str(), "wb") : nullptr;
    FILE* k = good ? fopen(keyPath.c_str(), "wb") : nullptr;
    good = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) fclose(c);
    if (k) fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return good;
}

TEST(HttpTls, UntrustedCertificatesAreRefused) {
    test::TempDir dir;
    std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
    ASSERT_TRUE(makeSelfSigned(cert, key));
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/config/gridmarble.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"levelad_pop\": 15}", "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    // The server itself works: a client that does not verify gets the file.
    httplib::SSLClient unchecked("127.0.0.1", port);
    unchecked.enable_server_certificate_verification(false);
    auto direct = unchecked.Get("/config/gridmarble.json");
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->status, 200);

    eng::HttpResponse r = test::fetch(
        test::getRequest("https://127.0.0.1:" + std::to_string(port) + "/config/gridmarble.json"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;

    server.stop();
    thread.join();
    eng::HttpClient::shutdown();
}

// Redirects keep their scheme or go to a stronger one. Over TLS that the
// client trusts (the server's own certificate), a redirect to https is
// followed and one down to plain http is refused before it connects.
TEST(HttpTls, RedirectsNeverLeadFromHttpsToHttp) {
    test::TempDir dir;
    std::string cert = dir.path() + "/cert.pem", key = dir.path() + "/key.pem";
    ASSERT_TRUE(makeSelfSigned(cert, key));
    httplib::Server plain;
    std::atomic<int> plainHits{0};
    plain.Get("/.*", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("plain", "text/plain");
    });
    const int plainPort = plain.bind_to_any_port("127.0.0.1");
    std::thread plainThread([&] { plain.listen_after_bind(); });
    httplib::SSLServer secure(cert.c_str(), key.c_str());
    ASSERT_TRUE(secure.is_valid());
    const int securePort = secure.bind_to_any_port("127.0.0.1");
    const std::string secureBase = "https://127.0.0.1:" + std::to_string(securePort);
    const std::string plainBase = "http://127.0.0.1:" + std::to_string(plainPort);
    secure.Get("/up", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(secureBase + "/file"); });
    secure.Get("/down", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(plainBase + "/file"); });
    secure.Get("/file", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    std::thread secureThread([&] { secure.listen_after_bind(); });
    while (!plain.is_running() || !secure.is_running()) std::this_thread::yield();

    struct Case { std::string url; bool ok; const char* body; } cases[] = {
        {secureBase + "/up", true, "secure"},
        {secureBase + "/down", false, ""},
        {plainBase + "/file", true, "plain"},
    };
    for (const auto& c : cases) {
        eng::HttpRequest req = test::getRequest(c.url);
        req.caFile = cert;
        eng::HttpResponse r = test::fetch(req);
        EXPECT_EQ(r.ok, c.ok) << c.url << ": " << r.error;
        EXPECT_EQ(r.body, c.body) << c.url;
    }
    EXPECT_EQ(plainHits.load(), 1) << "only the direct plain request reached the plain server";

    // The client's kept-alive connections close first, so the servers stop at once.
    eng::HttpClient::shutdown();
    secure.stop();
    plain.stop();
    secureThread.join();
    plainThread.join();
}

} // namespace
