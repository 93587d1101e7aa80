// Launch, background and foreground of the application object.

#include "AppFixture.h"

#include "app/LoadingLayer.h"
#include "engine/base/Events.h"
#include "engine/base/Random.h"
#include "engine/platform/CrashReporter.h"
#include "engine/scene/Node.h"
#include "support/ChildProcess.h"

#include <cmath>

namespace {

using test::kNow;

class PlainScene : public eng::Scene {
public:
    ENG_CREATE_FUNC(PlainScene)
};

class Lifecycle : public test::AppFixture {
protected:
    // Frame size of the simulated screen, then launch.
    void launch(float w = 1080, float h = 1920) {
        director()->setFrameSize(w, h);
        gameLaunch();
    }
    void setNow(int64_t seconds) { eng::Clock::setMillis(seconds * 1000); }

    // A catalogue whose four creatives are unpacked, with the given rule.
    // The shows then run on a plain scene: the loading scene would hand over
    // to the home scene whenever its background loads finish, taking a
    // pending show with it.
    static void houseAdsReady(int minBack, int chance) {
        if (!dynamic_cast<PlainScene*>(director()->getRunningScene())) director()->replaceScene(PlainScene::create());
        InterInstance* inter = InterInstance::getInstance();
        inter->minBackSeconds = minBack;
        inter->showChance = chance;
        inter->readyList = {"0", "1", "2", "3"};
        inter->houseAdsReady = true;
    }
    // A seed of the shared engine whose first draw of 1..100 is within
    // [lo, hi]; the draw is left to happen again from that seed.
    static void seedDrawIn(int lo, int hi) {
        for (uint32_t s = 1; s < 10000; ++s) {
            eng::Random::seed(s);
            const int r = eng::Random::uniformInt(1, 100);
            if (r >= lo && r <= hi) {
                eng::Random::seed(s);
                return;
            }
        }
        FAIL() << "no seed draws in [" << lo << ", " << hi << "]";
    }
    // Away for `seconds`, then back; half a second of frames for the delayed show.
    void awayAndBack(int64_t seconds) {
        const int64_t t = eng::Clock::nowSeconds();
        gameEnterBackground();
        setNow(t + seconds);
        gameEnterForeground();
        director()->advance(0.6);
    }
    // Whether the return-to-foreground interstitial has shown (the rotation
    // moved on under the place "VuBackEnter").
    static int shows() { return GameState::instance()->houseInterCounter; }
};

TEST_F(Lifecycle, FirstUpIsWrittenOnceAndNeverChanged) {
    GameApp::updateInterNum();
    EXPECT_EQ(settings().getString("firstUp"), std::to_string(kNow));
    EXPECT_EQ(settings().getInt("newInterProtectNum", 0), 0) << "a count of 0 is left alone";
    setNow(kNow + 5000);
    GameApp::updateInterNum();
    EXPECT_EQ(settings().getString("firstUp"), std::to_string(kNow));
}

TEST_F(Lifecycle, UnreadableFirstUpIsRecordedAgain) {
    settings().setString("firstUp", "garbage");
    GameApp::updateInterNum();
    EXPECT_EQ(settings().getString("firstUp"), std::to_string(kNow));
}

TEST_F(Lifecycle, EveryLaunchUsesUpOneProtectedOccasion) {
    settings().setInt("newInterProtectNum", 2);
    GameApp::updateInterNum();
    EXPECT_EQ(settings().getInt("newInterProtectNum"), 1);
    GameApp::updateInterNum();
    GameApp::updateInterNum();
    EXPECT_EQ(settings().getInt("newInterProtectNum"), 0);
}

struct ScreenCase {
    float w, h;
    eng::ResolutionPolicy policy;
    float scale;
};

TEST_F(Lifecycle, DesignResolutionFollowsTheScreenShape) {
    const ScreenCase cases[] = {
        {1080, 1920, eng::ResolutionPolicy::FixedHeight, 1.0f},              // exactly 9:16
        {720, 1280, eng::ResolutionPolicy::FixedHeight, 1.0f},
        {1080, 2340, eng::ResolutionPolicy::FixedHeight, 1080.f / 2340.f * 1280.f / 720.f}, // tall phone
        {1536, 2048, eng::ResolutionPolicy::FixedWidth, 0.75f},             // tablet: 960 of 1280 visible
        {1280, 720, eng::ResolutionPolicy::FixedWidth, 405.f / 1280.f},     // landscape
    };
    for (const auto& c : cases) {
        director()->setFrameSize(c.w, c.h);
        GameApp::applyDesignResolution();
        EXPECT_EQ(director()->getResolutionPolicy(), c.policy) << c.w << "x" << c.h;
        EXPECT_NEAR(g_scaleForContent, c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_EQ(director()->getDesignResolutionSize().width, 720);
        EXPECT_EQ(director()->getDesignResolutionSize().height, 1280);
    }
}

// Insets that eat into the side that limits the design make the content
// scale smaller, so the design fits between them; others change nothing.
TEST_F(Lifecycle, ContentScaleFitsTheSafeArea) {
    struct Case {
        const char* what;
        float w, h, insetTop, insetBottom;
        float scale;
    } cases[] = {
        {"9:16 with a status bar", 1080, 1920, 96, 0, (1280.f - 64.f) / 1280.f},
        {"tall phone with a notch and a gesture bar: width limits", 1080, 2340, 120, 60, 1080.f / 2340.f * 1280.f / 720.f},
        {"tablet without insets", 1536, 2048, 0, 0, 0.75f},
    };
    for (const Case& c : cases) {
        director()->setFrameSize(c.w, c.h);
        director()->setSafeAreaInsets(0, c.insetTop, 0, c.insetBottom);
        GameApp::applyDesignResolution();
        EXPECT_NEAR(g_scaleForContent, c.scale, 1e-4) << c.what;
    }
}

// A size change after the launch computes the scale again and re-lays the
// running screen (the loading screen can); before it, only the frame is set.
TEST_F(Lifecycle, SurfaceChangesReachTheRunningScreen) {
    GameApp* app = GameApp::instance();
    app->surfaceChanged(1080, 1920);
    EXPECT_EQ(director()->getFrameSize(), eng::Size(1080, 1920));
    launch(1080, 1920);
    EXPECT_FLOAT_EQ(g_scaleForContent, 1.0f);
    app->surfaceChanged(1536, 2048);
    EXPECT_FLOAT_EQ(g_scaleForContent, 0.75f);
    EXPECT_FALSE(director()->isLetterboxed()) << "the loading screen re-lays";
    EXPECT_NEAR(director()->getRunningScene()->layout().visible.height, 960, 1e-3);
    app->surfaceChanged(0, 2048); // a bad size is ignored
    app->surfaceChanged(1536, -1);
    EXPECT_EQ(director()->getFrameSize(), eng::Size(1536, 2048));
    app->setSafeAreaInsets(0, 256, 0, 0); // 120 points of a 960-high screen
    EXPECT_NEAR(g_scaleForContent, (960.f - 120.f) / 1280.f, 1e-4);
    EXPECT_EQ(director()->getRunningScene()->layout().safe, director()->getSafeArea());
}

TEST_F(Lifecycle, LaunchSetsUpTheEngineAndRunsTheLoadingScene) {
    launch(1536, 2048);
    const auto& paths = eng::Files::instance().searchPaths();
    const std::string root = test::resourcesDir();
    const std::vector<std::string> expected = {root,
                                               root + "res/",
                                               root + "fonts/",
                                               root + "image/",
                                               root + "imageplist/",
                                               root + "Shaders/",
                                               root + "music/",
                                               root + "VuRes/",
                                               eng::Files::instance().writablePath()};
    EXPECT_EQ(paths, expected) << "the writable directory is searched last";
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FLOAT_EQ(g_scaleForContent, 0.75f);
    EXPECT_NE(dynamic_cast<LoadingLayer*>(director()->getRunningScene()), nullptr);
    EXPECT_EQ(settings().getString("firstUp"), std::to_string(kNow));
    EXPECT_TRUE(settings().getBool("Vu_Played")) << "first start recorded for analytics";
    // Once per process, with the build's app id.
    EXPECT_TRUE(eng::CrashReporter::isStarted());
    EXPECT_EQ(eng::CrashReporter::appId(), eng::buildSetting("GAME_CRASH_APP_ID"));
    EXPECT_FALSE(eng::CrashReporter::start("other", false));
    EXPECT_EQ(eng::CrashReporter::appId(), eng::buildSetting("GAME_CRASH_APP_ID"));
}

// What a process killed mid-write left in the writable directory goes at
// the next launch; installed creatives and the game's files stay.
TEST_F(Lifecycle, LaunchSweepsWhatAKilledProcessLeft) {
    const std::string w = eng::Files::instance().writablePath();
    const std::string dead = std::to_string(test::endedProcessId());
    for (const std::string& dir : {w + "creatives/0", w + "creatives/.staging-1", w + "creatives/.old-2"})
        ASSERT_TRUE(eng::Files::createDirectories(dir));
    const std::vector<std::string> stale = {w + "levelData.json.tmp." + dead + ".4", w + "creatives/3.zip",
                                            w + "creatives/.staging-1/VuIconAd_a.ccbi", w + "creatives/.old-2/x.png"};
    const std::vector<std::string> kept = {w + "levelData.json", w + "creatives/0/VuIconAd_b.ccbi"};
    for (const auto& f : stale) ASSERT_TRUE(eng::Files::writeFile(f, "x"));
    for (const auto& f : kept) ASSERT_TRUE(eng::Files::writeFile(f, "x"));
    launch();
    for (const auto& f : stale) EXPECT_FALSE(eng::Files::isFile(f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(eng::Files::isFile(f)) << f;
    EXPECT_FALSE(eng::Files::isDirectory(w + "creatives/.staging-1"));
    EXPECT_FALSE(eng::Files::isDirectory(w + "creatives/.old-2"));
}

TEST_F(Lifecycle, BackgroundStoresTheLevelAndTheTime) {
    launch();
    GameState::instance()->nowLevel = 37; // a level is being played
    settings().setBool("effect", true);
    int bgEvents = 0;
    eng::EventSubscription sub("appEnterBg", [&](void*) { ++bgEvents; });
    setNow(kNow + 90);
    gameEnterBackground();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(settings().getInt("nowLevel"), 37);
    EXPECT_EQ(settings().getString("enterBackTime"), std::to_string(kNow + 90));
    EXPECT_EQ(bgEvents, 1);
    EXPECT_FALSE(AudioCtrl::getEffectOn());

    settings().setBool("effect", false);
    setNow(kNow + 200);
    gameEnterForeground();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(settings().getInt("Vu_OpenTime"), static_cast<int>(kNow + 200));
    EXPECT_TRUE(AudioCtrl::getEffectOn());
    EXPECT_FALSE(GameState::instance()->levelRequestIdle) << "the level-data check went out";
}

TEST_F(Lifecycle, BackgroundBeforeAnyLevelKeepsTheStoredLevel) {
    // A fresh process on the home screen has loaded no level yet: the
    // background step must not write that over the player's progress.
    settings().setInt("nowLevel", 3);
    launch();
    ASSERT_EQ(GameState::instance()->nowLevel, 0);
    gameEnterBackground();
    gameEnterForeground();
    EXPECT_EQ(settings().getInt("nowLevel"), 3);
}

TEST_F(Lifecycle, ProtectedReturnsCountDownBeforeTheInterstitialShows) {
    launch();
    houseAdsReady(300, 50);
    settings().setInt("newInterProtectNum", 2);

    seedDrawIn(1, 50);
    awayAndBack(100); // too short: nothing changes
    EXPECT_EQ(settings().getInt("newInterProtectNum"), 2);
    EXPECT_EQ(shows(), 0);

    seedDrawIn(1, 50);
    awayAndBack(400);
    EXPECT_EQ(settings().getInt("newInterProtectNum"), 1);
    EXPECT_EQ(shows(), 0);

    seedDrawIn(1, 50);
    awayAndBack(400); // the count reaches 0 on this return: it shows
    EXPECT_EQ(settings().getInt("newInterProtectNum"), 0);
    EXPECT_EQ(shows(), 1);
    EXPECT_EQ(InterInstance::getInstance()->placeName, "VuBackEnter");
}

TEST_F(Lifecycle, InterstitialNeedsEveryCondition) {
    struct Case {
        const char* what;
        int drawLo, drawHi;
        bool ready, enabled;
        int64_t away;
        int protect;
        bool shows;
    };
    const Case cases[] = {
        {"all hold", 1, 50, true, true, 400, 0, true},
        {"draw above the chance", 51, 100, true, true, 400, 0, false},
        {"draw equal to the chance", 50, 50, true, true, 400, 0, true},
        {"house ads not ready", 1, 50, false, true, 400, 0, false},
        {"house ads disabled", 1, 50, true, false, 400, 0, false},
        {"away exactly the minimum", 1, 50, true, true, 300, 0, false},
        {"still protected", 1, 50, true, true, 400, 3, false},
    };
    launch();
    for (const auto& c : cases) {
        houseAdsReady(300, 50);
        InterInstance::getInstance()->houseAdsReady = c.ready;
        GameState::instance()->houseAdsEnabled = c.enabled;
        GameState::instance()->houseInterCounter = 0;
        settings().setInt("newInterProtectNum", c.protect);
        seedDrawIn(c.drawLo, c.drawHi);
        awayAndBack(c.away);
        EXPECT_EQ(shows() == 1, c.shows) << c.what;
    }
}

TEST_F(Lifecycle, InterstitialWaitsHalfASecondOnTheRunningScene) {
    launch();
    houseAdsReady(300, 100);
    gameEnterBackground();
    setNow(kNow + 1000);
    gameEnterForeground();
    director()->advance(0.4);
    EXPECT_EQ(shows(), 0);
    director()->advance(0.2);
    EXPECT_EQ(shows(), 1);
}

TEST_F(Lifecycle, ShowReplacedSceneDropsThePendingShow) {
    launch();
    houseAdsReady(300, 100);
    gameEnterBackground();
    setNow(kNow + 1000);
    gameEnterForeground();
    director()->replaceScene(eng::Scene::create());
    director()->advance(1.0);
    EXPECT_EQ(shows(), 0);
}

TEST_F(Lifecycle, UnreadableBackTimeCountsAsLongAway) {
    launch();
    houseAdsReady(300, 100);
    settings().setString("enterBackTime", "not a number");
    GameApp::showVuInter();
    director()->advance(0.6);
    EXPECT_EQ(shows(), 1);
}

TEST_F(Lifecycle, RotationWrapsAtTheReadyListNotTheCatalogue) {
    launch();
    houseAdsReady(300, 100);
    InterInstance* inter = InterInstance::getInstance();
    inter->creativeNames = {"a", "b", "c", "d", "e", "f"}; // six in the catalogue, four unpacked
    for (int i = 0; i < 4; ++i) {
        setNow(eng::Clock::nowSeconds() + 1000);
        awayAndBack(1000);
    }
    EXPECT_EQ(shows(), 0) << "back to 0 after the fourth of four";
}

} // namespace
