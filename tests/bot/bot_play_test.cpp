// The player bot on the real game: its reading of the rules agrees with
// what the game does after each of its drops, it wins the first levels and
// boss levels, and it lasts on an open board far longer than a casual
// player.

#include "CampaignRunner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

std::string resourcesDir() { return std::string(GAME_SOURCE_DIR) + "/Resources/"; }

class BotPlay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runner.start(resourcesDir(), dir.path() + "/data")); }
    void TearDown() override { runner.stop(); }
    test::TempDir dir;
    bot::CampaignRunner runner;
};

std::string show(const bot::BotBoard& b) {
    std::ostringstream out;
    for (int r = b.size() - 1; r >= 0; --r) {
        for (int c = 0; c < b.size(); ++c) out << ' ' << b.kind(b.index(r, c));
        out << '\n';
    }
    return out.str();
}

// A changing tile turns to a face drawn at random after every placement.
int face(int kind) { return kind >= kTileChangeA && kind <= kTileChangeNew ? kTileChangeA : kind; }

TEST_F(BotPlay, ItsReadingOfTheRulesAgreesWithTheGame) {
    // Levels with ice, ducks, candy, lightning, bombs and locks, changing
    // tiles, crystals, a boss.
    bot::PlayerBot::Options options;
    options.useWheel = false; // missiles pick their targets at random
    int checked = 0, differing = 0;
    std::string first;
    for (int level : {13, 24, 31, 36, 45, 55, 60, 77}) {
        bot::PlayerBot::PredictionCheck check = [&](const bot::BotBoard& expected, const bot::BotBoard& actual) {
            ++checked;
            bool same = expected.size() == actual.size();
            for (int i = 0; same && i < expected.size() * expected.size(); ++i)
                same = face(expected.kind(i)) == face(actual.kind(i));
            if (same) return;
            ++differing;
            if (first.empty())
                first = "level " + std::to_string(level) + "\nexpected\n" + show(expected) + "game\n" + show(actual);
        };
        runner.play(level, bot::attemptSeed(1, level, 0), options, nullptr, check);
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(differing, 0) << first;
}

TEST_F(BotPlay, WinsTheFirstLevelsAndBossLevels) {
    const bot::PlayerBot::Options options;
    for (int level : {1, 2, 5, 10, 20}) {
        const bot::Outcome o = runner.play(level, bot::attemptSeed(1, level, 0), options);
        EXPECT_EQ(o.result, "success") << "level " << level << ": " << o.toJson();
    }
}

TEST_F(BotPlay, LastsOnAnOpenBoard) {
    // A score goal out of reach on an empty 8 x 8 board: the level lasts as
    // long as the bot finds room. A casual player lays about a hundred pieces.
    runner.setEntry(R"({"levelName":"9","missionType":"1","missionScore":"1000000","specialShape":1,)"
                    R"("levelInfo":[],"missionTask":[],"baseRate":{}})");
    const bot::PlayerBot::Options options;
    std::vector<int> moves;
    for (int k = 0; k < 6; ++k) moves.push_back(runner.play(9, bot::attemptSeed(7, 9, k), options).moves);
    std::sort(moves.begin(), moves.end());
    EXPECT_GE(moves[moves.size() / 2], 150) << "median of " << moves.size();
}

} // namespace
