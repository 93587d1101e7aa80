// The full-screen house interstitial built from a creative's layout: what
// shows, what is refused, the download and close buttons, and the reports.

#include "HouseAdFixture.h"

#include "promo/InterLayer.h"

namespace test {
namespace {

class HouseInterstitial : public HouseAdFixture {
protected:
    eng::Node* button(const std::string& name) const {
        return shown() ? shown()->getChildByName(name) : nullptr;
    }
};

TEST_F(HouseInterstitial, ShowBuildsTheCreativesLayoutOnTopAndReportsOnce) {
    inter()->readyList = {"0", "1", "2", "3"};
    inter()->placeName = "VuBackEnter";
    inter()->doshowInter(1);

    auto* layer = dynamic_cast<InterLayer*>(shown());
    ASSERT_NE(layer, nullptr) << "root of VuInterstitialAd_Farm.ccbi, named vuInter";
    EXPECT_EQ(layer->getLocalZOrder(), 103);
    EXPECT_EQ(inter()->currentAdId, 102);
    EXPECT_NE(layer->getChildByName("shot"), nullptr) << "the creative's own picture";
    EXPECT_EQ(layer->storeLink().rfind("market://details?id=com.example.farm&referrer=", 0), 0u);
    // All audio stops for the ad, and the icon row sits on the ad.
    ASSERT_FALSE(audio().empty());
    EXPECT_EQ(audio().front().op, "stopAll");
    ASSERT_NE(row(layer), nullptr);
    EXPECT_EQ(row(layer)->getLocalZOrder(), 21);
    EXPECT_EQ(row(layer)->getPosition(), eng::Vec2(360, 140));

    // A second show while one is on the scene is refused: no new layer, no
    // report, the shown ad's id kept.
    inter()->doshowInter(2);
    EXPECT_EQ(shown(), layer);
    EXPECT_EQ(inter()->currentAdId, 102);
    ASSERT_TRUE(settle());
    EXPECT_EQ(reportedActions(), (std::vector<std::string>{"show 102 VuBackEnter"}));
}

TEST_F(HouseInterstitial, NothingShowsOrIsReportedWithoutAUsableLayout) {
    // A broken layout, a name with a path in it (whose file exists below the
    // creative's folder), a creative whose archive held no interstitial.
    ASSERT_TRUE(eng::Files::writeFile(inCreative(4, "VuInterstitialAd_Broken.ccbi"), "{\"layout\": 1, \"root\": ["));
    ASSERT_TRUE(eng::Files::createDirectories(inCreative(5, "VuInterstitialAd_sub")));
    std::filesystem::copy_file(inCreative(0, "VuInterstitialAd_Gems.ccbi"), inCreative(5, "VuInterstitialAd_sub/Gems.ccbi"));
    std::filesystem::remove(inCreative(3, "VuInterstitialAd_Words.ccbi"));
    for (const char* name : {"Broken", "sub/Gems", "Missing"}) {
        inter()->creativeNames.push_back(name);
        inter()->adIds.push_back("7");
    }
    for (int index : {-1, 3, 4, 5, 6, 7, 99}) {
        inter()->doshowInter(index);
        EXPECT_EQ(shown(), nullptr) << index;
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(reportedActions().empty());
}

TEST_F(HouseInterstitial, DownloadHandsTheStoreLinkToTheHostAndStaysOpen) {
    placeInfoCallBack("en", "GB", "user-1", "org.example.game");
    GgIdCallBack("adid-1");
    udidCallBack("dev-9");
    inter()->placeName = "VuFailAdmob";
    inter()->doshowInter(0);
    ASSERT_NE(button("download"), nullptr);
    advance(0.5); // opening animation done

    tap(centreOf(button("download")));
    EXPECT_EQ(storeLinks(),
              (std::vector<std::string>{"market://details?id=com.example.gems&referrer=GB>>en>>adid-1>>user-1>>101>>"
                                        "org.example.game>>dev-9"}));
    EXPECT_NE(shown(), nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(reportedActions(), (std::vector<std::string>{"click 101 VuFailAdmob", "show 101 VuFailAdmob"}));
}

TEST_F(HouseInterstitial, CloseRemovesTheAdAfterItsSequenceAndRestartsTheMusic) {
    inter()->doshowInter(2);
    advance(0.5);
    ASSERT_NE(button("close"), nullptr);
    const eng::Vec2 at = centreOf(button("close"));
    tap(at);
    tap(at); // a second tap while it goes changes nothing
    advance(0.4);
    ASSERT_NE(shown(), nullptr) << "the close sequence still plays";
    advance(0.2);
    EXPECT_EQ(shown(), nullptr);
    int music = 0;
    for (const auto& c : audio())
        if (c.op == "music") {
            ++music;
            EXPECT_EQ(c.file, "music/bgm.mp3");
            EXPECT_TRUE(c.loop);
        }
    EXPECT_EQ(music, 1);
    EXPECT_TRUE(storeLinks().empty());
    // Another ad may show now.
    inter()->doshowInter(3);
    EXPECT_NE(shown(), nullptr);
}

TEST_F(HouseInterstitial, TouchesDoNotReachTheScreenBeneath) {
    int beneath = 0;
    auto* below = eng::Node::create();
    below->setContentSize(eng::Size(720, 1280));
    scene_->addChild(below, 0);
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&beneath](eng::Touch*) { return ++beneath, true; };
    eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);
    inter()->doshowInter(0);
    tap(eng::Vec2(100, 700));
    EXPECT_EQ(beneath, 0);
}

// The whole road with real downloads: the development server serves the
// sample creatives, the host checks them, they unpack, and the first one shows.
TEST_F(HouseInterstitial, SampleCreativesDownloadedFromTheServerShow) {
    eng::Files::removeDirectory(inCreatives(""));
    InterInstance::clearInstance();
    Catalogue c;
    for (size_t i = 0; i < kNames.size(); ++i) {
        const std::string file = kNames[i] + ".zip";
        std::filesystem::copy_file(sampleCreativesDir() + "/" + file, data.path() + "/creatives/" + file);
        c.add({base + "vu/creatives/" + file, devserver::sha256File(data.path() + "/creatives/" + file)}, kNames[i],
              std::to_string(101 + i));
    }
    deliver(c);
    ASSERT_TRUE(pumpUntil([] { return InterInstance::getInstance()->houseAdsReady; }));
    inter()->doshowInter(3);
    ASSERT_NE(dynamic_cast<InterLayer*>(shown()), nullptr);
    EXPECT_EQ(inter()->currentAdId, 104);
    EXPECT_EQ(row(shown())->getChildrenCount(), 4u);
}

} // namespace
} // namespace test
