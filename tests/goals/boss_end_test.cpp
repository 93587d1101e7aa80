// The end of a boss level in the play scene: beaten bosses break apart two
// seconds after the hit that beat them (and the phonograph falls silent),
// and giving up takes every boss off the greyed board.
#include "goals/GoalsFixture.h"

#include "engine/base/Events.h"
#include "play/TerisBoard.h"
#include "play/bossSp.h"

#include <algorithm>

namespace test {
namespace {

class BossEndTest : public GoalsTest {
protected:
    void SetUp() override {
        GoalsTest::SetUp();
        bossSp::installHooks();
    }
    // Level 120: a pig and a phonograph.
    bool startBossLevel() {
        if (!start(120)) return false;
        return gs().missionType == 5 && gs().bossSprites.size() == 2;
    }
    int bossViewsOnTheBoard() const {
        int n = 0;
        for (eng::Node* c : scene->board->getChildren()) n += dynamic_cast<bossSp*>(c) != nullptr;
        return n;
    }
    int played(const std::string& name) const {
        const auto all = sounds();
        return int(std::count(all.begin(), all.end(), name));
    }
};

TEST_F(BossEndTest, BeatenBossesBreakApartAndFallSilent) {
    ASSERT_TRUE(startBossLevel());
    const std::vector<bossSp*> bosses = gs().bossSprites;
    gs().bossHits = gs().bossHpTotal;
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("getScore");
    advance(1.9);
    for (bossSp* b : bosses) EXPECT_FALSE(b->isBroken()) << "the last coin's count shows first";
    advance(0.2);
    for (bossSp* b : bosses) EXPECT_TRUE(b->isBroken());
    advance(4);
    EXPECT_EQ(bossViewsOnTheBoard(), 0);
    EXPECT_TRUE(gs().bossSprites.empty());
    clearSounds();
    advance(25); // longer than the phonograph's 19 s loop
    EXPECT_EQ(played("liushengjiRota.mp3"), 0);
}

TEST_F(BossEndTest, GivingUpTakesTheBossesOffTheBoard) {
    ASSERT_TRUE(startBossLevel());
    eng::Node* panel = fail();
    tap(button(panel, "Button_5"));
    advance(0.45);
    EXPECT_EQ(bossViewsOnTheBoard(), 2);
    advance(0.1);
    EXPECT_EQ(bossViewsOnTheBoard(), 0);
    EXPECT_TRUE(gs().bossSprites.empty());
}

} // namespace
} // namespace test
