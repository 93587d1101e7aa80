// The wheel button on a real level: the "levelad_pop" rule, charging by play,
// a video becoming available, the 2x2 rule, opening the wheel by a tap, and
// the first-start milestone events.

#include "wheel/WheelFixture.h"

#include "engine/platform/JavaBridge.h"
#include "play/TerisChoice.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace test {
namespace {

// Checks the wheel button of a running level through the scene's own state: whether it is enabled,
// how full the bar is and which reporting calls went out. Tests write settings such as
// "levelad_pop" and "levelBest" first and start the level afterwards, because the start is what
// reads them into the button's state. From there a test plays a step, sends an event or calls a
// hook, then looks at the scene and GameState. The milestone tests read their results from the
// Java bridge's call log, which is shared by all starts and so is cleared before counting.
std::vector<std::string> firebaseEvents() {
    std::vector<std::string> out;
    for (const auto& c : eng::JavaBridge::registry()->calls)
        if (c.method == "loggerStringEvent" && !c.args.empty()) {
            if (auto* s = std::get_if<std::string>(&c.args[0])) out.push_back(*s);
        }
    return out;
}

class WheelButtonTest : public WheelTest {
protected:
    // Level n with the wheel not charged at the start.
    bool startUncharged(int n) {
        // Puts the threshold one below the level, so level 5 runs with "levelad_pop" 4 and begins
        // uncharged.
        eng::Settings::instance().setInt("levelad_pop", n - 1);
        eng::Settings::instance().setInt("levelBest", n);
        // The scene is looked at only after a successful start, thanks to the short circuit.
        return start(n) && !scene->slyButton->isEnabled();
    }
    // One real step: a dot dropped on an empty board, then "check" runs.
    void playOneStep() {
        // Clearing the board first lets the dot fit at (4, 4) however often a test plays a step.
        emptyBoard();
        setTray(kDot, kDot, kDot);
        dropAt(0, 4, 4);
        advance(0.6);
        settle();
    }
    // The centre is taken in the node's own space and then converted, so the tap lands right
    // wherever the node's parents are placed. Both phases carry the same point and the same touch
    // id, 7, so that they form one press and release.
    void tap(eng::Node* n) {
        const eng::Size s = n->getContentSize();
        const eng::Vec2 p = n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
        touch(eng::TouchPhase::Began, p, 7);
        touch(eng::TouchPhase::Ended, p, 7);
        advance(1.0 / 60);
    }
};

TEST_F(WheelButtonTest, LevelAdPopDecidesWhetherTheWheelStartsCharged) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    // Both the level and the best level must be at most "levelad_pop" for a charged start: 8/2/2
    // passes, while 8/2/9 fails on the best level alone.
    struct Case {
        int adPop, level, best;
        bool charged;
    } cases[] = {
        {8, 2, 2, true},   // early level, within "levelad_pop"
        {2, 2, 2, true},   // the last charged level
        {1, 2, 2, false},  // above "levelad_pop"
        {8, 2, 9, false},  // the best level is above it
        {8, 8, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adPop << "/" << c.level << "/" << c.best);
        eng::Settings::instance().setInt("levelad_pop", c.adPop);
        eng::Settings::instance().setInt("levelBest", c.best);
        ASSERT_TRUE(start(c.level));
        ASSERT_NE(scene->slyButton, nullptr);
        ASSERT_NE(scene->slyBar, nullptr);
        EXPECT_EQ(scene->slyCharged, c.charged);
        EXPECT_EQ(scene->slyButton->isEnabled(), c.charged);
        // Charged: two free hint showings, the first one taken after the banner.
        EXPECT_EQ(scene->freeHintsLeft, c.charged ? 1 : 0);
        EXPECT_EQ(scene->slyBar->getPercent(), 0);
        EXPECT_EQ(scene->slyBar->getParent(), scene->slyGroup);
        EXPECT_EQ(scene->slyBar->getLocalZOrder(), levelPlaySly::kBarZ);
        ASSERT_NE(scene->hand, nullptr);
        EXPECT_EQ(scene->hand->getLocalZOrder(), levelPlaySly::kHandZ);
        // The hand node exists in both cases; only a charged start leaves an action running on it.
        EXPECT_EQ(scene->hand->getNumberOfRunningActions() > 0, c.charged) << "hint hand";
    }
}

TEST_F(WheelButtonTest, ButtonAndChargeBarLieInsideTheScreen) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(start(2));
    const eng::Rect visible(eng::Director::instance()->getVisibleOrigin(), eng::Director::instance()->getVisibleSize());
    // The bounds below are meant for this width, so another screen setup stops the test here.
    ASSERT_EQ(visible.size.width, 720) << "a 9:16 screen";
    for (eng::Node* n : std::vector<eng::Node*>{scene->slyButton, scene->slyBar}) {
        EXPECT_GE(worldBox(n).minX(), visible.minX()) << n->getName();
        EXPECT_LE(worldBox(n).maxX(), visible.maxX()) << n->getName();
    }
}

// Covers the three states in order: partly charged, full, and emptied again by the tap.
// GameState's wheelCharge is set by hand before each step, and the step's check carries it to the
// bar and the button.
TEST_F(WheelButtonTest, PlayChargesTheButtonAndATapOpensAFreeWheel) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startUncharged(5));
    GameState* gs = GameState::instance();

    gs->wheelCharge = 40;
    playOneStep();
    // The drop's score charges the wheel a little more.
    ASSERT_GE(gs->wheelCharge, 40);
    // Staying below 100 matters for the next line, since the bar equals the raw charge only until
    // it is full.
    ASSERT_LT(gs->wheelCharge, 100);
    EXPECT_FLOAT_EQ(scene->slyBar->getPercent(), gs->wheelCharge);
    EXPECT_FALSE(scene->slyButton->isEnabled()) << "no video, not charged";
    EXPECT_FALSE(scene->slyCharged);

    // Deliberately beyond full: the bar must stop at 100 although the charge is 130 or more.
    gs->wheelCharge = 130;
    playOneStep();
    EXPECT_FLOAT_EQ(scene->slyBar->getPercent(), 100);
    EXPECT_TRUE(scene->slyCharged);
    EXPECT_TRUE(scene->slyButton->isEnabled());

    tap(scene->slyButton);
    EXPECT_FALSE(scene->slyButton->isEnabled());
    EXPECT_EQ(scene->slyBar->getPercent(), 0);
    EXPECT_EQ(gs->wheelCharge, 0);
    EXPECT_FALSE(scene->hand->isVisible());
    ASSERT_TRUE(wheelOpen());
    // The wheel is found by its type among the scene's direct children, which also shows that it
    // was attached to the scene itself.
    Slyder* wheel = nullptr;
    for (eng::Node* c : scene->getChildren())
        if (auto* w = dynamic_cast<Slyder*>(c)) wheel = w;
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->isFree());
    EXPECT_EQ(wheel->getLocalZOrder(), levelPlaySly::kWheelZ);
    ASSERT_NE(mask(), nullptr);
    EXPECT_EQ(mask()->getLocalZOrder(), levelPlaySly::kMaskZ);
    EXPECT_EQ(mask()->getOpacity(), 175);
    advance(14);
    // The spin is not seeded here, so any gift kind above 0 is accepted.
    EXPECT_GT(gs->giftKind, 0);
}

TEST_F(WheelButtonTest, ResumSlyEnablesTheDisabledButton) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startUncharged(4));
    // A step with no charge and no video has to leave the button off, which proves that the event
    // below is what turns it on.
    playOneStep();
    EXPECT_FALSE(scene->slyButton->isEnabled()) << "stays disabled without charge or video";
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("resumSly");
    EXPECT_TRUE(GameState::instance()->wheelVideoReady);
    EXPECT_TRUE(scene->slyButton->isEnabled());
    EXPECT_FALSE(scene->slyCharged) << "a video opens the wheel, it does not charge it";
}

TEST_F(WheelButtonTest, ReadyVideoEnablesTheButtonAtTheNextTouchEnd) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startUncharged(4));
    // Sets only the flag, without the "resumSly" event, so the button can change only when the
    // step's check reads it.
    GameState::instance()->wheelVideoReady = true;
    playOneStep();
    EXPECT_TRUE(scene->slyButton->isEnabled());
}

TEST_F(WheelButtonTest, NoFreeTwoByTwoDisablesTheButton) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    ASSERT_TRUE(startCharged(2));
    ASSERT_TRUE(scene->slyButton->isEnabled());
    // Calls the rule directly, without a move, so the board is exactly what the test laid out.
    levelPlayScene::hooks().checkSlyCanUse(*scene);
    EXPECT_TRUE(scene->slyButton->isEnabled()) << "the board has room for a gift";
    // The side comes from the cell count of a square board, for example 64 cells give 8.
    const int n = static_cast<int>(std::sqrt(static_cast<double>(model().cells.size())));
    // Filling the cells with an even row and column sum makes a checkerboard. Each 2x2 square then
    // holds two filled cells, such as (0,0) and (1,1), so no free one remains although half the
    // board is empty.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if ((r + c) % 2 == 0) occupy(r, c);
    levelPlayScene::hooks().checkSlyCanUse(*scene);
    EXPECT_FALSE(scene->slyButton->isEnabled());
}

TEST_F(WheelButtonTest, MilestoneStartsAreReportedOnce) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    eng::JavaBridge::registry()->calls.clear();
    eng::Settings::instance().setInt("levelBest", 20);
    ASSERT_TRUE(start(10));
    ASSERT_TRUE(start(10));
    ASSERT_TRUE(start(11));
    ASSERT_TRUE(start(1));
    // Read once after all four starts, so the second start of level 10 would show up as a count of
    // 2.
    const auto events = firebaseEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "First_Start10"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "First_Start11"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "First_Start1"), 1);
    EXPECT_TRUE(eng::Settings::instance().getBool("Up10_start"));
}

} // namespace
} // namespace test

namespace test {
namespace {

// Calls the end handler directly instead of winning the level. The runs 10, 10, 11 must report 1,
// 0 and 0 events.
TEST_F(WheelButtonTest, MilestoneEndsAreReportedOnceOnSuccess) {
    if (!haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    eng::Settings::instance().setInt("levelBest", 20);
    bool ended10 = false;
    for (int level : {10, 10, 11}) {
        ASSERT_TRUE(start(level));
        // Cleared after the start and before the end call, so each count belongs to this round
        // only.
        eng::JavaBridge::registry()->calls.clear();
        levelPlaySly::udFuncEnd(*scene);
        const auto events = firebaseEvents();
        const std::string wanted = "First_end" + std::to_string(level);
        EXPECT_EQ(std::count(events.begin(), events.end(), wanted), level == 10 && !ended10 ? 1 : 0) << level;
        if (level == 10) ended10 = true;
    }
    EXPECT_TRUE(eng::Settings::instance().getBool("Up10_end"));
    // Level 11 is no milestone, so not even a false value may be stored for it.
    EXPECT_FALSE(eng::Settings::instance().has("Up11_end"));
}

} // namespace
} // namespace test
