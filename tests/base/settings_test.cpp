/*
 * Exercises a typed key-value store kept in an SQLite file, from plain reads and writes to its
 * behaviour when the file, the folder or the disk fails. Several tests write through one Settings
 * object and open the same path again, to see what really reached the disk. The failures are
 * provoked for real, with damaged files, a read-only folder, a file size limit and a killed
 * writer. Where a test changes ids, limits or the clock, its body runs in a child process, so
 * later tests do not inherit the change. onDisk() and a counting log sink show which mode the
 * store is in and how often it said so.
 */
#include "engine/base/Settings.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

using eng::Settings;

namespace {

TEST(Settings, TypedValuesSurviveReopening) {
    test::TempDir dir;
    std::string path = dir.path() + "/s.db";
    {
        Settings s(path);
        ASSERT_TRUE(s.onDisk());
        s.setBool("isOpened", true);
        s.setInt("levelBest", 42);
        // 2^40 does not fit in 32 bits, so a value narrowed to int anywhere on the way would show.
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
    // An empty string is a stored value: the default is for absent or mistyped keys, not for empty
    // ones.
    EXPECT_EQ(s.getString("empty", "x"), "");
}

TEST(Settings, AbsentOrMistypedKeysAnswerTheDefault) {
    test::TempDir dir;
    Settings s(dir.path() + "/s.db");
    // Digits on purpose: a getter that parsed text would answer 12 below instead of the default
    // -1.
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
    // Pasted into an SQL statement, the quote would end the string literal and the rest would run
    // as SQL. Handled as data it is just a key, and the table is still there for the "after"
    // setter.
    std::string evil = "x'); DROP TABLE settings; --";
    // The explicit length keeps the zero byte and the "b"; built from the bare literal, the string
    // would end after "a".
    std::string value("a\0b", 3);
    s.setString(evil, value);
    EXPECT_EQ(s.getString(evil), value);
    s.setInt("after", 1);
    EXPECT_EQ(s.getInt("after"), 1);
}

TEST(Settings, EntriesCopyEveryValueWithItsTypeIntoAnotherStore) {
    test::TempDir dir;
    Settings a(dir.path() + "/a.db");
    // Keys go in as b, a, c, d, e, so insertion order alone cannot satisfy the ordering check
    // below.
    a.setInt64("b_big", 1LL << 40);
    a.setBool("a_flag", true);
    a.setString("c_text", std::string("x\0y", 3));
    a.setDouble("d_real", 0.25);
    a.setString("e_number_text", "12");
    const std::vector<Settings::Entry> all = a.entries();
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].key, all[i].key) << "ordered by key";

    Settings b(dir.path() + "/b.db");
    // An entry carries its type along with its value, so the copy needs no branch per type and the
    // two lists can be compared as a whole.
    for (const Settings::Entry& e : all) b.put(e);
    EXPECT_EQ(b.entries(), all);
    EXPECT_TRUE(b.getBool("a_flag"));
    EXPECT_EQ(b.getInt64("b_big"), 1LL << 40);
    EXPECT_EQ(b.getInt("e_number_text", -1), -1) << "text stays text";
}

TEST(Settings, StoreWhoseFolderIsMissingPlaysOnFromMemory) {
    std::vector<std::string> lines;
    // setLogSink hands back the sink that was active. It is put back before the test ends, because
    // the lambda refers to the local vector.
    eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    Settings s("/nonexistent-dir/for/sure/s.db");
    s.setInt("a", 1);
    s.setInt("b", 2);
    eng::setLogSink(old);
    EXPECT_FALSE(s.onDisk());
    EXPECT_EQ(s.getInt("a", 5), 1);
    EXPECT_EQ(lines.size(), 1u) << "said once";
}

// A store with `count` keys "k<i>" holding a long string each, so the table
// spans many pages; closed, so everything is in the main file.
void writeStore(const std::string& path, int count) {
    Settings s(path);
    s.setInt("levelBest", 57);
    s.setBool("isOpened", true);
    // The letter follows from the index, so a reader can recompute each value without storing it:
    // k27 holds 300 times "b", as 27 % 26 is 1.
    for (int i = 0; i < count; ++i) s.setString("k" + std::to_string(i), std::string(300, char('a' + i % 26)));
}

// Binary mode and the stream buffer iterator keep each byte as it is, whitespace and zero bytes
// included. A file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> asideCopies(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 can match only at the start, so this is a prefix test. SQLite's
        // -wal and -shm companions are left out, so that one damaged store counts as one copy even
        // if its companions were moved with it.
        if (name.rfind("settings.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    }
    return out;
}

// A store that cannot serve is moved aside, kept for recovery, and a fresh
// store takes its place with whatever could still be read: one log line, and
// from then on every setter is kept.
TEST(Settings, DamagedStoreIsKeptAsideAndAFreshOneCarriesWhatCouldBeRead) {
    // A fixed seed gives the same garbage on each run, so a failing case can be repeated.
    std::mt19937 rng(7);
    auto randomBytes = [&](size_t n) {
        std::string b(n, '\0');
        for (char& c : b) c = char(rng());
        return b;
    };
    struct Case {
        const char* what;
        // Creates the unusable store at the given path; each case gets a new folder, so nothing is
        // there beforehand.
        std::function<void(const std::string& path)> damage;
        bool keepsProgress; // "levelBest" is read from what was left
    } cases[] = {
        {"truncated to half", [](const std::string& p) {
             writeStore(p, 200);
             // 200 values of 300 characters take some 60 KB, so the cut removes many pages. The
             // start of the file stays, and levelBest, written first, is expected to be readable
             // from it.
             ASSERT_EQ(::truncate(p.c_str(), off_t(std::filesystem::file_size(p) / 2)), 0);
         }, true},
        {"random bytes", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << randomBytes(8192); }, false},
        {"a valid header and garbage", [&](const std::string& p) {
             writeStore(p, 200);
             std::string bytes = readFile(p);
             // An SQLite file starts with a header of 100 bytes. Leaving it intact makes the file
             // pass as a database at first sight, while all that follows is noise.
             std::string junk = randomBytes(bytes.size() - 100);
             bytes.replace(100, junk.size(), junk);
             std::ofstream(p, std::ios::binary) << bytes;
         }, false},
        {"a directory", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }, false},
        {"another schema", [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // The table name matches but the columns do not, so there is no key or value to carry
             // over.
             sqlite3_exec(db, "CREATE TABLE settings(a, b); INSERT INTO settings VALUES(1, 2);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }, false},
        {"our columns without the key", [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // The column names match but no primary key is declared. Such a table cannot serve as
             // the store, yet its row is readable, so 57 has to reach the fresh one.
             sqlite3_exec(db, "CREATE TABLE settings(key, type, value);"
                              "INSERT INTO settings VALUES('levelBest', 1, 57);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.path() + "/settings.db";
        c.damage(path);
        // Taken before Settings touches the path, to compare with the copy set aside later. A
        // directory has no bytes to read, so that case is checked by its type instead.
        const std::string damagedBytes = std::filesystem::is_regular_file(path) ? readFile(path) : "";
        std::vector<std::string> lines;
        eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
        {
            Settings s(path);
            EXPECT_TRUE(s.onDisk());
            EXPECT_EQ(s.getInt("levelBest"), c.keepsProgress ? 57 : 0);
            // What is carried over is what was stored, never something else.
            for (int i = 0; i < 200; ++i) {
                const std::string k = "k" + std::to_string(i);
                if (s.has(k)) {
                    EXPECT_EQ(s.getString(k), std::string(300, char('a' + i % 26))) << k;
                }
            }
            // Written after the recovery and read back from a second object below, which shows
            // that the fresh store really writes to the file.
            s.setInt("coinNum", 30);
        }
        eng::setLogSink(old);
        EXPECT_EQ(lines.size(), 1u);
        const auto aside = asideCopies(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        if (!damagedBytes.empty()) {
            EXPECT_TRUE(readFile(aside[0]) == damagedBytes) << "kept as it was";
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(aside[0]));
        }
        // The second opening must be silent: a message here would mean that the replacement store
        // was itself found unusable.
        lines.clear();
        old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
        Settings again(path);
        eng::setLogSink(old);
        // The streamed text is evaluated only when the check fails, and then lines has a first
        // element, so front() is valid.
        EXPECT_TRUE(lines.empty()) << lines.front();
        EXPECT_EQ(again.getInt("coinNum"), 30);
        EXPECT_EQ(again.getInt("levelBest"), c.keepsProgress ? 57 : 0);
    }
}

// Runs `body` in a child process; the test fails with the line the child
// reports when a check there fails.
void inChild(const std::function<std::string()>& body) {
    // A failed gtest check inside the child would not reach the parent's results, so the body
    // answers with text instead: empty means success, anything else is sent back and turned into
    // exit status 1.
    test::ChildProcess child([&](test::ChildProcess& self) {
        const std::string failure = body();
        if (failure.empty()) return;
        self.report(failure);
        // Unlike exit, this runs no atexit handlers and flushes no stdio buffers, which the child
        // shares in copy with the test process.
        _exit(1);
    });
    ASSERT_TRUE(child.started());
    // Reads until the child is done writing and only then collects its exit status; waiting first
    // could leave a child stuck on a full pipe.
    const std::string failure = child.readAll();
    EXPECT_TRUE(child.wait()) << failure;
}

// Returns from the enclosing function, so it fits only bodies whose return type takes a
// std::string; that is why the lambdas below spell out theirs. The text of the condition becomes
// part of the message.
#define CHILD_CHECK(cond) \
    if (!(cond)) return std::string("line ") + std::to_string(__LINE__) + ": " #cond

// A read-only data folder: the settings are read, live in memory, and every
// setter is kept for the rest of the process.
TEST(Settings, ReadOnlyFolderPlaysOnFromWhatItHolds) {
    test::TempDir dir;
    const std::string path = dir.path() + "/settings.db";
    writeStore(path, 3);
    // Mode 0555 still allows opening files in the folder but not creating, renaming or deleting
    // them there.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    // Giving up root cannot be undone, so it has to happen in a child. The group goes first,
    // because after the user id has changed the process may no longer set its group.
    inChild([&]() -> std::string {
        // Not root: the folder's mode is then what it says.
        CHILD_CHECK(setgid(65534) == 0 && setuid(65534) == 0);
        int logged = 0;
        eng::setLogSink([&](eng::LogLevel, const std::string&) { ++logged; });
        Settings s(path);
        CHILD_CHECK(!s.onDisk());
        CHILD_CHECK(s.getInt("levelBest") == 57);
        s.setInt("levelBest", 58);
        s.setInt("coinNum", 3);
        CHILD_CHECK(s.getInt("levelBest") == 58 && s.getInt("coinNum") == 3);
        // One message covers the opening and both setters; later writes do not repeat it.
        CHILD_CHECK(logged == 1);
        return "";
    });
    // Makes the folder writable again for a normal opening. Reading 57 then shows that the 58
    // lived only in the child's memory.
    chmod(dir.path().c_str(), 0755);
    Settings s(path);
    EXPECT_EQ(s.getInt("levelBest"), 57) << "the file itself was never touched";
}

// A disk that fills up: the settings move to memory with one log line, and
// once there is room again the next setter after the retry interval writes
// everything back.
TEST(Settings, FullDiskKeepsEverySetterAndWritesThemOnceThereIsRoom) {
    test::TempDir dir;
    const std::string path = dir.path() + "/settings.db";
    writeStore(path, 3);
    inChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of stopping us
        // With a manual clock the retry interval passes when the test says so, not by waiting.
        eng::Clock::useManual(1000000);
        int logged = 0;
        eng::setLogSink([&](eng::LogLevel, const std::string&) { ++logged; });
        {
            Settings s(path);
            CHILD_CHECK(s.onDisk());
            // Limits file size, so that writes past the first byte fail much as on a full disk.
            // Only the soft limit is lowered: the hard one stays unlimited, which is what allows
            // raising the soft one again below.
            rlimit full{1, RLIM_INFINITY};
            CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &full) == 0);
            s.setInt("levelBest", 58);
            CHILD_CHECK(!s.onDisk());
            CHILD_CHECK(logged == 1);
            for (int i = 0; i < 20; ++i) s.setInt("coin" + std::to_string(i), i);
            CHILD_CHECK(s.getInt("levelBest") == 58 && s.getInt("coin19") == 19);
            CHILD_CHECK(logged == 1);
            rlimit room{RLIM_INFINITY, RLIM_INFINITY};
            CHILD_CHECK(setrlimit(RLIMIT_FSIZE, &room) == 0);
            // There is room again, but the manual clock has not moved since the failure, so this
            // setter must stay in memory.
            s.setInt("early", 1);
            CHILD_CHECK(!s.onDisk());
            // Advances by exactly the retry interval, so the next setter is the one that goes back
            // to the disk and takes along what was set meanwhile.
            eng::Clock::advance(double(Settings::kRetrySeconds));
            s.setInt("late", 2);
            CHILD_CHECK(s.onDisk());
        }
        Settings reopened(path);
        // The values come from each phase: 58 from the write that failed, coin19 and "early" from
        // memory, "late" from the return to disk, and isOpened from before the trouble.
        CHILD_CHECK(reopened.getInt("levelBest") == 58 && reopened.getInt("coin19") == 19);
        CHILD_CHECK(reopened.getInt("early") == 1 && reopened.getInt("late") == 2);
        CHILD_CHECK(reopened.getBool("isOpened"));
        return "";
    });
}

// A writer process sets keys in a loop and reports each setter that returned
// through a pipe; it is killed with SIGKILL after a random number of reports,
// i.e. in the middle of later writes. Every reported key must have survived.
TEST(Settings, KilledWriterNeverCorruptsTheStore) {
    test::TempDir dir;
    std::string path = dir.path() + "/kill.db";
    std::mt19937 rng(1234);
    // For each round, the highest index whose setters were reported as finished, or -1 if none
    // was.
    std::vector<int> lastAcked;
    const int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        // Each acknowledged write is one byte of report.
        test::ChildProcess writer([&](test::ChildProcess& self) {
            Settings s(path);
            // Length and letter depend on the round, 2037 times "b" in round 1, so a torn value or
            // one from another round would not compare equal.
            std::string big(2000 + round * 37, static_cast<char>('a' + round % 26));
            for (int i = 0;; ++i) {
                std::string k = "r" + std::to_string(round) + "_" + std::to_string(i);
                // Long text for every third key and a small integer for the others, so the kill
                // can land in large and small writes alike.
                if (i % 3 == 0) s.setString(k, big + std::to_string(i));
                else s.setInt(k, i);
                s.setInt("r" + std::to_string(round) + "_last", i);
                // Sent only after both setters have returned, so one byte vouches for key i and
                // for "_last". A failed report ends the otherwise endless loop.
                if (!self.report("w")) return;
            }
        });
        ASSERT_TRUE(writer.started());
        const size_t want = std::uniform_int_distribution<size_t>(1, 40)(rng);
        // Indices start at 0, so n reports mean that n - 1 is the last acknowledged one: 5 bytes
        // give 4.
        const int acked = static_cast<int>(writer.read(want).size()) - 1;
        writer.kill();
        lastAcked.push_back(acked);

        // The same path is used in all rounds, so the store has to open after each kill and still
        // hold the keys of the earlier rounds.
        Settings s(path);
        ASSERT_TRUE(s.onDisk()) << "round " << round;
        for (int r = 0; r <= round; ++r) {
            int upTo = lastAcked[static_cast<size_t>(r)];
            // At least, not equal: the writer may have completed more setters before the kill than
            // the parent had read reports for.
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
