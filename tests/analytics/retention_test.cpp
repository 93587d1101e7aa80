// Retention and milestone events: what reaches the host's analytics class,
// driven by the manual clock and a fresh settings store per test.

#include "analytics/UserBehaviorCollect.h"
#include "app/HostClasses.h"
#include "engine/base/Clock.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/HostRecorder.h"
#include "support/TempDir.h"

namespace {

constexpr int64_t kFirstLaunch = 1700000000; // seconds
constexpr int64_t kDay = 86400;

class Retention : public ::testing::Test {
protected:
    // The writable path is set before the settings are released, so the store opened on next use
    // lies in this test's directory. The collector is released too, so nothing held in memory
    // carries over from an earlier test.
    void SetUp() override {
        eng::Files::instance().setWritablePath(dir.path());
        eng::Settings::release();
        eng::Clock::useManual(kFirstLaunch * 1000);
        UserBehaviorCollect::release();
        // Only string events under this signature land in host.received, which is what events()
        // reads.
        host.record(game::kFireBaseLoggerUtilsClass, "loggerStringEvent",
                    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    }
    // Runs before the members are destroyed, so the settings are let go while their directory
    // still exists.
    void TearDown() override {
        UserBehaviorCollect::release();
        eng::Settings::release();
        eng::Clock::useSystem();
    }

    static UserBehaviorCollect* collect() { return UserBehaviorCollect::instance(); }
    static eng::Settings& settings() { return eng::Settings::instance(); }
    // Sets an absolute time, counted from the first launch and not from the previous call: at(900)
    // then at(3600) leaves the clock at 3600. The clock itself takes milliseconds.
    static void at(int64_t secondsAfterFirstLaunch) {
        eng::Clock::setMillis((kFirstLaunch + secondsAfterFirstLaunch) * 1000);
    }
    // Event names sent so far; every one must carry an empty name and value.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& c : host.received) {
            EXPECT_EQ(test::strings(c.args).size(), 3u);
            EXPECT_EQ(test::str(c.args.at(1)), "");
            EXPECT_EQ(test::str(c.args.at(2)), "");
            out.push_back(test::str(c.args.at(0)));
        }
        return out;
    }
    // One foreground stay from `from` to `to` (seconds after the first
    // launch): the shell stores the open time, then reports going back.
    void stay(int64_t from, int64_t to) {
        // The order matters: saveBackTime takes the length of the stay from the stored open time
        // to the clock, so the clock must already stand at `to`. Writing the open time directly
        // leaves out saveFirstInTime and with it the retention check.
        at(from);
        settings().setInt("Vu_OpenTime", static_cast<int>(kFirstLaunch + from));
        at(to);
        collect()->saveBackTime();
    }

    test::TempDir dir;
    test::HostRecorder host;
};

using Events = std::vector<std::string>;

// With no Vu_Played stored, the call counts as the first launch and sets both times to the same
// second.
TEST_F(Retention, FirstLaunchRecordsTimesAndSendsNothing) {
    collect()->saveFirstInTime();
    EXPECT_TRUE(settings().getBool("Vu_Played"));
    EXPECT_EQ(settings().getInt("Vu_FirstOpen"), kFirstLaunch);
    EXPECT_EQ(settings().getInt("Vu_OpenTime"), kFirstLaunch);
    EXPECT_TRUE(events().empty());

    // A later launch keeps the first time and moves the open time.
    at(3600);
    collect()->saveFirstInTime();
    EXPECT_EQ(settings().getInt("Vu_FirstOpen"), kFirstLaunch);
    EXPECT_EQ(settings().getInt("Vu_OpenTime"), kFirstLaunch + 3600);
    EXPECT_TRUE(events().empty());
}

// The rows share one settings store and build on each other. At 15 days and 1 second only
// Active_360h goes out, because the row before has already used up Active_168h. Seven days are
// 604800 s, exactly 168 hours, and send nothing; one second more does.
TEST_F(Retention, LaunchesAfterSevenFifteenAndThirtyDays) {
    struct Case {
        int64_t after;
        Events sent;
    };
    const Case cases[] = {
        {7 * kDay, {}},                                          // "more than" seven days
        {7 * kDay + 1, {"Active_168h"}},
        {15 * kDay + 1, {"Active_360h"}},
        {31 * kDay, {"Active_720h"}},
        {40 * kDay, {}},                                         // each once
    };
    collect()->saveFirstInTime();
    for (const Case& c : cases) {
        // Forgets what was sent but not the stored tags, so each row sees only its own events.
        host.received.clear();
        at(c.after);
        collect()->saveFirstInTime();
        EXPECT_EQ(events(), c.sent) << c.after << " s after the first launch";
    }
}

// 31 days are 744 hours, past the 168, 360 and 720 hour marks together. A single launch must catch
// up on each of them, shortest first.
TEST_F(Retention, OneLateLaunchSendsAllThreeInOrder) {
    collect()->saveFirstInTime();
    at(31 * kDay);
    collect()->saveFirstInTime();
    EXPECT_EQ(events(), (Events{"Active_168h", "Active_360h", "Active_720h"}));
}

// A missing first time must not be taken as zero: measured from there, the age would be decades
// and all three events would go out.
TEST_F(Retention, NoFirstOpenTimeMeansNoRetentionCheck) {
    settings().setBool("Vu_Played", true); // played before, but no first time stored
    at(100 * kDay);
    collect()->saveFirstInTime();
    EXPECT_TRUE(events().empty());
}

TEST_F(Retention, FortyMinutesWithinTheFirstDay) {
    collect()->saveFirstInTime();
    // Stays add up in Vu_BackTime: 900 s, then 1800 s. The third stay brings the sum to 2700 s,
    // past the 2400 s of 40 minutes, and sends the event.
    stay(0, 900);
    EXPECT_EQ(settings().getInt("Vu_BackTime"), 900);
    stay(5000, 5900);
    EXPECT_EQ(settings().getInt("Vu_BackTime"), 1800);
    EXPECT_TRUE(events().empty());
    stay(9000, 9900);
    EXPECT_EQ(events(), Events{"Play_40min"});
    EXPECT_EQ(settings().getInt("Vu_BackTime"), 1800); // not updated once reached

    host.received.clear();
    // This stay lasts 3000 s and ends inside the first day, so it would reach 40 minutes by
    // itself; only the tag keeps the event from going out again.
    stay(20000, 23000);
    EXPECT_TRUE(events().empty());
}

TEST_F(Retention, PlayAfterTheFirstDayDoesNotCount) {
    collect()->saveFirstInTime();
    stay(0, 900);
    // From 87000 s to 90000 s, wholly after the first day's 86400 s. Counted, it would make 900 +
    // 3000 = 3900 s; instead the sum stays at 900.
    stay(25 * 3600 - 3000, 25 * 3600); // would reach 40 minutes
    EXPECT_EQ(settings().getInt("Vu_BackTime"), 900);
    EXPECT_TRUE(events().empty());
}

TEST_F(Retention, CountersSendTheirEventAtTheExactCount) {
    struct Case {
        const char* key;
        int target;
        // A pointer to member function, so that one loop can run the three checks; it is called
        // with ->* on the collector.
        void (UserBehaviorCollect::*check)();
        const char* event;
    };
    const Case cases[] = {
        {"Vu_InterNum", 10, &UserBehaviorCollect::checkInterNum, "Interstitial_10"},
        {"Vu_BannerClickNum", 10, &UserBehaviorCollect::checkBannerNum, "BannerClick_10"},
        {"Vu_RWDNum", 5, &UserBehaviorCollect::checkRWDNum, "Rewarded_5"},
    };
    for (const Case& c : cases) {
        host.received.clear();
        // The host callback counts, then asks for the check, from 1 to 12.
        for (int n = 1; n <= 12; ++n) {
            // The check does not count by itself: it reads the number stored under this key.
            // Running on to 12 shows that values beyond the target send nothing more.
            settings().setInt(c.key, n);
            (collect()->*c.check)();
        }
        EXPECT_EQ(events(), Events{c.event}) << c.key;
        // Back at the count later (a reset store value): the tag holds.
        settings().setInt(c.key, c.target);
        (collect()->*c.check)();
        EXPECT_EQ(events().size(), 1u) << c.key;
    }
}

// Unlike the checks above, checkSkip does its own counting, so no setting is written here. The
// count goes on to 4 after the event at 3.
TEST_F(Retention, ThirdSkipSendsPassmotion) {
    for (int i = 0; i < 2; ++i) collect()->checkSkip();
    EXPECT_TRUE(events().empty());
    collect()->checkSkip();
    EXPECT_EQ(events(), Events{"Passmotion_3"});
    collect()->checkSkip();
    EXPECT_EQ(settings().getInt("Vu_SkipNum"), 4);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(Retention, LevelMilestonesAreSentOnceEach) {
    // Has the neighbours 9, 11, 99 and 999, which must send nothing, and repeats 100, 1000 and
    // finally 10, which their tags must hold back. Fourteen calls leave six events.
    const int levels[] = {1, 9, 10, 11, 20, 50, 99, 100, 100, 500, 999, 1000, 1000, 10};
    for (int level : levels) collect()->upLevel(level);
    EXPECT_EQ(events(), (Events{"level_10", "level_20", "level_50", "level_100", "level_500",
                                "level_1000"}));
    EXPECT_TRUE(settings().getBool("Vu_Tag_100L"));
}

TEST_F(Retention, TagIsSetEvenWhenTheHostCannotTakeTheEvent) {
    // Drops the method registered in SetUp, so the next event finds no receiver. It is lost for
    // good: the tag is stored all the same and there is no second try.
    eng::JavaBridge::registry()->clear(); // the host lacks the analytics class
    collect()->upLevel(100);
    EXPECT_TRUE(settings().getBool("Vu_Tag_100L"));
    // Registered again so that an empty list below means nothing was sent, and not merely that
    // nobody was listening.
    host.record(game::kFireBaseLoggerUtilsClass, "loggerStringEvent",
                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    collect()->upLevel(100);
    EXPECT_TRUE(events().empty());
}

TEST_F(Retention, TagsSurviveARestart) {
    collect()->saveFirstInTime();
    at(8 * kDay);
    collect()->saveFirstInTime();
    ASSERT_EQ(events(), Events{"Active_168h"});
    host.received.clear();

    // Releasing both singletons stands for a restart: only what was written to the directory is
    // left. Nine days lie past 7 and short of 15, so Active_168h is the one event that could come
    // again.
    UserBehaviorCollect::release();
    eng::Settings::release();
    at(9 * kDay);
    collect()->saveFirstInTime();
    EXPECT_TRUE(events().empty());
}

TEST_F(Retention, LevelTimeIsTheSecondsSinceLevelStart) {
    collect()->levelStart();
    // The clock advances by seconds. The fraction is cut off, not rounded: 42.7 gives 42.
    eng::Clock::advance(42.7);
    EXPECT_EQ(collect()->getLevelTime(), 42);
    EXPECT_FALSE(collect()->levelFlag);
}

} // namespace
