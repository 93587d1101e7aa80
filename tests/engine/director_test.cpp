// Director: frame order, fixed-step advance, scene hand-over, autorelease
// lifetimes, pause, design resolution policies.

#include "EngineFixture.h"

#include <algorithm>

#include "engine/base/Clock.h"
#include "engine/render/HeadlessRenderer.h"
#include "support/DrawCounter.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

class DirectorTest : public EngineTest {};

// The four entries are set up in a different order from the expected one, so the log shows the
// order of the frame and not the order of registration.
TEST_F(DirectorTest, FrameOrder) {
    std::vector<std::string> log;
    Node* n = addNode();
    n->runAction(CallFunc::create([&] { log.push_back("action"); }));
    n->schedule([&](float) { log.push_back("callback"); }, 0, 0, 0, "cb");
    MainThreadQueue::instance().post([&] { log.push_back("queue"); });
    director->setAfterFrameHook([&] { log.push_back("hook"); });
    Clock::useManual(1000);
    frame();
    // The clock setting is global, so it has to be put back before the test ends.
    Clock::useSystem();
    // The hook refers to the local log and must be gone before that vector is.
    director->setAfterFrameHook(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"queue", "callback", "action", "hook"}));
}

// 60 frames of 1/60 s must add up to exactly 1000 ms. Cutting each frame down to 16 ms would lose
// 40 ms and end at 5960.
TEST_F(DirectorTest, ManualClockFollowsFrames) {
    Clock::useManual(5000);
    frames(60);
    EXPECT_EQ(Clock::nowMillis(), 6000);
    Clock::useSystem();
}

TEST_F(DirectorTest, AdvanceUsesFixedSteps) {
    // 0.1 s splits into 6 steps of 1/60 s, with no seventh step caused by rounding.
    director->advance(0.1);
    EXPECT_EQ(director->frameCount(), 6u);
    director->advance(0.11); // six steps and a short one
    EXPECT_EQ(director->frameCount(), 13u);
    // The short step counts only its 0.01 s. Rounded up to a whole frame, the total would be about
    // 0.217.
    EXPECT_NEAR(director->totalTime(), 0.21, 1e-5);
    director->stepFrames(3);
    EXPECT_EQ(director->frameCount(), 16u);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveOneFrameUnlessRetained) {
    Node* loose = Node::create();
    Node* kept = Node::create();
    // This second reference outlasts the pool, which gives up only its own at the end of the
    // frame.
    kept->retain();
    // The weak pointers can be asked after the frame whether the objects still live, when the raw
    // pointer to the loose node may no longer be used.
    Weak<Node> wl(loose), wk(kept);
    EXPECT_TRUE(AutoreleasePool::instance().contains(loose));
    frame();
    EXPECT_FALSE(wl);
    ASSERT_TRUE(wk);
    // With the pool's reference gone this is the last one, so the node is deleted right here and
    // not in a later frame.
    kept->release();
    EXPECT_FALSE(wk);
}

TEST_F(DirectorTest, ReplacedSceneLivesUntilFrameEnd) {
    Weak<Scene> old(scene);
    Scene* next = Scene::create();
    bool oldAliveInCallback = false;
    bool exited = false;
    Node* n = addNode();
    n->runAction(CallFunc::create([&] {
        // The callback belongs to a node of the scene being replaced. Deleting that scene at once
        // would destroy the action while it is still running, so it leaves the stage now and is
        // deleted only when the frame ends.
        director->replaceScene(next);
        exited = !scene->isRunning();
        oldAliveInCallback = static_cast<bool>(old);
    }));
    frame();
    EXPECT_TRUE(oldAliveInCallback);
    EXPECT_TRUE(exited);
    EXPECT_FALSE(old); // released at the end of that frame
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    // The fixture's pointer still names the deleted scene and has to move on to the live one.
    scene = next;
}

// Called outside a frame, the switch is complete when replaceScene() returns, with no frame needed
// in between.
TEST_F(DirectorTest, ReplaceSceneIsImmediate) {
    Scene* next = Scene::create();
    int calls = 0;
    // Interval 0 asks for a call in each frame, so a schedule that survived the switch would show
    // up three times.
    scene->schedule([&](float) { ++calls; }, 0, "old");
    director->replaceScene(next);
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_TRUE(next->isRunning());
    frames(3);
    EXPECT_EQ(calls, 0); // the old scene was cleaned up
    scene = next;
}

using test::DrawCounter;

// A paused director still steps its frames, but each only empties the task queue and the
// autorelease pool. Time, callbacks, drawing and presenting stand still and take up again in the
// first frame after resume().
TEST_F(DirectorTest, PauseStopsTimeAndDrawingButDrainsQueueAndPool) {
    Node* n = addNode();
    DrawCounter* drawn = DrawCounter::create();
    scene->addChild(drawn);
    HeadlessRenderer renderer;
    int presented = 0;
    renderer.attachToDirector([&] { ++presented; });
    int actions = 0, callbacks = 0, posted = 0;
    // The delay is shorter than a frame, so one frame of 0.0167 s makes exactly one call. If the
    // three paused frames were made up for on resume, 0.067 s would give six.
    n->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.01f), CallFunc::create([&] { ++actions; })})));
    n->schedule([&](float) { ++callbacks; }, 0, "cb");
    director->pause();
    EXPECT_TRUE(director->isPaused());
    MainThreadQueue::instance().post([&] { ++posted; });
    // Held by the pool alone, so its end shows that the pool is drained during the pause.
    Weak<Node> tmp(Node::create());
    frames(3);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(tmp);
    EXPECT_EQ(drawn->draws, 0) << "nothing drawn in the background";
    EXPECT_EQ(presented, 0) << "nothing presented in the background";
    director->resume();
    frame();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(drawn->draws, 1) << "the first frame back draws";
    EXPECT_EQ(presented, 1);
    // The renderer and the counter its callback refers to are locals, so the director has to let
    // go of them first.
    renderer.detachFromDirector();
}

TEST_F(DirectorTest, ReleaseDeletesEverything) {
    Weak<Scene> ws(scene);
    Node* n = addNode();
    Weak<Node> wn(n);
    // The action and the schedule entry still refer to the node when the director goes; neither
    // may keep it alive.
    n->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 1))));
    n->schedule([](float) {}, 0, "x");
    Director::release();
    EXPECT_FALSE(ws);
    EXPECT_FALSE(wn);
    EXPECT_EQ(Director::instanceIfExists(), nullptr);
    director = Director::instance(); // TearDown releases this one
    // The new instance must start from zero, with no action, entry or frame count carried over
    // from the released one.
    EXPECT_EQ(director->getActionManager()->totalActions(), 0u);
    EXPECT_EQ(director->getScheduler()->entryCount(), 0u);
    EXPECT_EQ(director->frameCount(), 0u);
}

TEST_F(DirectorTest, SceneSizeIsTheVisibleSize) {
    // Both sizes have the shape 9:16, so 1.5 pixels make a point and the visible height is 1920 /
    // 1.5 = 1280.
    director->setFrameSize(1080, 1920);
    director->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    // The scene takes its size when it is created, so this has to come after the resolution is
    // set.
    Scene* s = Scene::create();
    EXPECT_EQ(s->getContentSize(), Size(720, 1280));
}

// --- the running scene across frame changes ------------------------------------------

// A scene that re-lays when asked, counting the requests.
class RelayingScene : public Scene {
public:
    static RelayingScene* create() { return createObject<RelayingScene>(); }
    // Returning true tells the director that the scene now fits the new area, which keeps it from
    // being letterboxed. A plain Scene does not do so.
    bool relayout() override {
        ++relayouts;
        return true;
    }
    int relayouts = 0;
};

class SceneLayouts : public EngineTest {
protected:
    // A 9:16 frame of 720 x 1280 pixels, fixed height: 720 x 1280 points.
    void SetUp() override {
        // The base set-up has to run first, since the next lines already use its director.
        EngineTest::SetUp();
        director->setFrameSize(720, 1280);
        director->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedHeight);
    }
    // The frame becomes a 3:4 tablet of 600 x 800 pixels, fixed width: 720 x
    // 960 points.
    void toTablet() {
        // Two calls for one change: between them the new frame is still combined with the old
        // policy, so the area settles only after the second.
        director->setFrameSize(600, 800);
        director->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    }
};

TEST_F(SceneLayouts, SceneThatCannotRelayIsLetterboxedUntilReplaced) {
    Scene* old = Scene::create();
    director->replaceScene(old);
    frame();
    toTablet();
    // The plain scene cannot adapt to the new area, so this call has to set up the letterbox at
    // once, before a frame is drawn.
    director->relayoutRunningScene();
    ASSERT_TRUE(director->isLetterboxed());
    // Everything answers the area the scene was laid out for, shown whole:
    // 720 x 1280 points in 600 x 800 pixels is 0.625 a point, centred
    // between bands of 75 pixels.
    EXPECT_EQ(director->getVisibleSize(), Size(720, 1280));
    EXPECT_EQ(director->getWinSize(), Size(720, 1280));
    // The smaller of 600 / 720 = 0.833 and 800 / 1280 = 0.625, so that the whole picture fits.
    EXPECT_FLOAT_EQ(director->getScaleX(), 0.625f);
    const Vec2 centre = director->convertToGL(Vec2(300, 400));
    EXPECT_NEAR(centre.x, 360, 1e-3);
    EXPECT_NEAR(centre.y, 640, 1e-3);
    EXPECT_NEAR(director->convertToGL(Vec2(75, 0)).x, 0, 1e-3) << "the picture starts after the band";

    // A scene built now is laid out for the tablet; if it is never shown the
    // letterbox of the running one is back before the next draw.
    RefPtr<Scene> next(Scene::create());
    EXPECT_EQ(next->layout().visible, Size(720, 960));
    EXPECT_EQ(next->getContentSize(), Size(720, 960));
    // The frame drains the pool, so the new scene, which has no parent and is not shown, lives on
    // through its RefPtr alone.
    frame();
    EXPECT_TRUE(director->isLetterboxed());
    EXPECT_EQ(director->getVisibleSize(), Size(720, 1280));

    // The new scene was built for the tablet, so the switch itself ends the letterbox and restores
    // the full area without waiting for a frame.
    director->replaceScene(next.get());
    EXPECT_FALSE(director->isLetterboxed());
    EXPECT_EQ(director->getVisibleSize(), Size(720, 960));
    scene = next.get();
}

TEST_F(SceneLayouts, SceneThatRelaysTakesTheNewArea) {
    RelayingScene* s = RelayingScene::create();
    director->replaceScene(s);
    scene = s;
    frame();
    // The frame has not changed since the scene was built, so the scene must not be asked.
    director->relayoutRunningScene();
    EXPECT_EQ(s->relayouts, 0) << "nothing changed";
    toTablet();
    director->relayoutRunningScene();
    EXPECT_EQ(s->relayouts, 1);
    EXPECT_FALSE(director->isLetterboxed());
    EXPECT_EQ(s->layout().visible, Size(720, 960));
    EXPECT_EQ(s->getContentSize(), Size(720, 960));
    // Only the insets change here; the visible size stays at 720 x 960.
    director->setSafeAreaInsets(0, 40, 0, 0);
    director->relayoutRunningScene();
    EXPECT_EQ(s->relayouts, 2) << "new insets are a new layout too";
    // A plain frame compares the layouts again, and as they agree the scene is not asked a third
    // time.
    frame();
    EXPECT_EQ(s->relayouts, 2);
}

// The frame step itself notices that the running scene was laid out for another area. Until then
// the new area applies without a letterbox, which is why the first check expects false.
TEST_F(SceneLayouts, UnreportedFrameChangeEndsLetterboxedAtTheNextFrame) {
    toTablet(); // nobody asks the scene to re-lay
    EXPECT_FALSE(director->isLetterboxed());
    frame();
    EXPECT_TRUE(director->isLetterboxed());
    EXPECT_EQ(director->getVisibleSize(), Size(720, 1280));
}

TEST_F(SceneLayouts, SafeAreaIsTheVisibleAreaOutOfTheInsets) {
    // Insets in frame pixels; 720 x 1280 pixels are 1:1 points here.
    struct Case {
        // Insets are given as left, top, right and bottom. The origin of the result is at the
        // bottom left, so a bottom inset of 40 moves y to 40, and 80 + 40 leave a height of 1160.
        // Two insets of 400 exceed the width of 720, and then the full area is used.
        const char* what;
        float l, t, r, b;
        Rect safe;
    } cases[] = {
        {"none", 0, 0, 0, 0, Rect(0, 0, 720, 1280)},
        {"notch and gesture bar", 0, 80, 0, 40, Rect(0, 40, 720, 1160)},
        {"negative insets count as 0", -5, -5, 0, 0, Rect(0, 0, 720, 1280)},
        {"insets larger than the screen are ignored", 400, 0, 400, 0, Rect(0, 0, 720, 1280)},
    };
    for (const Case& c : cases) {
        director->setSafeAreaInsets(c.l, c.t, c.r, c.b);
        EXPECT_EQ(director->getSafeArea(), c.safe) << c.what;
    }
    // On a tablet frame the same pixels are fewer points (1.2 a pixel).
    director->setSafeAreaInsets(0, 50, 0, 0);
    toTablet();
    // 50 pixels are 60 points at 1.2 points a pixel, so 960 - 60 = 900 remain.
    EXPECT_EQ(director->getSafeArea(), Rect(0, 0, 720, 900));
    // A letterboxed scene keeps the safe area it was laid out for.
    scene->addChild(Node::create());
    frame();
    ASSERT_TRUE(director->isLetterboxed());
    // The 50 pixel inset came after this scene was laid out and so does not reduce its area.
    EXPECT_EQ(director->getSafeArea(), Rect(0, 0, 720, 1280));
}

TEST_F(SceneLayouts, ListenerHearsEveryChangeOfTheArea) {
    std::vector<Size> heard;
    // The listener writes to a local vector, so it has to be removed before the test returns.
    director->setVisibleAreaListener([&] { heard.push_back(director->getVisibleSize()); });
    toTablet();
    frame(); // letterboxed
    director->replaceScene(Scene::create());
    // A lower bound, because toTablet() works in two calls and may report more than one change;
    // the letterbox and the new scene add one each.
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.back(), Size(720, 960)) << "the new scene's area";
    EXPECT_NE(std::find(heard.begin(), heard.end(), Size(720, 1280)), heard.end()) << "the letterbox";
    director->setVisibleAreaListener(nullptr);
}

// --- resolution policies ------------------------------------------------------------

struct PolicyCase {
    // Serves as the printed name of the case and as the message of each failed check.
    const char* what;
    ResolutionPolicy policy;
    // Pixels per point on each axis; they differ only when the policy stretches the picture.
    float scaleX, scaleY;
    Size win, visible;
    Vec2 visibleOrigin;
    Vec2 topLeftPixelInGL; // where pixel (0, 0) lands
};
void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.what; }

class Policies : public EngineTest, public ::testing::WithParamInterface<PolicyCase> {};

// Frame 1080x2340 (a tall phone), design 720x1280.
TEST_P(Policies, ScalesSizesAndConversion) {
    const PolicyCase& c = GetParam();
    // The width asks for 1080 / 720 = 1.5 pixels a point and the height for 2340 / 1280 = 1.828;
    // the policies differ in which of the two they use.
    director->setFrameSize(1080, 2340);
    director->setDesignResolutionSize(720, 1280, c.policy);
    EXPECT_NEAR(director->getScaleX(), c.scaleX, 1e-4) << c.what;
    EXPECT_NEAR(director->getScaleY(), c.scaleY, 1e-4) << c.what;
    EXPECT_NEAR(director->getWinSize().width, c.win.width, 1e-2) << c.what;
    EXPECT_NEAR(director->getWinSize().height, c.win.height, 1e-2) << c.what;
    EXPECT_NEAR(director->getVisibleSize().width, c.visible.width, 1e-2) << c.what;
    EXPECT_NEAR(director->getVisibleSize().height, c.visible.height, 1e-2) << c.what;
    EXPECT_NEAR(director->getVisibleOrigin().x, c.visibleOrigin.x, 1e-2) << c.what;
    EXPECT_NEAR(director->getVisibleOrigin().y, c.visibleOrigin.y, 1e-2) << c.what;
    // Pixels count down from the top left and points count up from the bottom left, so pixel (0,
    // 0) lands at the top of the area, not at its origin.
    Vec2 gl = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(gl.x, c.topLeftPixelInGL.x, 1e-2) << c.what;
    EXPECT_NEAR(gl.y, c.topLeftPixelInGL.y, 1e-2) << c.what;
    Vec2 ui = director->convertToUI(gl);
    EXPECT_NEAR(ui.x, 0, 1e-2) << c.what;
    EXPECT_NEAR(ui.y, 0, 1e-2) << c.what;
    // A round trip through the centre of the design area; it would show an offset or scale applied
    // in one direction only.
    Vec2 px = director->convertToUI(Vec2(360, 640));
    Vec2 back = director->convertToGL(px);
    EXPECT_NEAR(back.x, 360, 1e-2) << c.what;
    EXPECT_NEAR(back.y, 640, 1e-2) << c.what;
    // Win and visible size vary with the policy, but the design size stays as it was asked for.
    EXPECT_EQ(director->getDesignResolutionSize(), Size(720, 1280)) << c.what;
}

constexpr float kTall = 2340.0f / 1280.0f; // 1.828125

// No border uses the larger scale: 1080 / 1.828 = 590.8 points of the width are visible, starting
// at (720 - 590.8) / 2 = 64.6. Show all uses the smaller: 1280 * 1.5 = 1920 pixels leave bands of
// 210, or 140 points, so the top pixel lies at 1280 + 140 = 1420, outside the picture. Fixed width
// has no bands and grows to 2340 / 1.5 = 1560 points.
INSTANTIATE_TEST_SUITE_P(
    Cases, Policies,
    ::testing::Values(
        PolicyCase{"exact fit stretches", ResolutionPolicy::ExactFit, 1.5f, kTall, {720, 1280}, {720, 1280}, {0, 0}, {0, 1280}},
        PolicyCase{"no border crops the sides", ResolutionPolicy::NoBorder, kTall, kTall, {720, 1280},
                   {1080 / kTall, 1280}, {(720 - 1080 / kTall) / 2, 0}, {(720 - 1080 / kTall) / 2, 1280}},
        PolicyCase{"show all letterboxes top and bottom", ResolutionPolicy::ShowAll, 1.5f, 1.5f, {720, 1280},
                   {720, 1280}, {0, 0}, {0, 1280 + 210 / 1.5f}},
        PolicyCase{"fixed height narrows the width", ResolutionPolicy::FixedHeight, kTall, kTall, {1080 / kTall, 1280},
                   {1080 / kTall, 1280}, {0, 0}, {0, 1280}},
        PolicyCase{"fixed width grows the height", ResolutionPolicy::FixedWidth, 1.5f, 1.5f, {720, 1560}, {720, 1560},
                   {0, 0}, {0, 1560}}), enginetest::ByWhat());

} // namespace
