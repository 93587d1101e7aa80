// The goal rules, the success test in a running level (each goal kind
// succeeds exactly when its counters say so, only once), "levelBest"
// bookkeeping and the goal bar's labels.
#include "goals/GoalsFixture.h"

#include "play/TerisBoard.h"

#include "engine/base/Settings.h"
#include "engine/scene/Label.h"

namespace test {
namespace {

// One row pairs the goal counters with the verdict expected for them. apply() copies the seven
// numbers into a GameState, while met stays behind as the expectation and what names the row in
// failure messages.
struct GoalCase {
    const char* what;
    // The rows are filled by position, so the order here is part of the table. score lands in
    // collectCount and need in missionScore, the reverse of the order in which the goal bar prints
    // them.
    int type, score, need, left1, left2, hits, hp;
    bool met;
};
// Other tests pick rows by index, so a row inserted in the middle silently changes what they
// check; add new ones at the end. Kind 2 ignores left2 (0 and 9 left is met), tasks count as done
// at zero or below, and the boss needs hits equal to hp: 5 of 5 is met, 6 of 5 is not.
const GoalCase kGoalCases[] = {
    {"score below", 1, 99, 100, 0, 0, 0, 0, false},
    {"score reached", 1, 100, 100, 5, 5, 0, 0, true},
    {"one task left", 2, 0, 100, 1, 0, 0, 0, false},
    {"task done", 2, 0, 100, 0, 9, 0, 0, true},
    {"task overshot", 2, 0, 100, -3, 0, 0, 0, true},
    {"score and task: task left", 3, 100, 100, 1, 0, 0, 0, false},
    {"score and task: score short", 3, 99, 100, 0, 0, 0, 0, false},
    {"score and task: both", 3, 150, 100, -1, 0, 0, 0, true},
    {"two tasks: second left", 4, 0, 0, 0, 1, 0, 0, false},
    {"two tasks: first left", 4, 0, 0, 2, -1, 0, 0, false},
    {"two tasks: both", 4, 0, 0, 0, -2, 0, 0, true},
    {"boss short", 5, 0, 0, 0, 0, 4, 5, false},
    {"boss broken", 5, 0, 0, 0, 0, 5, 5, true},
    {"boss over-hit waits for the clamp", 5, 0, 0, 0, 0, 6, 5, false},
    {"unknown kind 0", 0, 999, 0, 0, 0, 0, 0, false},
    {"unknown kind 6", 6, 999, 0, 0, 0, 0, 0, false},
};

// Writes all seven counters, so nothing of an earlier row survives in them. Other state, such as
// taskType1 or the attempt counters, is left alone, which lets a test prepare those first.
void apply(GameState& g, const GoalCase& c) {
    g.missionType = c.type;
    g.collectCount = c.score;
    g.missionScore = c.need;
    g.taskLeft1 = c.left1;
    g.taskLeft2 = c.left2;
    g.bossHits = c.hits;
    g.bossHpTotal = c.hp;
}

TEST(GoalRules, EachKindSucceedsExactlyWhenItsCountersSaySo) {
    // This test runs without the fixture, so it drops the shared GameState itself, here against
    // leftovers and at the end so that its last row does not reach another test.
    GameState::release();
    for (const GoalCase& c : kGoalCases) {
        apply(*GameState::instance(), c);
        EXPECT_EQ(goals::goalMet(*GameState::instance()), c.met) << c.what;
    }
    GameState::release();
}

// Only a win of the level equal to levelBest moves it on: with 4 stored, level 2 changes nothing
// and level 4 gives 5. Repeating the call for 4 then compares with 5 and returns false, so one win
// cannot count twice.
TEST_F(GoalsTest, LevelBestRisesOnlyWhenTheBestLevelIsWon) {
    eng::Settings& s = eng::Settings::instance();
    s.setInt("levelBest", 4);
    EXPECT_FALSE(goals::raiseLevelBest(2));
    EXPECT_EQ(s.getInt("levelBest"), 4);
    EXPECT_TRUE(goals::raiseLevelBest(4));
    EXPECT_EQ(s.getInt("levelBest"), 5);
    EXPECT_FALSE(goals::raiseLevelBest(4)); // a second test of the same win
    EXPECT_EQ(s.getInt("levelBest"), 5);
}

// In a running level: "getScore" with the counters one short leaves the level
// running, with the goal met it is won, levelBest is raised for the best
// level, and further tests open nothing more and report once.
TEST_F(GoalsTest, GetScoreDecidesSuccessOncePerKind) {
    // Each pair takes one goal kind from not met to met by index into the table, for example 99 of
    // 100 points to 100 of 100, or 4 of 5 boss hits to 5 of 5.
    const struct {
        GoalCase shortOf, met;
    } kinds[] = {
        {kGoalCases[0], kGoalCases[1]},  {kGoalCases[2], kGoalCases[4]}, {kGoalCases[6], kGoalCases[7]},
        {kGoalCases[9], kGoalCases[10]}, {kGoalCases[11], kGoalCases[12]},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.met.what);
        ASSERT_TRUE(start(3));
        // Set after start(3) and equal to that level, so the win below must raise it to 4 in each
        // round.
        eng::Settings::instance().setInt("levelBest", 3);
        // Calls recorded in the previous round would otherwise add to the cp_success count below.
        if (auto* reg = eng::JavaBridge::registry()) reg->calls.clear();
        auto* events = eng::Director::instance()->getEventDispatcher();

        apply(gs(), k.shortOf);
        events->dispatchCustomEvent("getScore");
        // One frame passes before the check, so a win decided late would show up as well.
        advance(1.0 / 60);
        EXPECT_FALSE(scene->levelWon);

        apply(gs(), k.met);
        events->dispatchCustomEvent("getScore");
        // No time passes after the event: the win, the touch lock and the new levelBest must all
        // be in place when the dispatch returns.
        EXPECT_TRUE(scene->levelWon);
        EXPECT_TRUE(scene->touchLock);
        EXPECT_EQ(eng::Settings::instance().getInt("levelBest"), 4);
        const bool boss = k.met.type == 5;
        EXPECT_EQ(scene->successShown, !boss) << "a boss level waits 1 s";
        // For the boss, 0.99 s and then 1.01 s in total bracket the 1 s wait. For the other kinds
        // the panel must be there already.
        advance(0.99);
        EXPECT_EQ(child(result::kSuccessName) != nullptr, !boss);
        advance(0.02);
        EXPECT_NE(child(result::kSuccessName), nullptr);

        for (int i = 0; i < 3; ++i) {
            events->dispatchCustomEvent("getScore");
            scene->checkLevelSuccess();
        }
        // Longer than the boss wait, so a second panel or report set off by the six extra tests
        // would have appeared by now.
        advance(1.1);
        EXPECT_EQ(reports("cp_success").size(), 1u);
        EXPECT_EQ(eng::Settings::instance().getInt("levelBest"), 4);
        int panels = 0;
        // Counts by name over the scene's children, because looking up a single child would not
        // reveal a duplicate panel.
        for (eng::Node* n : scene->getChildren()) panels += n->getName() == result::kSuccessName;
        EXPECT_EQ(panels, 1);
    }
}

TEST_F(GoalsTest, ReplayingAnOlderLevelLeavesLevelBest) {
    ASSERT_TRUE(start(2));
    // With 4 stored, winning level 2 still sets levelWon but must not pull the record back to 3.
    eng::Settings::instance().setInt("levelBest", 4);
    apply(gs(), kGoalCases[1]);
    scene->checkLevelSuccess();
    EXPECT_TRUE(scene->levelWon);
    EXPECT_EQ(eng::Settings::instance().getInt("levelBest"), 4);
}

TEST_F(GoalsTest, SuccessReportCarriesTheAttemptCounters) {
    ASSERT_TRUE(start(2));
    // The clock is in milliseconds and levelStartTime in seconds: 1'700'000'100 less 1'700'000'000
    // gives the stay_time of 100.
    eng::Clock::setMillis(1'700'000'100'000);
    eng::Settings::instance().setInt("coinNum", 33);
    GameState& g = gs();
    g.levelStartTime = 1'700'000'000;
    g.elSet = "(s3-1)(s4-9)";
    g.refreshCount = 1;
    g.removeCount = 2;
    g.lifeCount = 3;
    g.videoCount = 4;
    apply(g, kGoalCases[1]);
    scene->checkLevelSuccess();
    const auto sent = reports("cp_success");
    ASSERT_EQ(sent.size(), 1u);
    // The call name comes first, followed by name and value pairs as text. The vectors are
    // compared element by element, so the order of the pairs matters too.
    const std::vector<std::string> want = {"cp_success", "stay_time", "100", "el_set", "(s3-1)(s4-9)",
                                           "cp_num", "2", "refresh", "1", "remove", "2", "life", "3",
                                           "gold", "33", "video", "4"};
    EXPECT_EQ(sent[0], want);
}

// Gives nullptr when the level has no goal bar, and looks the label up afresh on each call, so no
// test holds one across a setLayerTaskUI call.
eng::Label* barLabel(levelPlayScene* s, const char* name) {
    eng::Node* bar = goals::goalBar(*s);
    return bar ? bar->getChildByName<eng::Label>(name) : nullptr;
}

TEST_F(GoalsTest, GoalBarShowsTargetFirstAndClampsTasksAtZero) {
    ASSERT_TRUE(start(2));
    GameState& g = gs();
    g.missionType = 1;
    g.missionScore = 120;
    g.collectCount = 40;
    levelPlayScene::hooks().setLayerTaskUI(*scene);
    ASSERT_NE(barLabel(scene, "x0ScoreTex"), nullptr);
    EXPECT_EQ(barLabel(scene, "x0ScoreTex")->getString(), "120/40");
    EXPECT_TRUE(barLabel(scene, "x0ScoreTex")->isVisible());

    g.missionType = 2;
    g.taskType1 = 3;
    g.taskLeft1 = 2;
    levelPlayScene::hooks().setLayerTaskUI(*scene);
    g.taskLeft1 = -4; // several tiles in one step
    // The win is decided inside this call, while the label text changes only with the next frame.
    levelPlayScene::hooks().updateScore(*scene);
    EXPECT_TRUE(scene->levelWon);
    advance(1.0 / 60); // the task label follows on the next frame
    EXPECT_EQ(barLabel(scene, "x1Tex")->getString(), "0");
    // The zero is written but fully transparent, as the tick now stands for the finished task.
    EXPECT_EQ(barLabel(scene, "x1Tex")->getOpacity(), 0);
    EXPECT_NE(child(goals::kLeftMark), nullptr);
}

TEST_F(GoalsTest, ScoreFirstOnKindThreeMarksTheScoreOnly) {
    ASSERT_TRUE(start(2));
    GameState& g = gs();
    g.missionType = 3;
    g.missionScore = 50;
    g.collectCount = 60;
    g.taskType1 = 3;
    g.taskLeft1 = 2;
    levelPlayScene::hooks().setLayerTaskUI(*scene);
    levelPlayScene::hooks().updateScore(*scene);
    advance(1.0 / 60);
    EXPECT_FALSE(scene->levelWon);
    // The 60 points collected are shown capped at the target of 50. The level stays open because
    // kind 3 also needs the task, which has 2 left.
    EXPECT_EQ(barLabel(scene, "x2ScoreTex")->getString(), "50/50");
    EXPECT_NE(child(goals::kRightMark), nullptr);
    EXPECT_EQ(barLabel(scene, "x2Tex")->getString(), "2");
    g.taskLeft1 = 0;
    levelPlayScene::hooks().updateScore(*scene);
    EXPECT_TRUE(scene->levelWon);
}

TEST_F(GoalsTest, AReachedScoreStaysReadableBesideItsTick) {
    struct Case { int type; const char* label; const char* mark; } cases[] = {
        {1, "x0ScoreTex", goals::kLeftMark}, {3, "x2ScoreTex", goals::kRightMark}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(start(2));
        GameState& g = gs();
        g.missionType = c.type;
        g.missionScore = 240; // the widest target of the campaign
        g.collectCount = 240;
        g.taskType1 = 3;
        // On kind 3 this keeps the level unfinished and gives the task label two digits, so the
        // score has a wide neighbour.
        g.taskLeft1 = 12;
        levelPlayScene::hooks().setLayerTaskUI(*scene);
        levelPlayScene::hooks().updateScore(*scene);
        eng::Label* score = barLabel(scene, c.label);
        eng::Node* tick = child(c.mark);
        ASSERT_TRUE(score && tick);
        EXPECT_EQ(score->getString(), "240/240");
        // Both boxes are taken in world space so that they can be compared whatever the parents of
        // label and tick are. One point of overlap is tolerated below.
        const eng::Rect text = worldBox(score), mark = worldBox(tick);
        EXPECT_GE(mark.minX(), text.maxX() - 1) << "the tick covers the score";
        EXPECT_LE(mark.maxX(), worldBox(goals::goalBar(*scene)->getChildByName("goalSlot")).maxX());
        // Only kind 3 has a task count beside the score; on kind 1 the pointer is null and the
        // check is skipped.
        if (eng::Label* task = c.type == 3 ? barLabel(scene, "x2Tex") : nullptr) {
            EXPECT_GE(text.minX(), worldBox(task).maxX()) << "the score runs into the task count";
        }
        scene->clearAndBackToLevel();
    }
}

TEST_F(GoalsTest, ScoreAndTaskFlightsLandOnTheShownTaskIcon) {
    // Collected tiles of goal kinds 3 and 4 fly to "x3Logo"; on kind 3 the
    // icon shown is "x2Logo".
    ASSERT_TRUE(start(2));
    GameState& g = gs();
    g.missionType = 3;
    g.missionScore = 50;
    g.taskType1 = 3;
    g.taskLeft1 = 4;
    levelPlayScene::hooks().setLayerTaskUI(*scene);
    eng::Node* shown = goals::goalBar(*scene)->getChildByName("x2Logo");
    ASSERT_TRUE(shown && shown->isVisible());
    // A node's position is given in its parent's space, so the parent has to convert it.
    const eng::Vec2 icon = shown->getParent()->convertToWorldSpace(shown->getPosition());
    EXPECT_LT(scene->board->goalIconPosition("x3Logo").distance(icon), 1.0f);
}

TEST_F(GoalsTest, BannerClosesAfterItsRunOrOnATapAndThenFillsTheTray) {
    ASSERT_TRUE(start(2));
    EXPECT_EQ(child(goals::kBannerName), nullptr) << "the level's own banner has gone";
    tray().clearChoice();
    levelPlayScene::hooks().initGoals(*scene);
    ASSERT_NE(child(goals::kBannerName), nullptr);
    // The banner is still there at 2.79 s and gone at 2.84 s, which brackets a run of 2.8 s.
    advance(0.3 + 0.1 + 2.0 + 0.39);
    EXPECT_NE(child(goals::kBannerName), nullptr);
    advance(0.05);
    EXPECT_EQ(child(goals::kBannerName), nullptr);
    EXPECT_EQ(child(goals::kMaskName), nullptr);

    levelPlayScene::hooks().initGoals(*scene);
    advance(0.5);
    tap(static_cast<eng::Button*>(child(goals::kMaskName)));
    // After the tap the banner lasts between 0.39 s and 0.44 s. Untouched it would have had about
    // 2.3 s left, so it is the tap that closes it.
    advance(0.39);
    EXPECT_NE(child(goals::kBannerName), nullptr);
    advance(0.05);
    EXPECT_EQ(child(goals::kBannerName), nullptr);
}

} // namespace
} // namespace test
