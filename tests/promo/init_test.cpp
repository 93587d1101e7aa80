// Starting the catalogue: the host is asked for its identifiers at once and
// for the catalogue one second later on the running scene.

#include "PromoFixture.h"

#include "engine/base/Director.h"
#include "engine/scene/Node.h"

namespace {

using test::PromoFixture;

// JNI descriptor for eight strings in and void out; the first test compares those eight arguments
// in the order they were recorded.
const char* const kFromHttpSig =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// Records the three host calls in the order they come in, and runs an empty scene whose clock the
// tests move by hand with advance, so the one second delay costs no real time.
class CatalogueRequest : public PromoFixture {
protected:
    void SetUp() override {
        PromoFixture::SetUp();
        host.record(game::kLocalInfoUtilClass, "getGgId", "()V");
        host.record(game::kLocalInfoUtilClass, "getlocalInfo", "()V");
        host.record(game::kInitDataUtilClass, "getFromhttp", kFromHttpSig);
        // The delayed request waits on the running scene, so a scene has to be running before a
        // test calls initadMap.
        eng::Director::instance()->runWithScene(eng::Scene::create());
    }
    void TearDown() override {
        eng::Director::release();
        PromoFixture::TearDown();
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> m;
        for (const auto& c : host.received) m.push_back(c.method);
        return m;
    }
    static eng::Director* director() { return eng::Director::instance(); }
};

using Strings = std::vector<std::string>;

TEST_F(CatalogueRequest, CarriesWhatTheHostAnsweredInTheMeantime) {
    // A first launch 500 seconds before kNow gives the "500" expected as the seventh argument.
    eng::Settings::instance().setString("firstUp", std::to_string(kNow - 500));
    inter()->initadMap("vuInter");
    EXPECT_EQ(methods(), (Strings{"getGgId", "getlocalInfo"}));

    // The host answers before the request goes out.
    placeInfoCallBack("en", "US", "user-1", "org.example.game");
    GgIdCallBack("adid-1");
    // 0.9 s is just short of the delay and must add no call; the next 0.1 s completes the second.
    director()->advance(0.9);
    EXPECT_EQ(methods().size(), 2u);
    director()->advance(0.1);
    ASSERT_EQ(methods(), (Strings{"getGgId", "getlocalInfo", "getFromhttp"}));
    // The life time is taken when the catalogue is initialised.
    EXPECT_EQ(test::strings(host.received[2].args),
              (Strings{"vuInter", "(720.000000,1280.000000)", "US", "en", "adid-1", "user-1",
                       "500", "0"}));
    EXPECT_EQ(inter()->screenSize, "(720.000000,1280.000000)");

    director()->advance(5);
    EXPECT_EQ(methods().size(), 3u); // asked once
}

TEST_F(CatalogueRequest, NothingWhenHouseAdsAreOff) {
    // Switched off before initadMap, so even the two immediate identifier calls must be absent.
    GameState::instance()->houseAdsEnabled = false;
    inter()->initadMap("vuInter");
    director()->advance(2);
    EXPECT_TRUE(host.received.empty());
}

TEST_F(CatalogueRequest, ClearedCatalogueSendsNoRequest) {
    inter()->initadMap("vuInter");
    // Clearing falls between the immediate calls and the delayed one; advancing 2 s passes the due
    // time, so a timer that survived would show up as a third call.
    InterInstance::clearInstance();
    director()->advance(2);
    EXPECT_EQ(methods(), (Strings{"getGgId", "getlocalInfo"}));
}

} // namespace
