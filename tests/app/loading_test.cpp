// The loading scene: the splash, the remote switch file, the loads that gate
// the hand-over, the completion steps and the hand-over to the home scene.

#include "AppFixture.h"

#include "engine/base/Log.h"

#include "app/HostClasses.h"
#include "app/LoadingLayer.h"
#include "engine/layout/ActionTimeline.h"
#include "levels/chooseScene.h"
#include "support/CannedServer.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Holds every sound preload until the test answers it.
class HeldAudio : public eng::SilentAudioBackend {
public:
    // The callback is stored, not run, so no sound counts as loaded until a test calls answer()
    // for its file.
    void preload(const std::string& file, std::function<void(bool)> done) override {
        held.emplace_back(file, std::move(done));
    }
    // Answers the preload of `file` (through the main-thread queue, as a
    // real backend does).
    bool answer(const std::string& file, bool ok) {
        // Matches by the full file name and takes the first hold only; a file preloaded twice
        // needs two answers. A name that is not held returns false and posts nothing.
        auto it = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == file; });
        if (it == held.end()) return false;
        // The callback is moved out before the erase destroys its entry. It then runs from the
        // main-thread queue, so a test has to step a frame after answering before the layer knows
        // of it.
        auto done = std::move(it->second);
        held.erase(it);
        eng::MainThreadQueue::instance().post([done, ok] { done(ok); });
        return true;
    }
    void answerAllBut(const std::string& file) {
        // The names are copied first because answer() erases from `held`, which would invalidate
        // the iterators of a loop running over it.
        std::vector<std::string> files;
        for (const auto& h : held)
            if (h.first != file) files.push_back(h.first);
        for (const auto& f : files) answer(f, true);
    }
    // Unanswered preloads in the order they were asked for, each with the callback that reports
    // its outcome.
    std::vector<std::pair<std::string, std::function<void(bool)>>> held;
};

// The remote switch file on 127.0.0.1 (404 until the test sets a reply).
class SwitchServer : public test::CannedServer {
public:
    SwitchServer() : CannedServer("/config/gridmarble.json", 404) {}
};

class Loading : public test::AppFixture {
protected:
    // The raw pointer is taken before the backend is moved into eng::Audio, since `held` is empty
    // afterwards. The frame size is set before the design resolution is applied; a test that
    // changes the size has to apply the resolution again.
    void SetUp() override {
        AppFixture::SetUp();
        auto held = std::make_unique<HeldAudio>();
        audio = held.get();
        eng::Audio::setBackend(std::move(held));
        director()->setFrameSize(1080, 1920);
        GameApp::appendSearchPaths();
        GameApp::applyDesignResolution();
    }
    // Creates the layer and makes it the running scene. The pointer is borrowed: it is good only
    // while that scene lives.
    LoadingLayer* start() {
        LoadingLayer* layer = LoadingLayer::create();
        EXPECT_NE(layer, nullptr);
        director()->runWithScene(layer);
        return layer;
    }
    // Every image has reported (the loader thread is done, its answers delivered).
    static void finishImages(LoadingLayer* layer) {
        // A failed ASSERT here leaves only this helper, so the calling test goes on to its own
        // checks.
        ASSERT_TRUE(pumpUntil([&] { return layer->imagesLoaded == int(layer->imageNames.size()); }));
    }
    // The cast gives null both when no scene runs and when the running scene is of another type,
    // so either reads as "not home".
    bool onHome() const { return dynamic_cast<chooseScene*>(director()->getRunningScene()) != nullptr; }

    // Not owned: the backend belongs to eng::Audio once SetUp has handed it over.
    HeldAudio* audio = nullptr;
};

// Fixes positions as well as the total, so an entry that moves is noticed even when the count
// stays at 54. "rotation" has to stay in twice: removing the duplicate would change both the count
// and the later indexes.
TEST_F(Loading, ListsEveryImageAndSoundOfPlay) {
    const auto images = LoadingLayer::imageList();
    ASSERT_EQ(images.size(), 54u);
    EXPECT_EQ(std::count(images.begin(), images.end(), "rotation"), 2) << "listed twice, loaded twice";
    EXPECT_EQ(images[14], "pigBroken1");
    EXPECT_EQ(images[15], "drop1_1");
    EXPECT_EQ(images[16], "explosive0");
    EXPECT_EQ(images[34], "explosive6");
    EXPECT_EQ(images.back(), "images");
    EXPECT_EQ(LoadingLayer::soundList().size(), 23u);
}

// Replaces the 1080x1920 frame from SetUp with 1536x2048, a 3:4 shape, before the layer is
// created. The centre is measured from the visible origin, which need not be zero, and the
// expected scale there is 0.75.
TEST_F(Loading, SplashIsCentredScaledAndAnimated) {
    director()->setFrameSize(1536, 2048);
    GameApp::applyDesignResolution();
    LoadingLayer* layer = start();
    eng::Node* splash = layer->splash();
    ASSERT_NE(splash, nullptr) << "SplashLayer_kelpo.csb";
    const eng::Vec2 origin = director()->getVisibleOrigin();
    const eng::Size visible = director()->getVisibleSize();
    EXPECT_FLOAT_EQ(splash->getPosition().x, origin.x + visible.width / 2);
    EXPECT_FLOAT_EQ(splash->getPosition().y, origin.y + visible.height / 2);
    EXPECT_FLOAT_EQ(splash->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(splash->getScale(), 0.75f);
    director()->stepFrames(2);
    eng::ActionTimeline* timeline = eng::ActionTimeline::of(splash);
    ASSERT_NE(timeline, nullptr) << "the timeline runs on the splash's root";
    EXPECT_EQ(timeline->currentAnimation(), "animation1");
    EXPECT_TRUE(timeline->isPlaying());
    // Looping: still playing long after one pass.
    director()->advance(timeline->duration("animation1") * 2 + 0.5);
    EXPECT_TRUE(timeline->isPlaying());
}

TEST_F(Loading, SoundStateReport) {
    for (bool muted : {true, false}) {
        // The "effect" setting is true when sound is off, so the reported state is its inverse:
        // true gives "0" and false gives "1".
        settings().setBool("effect", muted);
        // Emptied on each pass so that received[0] is the first call made by this pass's create().
        // The layer is never run as a scene here: creating it is enough to send the report.
        host.received.clear();
        host.record(game::kDataReportUtilClass, "DataReport1",
                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
        LoadingLayer* layer = LoadingLayer::create();
        ASSERT_NE(layer, nullptr);
        ASSERT_FALSE(host.received.empty());
        EXPECT_EQ(test::strings(host.received[0].args),
                  (std::vector<std::string>{"vol_state", "state", muted ? "0" : "1"}));
    }
}

TEST_F(Loading, HandsOverTwoSecondsAfterTheLastLoadNeverBefore) {
    LoadingLayer* layer = start();
    finishImages(layer);
    audio->answerAllBut("liushengjiRota.mp3");
    // Five seconds is well past the two-second delay, so a delay counted from anything earlier
    // than the last sound would already show the home scene here.
    director()->advance(5.0); // all but one sound: still loading
    EXPECT_FALSE(layer->finished);
    EXPECT_FALSE(onHome());

    ASSERT_TRUE(audio->answer("liushengjiRota.mp3", false)) << "a failed sound still counts";
    director()->stepFrames(1); // the answer arrives
    director()->stepFrames(1); // the per-frame check sees it
    EXPECT_TRUE(layer->finished);
    // 1.9 s falls just short of the two-second delay, and the further 0.2 s brings the total to
    // 2.1 s, just past it.
    director()->advance(1.9);
    EXPECT_FALSE(onHome());
    director()->advance(0.2);
    EXPECT_TRUE(onHome());
}

TEST_F(Loading, PreloadLinesNameTheSoundAndTheOutcome) {
    std::vector<std::string> lines;
    // The sink writes into the local `lines`, so the previous sink is put back before the checks
    // and before `lines` goes out of scope.
    eng::LogSink prev = eng::setLogSink([&](eng::LogLevel, const std::string& line) { lines.push_back(line); });
    LoadingLayer* layer = start();
    audio->answer("duck.mp3", true);
    audio->answer("fail.mp3", false);
    director()->stepFrames(1);
    eng::setLogSink(prev);
    auto has = [&](const std::string& s) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(s) != std::string::npos; });
    };
    // The log names the sound without its extension: "duck.mp3" appears as "duck".
    EXPECT_TRUE(has("duck preload succeed"));
    EXPECT_TRUE(has("fail preload failed"));
    // The counter takes in the failed preload as well as the good one, which is what lets a broken
    // sound file not block the hand-over.
    EXPECT_EQ(layer->soundsLoaded, 2);
}

TEST_F(Loading, CompletionRunsOnceAndStartsHouseAdsAndTheAdLayer) {
    LoadingLayer* layer = start();
    finishImages(layer);
    audio->answerAllBut("");
    // The posted answers are delivered in the first frame and the per-frame check acts on them in
    // the second.
    director()->stepFrames(2);
    ASSERT_TRUE(layer->finished);
    layer->updateProgress(100); // a second completion changes nothing
    layer->updateProgress(50);

    const auto events = firebaseEvents();
    const std::vector<std::string> order = {"start_loading",    "start_Jsonloading", "start_imageloading",
                                            "start_audioloading", "end_imageloading", "end_audioloading",
                                            "end_loading"};
    // Other events are filtered out but repeats are kept, so a completion that ran twice would
    // make `seen` longer than `order` and fail the comparison.
    std::vector<std::string> seen;
    for (const auto& e : events)
        if (std::find(order.begin(), order.end(), e) != order.end()) seen.push_back(e);
    EXPECT_EQ(seen, order);

    // House ads: the loaders and the catalogue ("vuInter", asked 1 s later).
    EXPECT_NE(LoadccbInstance::library()->getNodeLoader("InterLayer"), nullptr);
    EXPECT_NE(LoadccbInstance::library()->getNodeLoader("VuIcon"), nullptr);
    EXPECT_FALSE(callsTo(game::kLocalInfoUtilClass, "getGgId").empty());
    // The ad layer: platforms announced now, the interstitial preloaded 1 s later.
    EXPECT_FALSE(callsTo(game::kAdBridgeClass, "initPlatform").empty());
    // Counted before time moves, because only the growth shows that the delayed preload happened;
    // some preloads may have been recorded already.
    const size_t preloadsBefore = callsTo(game::kAdBridgeClass, "preload").size();
    EXPECT_EQ(audio->calls.back().op, "uncacheAll");
    // 1.05 s passes the one-second delays but not the two-second hand-over, so home must not be
    // showing yet. The next second makes 2.05 s and brings it up.
    director()->advance(1.05);
    EXPECT_FALSE(callsTo(game::kInitDataUtilClass, "getFromhttp").empty());
    EXPECT_GT(callsTo(game::kAdBridgeClass, "preload").size(), preloadsBefore);
    EXPECT_FALSE(onHome());
    director()->advance(1.0);
    EXPECT_TRUE(onHome());
}

TEST_F(Loading, LoadsAnsweredAfterTheSceneIsGoneAreDropped) {
    LoadingLayer* layer = start();
    (void)layer;
    // The layer is released while its sounds are unanswered and its images may still be loading.
    // The answers are sent only after that, and the frames below deliver them.
    director()->replaceScene(eng::Scene::create());
    director()->stepFrames(1); // the loading scene is released
    audio->answerAllBut("");
    eng::TextureCache::instance().waitForLoader();
    director()->stepFrames(3); // nothing to call back into; must not crash
    SUCCEED();
}

// --- the remote switch file ----------------------------------------------------

class SwitchFile : public Loading {
protected:
    // `server` is a member, so it is constructed before SetUp runs and its address can go into the
    // environment variable before a test creates the layer.
    void SetUp() override {
        Loading::SetUp();
        ::setenv("GAME_SWITCH_BASE_URL", server.baseUrl().c_str(), 1);
    }
    // Runs one whole request and returns the value left in the settings. It pumps until the
    // "end_Jsonloading" event is reported, which has to come for refused replies and failed
    // connections too, or the wait would fail.
    int fetch() {
        host.received.clear();
        host.record(game::kFireBaseLoggerUtilsClass, "loggerStringEvent",
                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
        // 99 is neither the default nor a value expected by a case, so reading 8 straight after
        // start() proves that the request itself wrote the default, before any reply was pumped.
        settings().setInt("levelad_pop", 99); // the request writes 8 first
        LoadingLayer* layer = start();
        EXPECT_EQ(settings().getInt("levelad_pop"), 8);
        (void)layer;
        auto answered = [&] {
            return std::any_of(host.received.begin(), host.received.end(),
                               [](const test::HostCall& c) { return test::str(c.args[0]) == "end_Jsonloading"; });
        };
        EXPECT_TRUE(pumpUntil(answered)) << "no reply from the switch server";
        return settings().getInt("levelad_pop");
    }
    SwitchServer server;
};

// Every reply that is not used says why in one log line.
TEST_F(SwitchFile, StoresTheIntegerOnlyFromAGoodReplyAndLogsEveryRefusal) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        // 8 doubles as the mark of a refused reply: the log check below expects one line for it
        // and none otherwise. A good reply carrying 8 could therefore not be listed here.
        int expected;
    };
    // The refused bodies often hold a usable 15, so a pass shows that the status, shape or size
    // was checked and not just that the value was absent. The padded body is valid JSON but
    // carries 2,097,152 filler characters, which puts it over the bound.
    const Case cases[] = {
        {"the value", 200, R"({"levelad_pop": 15})", 15},
        {"other members around it", 200, R"({"a":[1,2],"levelad_pop":3,"b":{}})", 3},
        {"without the key", 200, R"({"other": 15})", 8},
        {"not JSON", 200, "<html>oops</html>", 8},
        {"truncated", 200, R"({"levelad_pop": 1)", 8},
        {"a string, not an integer", 200, R"({"levelad_pop": "15"})", 8},
        {"a fraction", 200, R"({"levelad_pop": 1.5})", 8},
        {"an array at the top", 200, R"([{"levelad_pop": 15}])", 8},
        {"a number at the top", 200, "4", 8},
        {"a server error", 500, R"({"levelad_pop": 15})", 8},
        {"not found", 404, "", 8},
        {"deep nesting", 200, std::string(200000, '[') + std::string(200000, ']'), 8},
        {"over the size bound", 200, R"({"levelad_pop": 15, "pad": ")" + std::string(2u << 20, 'x') + "\"}", 8},
    };
    for (const auto& c : cases) {
        // Set before fetch(), as the request goes out when the layer starts.
        server.answer(c.status, c.body);
        std::vector<std::string> lines;
        eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) {
            if (l.find("switch file") != std::string::npos || l.find("getJs") != std::string::npos) lines.push_back(l);
        });
        EXPECT_EQ(fetch(), c.expected) << c.what;
        // The sink captures this pass's `lines` and must be gone before the pass ends.
        eng::setLogSink(old);
        EXPECT_EQ(lines.size(), c.expected == 8 ? 1u : 0u) << c.what;
        // Drops this pass's loading layer and sets the idle flag on the shared GameState, so that
        // the next pass starts from the same state and sends its own request.
        director()->replaceScene(eng::Scene::create());
        director()->stepFrames(1);
        GameState::instance()->levelRequestIdle = true;
    }
    // One request per case: a retry after a refusal, or a pass that asked nothing, would change
    // the total.
    EXPECT_EQ(server.requests(), int(std::size(cases)));
}

// The address replaces the one from SetUp before the layer exists. A refused connection must still
// end the wait in fetch() and leave the 8 written beforehand.
TEST_F(SwitchFile, NoServerLeavesTheDefault) {
    ::setenv("GAME_SWITCH_BASE_URL", "http://127.0.0.1:1/", 1);
    EXPECT_EQ(fetch(), 8);
}

} // namespace
