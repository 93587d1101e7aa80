// The success and failure screens in a running level: the next level is
// handed over through level loading, continue by rewarded video (here with
// no video unit, which grants the reward at once) as often as the player
// likes, retry, and the give-up sequence with its grey-out and one report.
#include "goals/GoalsFixture.h"

#include "board/TerisBoardModel.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "levels/LevelData.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "levels/ScreenKit.h"
#include "levels/levelLayer.h"
#include "play/TerisBoard.h"
#include "play/TerisTile.h"
#include "play/levelPlaySly.h"

#include <algorithm>

namespace test {
namespace {

int count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

// Adds a record of the levels handed over: level loading makes its play scene through a
// replaceable factory, and the one installed here notes the level number. Tests clear the list
// after start() so that only later hand-overs count.
class ResultTest : public GoalsTest {
protected:
    void SetUp() override {
        GoalsTest::SetUp();
        // The lambda holds this fixture's address, so it must not outlive the test; TearDown
        // replaces it with one that captures nothing.
        levelLayer::setPlaySceneFactory([this]() -> eng::Scene* {
            levelPlayScene* s = levelPlayScene::create();
            // The number is noted only when the scene was really created, so a failed creation
            // does not pass for a hand-over.
            if (s) handedOver.push_back(GameState::instance()->nowLevel);
            return s;
        });
    }
    void TearDown() override {
        levelLayer::setPlaySceneFactory([]() -> eng::Scene* { return levelPlayScene::create(); });
        GoalsTest::TearDown();
    }
    // Meets a score goal with 10 of 10 points. As this is not a boss level, the success panel
    // exists as soon as the call returns.
    void win() {
        gs().missionType = 1;
        gs().missionScore = 10;
        gs().collectCount = 10;
        scene->checkLevelSuccess();
    }
    // Null when another kind of scene is running, such as the level map. The scene member is not
    // updated by a scene change, so it still names the level the test started.
    levelPlayScene* running() {
        return dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
    }
    // Compares frame pointers with the cached grey picture, not pixels. An empty cell gives false,
    // so a test has to occupy the cell first.
    bool greyed(int row, int col) {
        TerisTile* t = scene->board->tileAt(row, col);
        return t && t->getSpriteFrame() ==
                        eng::SpriteFrameCache::instance().getSpriteFrameByName(TerisTile::kGreyPicture);
    }
    // The panel's whole box lies above the visible screen.
    static bool offScreen(eng::Node* panel) {
        // The box is in the parent's space and its origin is the lower left corner. Once that
        // corner is at or above the top of the visible area, the rest of the box is too.
        const eng::Rect b = panel->getBoundingBox();
        const eng::Vec2 bottom = panel->getParent()->convertToWorldSpace(b.origin);
        const eng::Director* d = eng::Director::instance();
        return bottom.y >= d->getVisibleOrigin().y + d->getVisibleSize().height;
    }
    std::vector<int> handedOver;
};

TEST_F(ResultTest, SuccessPanelArrivesAfterTwoSecondsAndNextStartsTheNextLevel) {
    ASSERT_TRUE(start(3));
    handedOver.clear();
    win();
    eng::Node* panel = child(result::kSuccessName);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 20);
    EXPECT_FALSE(panel->getChildByName("btnNext_0")->isVisible());
    const eng::Vec2 centre = screenkit::visibleCentre();
    EXPECT_TRUE(offScreen(panel)) << "nothing of the panel shows before it moves in";
    // The panel waits 2 s and then moves for 0.4 s: at 1.95 s it must still be outside, at 2.45 s
    // it must be at rest in the centre.
    advance(1.95);
    EXPECT_TRUE(offScreen(panel));
    advance(0.4 + 0.1);
    EXPECT_NEAR(panel->getPosition().y, centre.y, 0.5);
    EXPECT_EQ(child(result::kSwallowName)->getOpacity(), 175);

    tap(button(panel, "btnNext"));
    advance(0.45);
    EXPECT_EQ(child(result::kSwallowName), nullptr);
    // The panel leaves first; level loading hands over the next scene only afterwards, within the
    // 3.5 s that follow.
    EXPECT_TRUE(handedOver.empty());
    advance(2.0 + 1.5);
    ASSERT_EQ(handedOver, std::vector<int>{4});
    EXPECT_EQ(gs().nowLevel, 4);
    // The new scene has been created by now, but the running scene is checked one frame later,
    // when the director has switched.
    advance(1.0 / 60);
    EXPECT_NE(running(), scene);
    EXPECT_NE(running(), nullptr);
}

TEST_F(ResultTest, NextLevelStartsWithItsOwnTray) {
    ASSERT_TRUE(start(6));
    // Two pieces left in the tray, of a shape no level offers.
    const TerisCells odd = shape({{0, 0}, {2, 0}});
    // The dot goes in the third slot and is the piece dropped, so the two odd pieces remain when
    // the level is won.
    setTray(odd, odd, kDot);
    dropAt(2, 0, 0);
    settle();
    win();
    advance(2.5);
    tap(button(child(result::kSuccessName), "btnNext"));
    // Adds up the panel's way out, the two steps of level loading and one frame for the scene
    // change.
    advance(0.4 + 2.0 + 1.5 + 1.0 / 60);
    levelPlayScene* next = running();
    ASSERT_TRUE(next && next != scene);
    // The fixture's helpers work on this member, so it has to follow to the new level before the
    // test goes on.
    scene = next;
    advance(3.5); // the goal banner passes and the tray is drawn
    for (int i = 0; i < TerisChoiceModel::kSlotCount; ++i) {
        const TerisShapeDefine* piece = TerisChoiceModel::choiceModel()->choiceAt(i);
        EXPECT_TRUE(piece && piece->cells != odd) << "slot " << i << " kept a piece of level 6";
    }
}

TEST_F(ResultTest, NextAfterTheLastRealLevelLeavesForTheMap) {
    // Three levels, then placeholders (the last entry never starts anyway),
    // as a downloaded copy newer than the packaged one.
    std::string levels = "{\"Version\":9000,\"levelData\":[";
    for (int i = 1; i <= 5; ++i) {
        if (i > 1) levels += ",";
        levels += "{\"levelName\":\"" + (i <= 3 ? std::to_string(i) : std::string("TODO")) +
                  "\",\"missionType\":\"1\",\"missionScore\":\"10\",\"levelInfo\":[]}";
    }
    ASSERT_TRUE(eng::Files::writeFile(LevelData::downloadedPath(), levels + "]}"));
    // The same number as the Version in the file just written.
    eng::Settings::instance().setInt("jsonVersion", 9000);
    eng::Settings::instance().setInt("levelBest", 3);
    // Levels read earlier would otherwise stay in use and the new file would go unnoticed.
    LevelData::clearCache();
    ASSERT_TRUE(start(3));
    handedOver.clear();
    win();
    // levelBest goes from 3 to 4 although entry 4 is a placeholder that cannot be played.
    EXPECT_EQ(eng::Settings::instance().getInt("levelBest"), 4) << "the last level counts as done";
    advance(2.5);
    // Empties the record so that the click of the tap below is the only sound expected.
    clearSounds();
    tap(button(child(result::kSuccessName), "btnNext"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"anjian.mp3"});
    advance(0.4 + 2.0 + 1.5 + 1.0 / 60);
    EXPECT_TRUE(handedOver.empty()) << "no placeholder starts";
    auto* map = dynamic_cast<levelLayer*>(eng::Director::instance()->getRunningScene());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(gs().nowLevel, 3);
    ASSERT_NE(map->marker(), nullptr);
    EXPECT_EQ(count(sounds(), "anjian.mp3"), 1) << "one click for one tap";
}

TEST_F(ResultTest, ContinueWithoutAVideoUnitRewardsAtOnceAsOftenAsThePlayerLikes) {
    ASSERT_TRUE(start(2));
    occupy(0, 0);
    // The counters must equal the round number, so each continue adds exactly one video and one
    // life, and no round is refused.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        eng::Node* panel = fail();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getLocalZOrder(), 21);
        tap(button(panel, "btnNext_0"));
        EXPECT_EQ(gs().videoCount, round);
        // The video is counted at the tap itself, the life only with the continue. Checks at 0.15
        // s and 0.25 s bracket the 0.2 s between them.
        advance(0.15);
        EXPECT_NE(child(result::kFailName), nullptr) << "the continue follows 0.2 s after the reward";
        advance(0.1);
        EXPECT_EQ(child(result::kFailName), nullptr);
        EXPECT_EQ(child(result::kMaskName), nullptr);
        EXPECT_EQ(gs().lifeCount, round);
        EXPECT_FALSE(scene->levelOver);
        EXPECT_FALSE(scene->touchLock);
        EXPECT_TRUE(gs().easyShapeMode);
        EXPECT_TRUE(occupied(0, 0)) << "the board is left as it was";
        advance(1.5);
    }
    // Three failures were shown but none was given up, so nothing is reported as failed.
    EXPECT_TRUE(reports("cp_fail").empty());
}

TEST_F(ResultTest, FailureScreenAndContinueVideoDisableTheWheelButton) {
    levelPlaySly::installSlyHooks();
    ASSERT_TRUE(start(2));
    ASSERT_NE(scene->slyButton, nullptr);
    // Switched on by hand so that the disabled state seen next can only come from the failure
    // screen. The same is done again before the tap to test the continue on its own.
    scene->slyButton->setEnabled(true);
    eng::Node* panel = fail();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(scene->slyButton->isEnabled());
    scene->slyButton->setEnabled(true);
    tap(button(panel, "btnNext_0"));
    EXPECT_FALSE(scene->slyButton->isEnabled());
}

TEST_F(ResultTest, ContinueButtonPulsesAfterOneSecondAndButtonsGrowIn) {
    ASSERT_TRUE(start(2));
    scene->levelOver = true;
    // Calls the hook directly, with no time passing, so that the buttons can be seen at scale 0
    // before they grow.
    levelPlayScene::hooks().gameOverUI(*scene);
    eng::Node* panel = child(result::kFailName);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(button(panel, "btnNext_0")->getScale(), 0);
    EXPECT_EQ(button(panel, "btnNext")->getScale(), 0);
    // Checks at 0.9 s and 1.1 s bracket the start of the pulse at 1 s; by the first the retry
    // button has reached full size.
    advance(0.9);
    EXPECT_FLOAT_EQ(button(panel, "btnNext")->getScale(), 1);
    EXPECT_EQ(button(panel, "btnNext_0")->getActionByTag(result::kPulseTag), nullptr);
    advance(0.2);
    EXPECT_NE(button(panel, "btnNext_0")->getActionByTag(result::kPulseTag), nullptr);
}

TEST_F(ResultTest, RetryReportsAndStartsTheSameLevelAgain) {
    ASSERT_TRUE(start(2));
    handedOver.clear();
    eng::Node* panel = fail();
    tap(button(panel, "btnNext"));
    // The second tap comes before any time has passed and must neither report nor start the level
    // again.
    tap(button(panel, "btnNext"));
    EXPECT_EQ(reports("cp_retry").size(), 1u);
    EXPECT_EQ(reports("cp_retry")[0], (std::vector<std::string>{"cp_retry", "cp_num", "2"}));
    EXPECT_EQ(handedOver, std::vector<int>{2});
}

TEST_F(ResultTest, GiveUpGreysTheBoardAfterHalfASecondThenReportsOnceAndLeaves) {
    ASSERT_TRUE(start(2));
    occupy(2, 3);
    advance(1.0 / 60);
    eng::Node* panel = fail();
    eng::Button* giveUp = button(panel, "Button_5");
    tap(giveUp);
    tap(giveUp); // a second tap changes nothing
    EXPECT_FALSE(button(panel, "btnNext_0")->isVisible());
    EXPECT_FALSE(button(panel, "btnNext")->isVisible());
    // The times add up from the tap: still in colour at 0.45 s, grey at 0.55 s, panel gone at 0.65
    // s, and the report sent by 1.55 s.
    advance(0.45);
    EXPECT_FALSE(greyed(2, 3));
    advance(0.1);
    EXPECT_TRUE(greyed(2, 3));
    EXPECT_TRUE(reports("cp_fail").empty());
    advance(0.1);
    EXPECT_EQ(child(result::kFailName), nullptr) << "the panel has gone up and removed itself";
    advance(0.9);
    ASSERT_EQ(reports("cp_fail").size(), 1u);
    // The same length as the cp_success list: the call name and eight pairs.
    EXPECT_EQ(reports("cp_fail")[0].size(), 17u);
    advance(1.0 / 60);
    EXPECT_NE(dynamic_cast<levelLayer*>(eng::Director::instance()->getRunningScene()), nullptr);
    // Leaves time for a late second report, for instance from the second tap.
    advance(3);
    EXPECT_EQ(reports("cp_fail").size(), 1u);
}

TEST_F(ResultTest, ResultPanelMarksOnlyTheUnmetParts) {
    ASSERT_TRUE(start(2));
    GameState& g = gs();
    g.missionType = 3;
    g.missionScore = 100;
    // 120 of 100 points meets the score part while the task still has 2 left, so the two marks
    // must use different textures.
    g.collectCount = 120;
    g.taskType1 = 3;
    g.taskLeft1 = 2;
    eng::Node* panel = fail();
    auto* met = panel->getChildByName<eng::Sprite>("x2dui2");
    auto* unmet = panel->getChildByName<eng::Sprite>("x2dui1");
    ASSERT_TRUE(met && unmet);
    EXPECT_TRUE(met->isVisible() && unmet->isVisible());
    EXPECT_NE(met->getTexture(), unmet->getTexture());
    // The panel shows the bare target, unlike the goal bar, which adds the collected points.
    EXPECT_EQ(panel->getChildByName<eng::Label>("x2ScoreTex")->getString(), "100");
}

TEST_F(ResultTest, TwoBombTasksMarkOnlyTheFirstLogo) {
    ASSERT_TRUE(start(2));
    GameState& g = gs();
    g.missionType = 4;
    // Both tasks have the same type, yet only the first logo gets the bomb mark. The counts
    // differ, 0 and 3 left, so that one task is met and the other is not.
    g.taskType1 = 25;
    g.taskType2 = 25;
    g.taskLeft1 = 0;
    g.taskLeft2 = 3;
    eng::Node* panel = fail();
    EXPECT_NE(panel->getChildByName("x3Logo")->getChildByName(goals::kBombMarkName), nullptr);
    EXPECT_EQ(panel->getChildByName("x3Logo1")->getChildByName(goals::kBombMarkName), nullptr);
    auto* met = panel->getChildByName<eng::Sprite>("x3dui1");
    auto* unmet = panel->getChildByName<eng::Sprite>("x3dui2");
    EXPECT_NE(met->getTexture(), unmet->getTexture());
}

TEST_F(ResultTest, BossLevelPanelArrivesAfterFourSeconds) {
    ASSERT_TRUE(start(2));
    GameState& g = gs();
    g.missionType = 5;
    g.bossHpTotal = 3;
    g.bossHits = 3;
    scene->checkLevelSuccess();
    advance(1.05); // the success screen follows the boss's defeat by 1 s
    eng::Node* panel = child(result::kSuccessName);
    ASSERT_NE(panel, nullptr);
    const eng::Vec2 centre = screenkit::visibleCentre();
    // The panel is about 0.05 s old here. It is still outside at 3.95 s and centred at 4.5 s,
    // which fits a wait of 4 s, twice that of other levels, and a move of 0.4 s.
    advance(3.9);
    EXPECT_TRUE(offScreen(panel));
    advance(0.55);
    EXPECT_NEAR(panel->getPosition().y, centre.y, 0.5);
}

} // namespace
} // namespace test
