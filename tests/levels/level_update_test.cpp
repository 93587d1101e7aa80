/*
 * Covers the check for a newer level file, from the request through the reply to the copy that
 * then serves. A test writes the packaged file, sets the server's answer, starts the check on the
 * game state and drains the main thread queue until levelRequestIdle is true again. In between,
 * the reply is parsed and stored on the background worker. The results show in "jsonVersion", in
 * the downloaded file and in the level count after a reset, and the first two must change together
 * or not at all.
 */
#include "LevelFixture.h"

#include "engine/base/Background.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/net/Http.h"
#include "levels/levelLayer.h"

#include "net/NetSupport.h"
#include "support/CannedServer.h"
#include "support/ChildProcess.h"

#include <atomic>
#include <csignal>
#include <future>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using test::levelFile;

// The level server on 127.0.0.1: records request bodies, answers what the
// test sets (204 until then).
class FakeLevelServer : public test::CannedServer {
public:
    FakeLevelServer() : CannedServer("/config/level/v1/", 204) {}
};

class LevelUpdate : public test::LevelSandbox {
protected:
    // The base sandbox comes first. The server address must be in the environment before a test
    // sends a request, and clearing the queue keeps work left by an earlier test from running in
    // this one.
    void SetUp() override {
        LevelSandbox::SetUp();
        setenv("GAME_LEVEL_SERVER_URL", server_.baseUrl().c_str(), 1);
        eng::MainThreadQueue::instance().clear();
    }
    void TearDown() override {
        // The environment belongs to the process, so the address would otherwise remain after this
        // server is gone.
        unsetenv("GAME_LEVEL_SERVER_URL");
        LevelSandbox::TearDown();
    }
    // Runs the main thread until the request in flight has been answered.
    void waitForReply() {
        // Draining is part of the wait: the reply is handled on the main thread, which is this
        // one, so sleeping alone would never see the flag change. 2000 rounds of 2 ms allow at
        // least 4 seconds.
        for (int i = 0; i < 2000 && !gs().levelRequestIdle; ++i) {
            eng::MainThreadQueue::instance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(gs().levelRequestIdle) << "no reply from the level server";
    }
    // Built with the fixture, so its address is known by the time SetUp runs.
    FakeLevelServer server_;
};

// The version sent as cv is the packaged 3 while no download is recorded, then 5 once the setting
// is higher. The default 204 reply changes neither.
TEST_F(LevelUpdate, RequestCarriesTheCurrentVersion) {
    writePackaged(levelFile(3, 5));
    gs().getLevelJsonFromSever();
    waitForReply();
    settings().setInt("jsonVersion", 5); // a newer download is trusted
    gs().getLevelJsonFromSever();
    waitForReply();
    EXPECT_EQ(server_.bodies(), (std::vector<std::string>{"gv=102&cv=3", "gv=102&cv=5"}));
}

// When the packaged version 7 is above the stored 5, the call raises the setting to 7 and sends
// nothing. It also leaves the idle flag false, which turns the next call away.
TEST_F(LevelUpdate, NewerPackagedCopyStopsChecksForTheProcess) {
    writePackaged(levelFile(7, 5));
    settings().setInt("jsonVersion", 5);
    gs().getLevelJsonFromSever();
    EXPECT_EQ(settings().getInt("jsonVersion"), 7);
    EXPECT_FALSE(gs().levelRequestIdle);
    gs().getLevelJsonFromSever();
    EXPECT_TRUE(server_.bodies().empty());
}

// A call made while the flag is false is dropped, not queued for later.
TEST_F(LevelUpdate, OneRequestInFlightAtATime) {
    writePackaged(levelFile(3, 5));
    gs().getLevelJsonFromSever();
    gs().getLevelJsonFromSever(); // a second return to the foreground
    waitForReply();
    EXPECT_EQ(server_.bodies().size(), 1u);
}

TEST_F(LevelUpdate, LevelFileReplyIsStoredAndTrusted) {
    writePackaged(levelFile(3, 5));
    // Put together by hand with spaces, so that the check for compact storage has something to
    // detect.
    server_.answer(200, "{ \"Version\": 9, \"levelData\": [" + test::levelEntry(1) + "," + test::levelEntry(2) +
                            "," + test::levelEntry(3) + "] }");
    gs().getLevelJsonFromSever();
    waitForReply();
    EXPECT_EQ(settings().getInt("jsonVersion"), 9);
    std::string stored = eng::Files::instance().readText(LevelData::downloadedPath());
    EXPECT_EQ(stored.find(' '), std::string::npos) << "stored as compact JSON";
    levelLayer::resetAttempt();
    // Three levels can only come from the download; the packaged copy has five.
    EXPECT_EQ(gs().levelCount, 3);
}

// The setting was never written, so reading 0 after each reply means that no version was taken.
// The flag also has to return to idle after a refusal, or the next case could not send.
TEST_F(LevelUpdate, RepliesThatAreNotLevelFilesChangeNothing) {
    writePackaged(levelFile(3, 5));
    struct Case { int status; const char* body; } cases[] = {
        {200, "{\"Version\": 9}"},            // JSON, but no levels: never stored
        {200, "{\"Version\": 9, \"levelData\": {}}"},
        {200, "not json"},
        {200, ""},
        {500, "{\"Version\": 9, \"levelData\": []}"},
        {204, ""},
    };
    for (const auto& c : cases) {
        server_.answer(c.status, c.body);
        gs().getLevelJsonFromSever();
        waitForReply();
        EXPECT_EQ(settings().getInt("jsonVersion"), 0) << c.body;
        EXPECT_FALSE(eng::Files::isFile(LevelData::downloadedPath())) << c.body;
    }
}

// One reply must never brick the campaign: a level file is stored only when
// it can serve every level the player has reached; otherwise nothing is
// stored, its version is not taken, one line is logged and the packaged copy
// keeps serving.
TEST_F(LevelUpdate, RepliesThatCannotServeThePlayerAreRefused) {
    writePackaged(levelFile(3, 31));
    // A best level of 10 needs 11 entries, as the last one cannot be started: the file with 10 is
    // refused and the file with 11 is stored.
    settings().setInt("levelBest", 10);
    // Joins n copies with commas and no trailing one: entries(3, "7") gives 7,7,7.
    auto entries = [](int n, const std::string& each) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + each;
        return s;
    };
    // The case beyond int replaces character 11, the single version digit right after {"Version":,
    // so it depends on levelFile writing that start without spaces.
    struct Case { const char* what; std::string body; bool stored; } cases[] = {
        {"no levels", "{\"Version\":999,\"levelData\":[]}", false},
        {"nested arrays", "{\"Version\":999,\"levelData\":[" + entries(40, "[[[]]]") + "]}", false},
        {"entries not level objects", "{\"Version\":999,\"levelData\":[" + entries(40, "7") + "]}", false},
        {"objects without a name", "{\"Version\":999,\"levelData\":[" + entries(40, "{\"levelInfo\":[]}") + "]}", false},
        {"one bad entry among levels", "{\"Version\":999,\"levelData\":[" + test::levelEntry(1) + ",\"x\"," +
                                          entries(30, test::levelEntry(2)) + "]}", false},
        {"fewer levels than reached", levelFile(999, 10), false},
        {"version at the int limit", levelFile(2147483647, 40), false},
        {"version beyond int", levelFile(3, 40).replace(11, 1, "99999999999"), false},
        {"exactly the levels reached", levelFile(999, 11), true},
    };
    for (const auto& c : cases) {
        // File, version and cache are all reset, so that a copy or version from one case cannot
        // decide the next.
        eng::Files::removeFile(LevelData::downloadedPath());
        settings().setInt("jsonVersion", 0);
        LevelData::clearCache();
        server_.answer(200, c.body);
        std::vector<std::string> lines;
        eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
        gs().getLevelJsonFromSever();
        waitForReply();
        // Put back once the reply is done and before lines goes out of scope, since the sink
        // refers to it.
        eng::setLogSink(old);
        EXPECT_EQ(eng::Files::isFile(LevelData::downloadedPath()), c.stored) << c.what;
        EXPECT_EQ(settings().getInt("jsonVersion"), c.stored ? 999 : 0) << c.what;
        EXPECT_EQ(lines.size(), c.stored ? 0u : 1u) << c.what;
        levelLayer::resetAttempt();
        // 11 levels mean that the download serves, 31 the packaged copy.
        EXPECT_EQ(gs().levelCount, c.stored ? 11 : 31) << c.what;
    }
}

// Replies run to megabytes: their parsing, checking and writing wait on the
// background worker, never in a frame.
TEST_F(LevelUpdate, ReplyIsParsedAndStoredOnTheWorker) {
    writePackaged(levelFile(3, 5));
    server_.answer(200, levelFile(9, 5));
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    // Keeps the worker busy until the gate opens, so work queued later cannot start. The empty
    // continuation leaves nothing to run afterwards on the main thread.
    eng::Background::run([gate] {
        gate.wait();
        return eng::Background::Continuation();
    });
    gs().getLevelJsonFromSever();
    // The reply reaches the main thread and queues its work behind the gate.
    ASSERT_TRUE(test::pumpUntil([] { return eng::Background::pending() == 2; }));
    // The request counts as in flight until its reply has been stored, not just received, so a
    // second check cannot overlap the writing.
    EXPECT_FALSE(gs().levelRequestIdle);
    EXPECT_FALSE(eng::Files::isFile(LevelData::downloadedPath()));
    // Has to come before the wait, which would otherwise run out with the worker still blocked.
    open.set_value();
    waitForReply();
    EXPECT_EQ(settings().getInt("jsonVersion"), 9);
}

// A 204 reply is a normal answer and logs nothing; the other replies log exactly one line, even
// when the body is empty.
TEST_F(LevelUpdate, RefusedRepliesAreLoggedOnce) {
    writePackaged(levelFile(3, 5));
    struct Case { int status; const char* body; size_t lines; } cases[] = {
        {200, "not json", 1}, {200, "", 1}, {200, "{\"Version\": 9}", 1}, {500, "", 1}, {204, "", 0},
    };
    for (const auto& c : cases) {
        server_.answer(c.status, c.body);
        std::vector<std::string> lines;
        eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
        gs().getLevelJsonFromSever();
        waitForReply();
        eng::setLogSink(old);
        EXPECT_EQ(lines.size(), c.lines) << c.status << " " << c.body;
    }
}

TEST_F(LevelUpdate, UnwritableDownloadIsLoggedAndNotTrusted) {
    writePackaged(levelFile(3, 5));
    server_.answer(200, levelFile(9, 3));
    // With a directory under the file's own name the write must fail, whatever rights the user
    // running the test has.
    eng::Files::createDirectories(LevelData::downloadedPath()); // a directory in the way
    std::vector<std::string> lines;
    eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    gs().getLevelJsonFromSever();
    waitForReply();
    eng::setLogSink(old);
    // The version is taken only after the file is written; otherwise the setting would name a copy
    // that does not exist.
    EXPECT_EQ(settings().getInt("jsonVersion"), 0);
    bool logged = false;
    // Other lines may be logged too, so the expected one is searched for among them.
    for (const auto& l : lines) logged |= l == "Open File '" + LevelData::downloadedPath() + "' Failed.";
    EXPECT_TRUE(logged);
}

// A process killed while it stores a reply leaves the previous download
// whole: the copy is written under a temporary name and renamed into place.
TEST_F(LevelUpdate, KilledWriterLeavesThePreviousCopyUsable) {
    writePackaged(levelFile(3, 5));
    std::string path = LevelData::downloadedPath();
    // A large file makes each write take longer, so that the kill is more likely to land in the
    // middle of one.
    std::string big = levelFile(9, 3000);
    ASSERT_TRUE(eng::Files::writeFileAtomic(path, levelFile(9, 3)));
    for (int round = 0; round < 5; ++round) {
        // The child writes the same file over and over and reports after each write; it ends by
        // itself once a report can no longer be delivered.
        test::ChildProcess writer([&](test::ChildProcess& self) {
            for (;;) {
                eng::Files::writeFileAtomic(path, big);
                if (!self.report("w")) return;
            }
        });
        ASSERT_EQ(writer.read(1), "w"); // one whole write done, the next under way
        writer.kill();
        settings().setInt("jsonVersion", 9);
        // The file was replaced by another process, so data cached here says nothing about it.
        LevelData::clearCache();
        levelLayer::resetAttempt();
        // 3000 is the copy that was fully written before the kill. A count of 3 would be the first
        // small file, and 5 the packaged copy stepping in for a damaged one.
        EXPECT_EQ(gs().levelCount, 3000) << "round " << round;
    }
}

} // namespace
