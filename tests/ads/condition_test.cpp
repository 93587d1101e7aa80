// Show rules: the global show gap, the day count, the alpha-screen draw, the
// random show delay, and the random/clock helper behind them.

#include "AdTestSupport.h"

using namespace adtest;

namespace {

// Builds condition objects directly from small JSON texts, so the show rules are tested without
// places or units. Time comes from the manual clock and chance from rand(), which the fixture
// seeds with a fixed value, so the statistical tests repeat exactly. The parsed document lives
// only as long as the helper call, so a condition may not refer back to it. Rejected JSON yields
// null, and tests that go on to use a condition hold it in a RefPtr.
AdConfigCondition* makeCondition(const char* json, const AdConfigCondition* parent = nullptr) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(json);
    return AdConfigCondition::create("P", d, parent);
}

AdGlobalCondition* makeGlobal(const char* json) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(json);
    return AdGlobalCondition::create(d);
}

using AdConditionTest = AdTest;

TEST_F(AdConditionTest, ShowGapRefusesUntilExactlyTheGapHasPassed) {
    eng::RefPtr<AdGlobalCondition> g = makeGlobal(R"({"showGap":30})");
    ASSERT_TRUE(g);
    // Nothing closed yet in this process: the first interstitial is free.
    EXPECT_TRUE(g->isInterstitialShowOk());

    // Stamps the current clock time as the last close, from which the gap is measured.
    AdHelper::instance()->onAdClose();
    EXPECT_EQ(AdHelper::instance()->getLastAdCloseTime(), kStartMillis);
    eng::Clock::setMillis(kStartMillis + 29'900);
    EXPECT_FALSE(g->isInterstitialShowOk());
    // One millisecond short of the gap. A comparison in rounded seconds would already let this
    // through.
    eng::Clock::setMillis(kStartMillis + 29'999);
    EXPECT_FALSE(g->isInterstitialShowOk());
    eng::Clock::setMillis(kStartMillis + 30'000);
    EXPECT_TRUE(g->isInterstitialShowOk());
}

TEST_F(AdConditionTest, TsNowIsTheEngineClockInMilliseconds) {
    eng::Clock::setMillis(kStartMillis + 7);
    // 7 + 0.4 is 7.4 ms and reads as 7. The next 0.6 makes 8.0, which works only if the clock
    // keeps the fraction.
    eng::Clock::advance(0.0004); // below a millisecond: truncated
    EXPECT_EQ(AdHelper::tsNow(), kStartMillis + 7);
    eng::Clock::advance(0.0006);
    EXPECT_EQ(AdHelper::tsNow(), kStartMillis + 8);
}

TEST_F(AdConditionTest, DelayBounds) {
    struct Case {
        const char* ctrl;
        float lo, hi;
    };
    // A missing bound counts as 0. A maximum of 0 gives no delay whatever the minimum is, and a
    // maximum below the minimum, as in 5 and 2, gives the minimum.
    const Case cases[] = {
        {R"({"delay":{"min":2,"max":5}})", 2.0f, 5.0f},
        {R"({"delay":{"min":5,"max":2}})", 5.0f, 5.0f},
        {R"({"delay":{"min":3,"max":0}})", 0.0f, 0.0f},
        {R"({"delay":{"min":2,"max":2}})", 2.0f, 2.0f},
        {R"({"delay":{"max":4}})", 0.0f, 4.0f},
        {R"({})", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        eng::RefPtr<AdConfigCondition> cond = makeCondition(c.ctrl);
        ASSERT_TRUE(cond) << c.ctrl;
        float seenLo = 1e9f, seenHi = -1e9f;
        for (int i = 0; i < 2000; ++i) {
            const float d = cond->randomAdShowDelay();
            seenLo = std::min(seenLo, d);
            seenHi = std::max(seenHi, d);
        }
        EXPECT_GE(seenLo, c.lo) << c.ctrl;
        EXPECT_LE(seenHi, c.hi) << c.ctrl;
        // Equal bounds have no spread to check. For 2 to 5, 2000 draws practically cannot all miss
        // the outer half second at either end.
        if (c.hi - c.lo > 1) {
            // The draw spreads over the range rather than sitting on one end.
            EXPECT_LT(seenLo, c.lo + 0.5f) << c.ctrl;
            EXPECT_GT(seenHi, c.hi - 0.5f) << c.ctrl;
        }
    }
}

// "sr" is a percentage: 0 must never hit and 100 must never miss. At 50, 4000 draws give about
// 2000 with a deviation near 32, so the limits of 1700 and 2300 leave a wide margin.
TEST_F(AdConditionTest, AlphaScreenChance) {
    eng::RefPtr<AdConfigCondition> never = makeCondition(R"({"sr":0})");
    eng::RefPtr<AdConfigCondition> always = makeCondition(R"({"sr":100})");
    eng::RefPtr<AdConfigCondition> half = makeCondition(R"({"sr":50})");
    int n0 = 0, n100 = 0, n50 = 0;
    for (int i = 0; i < 4000; ++i) {
        n0 += never->isAlphaScreen();
        n100 += always->isAlphaScreen();
        n50 += half->isAlphaScreen();
    }
    EXPECT_EQ(n0, 0);
    EXPECT_EQ(n100, 4000);
    EXPECT_GT(n50, 1700);
    EXPECT_LT(n50, 2300);
}

// One value of the wrong type rejects the whole condition, and numbers must be integers, so even
// 2.0 fails.
TEST_F(AdConditionTest, WrongTypesRejectTheCondition) {
    const char* bad[] = {
        R"({"level":"1"})", R"({"d":1.5})", R"({"sr":true})", R"({"sd":null})",
        R"({"msg":[]})", R"({"bsci":"x"})", R"({"delay":{"min":"x"}})", R"({"delay":{"max":2.0}})",
    };
    for (const char* b : bad) EXPECT_EQ(makeCondition(b), nullptr) << b;
    // A "delay" that is not an object is accepted, as is an unknown key.
    EXPECT_NE(makeCondition(R"({"delay":3,"unknown":"ignored"})"), nullptr);
}

TEST_F(AdConditionTest, MinimumDaysAgainstTheEpochDayCount) {
    // 1 700 000 000 s: (28 333 333 + 1) / 1440 + 1 = 19 676.
    EXPECT_EQ(CGTool::daysFromFirstLaunch(), 19676);
    eng::RefPtr<AdConfigCondition> ok = makeCondition(R"({"d":19676})");
    eng::RefPtr<AdConfigCondition> notYet = makeCondition(R"({"d":19677})");
    eng::RefPtr<AdConfigCondition> none = makeCondition(R"({})");
    EXPECT_TRUE(ok->isok());
    EXPECT_FALSE(notYet->isok());
    EXPECT_TRUE(none->isok());
}

TEST_F(AdConditionTest, RandFloatOfAnEmptyRangeDrawsNothing) {
    srand(99);
    const int first = rand();
    // Seeding again replays the sequence, so the last rand() matches the first only if neither
    // call in between drew a number. Both return their lower bound instead.
    srand(99);
    EXPECT_FLOAT_EQ(CGTool::randFloat(3.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(CGTool::randFloat(5.0f, 2.0f), 5.0f);
    EXPECT_EQ(rand(), first);
}

} // namespace
