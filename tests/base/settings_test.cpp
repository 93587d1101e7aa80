#include "engine/base/Settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

using eng::Settings;

namespace {

TEST(Settings, TypedValuesSurviveReopening) {
    test::TempDir dir;
    std::string path = dir.path() + "/s.db";
    {
        Settings s(path);
        ASSERT_TRUE(s.isOpen());
        s.setBool("isOpened", true);
        s.setInt("levelBest", 42);
        s.setInt64("big", 1LL << 40);
        s.setString("game_state_json", "{\"a\":[1,2]}");
        s.setString("empty", "");
        s.setInt("levelBest", 43); // overwrite
    }
    Settings s(path);
    EXPECT_TRUE(s.getBool("isOpened"));
    EXPECT_EQ(s.getInt("levelBest"), 43);
    EXPECT_EQ(s.getInt64("big"), 1LL << 40);
    EXPECT_EQ(s.getString("game_state_json"), "{\"a\":[1,2]}");
    EXPECT_TRUE(s.has("empty"));
    EXPECT_EQ(s.getString("empty", "x"), "");
}

TEST(Settings, AbsentOrMistypedKeysAnswerTheDefault) {
    test::TempDir dir;
    Settings s(dir.path() + "/s.db");
    s.setString("text", "12");
    s.setInt("number", 7);
    EXPECT_EQ(s.getInt("missing", 8), 8);
    EXPECT_EQ(s.getString("missing", "d"), "d");
    EXPECT_TRUE(s.getBool("missing", true));
    EXPECT_EQ(s.getInt("text", -1), -1);        // strings are not parsed
    EXPECT_FALSE(s.getBool("number", false));   // integers are not booleans
    EXPECT_EQ(s.getString("number", "d"), "d");
    s.remove("number");
    EXPECT_FALSE(s.has("number"));
}

TEST(Settings, KeysWithQuotesAndBinaryTextAreStoredAsData) {
    test::TempDir dir;
    Settings s(dir.path() + "/s.db");
    std::string evil = "x'); DROP TABLE settings; --";
    std::string value("a\0b", 3);
    s.setString(evil, value);
    EXPECT_EQ(s.getString(evil), value);
    s.setInt("after", 1);
    EXPECT_EQ(s.getInt("after"), 1);
}

TEST(Settings, EntriesCopyEveryValueWithItsTypeIntoAnotherStore) {
    test::TempDir dir;
    Settings a(dir.path() + "/a.db");
    a.setInt64("b_big", 1LL << 40);
    a.setBool("a_flag", true);
    a.setString("c_text", std::string("x\0y", 3));
    a.setDouble("d_real", 0.25);
    a.setString("e_number_text", "12");
    const std::vector<Settings::Entry> all = a.entries();
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].key, all[i].key) << "ordered by key";

    Settings b(dir.path() + "/b.db");
    for (const Settings::Entry& e : all) b.put(e);
    EXPECT_EQ(b.entries(), all);
    EXPECT_TRUE(b.getBool("a_flag"));
    EXPECT_EQ(b.getInt64("b_big"), 1LL << 40);
    EXPECT_EQ(b.getInt("e_number_text", -1), -1) << "text stays text";
    EXPECT_TRUE(Settings("/nonexistent-dir/for/sure/s.db").entries().empty());
}

TEST(Settings, UnopenableStoreReadsDefaultsAndIgnoresWrites) {
    Settings s("/nonexistent-dir/for/sure/s.db");
    EXPECT_FALSE(s.isOpen());
    s.setInt("a", 1);
    EXPECT_EQ(s.getInt("a", 5), 5);
}

// A writer process sets keys in a loop and reports each setter that returned
// through a pipe; it is killed with SIGKILL after a random number of reports,
// i.e. in the middle of later writes. Every reported key must have survived.
TEST(Settings, KilledWriterNeverCorruptsTheStore) {
    test::TempDir dir;
    std::string path = dir.path() + "/kill.db";
    std::mt19937 rng(1234);
    std::vector<int> lastAcked;
    const int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Settings s(path);
            std::string big(2000 + round * 37, static_cast<char>('a' + round % 26));
            for (int i = 0;; ++i) {
                std::string k = "r" + std::to_string(round) + "_" + std::to_string(i);
                if (i % 3 == 0) s.setString(k, big + std::to_string(i));
                else s.setInt(k, i);
                s.setInt("r" + std::to_string(round) + "_last", i);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        close(fds[1]);
        int want = std::uniform_int_distribution<int>(1, 40)(rng);
        int acked = -1, got = 0, v = 0;
        while (got < want && read(fds[0], &v, sizeof v) == sizeof v) {
            acked = v;
            ++got;
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        lastAcked.push_back(acked);

        Settings s(path);
        ASSERT_TRUE(s.isOpen()) << "round " << round;
        for (int r = 0; r <= round; ++r) {
            int upTo = lastAcked[static_cast<size_t>(r)];
            EXPECT_GE(s.getInt("r" + std::to_string(r) + "_last", -1), upTo) << "round " << r;
            std::string big(2000 + r * 37, static_cast<char>('a' + r % 26));
            for (int i = 0; i <= upTo; ++i) {
                std::string k = "r" + std::to_string(r) + "_" + std::to_string(i);
                if (i % 3 == 0) ASSERT_EQ(s.getString(k), big + std::to_string(i)) << k;
                else ASSERT_EQ(s.getInt(k, -1), i) << k;
            }
        }
    }
}

} // namespace
