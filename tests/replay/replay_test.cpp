// Replays on the real game: the recorded fixtures end with their recorded
// state, and attempts played one after another in one process (started
// from the home screen and from the success screen, with a trip to the
// background, left through the back button) each replay alone to the
// state they were recorded with.

#include "CampaignRunner.h"
#include "DesktopHost.h"
#include "PlayerBot.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "engine/ui/Button.h"
#include "levels/chooseScene.h"
#include "levels/LevelData.h"
#include "play/levelPlayScene.h"
#include "replay/Attempt.h"
#include "replay/AttemptRecorder.h"
#include "replay/AttemptStage.h"
#include "replay/Replayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string resourcesDir() { return std::string(GAME_SOURCE_DIR) + "/Resources/"; }
std::string fixturesDir() { return std::string(GAME_SOURCE_DIR) + "/tests/replay/fixtures"; }

// Replays one attempt file on a fresh host; the state it ends with.
struct Replayed {
    std::string result, hash, text;
};
Replayed replayFile(const std::string& path, std::string& error) {
    desktop::DesktopHost host;
    desktop::Options o;
    o.resources = resourcesDir();
    o.replay = path;
    Replayed r;
    if (!host.startReplay(o, error)) return r;
    host.runReplay();
    r.result = host.replayer()->result();
    r.hash = host.replayer()->hash();
    r.text = host.replayer()->stateText();
    host.stop();
    return r;
}

TEST(Replay, FixturesEndWithTheirRecordedState) {
    std::vector<std::string> names = eng::Files::listDirectory(fixturesDir());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    std::vector<std::string> results;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = fixturesDir() + "/" + name;
        replay::Attempt recorded;
        std::string error;
        ASSERT_TRUE(replay::loadAttempt(path, recorded, error)) << error;
        const Replayed r = replayFile(path, error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(r.result, recorded.result);
        EXPECT_EQ(r.hash, recorded.hash) << "after a change of the rules, record the fixtures again with "
                                            "tools/bot/record-fixtures.sh; the state now:\n"
                                         << r.text;
        results.push_back(recorded.result);
    }
    EXPECT_NE(std::find(results.begin(), results.end(), "success"), results.end());
    EXPECT_NE(std::find(results.begin(), results.end(), "failure"), results.end());
}

TEST(Replay, AnAttemptFromAnotherLevelDataIsPlayedOnItsOwnEntry) {
    // The fixture's entry, changed: the replay plays the level the attempt
    // carries, not the packaged one.
    test::TempDir dir;
    replay::Attempt a;
    std::string error;
    ASSERT_TRUE(replay::loadAttempt(fixturesDir() + "/level010-boss.json", a, error)) << error;
    const size_t at = a.entry.find("\"bossHp\":\"");
    ASSERT_NE(at, std::string::npos);
    const std::string hp = "9" + a.entry.substr(at + 10, a.entry.find('"', at + 10) - (at + 10));
    a.entry.insert(at + 10, "9"); // many more hits to land: the boss survives the attempt
    // A player who has gone further: the level data must serve up to there.
    for (eng::Settings::Entry& e : a.settings)
        if (e.key == "levelBest") e.integer = 150;
    const std::string path = dir.path() + "/changed.json";
    ASSERT_TRUE(eng::Files::writeFile(path, a.toJson()));
    const Replayed r = replayFile(path, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_NE(r.result, "success");
    EXPECT_NE(r.text.find("bosses: " + hp + " "), std::string::npos) << r.text;
}

TEST(Replay, AnAttemptFarIntoTheCampaignWritesItsEntryOnce) {
    // The level copy a replay writes holds the entry at the attempt's level
    // and the smallest level object everywhere else: copies of the entry at
    // every level made it the entry's size times the level.
    test::TempDir dir;
    replay::Attempt a;
    std::string error;
    ASSERT_TRUE(replay::loadAttempt(fixturesDir() + "/level010-boss.json", a, error)) << error;
    a.level = 20000;
    const std::string path = dir.path() + "/far.json";
    ASSERT_TRUE(eng::Files::writeFile(path, a.toJson()));
    desktop::DesktopHost host;
    desktop::Options o;
    o.resources = resourcesDir();
    o.replay = path;
    ASSERT_TRUE(host.startReplay(o, error)) << error;
    const std::string copy = eng::Files::instance().readText(LevelData::downloadedPath());
    EXPECT_LT(copy.size(), a.entry.size() + 30u * 20001) << "one copy of the entry, small level objects around it";
    EXPECT_EQ(replay::levelEntryText(a.level), a.entry);
    EXPECT_EQ(replay::levelEntryText(a.level - 1), "{\"levelName\":\"19999\"}");
    host.runReplay();
    host.stop();
}

class RecordedPlay : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::Options o;
        o.resources = resourcesDir();
        o.echoAnalytics = false;
        ASSERT_TRUE(host.startBare(o, dir.path() + "/data"));
        host.recordAttempts([this](const replay::Attempt& a) { attempts.push_back(a); });
        host.recorder()->setSeedSource([](int level) { return uint32_t(level); });
        eng::Settings::instance().setInt("levelBest", 1);
    }
    void TearDown() override { host.stop(); }

    // Frames with the bot until `done` or the frame budget runs out.
    template <class Done> bool run(bot::PlayerBot& player, int frames, Done done) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            player.beforeFrame();
            host.frame(1.0f / 60.0f);
        }
        return done();
    }

    test::TempDir dir;
    desktop::DesktopHost host;
    std::vector<replay::Attempt> attempts;
};

TEST_F(RecordedPlay, AttemptsPlayedOneAfterAnotherEachReplayAlone) {
    bot::PlayerBot::Options options;
    options.nextAfterSuccess = true;
    bot::PlayerBot player([this](eng::TouchPhase p, int id, const eng::Vec2& at) { host.touch(p, id, at); }, options);

    // The home screen's play button starts level 1 a moment later, from
    // the scheduler.
    eng::Director::instance()->runWithScene(chooseScene::create());
    host.frame(1.0f / 60.0f);
    auto* home = dynamic_cast<chooseScene*>(eng::Director::instance()->getRunningScene());
    ASSERT_TRUE(home && home->playButton());
    const eng::Rect bb = home->playButton()->getBoundingBox();
    const eng::Vec2 at = home->playButton()->getParent()->convertToWorldSpace(eng::Vec2(bb.midX(), bb.midY()));
    host.touch(eng::TouchPhase::Began, 0, at);
    host.touch(eng::TouchPhase::Ended, 0, at);

    // Level 1 (the guidance and the first wheel) and level 2, whose start
    // the success screen's next button makes.
    ASSERT_TRUE(run(player, 20000, [&] { return attempts.size() == 2; }));
    // Into the background and back in the middle of level 3's attempt.
    auto onLevel3 = [&](int drops) {
        return host.recorder()->recording() && host.recorder()->current().level == 3 && player.drops() >= drops;
    };
    ASSERT_TRUE(run(player, 1200, [&] { return onLevel3(3); }));
    host.background();
    for (int i = 0; i < 30; ++i) host.frame(1.0f / 60.0f);
    host.foreground();
    ASSERT_TRUE(run(player, 600, [&] { return onLevel3(5); }));
    ASSERT_EQ(attempts.size(), 2u);
    // Then the player leaves through the back button.
    auto* scene = dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
    ASSERT_TRUE(scene && scene->backButton);
    // (once a wheel the bot may have spun has handed over its gift)
    for (int i = 0; i < 900 && scene->getChildByName("mask"); ++i) host.frame(1.0f / 60.0f);
    const eng::Rect back = scene->backButton->getBoundingBox();
    const eng::Vec2 backAt = scene->backButton->getParent()->convertToWorldSpace(eng::Vec2(back.midX(), back.midY()));
    host.touch(eng::TouchPhase::Began, 0, backAt);
    host.touch(eng::TouchPhase::Ended, 0, backAt);
    host.frame(1.0f / 60.0f);
    ASSERT_EQ(attempts.size(), 3u);

    EXPECT_EQ(attempts[0].startPhase, replay::StartPhase::Scheduler);
    EXPECT_EQ(attempts[0].result, "success");
    EXPECT_EQ(attempts[1].level, 2);
    EXPECT_EQ(attempts[2].level, 3);
    EXPECT_EQ(attempts[2].result, "left");
    EXPECT_TRUE(std::any_of(attempts[2].events.begin(), attempts[2].events.end(),
                            [](const replay::AttemptEvent& e) { return e.kind == replay::AttemptEvent::Foreground; }));
    host.stop();

    for (size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE("attempt " + std::to_string(i) + " at level " + std::to_string(attempts[i].level));
        const std::string path = dir.path() + "/a" + std::to_string(i) + ".json";
        ASSERT_TRUE(eng::Files::writeFile(path, attempts[i].toJson()));
        std::string error;
        const Replayed r = replayFile(path, error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(r.hash, attempts[i].hash) << r.text;
    }
}

} // namespace
