// The game's requests against the development server, through the engine's
// HTTP client, as the level update, the loading screen and the house-ad code
// make them.

#include "DevData.h"
#include "DevServer.h"

#include "engine/base/Files.h"
#include "engine/net/Http.h"
#include "engine/net/Zip.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <zip.h>

#include "net/NetSupport.h"
#include "support/TempDir.h"

using eng::Files;
using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

namespace {

// Runs a real DevServer over a temporary data directory and talks to it through the engine's HTTP
// client. Each test gets its own directory and server, so it may delete or add data files freely.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = dir_.path() + "/data";
        Files::createDirectories(data_ + "/levels");
        Files::createDirectories(data_ + "/creatives");
        // The level files are bait as well as data: v9 is neither the first nor the last written,
        // while the broken file and the .txt file carry 99 and 100, which would beat version 9 if
        // either were accepted.
        Files::writeFile(data_ + "/gridmarble.json", "{\"levelad_pop\": 15}");
        Files::writeFile(data_ + "/levels/v3.json", "{\"Version\": 3, \"levelData\": []}");
        Files::writeFile(data_ + "/levels/v9.json", "{\"Version\": 9, \"levelData\": [1]}");
        Files::writeFile(data_ + "/levels/v5.json", "{\"Version\": 5, \"levelData\": []}");
        Files::writeFile(data_ + "/levels/broken.json", "{\"Version\": 99,");
        Files::writeFile(data_ + "/levels/noversion.json", "{\"levelData\": []}");
        Files::writeFile(data_ + "/levels/notes.txt", "{\"Version\": 100}");
        devserver::Options o;
        o.dataDir = data_;
        o.reportsFile = dir_.path() + "/reports.jsonl";
        server_ = std::make_unique<devserver::DevServer>(o);
        // The port is known only after start, and every URL in the tests is built from baseUrl(),
        // so a failed start ends the test here.
        ASSERT_TRUE(server_->start());
        ASSERT_GT(server_->port(), 0);
    }
    void TearDown() override {
        // The client stops first so that it can queue no more replies, then the queue drops those
        // already waiting, and the server goes last, when nobody is talking to it.
        HttpClient::shutdown();
        eng::MainThreadQueue::instance().clear();
        server_.reset();
    }
    HttpResponse post(const std::string& path, const std::string& body) {
        HttpRequest r;
        r.method = eng::HttpMethod::Post;
        r.url = server_->baseUrl() + path;
        r.body = body;
        return test::fetch(r);
    }
    HttpResponse get(const std::string& pathOrUrl) {
        // The catalogue hands out complete URLs, so anything that starts with "http" is used as it
        // stands and other paths are put behind the server's base URL.
        bool absolute = pathOrUrl.rfind("http", 0) == 0;
        return test::fetch(test::getRequest(absolute ? pathOrUrl : server_->baseUrl() + pathOrUrl));
    }

    test::TempDir dir_;
    std::string data_;
    std::unique_ptr<devserver::DevServer> server_;
};

// Only a version strictly above cv is sent: cv=3 gets version 9, while cv=9 and cv=12 get 204 with
// an empty body. A cv that is no number gets the same reply as cv=0.
TEST_F(DevServerTest, LevelServerSendsTheNewestFileAboveTheClientsVersion) {
    struct Case { const char* body; long status; const char* reply; };
    for (const Case& c : {Case{"gv=102&cv=3", 200, "{\"Version\": 9, \"levelData\": [1]}"},
                          Case{"gv=102&cv=0", 200, "{\"Version\": 9, \"levelData\": [1]}"},
                          Case{"gv=102&cv=9", 204, ""}, Case{"gv=102&cv=12", 204, ""},
                          Case{"gv=102&cv=junk", 200, "{\"Version\": 9, \"levelData\": [1]}"}}) {
        HttpResponse r = post("config/level/v1/", c.body);
        EXPECT_TRUE(r.ok) << c.body << ": " << r.error;
        EXPECT_EQ(r.status, c.status) << c.body;
        EXPECT_EQ(r.body, c.reply) << c.body;
    }
}

TEST_F(DevServerTest, SwitchFileIsServed) {
    HttpResponse r = get("config/gridmarble.json");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"levelad_pop\": 15}");
    // The file is removed while the server runs, so the 404 shows that the earlier content is not
    // served from memory.
    Files::removeFile(data_ + "/gridmarble.json");
    EXPECT_EQ(get("config/gridmarble.json").status, 404);
}

TEST_F(DevServerTest, AdActionReportsAreAppendedAsDecodedJsonLines) {
    // The last value contains '&' and '='. Unless it is encoded, the server would split it into
    // extra fields, and the JSON line below would differ.
    std::string show = HttpClient::formEncode({{"country", "US"}, {"lang", "en"}, {"google_id", "g-1"},
                                               {"user_id", "u 1"}, {"ad_id", "101"},
                                               {"ad_palace_id", "VuBackEnter"}, {"life_time", "3600"},
                                               {"level", "0"}, {"action", "show"}, {"sign", ""},
                                               {"pkg_name", "a&b=c"}});
    EXPECT_EQ(post("index.php/adAction", show).status, 200);
    EXPECT_EQ(post("index.php/adAction", "action=click&sign=%E2%9C%93").status, 200);

    std::string text = Files::instance().readText(server_->reportsFile());
    // The text is split at the first newline. The remainder must equal the second line with its
    // newline, which also proves that no third line was written.
    size_t nl = text.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(text.substr(0, nl),
              "{\"country\":\"US\",\"lang\":\"en\",\"google_id\":\"g-1\",\"user_id\":\"u 1\",\"ad_id\":\"101\","
              "\"ad_palace_id\":\"VuBackEnter\",\"life_time\":\"3600\",\"level\":\"0\",\"action\":\"show\","
              "\"sign\":\"\",\"pkg_name\":\"a&b=c\"}");
    EXPECT_EQ(text.substr(nl + 1), "{\"action\":\"click\",\"sign\":\"\xE2\x9C\x93\"}\n");
}

TEST_F(DevServerTest, CatalogueListsCreativesTheHostCanDownloadVerifyAndUnpack) {
    // A creative archive as the maker would ship it.
    std::string zipPath = data_ + "/creatives/Puzzle.zip";
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    // libzip does not copy this buffer; it reads it when zip_close writes the archive, so the
    // array must live until then. The size is passed as sizeof minus 1 to leave out the
    // terminating zero.
    static const char layout[] = "{\"class\": \"InterLayer\"}";
    zip_file_add(z, "VuInter_Puzzle.ccbi", zip_source_buffer(z, layout, sizeof layout - 1, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    // The three entries differ in kind: a local archive, a foreign URL with its own check value,
    // and an archive path that climbs out of creatives/. The first ID is a number and the second a
    // string.
    Files::writeFile(data_ + "/catalogue.json",
                     "{\"minBackSeconds\": 120, \"chance\": 70, \"protect\": 3, \"creatives\": ["
                     "{\"name\": \"Puzzle\", \"id\": 101, \"archive\": \"Puzzle.zip\"},"
                     "{\"name\": \"Gone\", \"id\": \"102\", \"url\": \"http://127.0.0.1:1/x.zip\", \"check\": \"c\"},"
                     "{\"name\": \"Sneaky\", \"id\": 103, \"archive\": \"../catalogue.json\"}]}");

    HttpResponse r = get("vu/catalogue.json?name=vuInter&size=(720.0,1280.0)");
    ASSERT_EQ(r.status, 200);
    rapidjson::Document doc;
    doc.Parse(r.body.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.body;
    // Two of three entries remain because the one with "../" is dropped. The reply holds parallel
    // arrays, where index i in names, ids, urls and checks describes one creative; the size is
    // asserted before the elements are read. Both IDs arrive as strings.
    ASSERT_EQ(doc["urls"].Size(), 2u);
    EXPECT_EQ(doc["names"][0].GetString(), std::string("Puzzle"));
    EXPECT_EQ(doc["ids"][0].GetString(), std::string("101"));
    EXPECT_EQ(doc["ids"][1].GetString(), std::string("102"));
    EXPECT_EQ(doc["urls"][1].GetString(), std::string("http://127.0.0.1:1/x.zip"));
    EXPECT_EQ(doc["minBackSeconds"].GetInt(), 120);
    EXPECT_EQ(doc["chance"].GetInt(), 70);
    EXPECT_EQ(doc["protect"].GetInt(), 3);

    // Download, verify against the check value, unpack.
    std::string url = doc["urls"][0].GetString();
    // For a local archive the server makes up the URL itself, from its own base URL and the file
    // name.
    EXPECT_EQ(url, server_->baseUrl() + "vu/creatives/Puzzle.zip");
    HttpResponse zipReply = get(url);
    ASSERT_EQ(zipReply.status, 200);
    std::string saved = dir_.path() + "/0.zip";
    ASSERT_TRUE(Files::writeFileAtomic(saved, zipReply.body));
    // The hash is taken from the saved file, so it covers the download and the write to disk. A
    // SHA-256 value is 32 bytes, hence 64 hex digits.
    EXPECT_EQ(devserver::sha256File(saved), doc["checks"][0].GetString());
    EXPECT_EQ(std::string(doc["checks"][0].GetString()).size(), 64u);
    ASSERT_TRUE(eng::unzipToDirectory(saved, dir_.path()).ok);
    // Comparing with the text put into the archive closes the circle from packing to unpacking.
    EXPECT_EQ(Files::instance().readText(dir_.path() + "/VuInter_Puzzle.ccbi"), layout);

    // Only plain names inside creatives/ are served.
    for (const char* path : {"vu/creatives/..%2Fcatalogue.json", "vu/creatives/.hidden", "vu/creatives/none.zip"})
        EXPECT_EQ(get(path).status, 404) << path;
}

TEST(DevData, FormDecodingKeepsOrderAndOddInput) {
    using F = devserver::Fields;
    // A repeated key keeps both entries in order, which a map would lose. '+' becomes a space and
    // %21 becomes '!'.
    EXPECT_EQ(devserver::decodeForm("a=1&b=x+y%21&a=2"), (F{{"a", "1"}, {"b", "x y!"}, {"a", "2"}}));
    // Empty pieces between '&' signs vanish, "k" gets an empty value and "=v" an empty key. %zz is
    // not hex and %4 is cut short, so both stay as written.
    EXPECT_EQ(devserver::decodeForm("&&k&=v&bad=%zz%4"), (F{{"k", ""}, {"", "v"}, {"bad", "%zz%4"}}));
    EXPECT_EQ(devserver::decodeForm(""), F{});
}

} // namespace
