/*
 * Builds small zip archives with libzip, unpacks them with unzipToDirectory and compares the
 * result and the folders on disk with what is expected. The fixture gives a test a target folder
 * inside a work folder, so an entry that climbs one level out shows up in the listing of the work
 * folder. makeZip must succeed before a test unpacks, and tests that unpack repeatedly reuse one
 * archive path and one target. A refused or broken archive has to leave that target empty.
 */
#include "engine/net/Zip.h"

#include "engine/base/Files.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>

#include "support/TempDir.h"

using eng::Files;
using eng::UnzipLimits;
using eng::unzipToDirectory;

namespace {

enum class Kind { File, Dir, Link };
struct Item {
    std::string name;
    std::string data; // file content, or the link's target
    // Left out of the braces, this makes the entry a plain file.
    Kind kind = Kind::File;
};

// Writes the items to `path` in the given order, replacing an archive already there, so loops can
// reuse one path. Any entry that cannot be added abandons the whole archive and returns false.
bool makeZip(const std::string& path, const std::vector<Item>& items) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const Item& it : items) {
        zip_int64_t idx;
        if (it.kind == Kind::Dir) {
            idx = zip_dir_add(z, it.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the buffer at close time, so it must be a copy it frees.
            // (libzip does not take ownership of an empty buffer.)
            void* copy = it.data.empty() ? nullptr : malloc(it.data.size());
            if (copy) memcpy(copy, it.data.data(), it.data.size());
            // The last argument hands `copy` to libzip to free; an empty file passes null, length
            // 0 and no ownership.
            zip_source_t* src = zip_source_buffer(z, copy, it.data.size(), copy ? 1 : 0);
            idx = zip_file_add(z, it.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // zip_file_add takes over the source only when it succeeds, so a failed add must free
            // it here.
            if (idx < 0) zip_source_free(src);
        }
        if (idx < 0) {
            zip_discard(z);
            return false;
        }
        // A link is stored as a file whose content is the target; what marks it is the Unix mode,
        // held in the upper 16 bits of the external attributes.
        if (it.kind == Kind::Link)
            zip_file_set_external_attributes(z, idx, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    return zip_close(z) == 0;
}

// Every path under `dir`, relative, sorted.
std::set<std::string> tree(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    // The error_code forms do not throw: a folder that cannot be opened gives the end iterator at
    // once, and so an empty set.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        out.insert(std::filesystem::relative(it->path(), dir).string());
    return out;
}

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // <tmp>/work/target is unpacked into; <tmp>/work is where "../x" lands.
        work_ = tmp_.path() + "/work";
        target_ = work_ + "/target";
        // Kept outside work_, so that listing work_ shows nothing but target and what unpacking
        // wrote.
        archive_ = tmp_.path() + "/a.zip";
        Files::createDirectories(target_);
    }
    test::TempDir tmp_;
    std::string work_, target_, archive_;
};

TEST_F(ZipTest, UnpacksFilesAndFoldersInPlace) {
    ASSERT_TRUE(makeZip(archive_, {{"VuInter_a.ccbi", "layout"},
                                   {"img", "", Kind::Dir},
                                   {"img/icon.png", std::string(100000, 'p')},
                                   {"deep/er/x.txt", "x"},
                                   {"empty.txt", ""}}));
    ASSERT_TRUE(Files::writeFile(target_ + "/empty.txt", "old content is replaced"));
    auto r = unzipToDirectory(archive_, target_);
    ASSERT_TRUE(r.ok) << r.error;
    // The folder entry is not counted, the empty file is.
    EXPECT_EQ(r.files, 4u);
    // icon.png has 100000 bytes, "layout" 6, "x" 1 and empty.txt 0.
    EXPECT_EQ(r.bytes, 100000u + 6 + 1);
    EXPECT_EQ(Files::instance().readText(target_ + "/VuInter_a.ccbi"), "layout");
    EXPECT_EQ(Files::fileSize(target_ + "/img/icon.png"), 100000);
    EXPECT_EQ(Files::instance().readText(target_ + "/deep/er/x.txt"), "x");
    EXPECT_EQ(Files::fileSize(target_ + "/empty.txt"), 0);
    // No temporaries are left behind.
    EXPECT_EQ(tree(target_), (std::set<std::string>{"VuInter_a.ccbi", "img", "img/icon.png", "deep", "deep/er",
                                                     "deep/er/x.txt", "empty.txt"}));
}

TEST_F(ZipTest, UnsafeArchivesAreRefusedWholeAndWriteNothing) {
    // The absolute path also points into work_, where the listing below would reveal it.
    const std::string outside = work_ + "/x";
    struct Case {
        const char* what;
        std::vector<Item> items;
        // Empty braces keep the default limits, so such a case must be refused for its entries
        // alone.
        UnzipLimits limits;
    };
    UnzipLimits few;
    few.maxEntries = 3;
    UnzipLimits small;
    small.maxTotalBytes = 1000;
    std::vector<Case> cases = {
        {"parent entry", {{"ok.txt", "fine"}, {"../x", "escaped"}}, {}},
        {"parent inside a path", {{"ok.txt", "fine"}, {"a/../../x", "escaped"}}, {}},
        {"bare parent", {{"..", "escaped"}}, {}},
        {"absolute path", {{"ok.txt", "fine"}, {outside, "escaped"}}, {}},
        {"backslash path", {{"..\\x", "escaped"}}, {}},
        {"symbolic link", {{"ok.txt", "fine"}, {"link", work_, Kind::Link}}, {}},
        {"file through a link", {{"link", work_, Kind::Link}, {"link/x", "escaped"}}, {}},
        {"too many entries", {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}, few},
        {"too many bytes", {{"ok.txt", "fine"}, {"big", std::string(2000, 'b')}}, small},
        {"file and folder of one name", {{"a", "file"}, {"a/b", "inside"}}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(makeZip(archive_, c.items)) << c.what;
        auto r = unzipToDirectory(archive_, target_, c.limits);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        // Many cases put a valid ok.txt first, so this also proves that entries before the bad one
        // are not left behind.
        EXPECT_EQ(tree(target_), std::set<std::string>{}) << c.what;
        // Finds escaped files, and also shows that target itself still exists, which an empty
        // listing of it would not.
        EXPECT_EQ(tree(work_), std::set<std::string>{"target"}) << c.what;
    }
}

TEST_F(ZipTest, LimitsAreInclusive) {
    // 600 + 400 bytes in two entries meet both limits exactly.
    ASSERT_TRUE(makeZip(archive_, {{"a", std::string(600, 'a')}, {"b", std::string(400, 'b')}}));
    UnzipLimits exact;
    exact.maxEntries = 2;
    exact.maxTotalBytes = 1000;
    EXPECT_TRUE(unzipToDirectory(archive_, target_, exact).ok);
}

TEST_F(ZipTest, BrokenArchivesFailWithoutWriting) {
    ASSERT_TRUE(makeZip(archive_, {{"b.txt", std::string(5000, 'b')}, {"sub/a.txt", std::string(5000, 'a')}}));
    std::string bytes = Files::instance().readText(archive_);
    struct Case { const char* what; std::string data; };
    std::string flipped = bytes;
    // Inside the second entry's data, found after its name in the local header:
    // the first file and the folder were already written when this is met.
    size_t at = bytes.find("sub/a.txt") + 9 + 8;
    // XOR with a nonzero value is certain to change the byte.
    flipped[at] ^= 0x55;
    for (const Case& c : {Case{"not a zip", "hello, not an archive"}, Case{"empty file", ""},
                          Case{"cut in half", bytes.substr(0, bytes.size() / 2)},
                          Case{"corrupt data", flipped}}) {
        ASSERT_TRUE(Files::writeFile(archive_, c.data));
        auto r = unzipToDirectory(archive_, target_);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(tree(target_), std::set<std::string>{}) << c.what;
    }
    EXPECT_FALSE(unzipToDirectory(tmp_.path() + "/missing.zip", target_).ok);
}

TEST_F(ZipTest, CreatesAMissingTargetAndTakesItsFolderAsIs) {
    ASSERT_TRUE(makeZip(archive_, {{"f", "1"}}));
    // Neither folder exists yet, and the trailing slash lets the file name be appended directly
    // below.
    std::string fresh = tmp_.path() + "/new/dir/";
    auto r = unzipToDirectory(archive_, fresh);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Files::instance().readText(fresh + "f"), "1");
}

} // namespace

namespace {

// Damaged downloads: random byte changes anywhere in a valid archive never
// crash, never write outside the target, and leave no temporaries.
TEST_F(ZipTest, DamagedArchivesNeverEscapeOrCrash) {
    ASSERT_TRUE(makeZip(archive_, {{"a/one.txt", std::string(3000, '1')},
                                   {"two.png", "PNG data that does not compress much 0123456789"},
                                   {"a/b/three", std::string(500, '3')}}));
    const std::string good = Files::instance().readText(archive_);
    // The fixed seed repeats the same damage on each run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        // Each round starts from the intact archive, so damage does not add up.
        std::string bad = good;
        int flips = 1 + static_cast<int>(rng() % 4);
        // A new byte may equal the old one, so a round can leave the archive valid; success is
        // therefore allowed below.
        for (int i = 0; i < flips; ++i) bad[rng() % bad.size()] = static_cast<char>(rng());
        ASSERT_TRUE(Files::writeFile(archive_, bad));
        auto r = unzipToDirectory(archive_, target_);
        ASSERT_EQ(tree(work_).count("x"), 0u);
        for (const std::string& p : tree(target_)) {
            // A path part starting with a dot counts as a temporary: this finds it in subfolders,
            // the next check at the top level.
            ASSERT_EQ(p.find("/."), std::string::npos) << "temporary left: " << p;
            ASSERT_NE(p[0], '.') << "temporary left: " << p;
        }
        if (!r.ok) {
            ASSERT_EQ(tree(target_), std::set<std::string>{}) << "round " << round << ": " << r.error;
        }
        // A successful round leaves files behind, which would break the empty-target check of a
        // later failing round.
        std::filesystem::remove_all(target_);
        Files::createDirectories(target_);
    }
}

} // namespace
