// The desktop host, headless: its main loop from launch to the home scene,
// and the host services the game reaches through the Java bridge.

#include "AppFixture.h"

#include "DesktopHost.h"
#include "DevData.h"
#include "DevServer.h"
#include "HostServices.h"
#include "ads/AdFrontEnds.h"
#include "ads/AdUtils.h"
#include "ads/sim/SimAdNetwork.h"
#include "app/HostClasses.h"
#include "app/LoadingLayer.h"
#include "app/PlatformBridge.h"
#include "analytics/AnalyticsEvents.h"
#include "engine/ui/Button.h"
#include "levels/chooseScene.h"
#include "net/NetSupport.h"
#include "replay/AttemptRecorder.h"
#include "replay/Replayer.h"

namespace {

// Runs the whole host on the fixture's temporary directory, with its data in a folder of its own
// beside the fixture's writable one.
class DesktopHostTest : public test::AppFixture {
protected:
    desktop::Options options() const {
        desktop::Options o;
        o.dataDir = dir.path() + "/data";
        o.resources = test::resourcesDir();
        o.headless = true;
        o.echoAnalytics = false;
        return o;
    }
    // Any word other than "home" asks for the loading scene. With no running scene both casts give
    // null and the answer is false.
    static bool on(const char* what) {
        eng::Scene* s = eng::Director::instance()->getRunningScene();
        return std::string(what) == "home" ? dynamic_cast<chooseScene*>(s) != nullptr
                                           : dynamic_cast<LoadingLayer*>(s) != nullptr;
    }
};

TEST_F(DesktopHostTest, MainLoopGoesFromLaunchThroughLoadingToHome) {
    desktop::DesktopHost h;
    ASSERT_TRUE(h.start(options()));
    // start() moves the writable path from the fixture's folder to the data folder and ends it
    // with a slash.
    EXPECT_EQ(eng::Files::instance().writablePath(), dir.path() + "/data/");
    EXPECT_TRUE(on("loading"));
    auto* loading = dynamic_cast<LoadingLayer*>(director()->getRunningScene());
    ASSERT_NE(loading, nullptr);
    // Images and sounds finish on worker threads, so the wait is for the flag and not for a fixed
    // number of frames.
    ASSERT_TRUE(pumpUntil([&] { return loading->finished; })) << "every image and sound reports";
    EXPECT_TRUE(on("loading"));
    // At 60 frames a second, 120 frames are the 2 s and five are to spare. The check before it
    // shows that `finished` alone does not change the scene.
    h.runHeadless(125); // the 2 s of the hand-over, and a little
    EXPECT_TRUE(on("home"));

    // The simulated networks took the ad layer's start.
    ASSERT_NE(h.ads(), nullptr);
    EXPECT_FALSE(h.ads()->platforms().empty());
    // Analytics reached the log file, one line per event.
    const std::string log = eng::Files::instance().readText(h.services()->analyticsLogPath());
    // A log line names the class without its package, then the method, then the arguments as a
    // JSON array in which empty strings are kept.
    EXPECT_NE(log.find("FireBaseLoggerUtils.loggerStringEvent [\"start_loading\",\"\",\"\"]"), std::string::npos);
    EXPECT_NE(log.find("[\"end_loading\",\"\",\"\"]"), std::string::npos);

    h.background();
    EXPECT_TRUE(director()->isPaused());
    h.foreground();
    EXPECT_FALSE(director()->isPaused());
    h.stop();
    // Asks without creating: director() would bring a new one to life and hide whether stop()
    // released the old.
    EXPECT_EQ(eng::Director::instanceIfExists(), nullptr);
}

TEST_F(DesktopHostTest, AFullScreenAdShowsACardWithItsSecondsLeft) {
    desktop::DesktopHost h;
    ASSERT_TRUE(h.start(options()));
    auto* loading = dynamic_cast<LoadingLayer*>(director()->getRunningScene());
    ASSERT_TRUE(loading && pumpUntil([&] { return loading->finished; }));
    h.runHeadless(125);
    ASSERT_TRUE(on("home"));
    VideoAdUtils* video = AdUtils::instance()->getVideoAdUtils();
    video->preload("Video");
    // Five seconds of frames for the simulated network to load the video; the card must not appear
    // for loading alone.
    h.runHeadless(300);
    ASSERT_TRUE(video->isReady("Video"));
    EXPECT_EQ(h.showCard().card(), nullptr);

    bool closed = false;
    // Both callbacks set the same flag: the test needs to know that the ad ended, not which of the
    // two reported it.
    video->showVideo("Video", [&] { closed = true; }, [&] { closed = true; });
    h.runHeadless(2);
    eng::Node* card = h.showCard().card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getParent(), director()->getRunningScene());
    EXPECT_EQ(card->getBoundingBox().size, director()->getVisibleSize()) << "the whole screen";
    // The text rounds up: two frames in, about 5.27 of the 5.3 s are left, shown as 6. Sixty
    // frames later about 4.27 s are left, shown as 5.
    EXPECT_EQ(h.showCard().text(), "VIDEO PLAYING\n6"); // 0.3 s to show, 5 s to watch
    h.runHeadless(60);
    EXPECT_EQ(h.showCard().text(), "VIDEO PLAYING\n5");
    // The game under it gets no touch.
    auto* home = dynamic_cast<chooseScene*>(director()->getRunningScene());
    ASSERT_NE(home, nullptr);
    // Half the content size is the button's middle in its own space; the touch needs it in world
    // space.
    const eng::Vec2 play = home->playButton()->convertToWorldSpace(eng::Vec2(
        home->playButton()->getContentSize().width / 2, home->playButton()->getContentSize().height / 2));
    h.touch(eng::TouchPhase::Began, 3, play);
    h.touch(eng::TouchPhase::Ended, 3, play);
    // Half a second for a scene change to show, had the touch reached the button. The attempt test
    // below presses the same button without an ad and gets a level.
    h.runHeadless(30);
    EXPECT_TRUE(on("home"));
    // Brings the total since showVideo to 392 frames, about 6.5 s, past the 5.3 s the ad takes.
    h.runHeadless(300);
    EXPECT_TRUE(closed);
    EXPECT_EQ(h.showCard().card(), nullptr);
    // The card must also be gone from the scene itself, not just forgotten by its owner.
    EXPECT_EQ(director()->getRunningScene()->getChildByName(desktop::ShowCard::kName), nullptr);
    h.stop();
}

TEST_F(DesktopHostTest, EveryAttemptIsKeptInTheDataFolderAndReplaysToItsState) {
    desktop::Options o = options();
    // A limit of two with a single attempt played, so nothing is pruned and exactly one file is
    // expected.
    o.keepAttempts = 2;
    std::string attemptsDir;
    {
        // The recording host lives in its own block, so it is gone before the replaying one
        // starts. The folder's name is copied out first, as it is needed afterwards.
        desktop::DesktopHost h;
        ASSERT_TRUE(h.start(o));
        attemptsDir = h.attemptsDir();
        auto* loading = dynamic_cast<LoadingLayer*>(director()->getRunningScene());
        ASSERT_TRUE(loading && pumpUntil([&] { return loading->finished; }));
        h.runHeadless(125);
        auto* home = dynamic_cast<chooseScene*>(director()->getRunningScene());
        ASSERT_TRUE(home && home->playButton());
        const eng::Vec2 at = home->playButton()->convertToWorldSpaceAR(eng::Vec2(0, 0));
        h.touch(eng::TouchPhase::Began, 0, at);
        h.touch(eng::TouchPhase::Ended, 0, at);
        // A second and a half for the press to lead into the level, where recording begins.
        h.runHeadless(90);
        ASSERT_TRUE(h.recorder() && h.recorder()->recording());
        h.stop(); // the attempt in progress is kept as it stands
    }
    const std::vector<std::string> files = eng::Files::listDirectory(attemptsDir);
    ASSERT_EQ(files.size(), 1u);
    replay::Attempt recorded;
    std::string error;
    ASSERT_TRUE(replay::loadAttempt(attemptsDir + "/" + files[0], recorded, error)) << error;
    EXPECT_EQ(recorded.level, 1);
    // "open" marks an attempt that was cut off by quitting, with no result reached.
    EXPECT_EQ(recorded.result, "open");

    desktop::DesktopHost replayer;
    desktop::Options r = options();
    r.replay = attemptsDir + "/" + files[0];
    ASSERT_TRUE(replayer.startReplay(r, error)) << error;
    // Two things must agree: the number of frames played and the hash of the state they end in.
    // The state's text is printed on a mismatch, since the hashes alone would not say what
    // differs.
    EXPECT_EQ(replayer.runReplay(), recorded.frames);
    EXPECT_EQ(replayer.replayer()->hash(), recorded.hash) << replayer.replayer()->stateText();
    EXPECT_NE(eng::Files::instance().writablePath(), options().dataDir + "/") << "a replay writes nothing of the player's";
    replayer.stop();
}

TEST_F(DesktopHostTest, OptionsAreCheckedAndDataGoesToTheUsersFolder) {
    desktop::Options o;
    std::string error;
    const char* good[] = {"blockpuzzle", "--frames", "60", "--screenshot", "/tmp/x.png", "--headless",
                          "--data", "/tmp/d", "--resources", "/r/", "--stats", "--replay", "a.json"};
    // 13 is the length of the list, program name included, as in main. The cast only fits the
    // strings to main's argument type.
    ASSERT_TRUE(desktop::parseOptions(13, const_cast<char**>(good), o, error)) << error;
    EXPECT_EQ(o.frames, 60);
    EXPECT_EQ(o.screenshot, "/tmp/x.png");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.resources, "/r/");
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.replay, "a.json");
    // In turn: a count of zero, a number with trailing characters, two options whose value is
    // missing, and an unknown option. Each gets its own Options, so nothing parsed earlier can
    // matter.
    for (std::vector<const char*> bad : {std::vector<const char*>{"b", "--frames", "0"},
                                         {"b", "--frames", "12x"},
                                         {"b", "--frames"},
                                         {"b", "--replay"},
                                         {"b", "--what"}}) {
        desktop::Options o2;
        EXPECT_FALSE(desktop::parseOptions(int(bad.size()), const_cast<char**>(bad.data()), o2, error)) << bad[1];
    }

    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    // XDG_DATA_HOME wins when set, so it has to be unset again before the fallback under HOME can
    // be seen.
    EXPECT_EQ(desktop::defaultDataDir(), "/xdg/blockpuzzle");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/p", 1);
    EXPECT_EQ(desktop::defaultDataDir(), "/home/p/.local/share/blockpuzzle");
}

// Tests the services without a host around them: each test builds a HostServices on the fixture's
// writable folder, and it answers the bridge while it lives.
class HostServicesTest : public test::AppFixture {
protected:
    std::string writable() const { return eng::Files::instance().writablePath(); }
};

TEST_F(HostServicesTest, EveryAnalyticsCallIsOneLine) {
    desktop::HostServices s(writable(), false);
    FirebaseLoggerStringEvent("start_loading", "", "");
    FirebaseLoggerIntEvent("level", "n", 12);
    appsFlyerEvent("af");
    appsFlyerEventWithInt("af_level", "n", 3);
    sdk0CallEvent("a");
    sdk1CallEvent("vol_state", "state", "1");
    sdk2CallEvent("a", "b", "c", "d", "e\nwith a line break");
    sdk8CallEvent("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17");
    EXPECT_EQ(host.unanswered(), 0u) << "every signature the game uses is served";
    ASSERT_EQ(s.analyticsLines().size(), 8u);
    // The line starts with the clock's seconds, which the manual clock holds at kNow. The int 12
    // is logged as the string "12".
    EXPECT_EQ(s.analyticsLines()[1], std::to_string(test::kNow) + " FireBaseLoggerUtils.loggerIntEvent [\"level\",\"n\",\"12\"]");
    const std::string file = eng::Files::instance().readText(s.analyticsLogPath());
    // Eight events, one of them with a line break in its text: written raw, it would make nine
    // lines.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 8) << "a line break inside an event stays escaped";
}

TEST_F(HostServicesTest, DeviceServicesAreLoggedAndIdsAnsweredLaterAndStable) {
    desktop::Identity first;
    {
        desktop::HostServices s(writable(), false);
        openURL("http://example.invalid/");
        openEmail("a@b.c");
        openShare("hi");
        vibrate();
        jumpGp("store-target");
        // Each device request adds one entry, in call order, with the class, the method and the
        // argument.
        EXPECT_EQ(s.deviceCalls().size(), 5u);
        EXPECT_EQ(s.deviceCalls()[0], "AppActivity.openUrl http://example.invalid/");

        director(); // the answers need the frame loop
        getLocalInfo();
        getUdid();
        InterInstance* inter = InterInstance::getInstance();
        EXPECT_TRUE(inter->advertisingId.empty()) << "never inside the call";
        // One frame runs the main-thread queue, where the answers wait; only then do the ids
        // appear in InterInstance.
        director()->stepFrames(1);
        first = s.identity();
        EXPECT_EQ(inter->advertisingId, first.advertisingId);
        EXPECT_EQ(inter->deviceId, first.deviceId);
        EXPECT_EQ(inter->userId, first.userId);
        EXPECT_EQ(inter->packageName, "org.blockpuzzle.app");
        EXPECT_FALSE(first.deviceId.empty());
        EXPECT_FALSE(first.language.empty());

        getUdid(); // answered after the services are gone: dropped
    }
    // Cleared first, so that a late answer would be seen. The frame then runs whatever is still
    // queued from the getUdid call made just before the services went.
    InterInstance::getInstance()->deviceId.clear();
    director()->stepFrames(1);
    EXPECT_TRUE(InterInstance::getInstance()->deviceId.empty());

    // A second instance on the same folder must find the ids the first one stored there, not make
    // new ones.
    desktop::HostServices again(writable(), false);
    EXPECT_EQ(again.identity().deviceId, first.deviceId) << "kept across runs";
    EXPECT_EQ(again.identity().advertisingId, first.advertisingId);
}

TEST_F(HostServicesTest, ArchiveCheckIsTheSha256OfTheFile) {
    desktop::HostServices s(writable(), false);
    const std::string path = writable() + "0.zip";
    ASSERT_TRUE(eng::Files::writeFile(path, "archive bytes"));
    // The development server's digest is the reference, and the host's own must equal it. 64 hex
    // digits are the 32 bytes of a SHA-256.
    const std::string sha = devserver::sha256File(path);
    ASSERT_EQ(sha.size(), 64u);
    EXPECT_EQ(desktop::HostServices::sha256File(path), sha);
    EXPECT_TRUE(getZipIsComplete(path.c_str(), sha.c_str()));
    std::string upper = sha;
    // The cast matters: toupper is undefined for a negative char. Upper-case digits must be
    // accepted as the same digest.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(getZipIsComplete(path.c_str(), upper.c_str()));
    // A wrong digest, a missing file and an empty digest each count as incomplete; an empty one
    // does not mean that the check is skipped.
    EXPECT_FALSE(getZipIsComplete(path.c_str(), "abc"));
    EXPECT_FALSE(getZipIsComplete((writable() + "missing.zip").c_str(), sha.c_str()));
    EXPECT_FALSE(getZipIsComplete(path.c_str(), ""));
}

TEST_F(HostServicesTest, CatalogueComesFromTheDevelopmentServer) {
    test::TempDir data;
    // The creative's address is on port 1, which refuses at once, so only the catalogue itself can
    // arrive and no archive.
    ASSERT_TRUE(eng::Files::writeFile(data.path() + "/catalogue.json", R"({
        "minBackSeconds": 120, "chance": 30, "protect": 4,
        "creatives": [{"name": "Broken", "id": 102, "url": "http://127.0.0.1:1/none.zip", "check": "x"}]})"));
    devserver::Options o;
    o.dataDir = data.path();
    devserver::DevServer server(o);
    // The server has to run before its address is read, and the address has to be in the
    // environment before the request below is made.
    ASSERT_TRUE(server.start());
    ::setenv("GAME_SWITCH_BASE_URL", server.baseUrl().c_str(), 1);

    desktop::HostServices s(writable(), false);
    director();
    getPackNameFromHttp("vuInter", "(720,1280)", "US", "en", "adid", "user", "0", "0");
    InterInstance* inter = InterInstance::getInstance();
    // The reply comes from a worker thread and is delivered during a frame, so the test pumps
    // until the names appear.
    ASSERT_TRUE(pumpUntil([&] { return !inter->creativeNames.empty(); })) << "nativebackToc was not called";
    EXPECT_EQ(inter->creativeNames, (std::vector<std::string>{"Broken"}));
    // The number 102 in the JSON arrives as the string "102". Names and ids are parallel lists,
    // one entry per creative.
    EXPECT_EQ(inter->adIds, (std::vector<std::string>{"102"}));
    EXPECT_EQ(inter->minBackSeconds, 120);
    EXPECT_EQ(inter->showChance, 30);
    // "protect" goes to the settings, while the other two numbers are kept in InterInstance.
    EXPECT_EQ(settings().getInt("newInterProtectNum"), 4);
    // Locals are destroyed in reverse order, the services first and then the server. Ending the
    // client here means no request is still running when they go.
    eng::HttpClient::shutdown();
}

TEST_F(HostServicesTest, QuittingWithTheCatalogueInFlightStartsNoFreshNetworkClient) {
    // The game shuts the network client down before the host services go;
    // their destructor must not bring a client back to cancel what is gone.
    test::SilentServer server;
    ::setenv("GAME_SWITCH_BASE_URL", server.url().c_str(), 1);
    {
        desktop::HostServices s(writable(), false);
        getPackNameFromHttp("vuInter", "(720,1280)", "US", "en", "adid", "user", "0", "0");
        // Shows that there is a request to cancel; without one the destructor would have nothing
        // to do and the test would prove nothing.
        ASSERT_EQ(eng::HttpClient::instance().inFlight(), 1u);
        eng::HttpClient::shutdown();
    }
    // Checked after the block, once the services' destructor has run. running() must only look,
    // since instance() would start the client it asks about.
    EXPECT_FALSE(eng::HttpClient::running());
}

TEST_F(HostServicesTest, BrokenCataloguesAreNotDelivered) {
    // In turn: no text, a JSON array in place of an object, a field of the wrong type, lists
    // without entries, and text that is not JSON. Each is refused by the return value, and none
    // may leave names behind.
    for (const char* body : {"", "[]", "{\"urls\": 3}", "{\"urls\":[],\"checks\":[],\"names\":[]}", "{{{"})
        EXPECT_FALSE(desktop::HostServices::deliverCatalogue(body)) << body;
    EXPECT_TRUE(InterInstance::getInstance()->creativeNames.empty());
}

} // namespace
