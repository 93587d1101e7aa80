/*
 * Checks the base services that the frame loop rests on: the settable clock, the queue that
 * carries work to the main thread, reference-counted objects with their autorelease pool, and the
 * bounds-check log. Clock, queue, pool and log sink are shared by the whole process, so the tests
 * clear them first or put them back afterwards.
 */
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Object.h"

#include <gtest/gtest.h>

#include <thread>

using namespace eng;

namespace {

TEST(Clock, ManualTimeAdvancesExactlyByFrames) {
    Clock::useManual(1'700'000'000'000);
    // A sixtieth of a second is 16.67 ms. Cutting each step to 16 ms would give 960 after sixty
    // frames, so the clock has to carry the fractions to reach exactly 1000.
    for (int i = 0; i < 60; ++i) Clock::advance(1.0f / 60.0f);
    EXPECT_EQ(Clock::nowMillis(), 1'700'000'001'000);
    EXPECT_EQ(Clock::nowSeconds(), 1'700'000'001);
    Clock::advance(-5); // time never runs backwards
    EXPECT_EQ(Clock::nowMillis(), 1'700'000'001'000);
    Clock::useSystem();
    EXPECT_GT(Clock::nowSeconds(), 1'700'000'000);
}

TEST(MainThreadQueue, WorkerClosuresRunOnDrainInOrder) {
    MainThreadQueue& q = MainThreadQueue::instance();
    q.clear();
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) q.post([&ran, i] { ran.push_back(i); });
    });
    // Joining first means all 100 closures are queued before the drain, which makes the count and
    // the order certain.
    worker.join();
    // A closure posted while draining waits for the next drain.
    q.post([&] { q.post([&] { ran.push_back(-1); }); });
    // 100 from the worker plus the outer closure; the one it posts is left for the second drain.
    EXPECT_EQ(q.drain(), 101u);
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(ran.back(), -1);
}

// Counts live instances, so the tests can see the moment of destruction.
struct Tracked : Object {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    bool init() { return true; }
};
int Tracked::alive = 0;

TEST(Object, AutoreleasedObjectsLiveUntilTheDrainUnlessRetained) {
    AutoreleasePool& pool = AutoreleasePool::instance();
    pool.drain();
    Tracked* kept = createObject<Tracked>();
    Tracked* dropped = createObject<Tracked>();
    ASSERT_NE(kept, nullptr);
    Weak<Tracked> weakDropped(dropped);
    // Takes a second reference to `kept`. The drain gives up the pool's own, which leaves a count
    // of 1 here and destroys `dropped`, clearing its weak pointer.
    RefPtr<Tracked> owner(kept);
    EXPECT_EQ(Tracked::alive, 2);
    pool.drain();
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_FALSE(weakDropped);
    EXPECT_EQ(kept->referenceCount(), 1u);
    owner.reset();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Log, BoundsCheckWritesOneLineNamingFileOperationAndLine) {
    std::vector<std::string> lines;
    LogSink old = setLogSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    int n = 3;
    // The check must stay on the line directly after this one: anything put between them makes the
    // expected line number wrong.
    const int checkLine = __LINE__ + 1;
    bool ok = ENG_CHECK(n < 3, "Classes/TerisBoardModel", "getTile");
    setLogSink(old);
    EXPECT_FALSE(ok);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Classes/TerisBoardModel"), std::string::npos);
    EXPECT_NE(lines[0].find("getTile"), std::string::npos);
    EXPECT_NE(lines[0].find(":" + std::to_string(checkLine) + ":"), std::string::npos);
}

} // namespace
