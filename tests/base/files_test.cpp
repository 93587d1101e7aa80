/*
 * Checks file access through Files: names are resolved against an ordered list of search paths,
 * the results are remembered, and reads, writes, atomic replacement and the clean-up of
 * temporaries work on real files in a temporary directory. Files is one shared instance, so the
 * fixture saves the search paths before each test and restores them after it. Changes made through
 * Files keep the remembered results right, while changes made directly on disk need a read or an
 * explicit forget.
 */
#include "engine/base/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <algorithm>

using eng::Files;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Files::instance().searchPaths(); }
    void TearDown() override { Files::instance().setSearchPaths(saved_); }
    test::TempDir dir_;
    std::vector<std::string> saved_;
};

TEST_F(FilesTest, SearchPathsAreTriedInOrder) {
    std::string a = dir_.path() + "/a", b = dir_.path() + "/b";
    Files::createDirectories(a + "/res");
    Files::createDirectories(b + "/res");
    ASSERT_TRUE(Files::writeFile(a + "/res/x.txt", "from a"));
    ASSERT_TRUE(Files::writeFile(b + "/res/x.txt", "from b"));
    ASSERT_TRUE(Files::writeFile(b + "/only-b.txt", "b"));
    Files& f = Files::instance();
    f.setSearchPaths({a, b});
    EXPECT_EQ(f.readText("res/x.txt"), "from a");
    EXPECT_EQ(f.readText("only-b.txt"), "b");
    f.addSearchPath(b, /*front=*/true); // already present: order unchanged
    EXPECT_EQ(f.readText("res/x.txt"), "from a");
    EXPECT_EQ(f.fullPath("missing.txt"), "");
    // An absolute name is returned as it is, without going through the search paths.
    EXPECT_EQ(f.fullPath(b + "/only-b.txt"), b + "/only-b.txt");
}

TEST_F(FilesTest, RelativeSearchPathsResolveToNamesThatResolveAgain) {
    Files::createDirectories(dir_.path() + "/Resources/image");
    ASSERT_TRUE(Files::writeFile(dir_.path() + "/Resources/image/a.png", "x"));
    // With a null buffer getcwd allocates the string itself, so it is freed below once the old
    // directory is restored.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    Files& f = Files::instance();
    f.setSearchPaths({"Resources"});
    // Resolved while the relative search path is still meaningful. The answer must be absolute, or
    // it would stop working after the chdir back.
    std::string full = f.fullPath("image/a.png");
    ASSERT_EQ(chdir(old), 0);
    free(old);
    EXPECT_EQ(full, dir_.path() + "/Resources/image/a.png");
    EXPECT_EQ(f.fullPath(full), full); // still found after leaving the directory
}

// Remembered resolutions follow every change made through Files, and
// unpacked archives, and are forgotten on request for other writers.
TEST_F(FilesTest, RememberedResolutionsFollowTheFiles) {
    const std::string a = dir_.path() + "/a", b = dir_.path() + "/b";
    Files::createDirectories(a);
    Files::createDirectories(b);
    Files& f = Files::instance();
    f.setSearchPaths({a, b});
    // This miss is remembered too, so the write that follows has to cancel it.
    EXPECT_EQ(f.fullPath("x.txt"), "");
    ASSERT_TRUE(Files::writeFile(b + "/x.txt", "b"));
    EXPECT_EQ(f.readText("x.txt"), "b") << "a missed name is found once written";
    ASSERT_TRUE(Files::writeFileAtomic(a + "/x.txt", "a"));
    EXPECT_EQ(f.readText("x.txt"), "a") << "an earlier search path takes over";
    ASSERT_TRUE(Files::removeFile(a + "/x.txt"));
    EXPECT_EQ(f.readText("x.txt"), "b");
    ASSERT_TRUE(Files::renameFile(b + "/x.txt", b + "/y.txt"));
    EXPECT_EQ(f.fullPath("x.txt"), "");
    EXPECT_EQ(f.fullPath("y.txt"), b + "/y.txt");

    // Gone behind Files' back: a read looks again, a lookup after forgetting too.
    ASSERT_TRUE(Files::writeFile(a + "/y.txt", "a"));
    // Makes a's copy the remembered answer, so the unlink below really leaves a stale entry
    // behind.
    EXPECT_EQ(f.fullPath("y.txt"), a + "/y.txt");
    ASSERT_EQ(::unlink((a + "/y.txt").c_str()), 0);
    // The read fails on the remembered path and resolves again, falling through to b. That also
    // corrects the stored answer, as the plain lookup after it shows.
    EXPECT_EQ(f.readText("y.txt"), "b");
    EXPECT_EQ(f.fullPath("y.txt"), b + "/y.txt");
    ASSERT_EQ(::unlink((b + "/y.txt").c_str()), 0);
    // No read comes between the unlink and the lookup this time, so only the explicit forget drops
    // the stale entry.
    f.forgetResolvedPaths();
    EXPECT_EQ(f.fullPath("y.txt"), "");

    // Code that keeps its own resolved names can compare this number: it changes when the search
    // paths do.
    const uint64_t gen = f.resolutionGeneration();
    f.setSearchPaths({b});
    EXPECT_NE(f.resolutionGeneration(), gen);
}

TEST_F(FilesTest, ReadsTellMissingFromEmptyAndRespectTheBound) {
    Files& f = Files::instance();
    f.setSearchPaths({dir_.path()});
    ASSERT_TRUE(Files::writeFile(dir_.path() + "/empty", ""));
    ASSERT_TRUE(Files::writeFile(dir_.path() + "/ten", "0123456789"));
    bool ok = false;
    // The text is empty in both cases, so only the flag tells an empty file from a missing one.
    EXPECT_EQ(f.readText("empty", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.readText("nothing", &ok), "");
    EXPECT_FALSE(ok);
    // A file over the bound is refused whole, not cut: ten bytes against a limit of 9 give nothing
    // and false, while a limit of 10 is still accepted.
    EXPECT_EQ(f.readBytes("ten", &ok, 9).size(), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.readBytes("ten", &ok, 10).size(), 10u);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(f.exists(dir_.path())); // a directory is not a file
}

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporaries) {
    std::string p = dir_.path() + "/levelData.json";
    ASSERT_TRUE(Files::writeFileAtomic(p, "old"));
    ASSERT_TRUE(Files::writeFileAtomic(p, "new content"));
    EXPECT_EQ(Files::instance().readText(p), "new content");
    // The listing holds the target alone, so both temporaries were renamed or removed.
    EXPECT_EQ(Files::listDirectory(dir_.path()), std::vector<std::string>{"levelData.json"});
    EXPECT_FALSE(Files::writeFileAtomic(dir_.path() + "/no/such/dir/f", "x"));
    // "new content" is 11 bytes; a missing file is answered with -1, which keeps it apart from an
    // empty one with size 0.
    EXPECT_EQ(Files::fileSize(p), 11);
    EXPECT_TRUE(Files::removeFile(p));
    EXPECT_EQ(Files::fileSize(p), -1);
}

// A process killed in the middle of an atomic write leaves its temporary;
// the sweep at the next launch removes those of writers that are gone, and
// nothing else.
TEST_F(FilesTest, TemporariesOfKilledWritersAreSwept) {
    const std::string p = dir_.path() + "/levelData.json";
    // 4 MiB makes each write long enough that the kill is likely to land inside one.
    const std::string big(4u << 20, 'x');
    ASSERT_TRUE(Files::writeFileAtomic(p, "kept"));
    for (int round = 0; round < 4; ++round) {
        test::ChildProcess writer([&](test::ChildProcess& self) {
            for (;;) {
                Files::writeFileAtomic(p, big);
                // Ends the child once its report can no longer be delivered, so it does not loop
                // on without a parent.
                if (!self.report("w")) return;
            }
        });
        ASSERT_TRUE(writer.started());
        writer.read(1); // one whole write done, the next under way
        writer.kill();
    }
    // One id belongs to a process that has ended, the other to this one. Only the first may have
    // its temporaries removed, as a living writer could still be using its own.
    const std::string dead = std::to_string(test::endedProcessId());
    const std::string mine = std::to_string(::getpid());
    // Only the first name is a well-formed temporary of a dead writer. The others have a live id,
    // no id at all, an id that is not a number ("12x") or an empty one, and must all survive.
    for (const std::string& name : std::vector<std::string>{"settings.db.tmp." + dead + ".0", "x.tmp." + mine + ".2", "notes.tmp",
                                    "y.tmp.12x.1", "z.tmp..1"})
        ASSERT_TRUE(Files::writeFile(dir_.path() + "/" + name, "t"));

    Files::sweepStaleTemporaries(dir_.path());
    std::vector<std::string> left = Files::listDirectory(dir_.path());
    // Sorted because the comparison needs a fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"levelData.json", "notes.tmp", "x.tmp." + mine + ".2", "y.tmp.12x.1",
                                              "z.tmp..1"}));
    const std::string text = Files::instance().readText(p);
    EXPECT_TRUE(text == "kept" || text == big) << "the file is whole";
}

// A writable directory given relative to the working directory is kept
// absolute: files written there and names resolved through the search paths
// (where it is the last entry) are then the same files.
TEST_F(FilesTest, TheWritableDirectoryIsKeptAbsolute) {
    Files& f = Files::instance();
    // The writable path is shared state that the fixture does not restore, so the test puts it
    // back itself.
    const std::string saved = f.writablePath();
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // Given while the working directory is the temporary one, and checked after leaving it. The
    // stored path must be absolute, end in a slash, and its directory must have been created.
    f.setWritablePath("data");
    ASSERT_EQ(chdir(old), 0);
    free(old);
    EXPECT_EQ(f.writablePath(), dir_.path() + "/data/");
    EXPECT_TRUE(Files::isDirectory(dir_.path() + "/data"));
    f.setWritablePath(saved);
}

} // namespace
