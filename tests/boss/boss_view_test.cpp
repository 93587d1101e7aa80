// One boss view: placement over its anchor, the coin and note series of a
// hit, the idle reminder, the tap bounce, and breaking apart.

#include "BossFixture.h"

#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using test::BossFixture;

namespace {

// Frame times (seconds since the start) are read off 1/60 s steps.
constexpr double kFrame = 1.0 / 60;

// Counts exact matches in a cumulative sound log, so a caller can spot new plays by comparing with
// the count it saw last.
int countOf(const std::vector<std::string>& v, const std::string& s) {
    return int(std::count(v.begin(), v.end(), s));
}

// --- placement ---------------------------------------------------------------------------

struct PlaceCase {
    int boardSize;
    float scale;
    // Worked out from half the anchor, 76 / 2 = 38, with N / 2 rounded down: for 9 x 9 at scale 1,
    // dx = -38 + 4 = -34 and dy = 38 - 5 = 33. For 10 x 10 at 0.8, dx = (-38 + 5) x 0.8 = -26.4.
    float dx, dy; // expected offset from the anchor's position
};
// Lets the test framework print a failing case in readable form instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const PlaceCase& c) {
    return o << c.boardSize << "x" << c.boardSize << " scale " << c.scale;
}

class BossPlacementTest : public BossFixture, public ::testing::WithParamInterface<PlaceCase> {};

// An anchor of 76 x 76 at (400, 300). 8 x 8: (-w/2, +h/2) x s; 9 x 9 and
// 10 x 10 move that by N/2 x s to the right and 5 x s down.
TEST_P(BossPlacementTest, StandsAtItsBlockCorner) {
    const PlaceCase c = GetParam();
    // Board size and scale reach create() as global state, not as arguments. Both must be set
    // before the call, since the position is read right after it with no frame in between.
    GameState::instance()->boardSize = c.boardSize;
    g_scaleForContent = c.scale;
    eng::Node* anchor = eng::Node::create();
    anchor->setContentSize(eng::Size(76, 76));
    anchor->setPosition(400, 300);
    scene_->addChild(anchor);
    bossSp* boss = bossSp::create(bossSp::kTypePig, anchor);
    ASSERT_NE(boss, nullptr);
    EXPECT_NEAR(boss->getPositionX(), 400 + c.dx, 1e-3);
    EXPECT_NEAR(boss->getPositionY(), 300 + c.dy, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Boards, BossPlacementTest,
                         ::testing::Values(PlaceCase{8, 1, -38, 38}, PlaceCase{8, 0.8f, -30.4f, 30.4f},
                                           PlaceCase{9, 1, -34, 33}, PlaceCase{10, 1, -33, 33},
                                           PlaceCase{10, 0.8f, -26.4f, 26.4f}));

TEST_F(BossFixture, BadTypeOrNoAnchorMakesNoBoss) {
    eng::Node* anchor = eng::Node::create();
    // 0 and 3 lie just outside the two valid types, 1 (pig) and 2 (phonograph).
    EXPECT_EQ(bossSp::create(0, anchor), nullptr);
    EXPECT_EQ(bossSp::create(3, anchor), nullptr);
    EXPECT_EQ(bossSp::create(bossSp::kTypePig, nullptr), nullptr);
    EXPECT_EQ(bossSp::createOnBoard(board, bossSp::kTypePig, nullptr), nullptr);
    EXPECT_EQ(bossSp::createOnBoard(nullptr, bossSp::kTypePig, anchor), nullptr);
    // A boss whose anchor has no tile view keeps its lines but no view.
    GameState::instance()->bossCells.emplace(eng::Vec2(4, 3), 1);
    // Column 40, row -3 is off the board, so there can be no tile to stand on.
    GameState::instance()->bossCells.emplace(eng::Vec2(40, -3), 2);
    bossSp::buildBosses(board);
    EXPECT_TRUE(GameState::instance()->bossSprites.empty());
    // Two rows are listed per entry, y and y + 1: here 3, 4, -3 and -2.
    EXPECT_EQ(GameState::instance()->bossRows.size(), 4u);
}

// --- damage ------------------------------------------------------------------------------

// When things happen after runBreakAction(3), to the frame.
struct Series {
    // The three lists run in order of occurrence and hold the time of the frame in which the event
    // was first seen, so a time can be up to one frame late.
    std::vector<double> animStarts; // pig sound / horn animation
    std::vector<double> coinStarts; // coin i becomes visible
    std::vector<double> hitTimes;   // bossHits grows
};

// Records one series of hits as a timeline by polling after every frame; the tests then compare
// that timeline with the expected times.
class BossDamageTest : public BossFixture {
protected:
    Series run(bossSp* boss, int n, double seconds) {
        Series s;
        std::vector<bool> shown(n, false);
        // Starting from the current total keeps hits counted before this series out of the
        // timeline.
        int lastHits = hits();
        size_t lastPig = 0;
        // Has to come before runBreakAction: the first pig sound can play inside the call itself,
        // and clearing afterwards would lose it. Such a sound is recorded at the first frame, t =
        // 1/60.
        clearSounds();
        boss->runBreakAction(n);
        // Coins exist at once, hidden; the glows wait on the scene.
        for (int i = 0; i < n; ++i) {
            eng::Node* coin = boss->getChildByName("coin" + std::to_string(i));
            // The framework's ASSERT macros need a void function, and this one returns a Series.
            // Hence EXPECT followed by a null check.
            EXPECT_NE(coin, nullptr) << i;
            if (coin) {
                EXPECT_EQ(coin->getOpacity(), 0);
            }
            EXPECT_NE(scene_->getChildByName("lightTaskBar" + std::to_string(i)), nullptr) << i;
        }
        runFor(seconds, [&](double t) {
            const size_t pig = size_t(countOf(sounds(), "pig.mp3"));
            // Adds one entry per new sound, so two in the same frame would give two equal times
            // and not be merged.
            for (; lastPig < pig; ++lastPig) s.animStarts.push_back(t);
            for (int i = 0; i < n; ++i) {
                // Looked up by name in each frame because a coin is removed once it has arrived; a
                // pointer kept from the start would dangle. The shown flag makes each index report
                // its start once.
                eng::Node* coin = boss->getChildByName("coin" + std::to_string(i));
                if (!shown[i] && coin && coin->getOpacity() > 0) {
                    shown[i] = true;
                    s.coinStarts.push_back(t);
                }
            }
            for (; lastHits < hits(); ++lastHits) s.hitTimes.push_back(t);
        });
        return s;
    }
    static void expectTimes(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
        // A wrong count ends this helper before the loop, which would otherwise index past the
        // shorter list. It does not end the calling test.
        ASSERT_EQ(got.size(), want.size()) << what;
        // 1.5 frames is 0.025 s, so an event due at 1.6 s (frame 96) may be seen in frames 95 to
        // 97.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1.5 * kFrame) << what << " " << i;
    }
};

TEST_F(BossDamageTest, PigSeriesOfThree) {
    bossSp* pig = bossAt(bossSp::kTypePig, 4, 3);
    ASSERT_NE(pig, nullptr);
    const Series s = run(pig, 3, 7);
    // The first pig animation starts with the call (first frame).
    expectTimes(s.animStarts, {kFrame, 2, 4}, "pig animation");
    // Coins start 1.5 s apart while the animations start 2 s apart, so the third of each falls at
    // about 4 s. Every hit is due 0.6 s after its coin's nominal start: 1 + 0.6 = 1.6, 2.5 + 0.6 =
    // 3.1, 4 + 0.6 = 4.6.
    expectTimes(s.coinStarts, {1 + kFrame, 2.5 + kFrame, 4 + kFrame}, "coin start");
    expectTimes(s.hitTimes, {1.6, 3.1, 4.6}, "hit");
    EXPECT_EQ(scoreEvents, 3);
    // The coins are gone once they have arrived; the glows too.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pig->getChildByName("coin" + std::to_string(i)), nullptr);
        EXPECT_EQ(scene_->getChildByName("lightTaskBar" + std::to_string(i)), nullptr);
    }
}

TEST_F(BossDamageTest, PhonographNotesArriveOneSecondApart) {
    bossSp* phono = bossAt(bossSp::kTypePhonograph, 4, 3);
    ASSERT_NE(phono, nullptr);
    const Series s = run(phono, 3, 6);
    // The first note lands at 1.6 s like a pig's coin, but the following ones are 1 s apart, not
    // 1.5 s.
    expectTimes(s.hitTimes, {1.6, 2.6, 3.6}, "hit");
    EXPECT_TRUE(s.animStarts.empty()); // no pig sound
    EXPECT_EQ(scoreEvents, 3);
}

TEST_F(BossDamageTest, TwoSeriesInOneStepAddUp) {
    bossSp* pig = bossAt(bossSp::kTypePig, 4, 3);
    ASSERT_NE(pig, nullptr);
    pig->runBreakAction(2); // a hammer
    pig->runBreakAction(1); // and a line in the same step
    // Long enough for both series: a pig's second hit is due at 3.1 s. The total of 3 shows that
    // the later call neither replaces nor cancels the earlier one.
    advance(6);
    EXPECT_EQ(hits(), 3);
}

TEST_F(BossDamageTest, NoHitsDoNothing) {
    bossSp* pig = bossAt(bossSp::kTypePig, 4, 3);
    ASSERT_NE(pig, nullptr);
    const size_t children = pig->getChildrenCount();
    const size_t sceneChildren = scene_->getChildrenCount();
    for (int n : {0, -1, -1000}) pig->runBreakAction(n);
    // Compared before any frame runs, so even a coin, glow or action that was merely queued would
    // show up. The 5 s below then rule out a delayed hit.
    EXPECT_EQ(pig->getChildrenCount(), children);
    EXPECT_EQ(scene_->getChildrenCount(), sceneChildren);
    EXPECT_EQ(pig->getNumberOfRunningActions(), 0u);
    advance(5);
    EXPECT_EQ(hits(), 0);
}

// The coins fly to the goal icon "x1Logo" of the goal bar.
TEST_F(BossDamageTest, CoinsFlyToTheGoalIcon) {
    // Rebuilds the nesting scene, "kelpoCsb", "top_bg", "x1Logo". It must be in place before
    // runBreakAction, because the glow's position is checked directly after that call.
    eng::Node* layout = eng::Node::create();
    eng::Node* bar = eng::Node::create();
    eng::Node* icon = eng::Node::create();
    layout->setName("kelpoCsb");
    bar->setName("top_bg");
    icon->setName("x1Logo");
    bar->setPosition(100, 1100);
    icon->setPosition(50, 20);
    bar->addChild(icon);
    layout->addChild(bar);
    scene_->addChild(layout, 3);
    bossSp* pig = bossAt(bossSp::kTypePig, 4, 3);
    ASSERT_NE(pig, nullptr);
    pig->runBreakAction(1);
    // The icon's place is the sum of the offsets of its parents: 100 + 50 = 150 and 1100 + 20 =
    // 1120.
    EXPECT_EQ(scene_->getChildByName("lightTaskBar0")->getPosition(), eng::Vec2(150, 1120));
    eng::Node* coin = pig->getChildByName("coin0");
    ASSERT_NE(coin, nullptr);
    // The pig drops its coin on arrival. This extra reference keeps the coin readable afterwards
    // and is given back by release() below; the checks in between are EXPECTs, so a failure still
    // reaches it.
    coin->retain();
    advance(1.1 + 0.5 + 2 * kFrame); // set off at 1.1 s, 0.5 s flight
    // The coin's position is in the pig's coordinates. The conversion goes through the pig because
    // the coin may no longer have a parent by now.
    const eng::Vec2 at = pig->convertToWorldSpace(coin->getPosition());
    EXPECT_NEAR(at.x, 150, 0.5);
    EXPECT_NEAR(at.y, 1120, 0.5);
    coin->release();
}

// --- idle --------------------------------------------------------------------------------

struct IdleCase {
    int type;
    // The idle plays when the new count is a multiple of three: 2 becomes 3 and 5 becomes 6, so
    // both play, while 0 becomes 1 and 3 becomes 4, so neither does.
    int stayBefore;
    bool plays;
};
std::ostream& operator<<(std::ostream& o, const IdleCase& c) {
    return o << "type " << c.type << " from stay " << c.stayBefore;
}

class BossIdleTest : public BossFixture, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(BossIdleTest, EveryThirdStepReplaysTheIdle) {
    const IdleCase c = GetParam();
    bossSp* boss = bossAt(c.type, 4, 3);
    ASSERT_NE(boss, nullptr);
    // The pig runs the idle on itself, the phonograph on its horn child, so the actions are
    // counted on different nodes.
    eng::Node* target = c.type == bossSp::kTypePig ? static_cast<eng::Node*>(boss) : boss->getChildByName(bossSp::kHorn);
    ASSERT_NE(target, nullptr);
    // Only the difference is checked, as the target may already be running actions of its own.
    const size_t before = target->getNumberOfRunningActions();
    boss->setStayTime(c.stayBefore);
    boss->addStaytime();
    EXPECT_EQ(boss->getStayTime(), c.stayBefore + 1);
    EXPECT_EQ(target->getNumberOfRunningActions(), before + (c.plays ? 1 : 0));
    if (c.type == bossSp::kTypePig && c.plays) {
        advance(0.3);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // frame name has this prefix.
        EXPECT_EQ(frameOf(boss).rfind("z_pigdefault_", 0), 0u) << frameOf(boss);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, BossIdleTest,
                         ::testing::Values(IdleCase{1, 2, true}, IdleCase{1, 3, false}, IdleCase{1, 0, false},
                                           IdleCase{1, 5, true}, IdleCase{2, 2, true}, IdleCase{2, 3, false}));

// The idle reminder stops the boss's own animations, never a hit on its way.
TEST_F(BossFixture, IdleDoesNotSwallowAHitInFlight) {
    bossSp* pig = bossAt(bossSp::kTypePig, 4, 3);
    ASSERT_NE(pig, nullptr);
    pig->runBreakAction(1);
    advance(1.3); // the coin has set off; its hit is counted at 1.6 s
    pig->setStayTime(2);
    pig->addStaytime();
    // Ends at 2.3 s, past the 1.6 s at which the hit is due. The count went from 2 to 3 just
    // before, so the idle really was replayed with the coin in the air.
    advance(1);
    EXPECT_EQ(hits(), 1);
}

// --- tap ---------------------------------------------------------------------------------

TEST_F(BossFixture, TapBouncesTheBossAboveTheBoardAndBack) {
    bossSp* pig = bossAt(bossSp::kTypePig, 4, 3);
    ASSERT_NE(pig, nullptr);
    const float tileScale = view(3, 4)->getScale();
    auto* dispatcher = eng::Director::instance()->getEventDispatcher();
    // Taken while the pig is at rest, so both taps aim at the same point whatever the bounce does
    // to its scale.
    const eng::Vec2 centre = pig->convertToWorldSpace(
        eng::Vec2(pig->getContentSize().width / 2, pig->getContentSize().height / 2));
    for (int tap = 0; tap < 2; ++tap) {
        dispatcher->dispatchTouch(eng::TouchPhase::Began, 1, centre);
        dispatcher->dispatchTouch(eng::TouchPhase::Ended, 1, centre);
        frame();
        // The second tap comes about 0.12 s after the first and must give the same order: the 100
        // is not added twice. Likewise the scale has to end at the tile's own, without drift from
        // repeated taps.
        EXPECT_EQ(pig->getLocalZOrder(), bossSp::kBoardZOrder + 100) << tap;
        advance(0.1);
    }
    advance(0.2);
    EXPECT_EQ(pig->getLocalZOrder(), bossSp::kBoardZOrder);
    EXPECT_FLOAT_EQ(pig->getScale(), tileScale);
}

// --- breaking apart ----------------------------------------------------------------------

std::vector<eng::Node*> debris(eng::Node* board) {
    // Pieces share the boss's z-order on the board, so the cast is what tells them from a boss
    // that is still there.
    std::vector<eng::Node*> out;
    for (eng::Node* c : board->getChildren())
        if (c->getLocalZOrder() == bossSp::kBoardZOrder && !dynamic_cast<bossSp*>(c)) out.push_back(c);
    return out;
}

TEST_F(BossFixture, PigBreaksIntoSixPiecesAndLeaves) {
    bossSp* pig = bossAt(bossSp::kTypePig, 4, 3);
    ASSERT_NE(pig, nullptr);
    // These hits would be due at 1.6 s and 3.1 s. The break comes at 0.5 s, and the test runs on
    // to about 4.5 s, so a surviving hit would have been counted.
    pig->runBreakAction(2);
    advance(0.5);
    clearSounds();
    pig->runSuccessAction();
    pig->runSuccessAction(); // repeated by the goal bar: only the first acts
    pig->runBreakAction(1);
    EXPECT_TRUE(pig->isBroken());
    // Also shows that the runBreakAction call after the break added no coin.
    EXPECT_EQ(pig->getChildrenCount(), 0u);
    auto* silent = eng::Audio::silent();
    ASSERT_NE(silent, nullptr);
    // A single stopAll is the evidence that the second runSuccessAction did nothing.
    EXPECT_EQ(std::count_if(silent->calls.begin(), silent->calls.end(), [](const eng::AudioCall& c) { return c.op == "stopAll"; }), 1);
    const auto pieces = debris(board);
    ASSERT_EQ(pieces.size(), 6u);
    // Must be read before the next frame, while the pieces have not moved and the pig still
    // exists.
    for (eng::Node* p : pieces) EXPECT_EQ(p->getPosition(), pig->getPosition());
    advance(4);
    EXPECT_TRUE(debris(board).empty());
    // The pig has left by now, so its pointer is not used again; the board's children are searched
    // by type instead.
    for (eng::Node* c : board->getChildren()) EXPECT_EQ(dynamic_cast<bossSp*>(c), nullptr);
    frame();
    EXPECT_TRUE(GameState::instance()->bossSprites.empty());
    EXPECT_EQ(hits(), 0); // the hits still in flight went with it
}

TEST_F(BossFixture, PhonographSoundsUntilItBreaks) {
    bossSp* phono = bossAt(bossSp::kTypePhonograph, 4, 3);
    ASSERT_NE(phono, nullptr);
    clearSounds();
    // Stops one frame short of 2 s, and the next step ends one frame past it. Together they pin
    // the first sound to 2 s within a frame either way.
    advance(2 - kFrame);
    EXPECT_TRUE(sounds().empty());
    advance(2 * kFrame);
    EXPECT_EQ(sounds(), std::vector<std::string>{"liushengji1.mp3"});
    advance(5);
    EXPECT_EQ(countOf(sounds(), "liushengjiRota.mp3"), 1);
    advance(12); // 19 s: the first of the scheduled turns
    EXPECT_EQ(countOf(sounds(), "liushengjiRota.mp3"), 2);
    phono->runSuccessAction();
    EXPECT_EQ(phono->getChildByName(bossSp::kHorn), nullptr);
    // Checked while the phonograph is still on the board; its pointer is not used after the 3 s
    // below.
    EXPECT_FALSE(phono->isScheduled(bossSp::kRotaSchedule));
    advance(3);
    for (eng::Node* c : board->getChildren()) EXPECT_EQ(dynamic_cast<bossSp*>(c), nullptr);
    frame();
    EXPECT_TRUE(GameState::instance()->bossSprites.empty());
    // The scheduled turn would have had ample time to sound again, so an unchanged count of 2
    // shows that the schedule ended with the boss.
    advance(40);
    EXPECT_EQ(countOf(sounds(), "liushengjiRota.mp3"), 2);
}

} // namespace
