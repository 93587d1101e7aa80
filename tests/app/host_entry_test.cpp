// The entry points of a host that owns the surface (a phone's activity and
// GL surface view), headless: create and its folders, the launch that waits
// for the surface's size, touches in surface pixels, pause and resume once
// per change, the back key, low memory, the thread rule and shutdown.

#include "AppFixture.h"

#include "engine/base/Events.h"
#include "engine/platform/HostSurface.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "levels/chooseScene.h"
#include "levels/levelLayer.h"

#include <cmath>
#include <thread>

namespace {

// Drives the host entry points in the order a phone would call them and checks the state they
// leave in the director, the settings store and the recorded touches. A launch takes three calls
// in order: create, surface created, then a surface change with a usable size. The test thread
// plays the rendering thread, so the other calls are made from it as well. Each test ends with a
// shutdown, so the next one starts again from create.
class HostEntry : public test::AppFixture {
protected:
    void TearDown() override {
        // Shut down first, while the folders and engine state of the base fixture still exist.
        gameShutdown();
        test::AppFixture::TearDown();
    }
    std::string writable() const { return dir.path() + "/app-data"; }
    // gameCreate returns an int, where nonzero means accepted. The folders are the same on each
    // call, which is what lets a repeated create succeed.
    bool create() { return gameCreate(test::resourcesDir().c_str(), writable().c_str(), "de_AT"); }
    // Create, a surface of w x h pixels, and the loading scene's first frame.
    void launch(int w = 1080, int h = 1920) {
        // ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a
        // failure here leaves the helper, not the calling test.
        ASSERT_TRUE(create());
        gameSurfaceCreated();
        gameSurfaceChanged(w, h);
        ASSERT_TRUE(GameApp::instance()->launched());
    }
    // Frames until the home scene shows (loads run on worker threads).
    bool untilHome() {
        return pumpUntil([] { return dynamic_cast<chooseScene*>(director()->getRunningScene()) != nullptr; });
    }
    // Records every touch the scene receives, in design points.
    struct Finger {
        // Kept in order of arrival, with all pointers in one list. The callbacks below capture
        // `this`, so a Finger must stay where it was built.
        std::vector<std::pair<eng::TouchPhase, eng::Vec2>> seen;
        eng::RefPtr<eng::EventListenerTouchOneByOne> listener;
        explicit Finger(int priority = -100) {
            listener = eng::EventListenerTouchOneByOne::create();
            auto note = [this](eng::TouchPhase p) {
                return [this, p](eng::Touch* t) { seen.emplace_back(p, t->getLocation()); };
            };
            listener->onTouchBegan = [this](eng::Touch* t) {
                seen.emplace_back(eng::TouchPhase::Began, t->getLocation());
                // Returning true claims the touch; without that its later moves, end or cancel
                // would not be delivered here.
                return true;
            };
            listener->onTouchMoved = note(eng::TouchPhase::Moved);
            listener->onTouchEnded = note(eng::TouchPhase::Ended);
            listener->onTouchCancelled = note(eng::TouchPhase::Cancelled);
            director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener.get(), priority);
        }
        // A Finger is local to a test body, so it is gone before TearDown shuts the game down and
        // the dispatcher is still there to remove it from.
        ~Finger() { director()->getEventDispatcher()->removeEventListener(listener.get()); }
    };
};

TEST_F(HostEntry, CreateTakesTheFoldersAndNothingIsWrittenElsewhere) {
    test::TempDir cwdCheck;
    const struct {
        const char* what;
        std::string root, data;
        bool ok;
    } refused[] = {
        {"no resource folder", dir.path() + "/nowhere", writable(), false},
        {"empty resource root", "", writable(), false},
        {"writable directory under a file", test::resourcesDir(), test::resourcesDir() + "levelData.json/x", false},
        {"empty writable directory", test::resourcesDir(), "", false},
    };
    for (const auto& c : refused)
        EXPECT_EQ(gameCreate(c.root.c_str(), c.data.c_str(), "en_US") != 0, c.ok) << c.what;
    // Null pointers are refused with 0 like the bad folders above, and none of these refusals
    // keeps the good create below from succeeding.
    EXPECT_EQ(gameCreate(nullptr, nullptr, nullptr), 0);

    ASSERT_TRUE(create());
    EXPECT_EQ(GameApp::instance()->locale(), "de_AT");
    EXPECT_TRUE(create()) << "an activity made again with the same folders";
    // While the game exists it stays bound to its first folders, so a different writable directory
    // is refused even with the same resources.
    EXPECT_FALSE(gameCreate(test::resourcesDir().c_str(), (dir.path() + "/other").c_str(), "")) << "other folders";

    gameSurfaceCreated();
    gameSurfaceChanged(720, 1280);
    for (int i = 0; i < 3; ++i) gameDrawFrame();
    EXPECT_TRUE(eng::Files::isFile(writable() + "/settings.db")) << "the store opens in the writable directory";
    EXPECT_EQ(settings().path(), writable() + "/settings.db");
    EXPECT_FALSE(eng::Files::isFile(dir.path() + "/writable/settings.db")) << "not where the files were before";
}

TEST_F(HostEntry, TheFirstSurfaceLaunchesOnceItsSizeIsKnown) {
    ASSERT_TRUE(create());
    gameDrawFrame();
    EXPECT_FALSE(GameApp::instance()->launched()) << "no surface, no game";
    gameSurfaceCreated();
    EXPECT_FALSE(GameApp::instance()->launched()) << "waits for the size";
    EXPECT_FALSE(eng::HostSurface::instance().isGpu()) << "no GL context current: headless";
    ASSERT_NE(director()->getRenderer(), nullptr) << "the headless renderer batches the scene";
    gameSurfaceChanged(0, 1920); // a bad size is ignored
    EXPECT_FALSE(GameApp::instance()->launched());
    // 1536 / 2048 is 0.75 against 0.5625 for 9:16, so the width limits the design.
    gameSurfaceChanged(1536, 2048);
    ASSERT_TRUE(GameApp::instance()->launched());
    EXPECT_EQ(director()->getFrameSize().width, 1536);
    EXPECT_EQ(director()->getResolutionPolicy(), eng::ResolutionPolicy::FixedWidth) << "a tablet is wider than 9:16";
    const uint64_t before = director()->frameCount();
    // Each call steps the director by exactly one frame, hence before + 2 below.
    gameDrawFrame();
    gameDrawFrame();
    EXPECT_EQ(director()->frameCount(), before + 2);

    // A later surface does not launch again; a size change re-applies the design.
    gameSurfaceDestroyed();
    gameDrawFrame(); // frames go on without a surface
    EXPECT_EQ(director()->getRenderer(), nullptr);
    gameSurfaceCreated();
    // 1080 / 1920 is exactly 9:16, which counts as the FixedHeight case with a content scale of 1.
    gameSurfaceChanged(1080, 1920);
    EXPECT_EQ(eng::HostSurface::instance().surfacesCreated(), 2);
    EXPECT_EQ(director()->getResolutionPolicy(), eng::ResolutionPolicy::FixedHeight);
    EXPECT_NEAR(g_scaleForContent, 1.0f, 1e-4);
    // The second argument is the top inset and the fourth the bottom one.
    gameSafeAreaChanged(0, 96, 0, -5);
    EXPECT_EQ(GameApp::instance()->safeAreaInsets().top, 96);
    EXPECT_EQ(GameApp::instance()->safeAreaInsets().bottom, 0) << "negative insets read as 0";
}

TEST_F(HostEntry, TouchesArriveInDesignPointsPerPointer) {
    launch(540, 960); // 9:16: 0.75 pixels per point
    Finger finger;
    // The arguments are pointer id, phase, x and y. Surface y runs down and design y runs up: 270
    // / 0.75 = 360, and pixel row 0 becomes 1280 - 0 = 1280.
    gameTouch(3, 0, 270, 0);    // began, top centre
    gameTouch(4, 0, 0, 960);    // a second finger, bottom left
    gameTouch(3, 1, 270, 480);  // moved
    gameTouch(3, 7, 1, 1);      // no such phase
    // The call is dropped whole, yet pointer 4 stays down, so its cancel on the next line still
    // arrives.
    gameTouch(4, 1, NAN, 5);    // not a position
    gameTouch(4, 3, 540, 960);  // cancelled
    gameTouch(3, 2, 270, 480);  // ended
    // Five entries for seven calls, in call order. The cancel at (540, 960) maps to 540 / 0.75 =
    // 720 and 1280 - 960 / 0.75 = 0.
    const std::vector<std::pair<eng::TouchPhase, eng::Vec2>> expected = {
        {eng::TouchPhase::Began, {360, 1280}}, {eng::TouchPhase::Began, {0, 0}},
        {eng::TouchPhase::Moved, {360, 640}},  {eng::TouchPhase::Cancelled, {720, 0}},
        {eng::TouchPhase::Ended, {360, 640}},
    };
    // Has to be an ASSERT: with a shorter list the loop would index past its end.
    ASSERT_EQ(finger.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(finger.seen[i].first, expected[i].first) << i;
        EXPECT_NEAR(finger.seen[i].second.x, expected[i].second.x, 0.01) << i;
        EXPECT_NEAR(finger.seen[i].second.y, expected[i].second.y, 0.01) << i;
    }
}

TEST_F(HostEntry, PauseAndResumeRunOncePerChange) {
    ASSERT_TRUE(create());
    int backgrounds = 0;
    eng::EventSubscription sub("appEnterBg", [&](void*) { ++backgrounds; });
    gamePause();
    gameResume(); // before the launch: nothing happens
    EXPECT_EQ(backgrounds, 0);
    gameSurfaceCreated();
    gameSurfaceChanged(720, 1280);
    // 5 is a marker: a resume that really ran would overwrite it with the clock's seconds, as the
    // last check of this test shows.
    settings().setInt("Vu_OpenTime", 5);
    gameResume(); // the first resume of an activity comes without a pause
    EXPECT_EQ(settings().getInt("Vu_OpenTime"), 5);
    gamePause();
    gamePause();
    EXPECT_EQ(backgrounds, 1);
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(settings().getString("enterBackTime"), std::to_string(test::kNow));
    gameResume();
    gameResume();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(settings().getInt("Vu_OpenTime"), int(test::kNow));
}

TEST_F(HostEntry, BackKeyDoesWhatTheScreensBackButtonDoes) {
    EXPECT_EQ(gameBackPressed(), 0) << "not launched";
    launch(540, 960);
    ASSERT_TRUE(untilHome());
    EXPECT_EQ(gameBackPressed(), 0) << "the home screen has no back button: the host's call";

    director()->replaceScene(levelLayer::create());
    // The replacement scene becomes the running one only with a frame, so step once before looking
    // at it.
    director()->stepFrames(1);
    ASSERT_NE(dynamic_cast<levelLayer*>(director()->getRunningScene()), nullptr);
    Finger finger(1); // after every scene listener: sees only what nobody swallowed
    EXPECT_EQ(gameBackPressed(), 1);
    director()->advance(0.4); // the map's 0.3 s lock, then home
    EXPECT_NE(dynamic_cast<chooseScene*>(director()->getRunningScene()), nullptr);

    director()->replaceScene(levelLayer::create());
    director()->stepFrames(1);
    auto* map = dynamic_cast<levelLayer*>(director()->getRunningScene());
    map->backButton()->setVisible(false);
    EXPECT_EQ(gameBackPressed(), 0) << "a hidden back button takes no key";
    // The same wait that took the visible button home above, so a delayed scene change would have
    // shown by now.
    director()->advance(0.4);
    EXPECT_EQ(director()->getRunningScene(), map);
}

TEST_F(HostEntry, LowMemoryDropsWhatCanBeLoadedAgain) {
    launch(540, 960);
    ASSERT_TRUE(untilHome());
    eng::TextureCache& cache = eng::TextureCache::instance();
    // The result is not kept, so the cache alone holds this texture and low memory may drop it.
    ASSERT_NE(cache.addImage("fireworks.png"), nullptr);
    const size_t before = cache.count();
    gameLowMemory();
    // Only "fewer" is checked, since other textures that nothing holds may go in the same call.
    EXPECT_LT(cache.count(), before) << "textures nothing holds are dropped";
    EXPECT_EQ(cache.getTextureForKey("fireworks.png"), nullptr);
    for (int i = 0; i < 3; ++i) gameDrawFrame();
    EXPECT_NE(dynamic_cast<chooseScene*>(director()->getRunningScene()), nullptr) << "the screen goes on";
    EXPECT_NE(cache.addImage("fireworks.png"), nullptr) << "and loads again on demand";
}

TEST_F(HostEntry, CallsFromAnotherThreadAreRefused) {
    launch(540, 960);
    Finger finger;
    std::thread other([] {
        gameTouch(1, 0, 10, 10);
        gamePause();
    });
    // Join before checking, so both calls have finished and nothing is read while the other thread
    // runs.
    other.join();
    EXPECT_TRUE(finger.seen.empty());
    EXPECT_FALSE(director()->isPaused());
    // The same touch as the one refused above, now from the test's own thread: it shows that the
    // list was empty because of the thread and not because of the touch.
    gameTouch(1, 0, 10, 10);
    EXPECT_EQ(finger.seen.size(), 1u) << "the rendering thread still gets through";
}

TEST_F(HostEntry, AfterShutdownTheGameCanBeCreatedAgain) {
    launch(540, 960);
    ASSERT_TRUE(untilHome());
    settings().setInt("levelBest", 3);
    gameShutdown();
    EXPECT_EQ(eng::Director::instanceIfExists(), nullptr);
    // The application object can still be asked after a shutdown; it has gone back to not
    // launched, so the next sized surface launches again.
    EXPECT_FALSE(GameApp::instance()->launched());

    // Runs the whole sequence again from create with the same folders, so the value stored before
    // the shutdown must be read back from settings.db.
    launch(540, 960); // the process lives on; the activity is made anew
    EXPECT_EQ(settings().getInt("levelBest"), 3) << "the same store";
    EXPECT_TRUE(untilHome());
}

} // namespace
