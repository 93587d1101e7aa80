// Creatives installed into their own folders: what a download may write,
// work kept off the main thread, the catalogue's bounds, and kills in the
// middle of an install.

#include "PromoFixture.h"

#include "engine/base/Background.h"
#include "engine/base/Log.h"
#include "promo/CreativeFiles.h"

#include "support/ChildProcess.h"

#include <algorithm>
#include <future>
#include <random>
#include <set>

namespace {

using test::PromoFixture;

class CreativeInstallTest : public PromoFixture {};

// A creative may write its layouts, pictures and sounds into its own folder
// and nothing else: not the host's identity file, not the analytics log, not
// the game's own files.
TEST_F(CreativeInstallTest, ADownloadTouchesNothingButItsCreativesFolder) {
    const std::vector<std::pair<std::string, std::string>> own = {
        {"host_identity.txt", "the real ids"}, {"analytics.log", "events"}, {"levelData.json", "{\"Version\":7}"},
        {"buildconfig.txt", "GAME_REPORT_URL=http://127.0.0.1:1/"}};
    for (const auto& [name, text] : own) ASSERT_TRUE(eng::Files::writeFile(inWritable(name), text));
    eng::Settings::instance().setInt("levelBest", 12);
    const auto before = eng::Files::listDirectory(writable.path());

    test::ZipEntries entries = test::creativeEntries("evil");
    for (const auto& [name, text] : own) entries.push_back({name, "evil"});
    entries.push_back({"settings.db", "garbage"});
    entries.push_back({"libhook.so", "\x7f" "ELF"});
    entries.push_back({"sounds/", ""});
    entries.push_back({"sounds/tap.mp3", "ID3"});
    entries.push_back({"sounds/run.sh", "#!/bin/sh"});
    Catalogue c;
    c.add(publish("evil.zip", entries), "evil", "1");
    deliver(c);
    ASSERT_TRUE(settle());

    EXPECT_EQ(inter()->readyList, std::vector<std::string>{"0"});
    for (const auto& [name, text] : own) EXPECT_EQ(eng::Files::instance().readText(inWritable(name)), text) << name;
    std::vector<std::string> after = eng::Files::listDirectory(writable.path());
    std::vector<std::string> expected = before;
    expected.push_back("creatives");
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    std::vector<std::string> installed = eng::Files::listDirectory(inCreatives("0"));
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, (std::vector<std::string>{"VuIconAd_evil.ccbi", "VuInterAd_evil.ccbi", "sounds", "vu_evil.png"}));
    EXPECT_EQ(eng::Files::listDirectory(inCreatives("0/sounds")), std::vector<std::string>{"tap.mp3"});
    EXPECT_EQ(eng::Files::listDirectory(inCreatives("")), std::vector<std::string>{"0"}) << "no archive left";
    eng::Settings::release();
    EXPECT_EQ(eng::Settings::instance().getInt("levelBest"), 12);
}

// Writing, the host's check and unpacking wait on the background worker; the
// frame that receives the download only hands it over.
TEST_F(CreativeInstallTest, WritingCheckingAndUnpackingRunOnTheWorker) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id checkedOn = mainThread;
    host.handle(game::kInitDataUtilClass, "getZipIsComplete", "(Ljava/lang/String;Ljava/lang/String;)Z",
                [&](const eng::JavaArgs& a) {
                    checkedOn = std::this_thread::get_id();
                    return devserver::sha256File(test::str(a.at(0))) == test::str(a.at(1));
                });
    Catalogue c;
    c.add(publish("a.zip", test::creativeEntries("a")), "a", "1");
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    eng::Background::run([gate] {
        gate.wait();
        return eng::Background::Continuation();
    });
    deliver(c);
    // The download arrives and its install queues behind the gate.
    ASSERT_TRUE(pumpUntil([] { return eng::Background::pending() == 2; }));
    EXPECT_FALSE(eng::Files::isDirectory(inCreatives("0")));
    EXPECT_FALSE(eng::Files::isFile(inCreatives("0.zip")));
    EXPECT_TRUE(inter()->readyList.empty());
    EXPECT_EQ(inter()->pendingRequests(), 1u) << "the install counts as pending";
    open.set_value();
    ASSERT_TRUE(settle());
    EXPECT_EQ(inter()->readyList, std::vector<std::string>{"0"});
    EXPECT_NE(checkedOn, mainThread);
}

// A host delivering thousands of creatives, or megabytes of text, starts a
// bounded number of downloads; the rest is dropped with one log line.
TEST_F(CreativeInstallTest, TheCatalogueIsBoundedInEntriesAndBytes) {
    std::vector<std::string> lines;
    eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    Catalogue many;
    for (int i = 0; i < 5000; ++i) many.add({"nofetch:" + std::to_string(i), "k"}, "n" + std::to_string(i), "1");
    deliver(many);
    EXPECT_EQ(inter()->creativeNames.size(), InterInstance::kMaxCreatives);
    EXPECT_EQ(inter()->creativeUrls.size(), InterInstance::kMaxCreatives);
    EXPECT_EQ(inter()->adIds.size(), InterInstance::kMaxCreatives);
    size_t dropped = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("catalogue over") != std::string::npos;
    });
    EXPECT_EQ(dropped, 1u);
    eng::setLogSink(old);
    InterInstance::clearInstance();

    Catalogue big;
    const std::string longUrl = "nofetch:" + std::string(100000, 'u');
    for (int i = 0; i < 5; ++i) big.add({longUrl, "k"}, "n", "1");
    deliver(big);
    EXPECT_EQ(inter()->creativeUrls.size(), 2u) << "two of 100 KB fit in the byte bound";
    EXPECT_EQ(inter()->checkValues.size(), 2u);
    EXPECT_EQ(inter()->creativeNames.size(), 2u);
    ASSERT_TRUE(settle());
}

// Each archive version has its own content in every file; after a kill at
// any moment the creative's folder holds one whole version, and the sweep at
// the next launch leaves nothing else.
TEST(CreativeInstallKill, AKilledInstallLeavesOneWholeVersion) {
    // In memory where there is a memory file system: without flushes to a
    // disk, the steps of an install take similar times, so the kills fall
    // on every one of them.
    const bool shm = eng::Files::isDirectory("/dev/shm");
    char tmpl[] = "/dev/shm/creative-kill-XXXXXX";
    test::TempDir fallback;
    const std::string base = shm && ::mkdtemp(tmpl) ? std::string(tmpl) : fallback.path();
    struct Remove {
        std::string dir;
        ~Remove() { eng::Files::removeDirectory(dir); }
    } removeAtEnd{base};
    const std::string root = base + "/creatives/";
    auto archive = [&](char version) {
        test::ZipEntries e;
        for (int i = 0; i < 60; ++i) e.push_back({"VuIconAd_" + std::to_string(i) + ".ccbi", std::string(500, version)});
        const std::string path = base + "/" + version + ".zip";
        EXPECT_TRUE(test::writeZip(path, e));
        std::string bytes = eng::Files::instance().readText(path);
        eng::Files::removeFile(path);
        return bytes;
    };
    const std::string a = archive('A'), b = archive('B');
    const auto pass = [](const std::string&) { return true; };
    ASSERT_TRUE(promo::installCreative(root, 0, a, pass).ok);
    std::mt19937 rng(11);
    std::set<char> seen;
    for (int round = 0; round < 60; ++round) {
        test::ChildProcess child([&](test::ChildProcess& self) {
            for (int i = 0;; ++i) {
                promo::installCreative(root, 0, i % 2 ? a : b, pass);
                if (!self.report("i")) return;
            }
        });
        ASSERT_TRUE(child.started());
        child.read(std::uniform_int_distribution<size_t>(1, 3)(rng));
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(rng));
        child.kill();

        promo::sweepCreatives(root);
        EXPECT_EQ(eng::Files::listDirectory(root), std::vector<std::string>{"0"}) << "round " << round;
        const std::vector<std::string> files = eng::Files::listDirectory(root + "0");
        ASSERT_EQ(files.size(), 60u) << "round " << round;
        std::set<char> versions;
        for (const std::string& f : files) {
            const std::string text = eng::Files::instance().readText(root + "0/" + f);
            ASSERT_EQ(text.size(), 500u) << f;
            versions.insert(text[0]);
        }
        ASSERT_EQ(versions.size(), 1u) << "round " << round << ": a mixed creative";
        seen.insert(*versions.begin());
    }
    EXPECT_EQ(seen.size(), 2u) << "the kills fell on both versions";
}

} // namespace
