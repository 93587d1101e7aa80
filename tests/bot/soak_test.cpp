// The soak's short version: the player bot plays level after level on the
// whole desktop host, from the launch through the home screen, the map,
// wins, retries and give-ups, and what the engine holds stays bounded. The
// long run (10,000 levels, under the sanitizers too) is a command:
// tools/bot/README.md.

#include "Soak.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(Soak, TheWholeHostPlaysLevelAfterLevelWithoutPilingUp) {
    test::TempDir dir;
    bot::Soak soak;
    ASSERT_TRUE(soak.start(std::string(GAME_SOURCE_DIR) + "/Resources/", dir.path() + "/data"));
    std::vector<bot::SoakFigures> seen;
    const bool progressed = soak.run(40, 10, [&](const bot::SoakFigures& f) { seen.push_back(f); });
    soak.stop();
    ASSERT_TRUE(progressed);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_GE(seen.back().wins, 20) << seen.back().toJson();
    for (const bot::SoakFigures& f : seen) {
        SCOPED_TRACE(f.toJson());
        EXPECT_LT(f.schedulerEntries, 200u);
        EXPECT_LT(f.runningActions, 1000u);
        EXPECT_LT(f.sceneNodes, 1000u);
    }
}

} // namespace
