// The pause layer on a stand-in play scene, headless: what opening builds,
// that it blocks input without pausing the scene, the three ways out, restart,
// the sound switch and the taps that must not open it.

#include "PauseFixture.h"

#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"

#include <cmath>

namespace {

using test::PauseTest;

constexpr float kTol = 0.01f;
const eng::Vec2 kCentre(360, 640);

void expectAt(eng::Node* n, eng::Vec2 p, const char* what) {
    ASSERT_NE(n, nullptr) << what;
    EXPECT_NEAR(n->getPositionX(), p.x, kTol) << what;
    EXPECT_NEAR(n->getPositionY(), p.y, kTol) << what;
}

TEST_F(PauseTest, OpeningBuildsCoverAndPanelAndDropsThePanelIn) {
    PLAY_REQUIRE_RESOURCES();
    g_scaleForContent = 0.9f;
    tap(pauseButton);
    EXPECT_EQ(sounds(), std::vector<std::string>{"anjian.mp3"});

    levelPauseLayer* l = layer();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLocalZOrder(), 10);
    EXPECT_EQ(l->getParent(), scene_);
    EXPECT_EQ(l->playScene(), scene_);

    ASSERT_NE(blur(), nullptr);
    EXPECT_EQ(blur()->getLocalZOrder(), 8);
    eng::Node* b = backdrop();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getLocalZOrder(), 9);
    EXPECT_FLOAT_EQ(b->getScale(), 2);
    EXPECT_EQ(b->getOpacity(), 80);
    expectAt(b, kCentre, "backdrop");

    eng::Node* panel = l->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->getScale(), 0.9f);
    EXPECT_EQ(panel->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    ASSERT_NE(l->title(), nullptr);
    EXPECT_EQ(l->title()->getName(), "pause_title");
    for (eng::Button* btn : {l->closeButton(), l->resumeButton(), l->restartButton(), l->soundButton()}) {
        EXPECT_TRUE(btn->isPressedActionEnabled()) << btn->getName();
        EXPECT_FLOAT_EQ(btn->getZoomScale(), -0.04f) << btn->getName();
    }
    auto* play = dynamic_cast<eng::Sprite*>(l->resumeButton()->getChildByName("e_play_7"));
    ASSERT_NE(play, nullptr);
    EXPECT_FLOAT_EQ(play->getScale(), 1);
    EXPECT_TRUE(endsWith(textureOf(play), "e_play.png")) << textureOf(play);

    // Opened at the top of the screen, 0.3 s ease-sine-in to 20 below the
    // centre, then 0.1 s to the centre.
    l->onBackdrop();
    advance(0.5);
    ASSERT_EQ(layer(), nullptr);
    levelPauseLayer* fresh = levelPauseLayer::open(scene_);
    ASSERT_NE(fresh, nullptr);
    expectAt(fresh->panel(), kCentre + eng::Vec2(0, 800), "start");
    advance(0.15);
    // Half way through ease-sine-in: 1 - cos(pi/4) of the 820 drop.
    const float eased = 1 - std::cos(3.14159265f / 4);
    EXPECT_NEAR(fresh->panel()->getPositionY(), 1440 - 820 * eased, 0.5f);
    advance(0.15);
    expectAt(fresh->panel(), kCentre - eng::Vec2(0, 20), "after the drop");
    advance(0.1);
    expectAt(fresh->panel(), kCentre, "settled");
}

TEST_F(PauseTest, OpeningPausesNothingButBlocksTheBoard) {
    PLAY_REQUIRE_RESOURCES();
    // The scene's own move and its step check, as the play loop uses them.
    scene_->runAction(eng::MoveBy::create(1.0f, eng::Vec2(100, 0)));
    int checks = 0;
    scene_->scheduleOnce([&checks](float) { ++checks; }, 0.5f, "check");
    advance(0.25);

    tap(pauseButton);
    ASSERT_NE(layer(), nullptr);
    EXPECT_FALSE(scene_->isPaused());
    advance(2);
    EXPECT_NEAR(scene_->getPositionX(), 100, kTol); // time went on under the panel
    EXPECT_EQ(checks, 1);
    const int touchesBefore = sceneTouches;
    tapAt(eng::Vec2(360, 300)); // on the board: the backdrop takes it and dismisses
    EXPECT_EQ(sceneTouches, touchesBefore);
    EXPECT_EQ(backdrop(), nullptr);
    tapAt(eng::Vec2(360, 300));
    EXPECT_EQ(sceneTouches, touchesBefore + 1);
}

// Close and resume keep the cover until the 0.4 s slide is over; the
// backdrop lets go at once while the panel is still sliding away.
struct Road {
    const char* name;
    bool coverStaysForTheSlide;
};

class PauseDismiss : public PauseTest, public ::testing::WithParamInterface<Road> {};

TEST_P(PauseDismiss, SlidesAwayAndRemovesCoverLayerAndPause) {
    PLAY_REQUIRE_RESOURCES();
    levelPauseLayer* l = openByButton();
    ASSERT_NE(l, nullptr);
    eng::RefPtr<levelPauseLayer> keep(l);
    clearSounds();
    const std::string road = GetParam().name;
    int checks = 0;
    scene_->scheduleOnce([&checks](float) { ++checks; }, 0.1f, "check");

    const eng::Vec2 layerStart = l->getPosition();
    if (road == "Swallowboard") tap(backdrop());
    else if (road == "btnClose") tap(l->closeButton());
    else tap(l->resumeButton());
    EXPECT_EQ(sounds(), std::vector<std::string>{"anjian.mp3"});
    EXPECT_TRUE(l->isDismissing());
    // A second tap during the slide does nothing.
    if (road != "Swallowboard") tap(l->resumeButton());
    EXPECT_EQ(sounds().size(), 1u);

    const bool held = GetParam().coverStaysForTheSlide;
    EXPECT_EQ(backdrop() != nullptr, held);
    EXPECT_EQ(blur() != nullptr, held);
    EXPECT_EQ(l->getParent(), scene_);

    advance(0.4);
    EXPECT_EQ(l->getParent(), nullptr);
    EXPECT_NEAR(l->getPositionY() - layerStart.y, 800, kTol);
    EXPECT_EQ(backdrop(), nullptr);
    EXPECT_EQ(blur(), nullptr);
    EXPECT_FALSE(scene_->isPaused());
    advance(0.2);
    EXPECT_EQ(checks, 1);

    // The pause button works again.
    tap(pauseButton);
    EXPECT_NE(layer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Roads, PauseDismiss,
                         ::testing::Values(Road{"Swallowboard", false}, Road{"btnClose", true},
                                           Road{"btnResume", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PauseTest, RestartReportsTheAbandonedAttemptThenStartsTheSameLevel) {
    PLAY_REQUIRE_RESOURCES();
    eng::Clock::useManual(1'700'000'000'000);
    GameState* gs = GameState::instance();
    gs->nowLevel = 3;
    gs->levelStartTime = SpecialEfficiency::getNowTime() - 42;
    gs->elSet = "(s3-1)(s4-9)";
    gs->refreshCount = 1;
    gs->removeCount = 2;
    gs->lifeCount = 3;
    gs->videoCount = 4;
    eng::Settings::instance().setInt("coinNum", 77);
    eng::Settings::instance().setInt("levelBest", 5);

    levelPauseLayer* l = openByButton();
    ASSERT_NE(l, nullptr);
    tap(l->restartButton());

    const auto reports = dataReports();
    ASSERT_EQ(reports.size(), 1u);
    const std::vector<std::string> want = {"cp_replay", "stay_time", "42", "el_set", "(s3-1)(s4-9)",
                                           "cp_num", "3", "refresh", "1", "remove", "2", "life", "3",
                                           "gold", "77", "video", "4"};
    ASSERT_EQ(reports[0].args.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(std::get<std::string>(reports[0].args[i]), want[i]) << "argument " << i;

    EXPECT_EQ(started, std::vector<int>{3});
    EXPECT_EQ(reportsAtHandOver, std::vector<size_t>{1});
    EXPECT_NE(running(), scene_);
    EXPECT_EQ(gs->nowLevel, 3);
    EXPECT_EQ(gs->refreshCount, 0) << "the new attempt starts from scratch";
    advance(1); // the old scene and its layer go without trouble
    EXPECT_EQ(dataReports().size(), 1u);
}

TEST_F(PauseTest, SoundSwitchFlipsSettingIconAndSound) {
    PLAY_REQUIRE_RESOURCES();
    eng::Settings& s = eng::Settings::instance();
    levelPauseLayer* l = openByButton();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(endsWith(textureOf(l->soundIcon()), "e_on.png"));

    struct Step {
        bool effectAfter;
        const char* icon;
        size_t clicksHeard; // the click plays with the switch as it was
    };
    const Step steps[] = {{true, "e_off.png", 1}, {false, "e_on.png", 0}, {true, "e_off.png", 1}};
    for (const Step& st : steps) {
        clearSounds();
        tap(l->soundButton());
        EXPECT_EQ(s.getBool("effect"), st.effectAfter);
        EXPECT_EQ(AudioCtrl::isEffectOn, !st.effectAfter);
        EXPECT_TRUE(endsWith(textureOf(l->soundIcon()), st.icon)) << textureOf(l->soundIcon());
        EXPECT_EQ(sounds().size(), st.clicksHeard);
    }
    // Muted, the next button click is silent and the layer still works.
    clearSounds();
    tap(l->resumeButton());
    EXPECT_TRUE(sounds().empty());
    advance(0.5);
    EXPECT_EQ(layer(), nullptr);

    // Reopened with "effect" true the icon shows the muted picture.
    l = openByButton();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(endsWith(textureOf(l->soundIcon()), "e_off.png"));
}

TEST_F(PauseTest, PauseButtonIsIgnoredWhileTheLevelIsWon) {
    PLAY_REQUIRE_RESOURCES();
    GameState::instance()->boardPhase = 1;
    tap(pauseButton);
    EXPECT_EQ(levelPauseLayer::open(scene_), nullptr);
    EXPECT_EQ(layer(), nullptr);
    EXPECT_EQ(backdrop(), nullptr);
    EXPECT_EQ(blur(), nullptr);
    EXPECT_FALSE(scene_->isPaused());

    // Phase 2 (tiles clearing) does not stop it.
    GameState::instance()->boardPhase = 2;
    tap(pauseButton);
    EXPECT_NE(layer(), nullptr);
}

TEST_F(PauseTest, DoubleTapsOpenOneLayer) {
    PLAY_REQUIRE_RESOURCES();
    // Two fingers on the button in the same frame, lifted in the same frame.
    eng::EventDispatcher* ev = eng::Director::instance()->getEventDispatcher();
    const eng::Vec2 at = centreOf(pauseButton);
    ev->dispatchTouch(eng::TouchPhase::Began, 101, at);
    ev->dispatchTouch(eng::TouchPhase::Began, 102, at);
    ev->dispatchTouch(eng::TouchPhase::Ended, 101, at);
    ev->dispatchTouch(eng::TouchPhase::Ended, 102, at);
    advance(1.0 / 60);
    EXPECT_EQ(layersOnScene(), 1);

    // A direct second open is refused; so is one while the first slides away.
    EXPECT_EQ(levelPauseLayer::open(scene_), nullptr);
    layer()->onClose();
    EXPECT_EQ(levelPauseLayer::open(scene_), nullptr);
    int covers = 0;
    for (eng::Node* c : scene_->getChildren()) covers += c->getName() == levelPauseLayer::kBackdropName;
    EXPECT_EQ(covers, 1);

    // Two quick taps: the second lands on the backdrop and closes the panel.
    advance(0.5);
    tap(pauseButton);
    tap(pauseButton);
    EXPECT_EQ(layersOnScene(), 1);
    advance(0.5);
    EXPECT_EQ(layersOnScene(), 0);
    EXPECT_FALSE(scene_->isPaused());
}

TEST_F(PauseTest, ASceneAlreadyPausedStaysPaused) {
    PLAY_REQUIRE_RESOURCES();
    scene_->pause();
    levelPauseLayer* l = levelPauseLayer::open(scene_);
    ASSERT_NE(l, nullptr);
    l->onResume();
    advance(0.5);
    EXPECT_EQ(layer(), nullptr);
    EXPECT_TRUE(scene_->isPaused());
}

TEST_F(PauseTest, WithoutTheLayoutNothingOpensAndNothingIsLeftBehind) {
    eng::Files::instance().setSearchPaths({dir_.path()});
    const size_t before = scene_->getChildrenCount();
    EXPECT_EQ(levelPauseLayer::open(scene_), nullptr);
    EXPECT_EQ(levelPauseLayer::open(nullptr), nullptr);
    EXPECT_EQ(scene_->getChildrenCount(), before);
    EXPECT_FALSE(scene_->isPaused());

    // A layout without the sound icon is refused the same way.
    ASSERT_TRUE(eng::Files::writeFile(dir_.path() + "/gamePauseLayer_kelpo.csb",
                                      R"({"layout":1,"root":{"type":"Node","name":"r","children":[
                                      {"type":"Button","name":"btnClose"},{"type":"Button","name":"btnResume"},
                                      {"type":"Button","name":"btnRestart"},{"type":"Button","name":"btnAudioOn"}]}})"));
    EXPECT_EQ(levelPauseLayer::open(scene_), nullptr);
    EXPECT_EQ(scene_->getChildrenCount(), before);
    advance(1);
}

TEST_F(PauseTest, LeavingTheSceneWhileOpenIsSafe) {
    PLAY_REQUIRE_RESOURCES();
    levelPauseLayer* l = openByButton();
    ASSERT_NE(l, nullptr);
    eng::Weak<levelPauseLayer> weak(l);
    eng::Director::instance()->replaceScene(eng::Scene::create());
    advance(1);
    EXPECT_EQ(weak.get(), nullptr);
}

} // namespace
