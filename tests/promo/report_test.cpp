// Show and click reports of house ads, as the ad-action endpoint of the
// development server records them.

#include "PromoFixture.h"

#include <rapidjson/document.h>

#include <map>

namespace {

using test::PromoFixture;

// Sends reports over real HTTP to the development server and reads back what it wrote to its
// reports file. Tests call settle before reports(), since a report still under way would not be in
// the file yet. Host calls for a device id are recorded and counted separately.
class HouseAdReport : public PromoFixture {
protected:
    void SetUp() override {
        PromoFixture::SetUp();
        host.record(game::kLocalInfoUtilClass, "getRandomUdidAndPackName", "()V");
    }
    // Fields of every report the server received, in order.
    std::vector<std::vector<std::pair<std::string, std::string>>> reports() const {
        // Pairs in a vector, not a map, keep the order of the fields and any duplicates, which the
        // order and count checks depend on.
        std::vector<std::vector<std::pair<std::string, std::string>>> out;
        bool ok = false;
        // ok stays false if the file cannot be read, and the result is then an empty list, so a
        // test fails on its size check.
        const std::string text = eng::Files::instance().readText(server->reportsFile(), &ok);
        size_t pos = 0;
        while (ok && pos < text.size()) {
            // One JSON object per line; a last line without a newline ends at the end of the text.
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            rapidjson::Document doc;
            doc.Parse(text.c_str() + pos, end - pos);
            pos = end + 1;
            // pos has already moved past this line, so skipping one that is not an object cannot
            // loop forever.
            if (!doc.IsObject()) continue;
            std::vector<std::pair<std::string, std::string>> fields;
            // A value that is not a string becomes "?", so a number sent where text is expected
            // fails the comparison.
            for (const auto& m : doc.GetObject())
                fields.emplace_back(m.name.GetString(), m.value.IsString() ? m.value.GetString() : "?");
            out.push_back(std::move(fields));
        }
        return out;
    }
    size_t udidRequests() const {
        size_t n = 0;
        // The comparison adds 1 or 0 to the count.
        for (const auto& c : host.received) n += c.method == "getRandomUdidAndPackName";
        return n;
    }
};

using Fields = std::vector<std::pair<std::string, std::string>>;

TEST_F(HouseAdReport, ShowReportCarriesEveryFieldInOrder) {
    eng::Settings::instance().setString("firstUp", std::to_string(kNow - 3600));
    placeInfoCallBack("en", "GB", "user-1", "org.example.game");
    GgIdCallBack("adid-1");
    inter()->currentAdId = 42;
    inter()->placeName = "VuBackEnter";

    inter()->upToServer("show");
    EXPECT_EQ(udidRequests(), 1u); // asked before the report goes out
    ASSERT_TRUE(settle());
    const auto got = reports();
    ASSERT_EQ(got.size(), 1u);
    // No device id yet: "sign" is sent empty.
    EXPECT_EQ(got[0], (Fields{{"country", "GB"},
                              {"lang", "en"},
                              {"google_id", "adid-1"},
                              {"user_id", "user-1"},
                              {"ad_id", "42"},
                              {"ad_palace_id", "VuBackEnter"},
                              {"life_time", "3600"},
                              {"level", "0"},
                              {"action", "show"},
                              {"sign", ""},
                              {"pkg_name", "org.example.game"}}));
}

TEST_F(HouseAdReport, EmptyDeviceIdIsSentAsBareSign) {
    // firstUp is not set here, so the life time counts from zero and equals kNow itself.
    placeInfoCallBack("en", "GB", "u", "pkg");
    // The text that goes over the wire, not only what the server decodes.
    EXPECT_EQ(inter()->reportBody("click"),
              "country=GB&lang=en&google_id=&user_id=u&ad_id=0&ad_palace_id=&life_time=" +
                  std::to_string(kNow) + "&level=0&action=click&sign=&pkg_name=pkg");
    inter()->upToServer("click");
    ASSERT_TRUE(settle());
    const auto got = reports();
    ASSERT_EQ(got.size(), 1u);
    // Starts false, so a report with no "sign" field at all fails too, not just one with a value.
    bool empty = false;
    for (const auto& [k, v] : got[0])
        if (k == "sign") empty = v.empty();
    EXPECT_TRUE(empty);
    EXPECT_EQ(udidRequests(), 0u); // clicks do not ask for a device id
}

TEST_F(HouseAdReport, LaterReportsCarryTheDeviceIdTheHostSent) {
    // The device id arrives after this report was started and before the next one, so the first
    // keeps an empty sign and the second carries "dev-9".
    inter()->upToServer("show");
    udidCallBack("dev-9");
    inter()->upToServer("click");
    ASSERT_TRUE(settle());
    const auto got = reports();
    ASSERT_EQ(got.size(), 2u);
    std::map<std::string, std::string> first(got[0].begin(), got[0].end()),
        second(got[1].begin(), got[1].end());
    // The two reports may arrive in either order; tell them by action.
    if (first["action"] != "show") std::swap(first, second);
    EXPECT_EQ(first["sign"], "");
    EXPECT_EQ(second["sign"], "dev-9");
}

TEST_F(HouseAdReport, HostTextCannotAddOrChangeFields) {
    // Each value holds characters with a meaning in a form body: & and = would split fields, +
    // would decode to a space, and %20 would turn into a space if it were sent without escaping
    // its percent sign.
    placeInfoCallBack("en&action=click", "G B=1", "ü/ser?x=1#", "pkg%20name");
    udidCallBack("a+b");
    inter()->placeName = "VuOverBanner";
    inter()->upToServer("show");
    ASSERT_TRUE(settle());
    const auto got = reports();
    ASSERT_EQ(got.size(), 1u);
    std::map<std::string, std::string> f(got[0].begin(), got[0].end());
    // Counted on the list, since the map would merge a repeated key: an unescaped "&action=click"
    // would make a twelfth field here.
    EXPECT_EQ(got[0].size(), 11u);
    EXPECT_EQ(f["lang"], "en&action=click");
    EXPECT_EQ(f["country"], "G B=1");
    EXPECT_EQ(f["user_id"], "ü/ser?x=1#");
    EXPECT_EQ(f["pkg_name"], "pkg%20name");
    EXPECT_EQ(f["sign"], "a+b");
    EXPECT_EQ(f["action"], "show");
}

TEST_F(HouseAdReport, MissingOrUnreadableFirstLaunchCountsFromZero) {
    // Text that is no number is read as 0, so the life time is kNow - 0.
    eng::Settings::instance().setString("firstUp", "not a number");
    inter()->upToServer("click");
    ASSERT_TRUE(settle());
    const auto got = reports();
    ASSERT_EQ(got.size(), 1u);
    std::map<std::string, std::string> f(got[0].begin(), got[0].end());
    EXPECT_EQ(f["life_time"], std::to_string(kNow));
}

TEST_F(HouseAdReport, ReplyAfterTheCatalogueIsClearedIsHarmless) {
    inter()->upToServer("click");
    // Clears the catalogue straight after sending, while the reply may still be on its way.
    InterInstance::clearInstance();
    // Waits for the transfer to end first, then drains the main thread queue, so that a callback
    // queued by the reply runs inside this test.
    EXPECT_TRUE(pumpUntil([] { return eng::HttpClient::instance().inFlight() == 0; }));
    eng::MainThreadQueue::instance().drain();
    EXPECT_EQ(inter()->pendingRequests(), 0u);
}

} // namespace
