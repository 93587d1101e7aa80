// The house-ad catalogue: delivery, downloads, host check, unpacking and
// readiness, against the development server on 127.0.0.1.

#include "PromoFixture.h"

#include <algorithm>
#include <set>

namespace {

using test::PromoFixture;

// Takes creatives through the whole path from nativebackToc to the ready list. A delivery fills
// the parallel lists in InterInstance and starts downloads; each archive is checked by the host,
// unpacked into creatives/<index>, and its index is added to readyList as a string. The work
// finishes on the main-thread queue, so tests call settle or pumpUntil before they look at
// results. Expected values are catalogue indexes, which follow the order of the add calls.
class HouseAdCatalogue : public PromoFixture {};

TEST_F(HouseAdCatalogue, FirstDeliveryTakesTheProtectCountLaterOnesDoNot) {
    // An empty catalogue still carries the three numbers, so this test starts no downloads and
    // looks at the settings alone.
    Catalogue none;
    deliver(none, 120, 30, 4);
    EXPECT_TRUE(eng::Settings::instance().getBool("newInterProtect"));
    EXPECT_EQ(eng::Settings::instance().getInt("newInterProtectNum"), 4);
    EXPECT_EQ(inter()->minBackSeconds, 120);
    EXPECT_EQ(inter()->showChance, 30);
    EXPECT_EQ(inter()->protectCount, 4);

    // Stands for a countdown that has used up part of the stored 4. The second delivery brings 9,
    // which must reach protectCount in memory but leave the stored 1 alone, or protection would
    // start over with every delivery.
    eng::Settings::instance().setInt("newInterProtectNum", 1); // the shell counted down
    deliver(none, 600, 80, 9);
    EXPECT_EQ(eng::Settings::instance().getInt("newInterProtectNum"), 1);
    EXPECT_EQ(inter()->minBackSeconds, 600);
    EXPECT_EQ(inter()->showChance, 80);
    EXPECT_EQ(inter()->protectCount, 9);
}

TEST_F(HouseAdCatalogue, ListsAreAppendedAndShortIdListsStopEarly) {
    Catalogue c;
    c.urls = {base + "vu/creatives/x0.zip", base + "vu/creatives/x1.zip", base + "vu/creatives/x2.zip"};
    c.checks = {"k0", "k1", "k2"};
    c.names = {"n0", "n1", "n2"};
    c.ids = {"7", "8"}; // shorter than the names
    deliver(c);
    EXPECT_EQ(inter()->creativeNames, (std::vector<std::string>{"n0", "n1", "n2"}));
    EXPECT_EQ(inter()->adIds, (std::vector<std::string>{"7", "8"}));
    // One download per creative; the server has none of them.
    EXPECT_EQ(inter()->pendingRequests(), 3u);
    // Lets the first three requests finish, so that the later count of 6 comes from the second
    // delivery alone: three old entries plus three new ones.
    ASSERT_TRUE(settle());

    // A second delivery appends a second copy and downloads everything again.
    c.ids = {"1", "2", "3", "4"}; // longer than the names: only three are taken
    deliver(c);
    EXPECT_EQ(inter()->creativeUrls.size(), 6u);
    EXPECT_EQ(inter()->checkValues.size(), 6u);
    EXPECT_EQ(inter()->adIds, (std::vector<std::string>{"7", "8", "1", "2", "3"}));
    EXPECT_EQ(inter()->pendingRequests(), 6u);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(inter()->readyList.empty());
}

// A null array reads as empty whatever its count says, here 2 and -1, while a null string inside a
// valid array keeps its position as "".
TEST_F(HouseAdCatalogue, NullArraysAndStringsFromTheHostReadAsEmpty) {
    const char* names[] = {"n0", nullptr};
    nativebackToc(nullptr, 2, nullptr, -1, names, 2, nullptr, 0, 1, 2, 3);
    EXPECT_EQ(inter()->creativeNames, (std::vector<std::string>{"n0", ""}));
    EXPECT_TRUE(inter()->creativeUrls.empty());
    // Names without URLs are never fetched (and nothing crashes).
    EXPECT_EQ(inter()->pendingRequests(), 0u);
    EXPECT_EQ(inter()->protectCount, 3);
}

// Three unpacked creatives are all listed as ready, but houseAdsReady needs at least four, so the
// flag stays false.
TEST_F(HouseAdCatalogue, ThreeCreativesNeverMakeHouseAdsReady) {
    Catalogue c;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "game" + std::to_string(i);
        c.add(publish(name + ".zip", test::creativeEntries(name)), name, std::to_string(100 + i));
    }
    deliver(c);
    ASSERT_TRUE(settle());
    EXPECT_EQ(inter()->readyList.size(), 3u);
    EXPECT_FALSE(inter()->houseAdsReady);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "game" + std::to_string(i);
        EXPECT_TRUE(inter()->isWritableExist("VuIconAd_" + name + ".ccbi")) << name;
        EXPECT_TRUE(inter()->isWritableExist("VuInterAd_" + name + ".ccbi")) << name;
        // The archive is gone once unpacked.
        EXPECT_FALSE(eng::Files::isFile(inCreatives(std::to_string(i) + ".zip"))) << name;
    }
    // The host checked each archive at "<writable>/creatives/<index>.zip".
    std::vector<std::string> checked = checkedArchives;
    // Downloads may finish in any order, so the recorded paths are sorted before comparing.
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (std::vector<std::string>{inCreatives("0.zip"), inCreatives("1.zip"), inCreatives("2.zip")}));
}

TEST_F(HouseAdCatalogue, SixCreativesAreReadyFromTheFourthOn) {
    Catalogue c;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "g" + std::to_string(i);
        c.add(publish(name + ".zip", test::creativeEntries(name)), name, std::to_string(i));
    }
    deliver(c);
    // Watch every step: ready exactly when the fourth has been unpacked.
    bool consistent = true;
    // The condition runs before each drain and once more after the last one, so the flag is
    // compared with the list size at every stage the test can observe, not just at the end. One
    // mismatch keeps consistent false for good.
    ASSERT_TRUE(pumpUntil([&] {
        consistent = consistent && inter()->houseAdsReady == (inter()->readyList.size() >= 4);
        return inter()->pendingRequests() == 0;
    }));
    EXPECT_TRUE(consistent);
    EXPECT_TRUE(inter()->houseAdsReady);
    const std::set<std::string> ready(inter()->readyList.begin(), inter()->readyList.end());
    EXPECT_EQ(ready, (std::set<std::string>{"0", "1", "2", "3", "4", "5"}));
}

// Mixes two sound creatives with ones that fail at different stages: download, host check,
// unpacking, or lack of a layout. The trailing numbers are the indexes that the expected ready
// list refers to.
TEST_F(HouseAdCatalogue, BadCreativesAreSkippedAndGoodOnesStillCount) {
    // The game's own files in the writable directory must survive.
    ASSERT_TRUE(eng::Files::writeFile(inWritable("levelData.json"), "{\"Version\":7}"));
    eng::Settings::instance().setInt("levelBest", 12);

    Catalogue c;
    c.add(publish("good0.zip", test::creativeEntries("good0")), "good0", "1");             // 0
    c.add({base + "vu/creatives/missing.zip", "x"}, "missing", "2");                       // 1: 404
    // The archive itself is sound; only the check value handed to the catalogue differs, so the
    // host's comparison is what turns it down.
    auto wrongCheck = publish("wrong.zip", test::creativeEntries("wrong"));
    c.add({wrongCheck.url, "not-the-digest"}, "wrong", "3");                               // 2
    // publishRaw returns the true digest of these bytes, so the host check passes and the failure
    // comes from unpacking.
    c.add(publishRaw("corrupt.zip", "PK\x03\x04 this is not an archive"), "corrupt", "4"); // 3
    // One entry with a parent path rejects the whole archive. Its valid layout comes first in the
    // list, yet must not be left on disk either.
    c.add(publish("escape.zip", {{"VuIconAd_escape.ccbi", "x"}, {"../outside.txt", "x"}}),
          "escape", "5");                                                                  // 4
    // Only its layout is written: a creative holds nothing else.
    c.add(publish("clobber.zip", {{"VuIconAd_clobber.ccbi", "x"}, {"levelData.json", "{}"}}),
          "clobber", "6");                                                                 // 5
    c.add(publish("config.zip", {{"buildconfig.txt", "GAME_REPORT_URL=http://10.0.0.1/"}}),
          "config", "7");                                                                  // 6
    c.add(publish("store.zip", {{"settings.db", "garbage"}}), "store", "8");               // 7
    c.add(publish("good8.zip", test::creativeEntries("good8")), "good8", "9");             // 8
    deliver(c);
    ASSERT_TRUE(settle());

    std::vector<std::string> ready = inter()->readyList;
    std::sort(ready.begin(), ready.end());
    // Index 5 counts because its layout was unpacked, even though its other entry was dropped.
    // Indexes 6 and 7 hold no layout and stay out. Three ready entries are still one short of the
    // four that houseAdsReady needs.
    EXPECT_EQ(ready, (std::vector<std::string>{"0", "5", "8"}));
    EXPECT_FALSE(inter()->houseAdsReady);

    EXPECT_EQ(eng::Files::instance().readText(inWritable("levelData.json")), "{\"Version\":7}");
    EXPECT_FALSE(eng::Files::isFile(inWritable("buildconfig.txt")));
    EXPECT_FALSE(eng::Files::isFile(inWritable("outside.txt")));
    EXPECT_FALSE(eng::Files::isFile(writable.path() + "/../outside.txt"));
    EXPECT_FALSE(inter()->isWritableExist("VuIconAd_escape.ccbi"));
    EXPECT_FALSE(inter()->isWritableExist("VuIconAd_wrong.ccbi"));
    EXPECT_NE(inter()->creativeFile(5, "VuIconAd_clobber.ccbi"), "");
    EXPECT_EQ(eng::Files::listDirectory(inCreatives("5")), std::vector<std::string>{"VuIconAd_clobber.ccbi"});
    // Drops the settings object, so the value below is read by a new one rather than from memory.
    // It shows that the archive's settings.db did not replace the real store.
    eng::Settings::release();
    EXPECT_EQ(eng::Settings::instance().getInt("levelBest"), 12);

    // No archive or staging folder is left behind, and only creatives' folders
    // are in theirs.
    for (const std::string& name : eng::Files::listDirectory(inCreatives(""))) {
        EXPECT_TRUE(eng::Files::isDirectory(inCreatives(name))) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
    }
}

// The switch stops the downloads but not the storing of the catalogue, so a later downLoadRes(0)
// can still fetch the entry. With one entry, 1 is just past the end and -1 just before the start;
// both are ignored.
TEST_F(HouseAdCatalogue, DownloadsNeedTheHouseAdSwitchAndAnExistingEntry) {
    Catalogue c;
    c.add(publish("a.zip", test::creativeEntries("a")), "a", "1");
    GameState::instance()->houseAdsEnabled = false;
    deliver(c);
    EXPECT_EQ(inter()->pendingRequests(), 0u);
    EXPECT_EQ(inter()->creativeNames.size(), 1u); // the catalogue is still stored

    GameState::instance()->houseAdsEnabled = true;
    inter()->downLoadRes(1);
    inter()->downLoadRes(-1);
    EXPECT_EQ(inter()->pendingRequests(), 0u);
    inter()->downLoadRes(0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(inter()->readyList, std::vector<std::string>{"0"});
}

TEST_F(HouseAdCatalogue, ACreativeWithoutCheckValueIsNotUsed) {
    auto p = publish("a.zip", test::creativeEntries("a"));
    const char* urls[] = {p.url.c_str()};
    const char* names[] = {"a"};
    nativebackToc(urls, 1, nullptr, 0, names, 1, nullptr, 0, 300, 50, 10);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(inter()->readyList.empty());
    // Without a check value the host is not even asked, so an empty list here means the creative
    // was dropped before that step.
    EXPECT_TRUE(checkedArchives.empty());
    EXPECT_FALSE(eng::Files::isFile(inWritable("0.zip")));
}

TEST_F(HouseAdCatalogue, ClearingTheCatalogueDropsDownloadsInFlight) {
    Catalogue c;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "c" + std::to_string(i);
        c.add(publish(name + ".zip", test::creativeEntries(name)), name, "1");
    }
    deliver(c);
    // Clears the instance before the queue has been drained once, so replies to the four requests
    // find their owner gone.
    InterInstance::clearInstance();
    // Give the replies every chance to arrive; none may touch anything.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        eng::MainThreadQueue::instance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(checkedArchives.empty());
    EXPECT_TRUE(inter()->readyList.empty());
    EXPECT_FALSE(inter()->isWritableExist("VuIconAd_c0.ccbi"));
}

TEST_F(HouseAdCatalogue, FileNamesFromTheCatalogueCannotLeaveTheCreativesFolder) {
    // Sets the name directly so that index 0 exists without a download; the files below take the
    // place of an unpacked creative.
    inter()->creativeNames = {"ok"};
    ASSERT_TRUE(eng::Files::createDirectories(inCreatives("0/sub")));
    ASSERT_TRUE(eng::Files::writeFile(inCreatives("0/VuIconAd_ok.ccbi"), "x"));
    ASSERT_TRUE(eng::Files::writeFile(inCreatives("0/sub/inner.ccbi"), "x"));
    // Files beside the creative's folder: in the writable directory, and
    // beside it (named after it so parallel tests differ).
    ASSERT_TRUE(eng::Files::writeFile(inWritable("VuIconAd_root.ccbi"), "x"));
    // Takes the last part of the path, so "/tmp/abc" gives "abc" and the probe is named
    // "abc-probe".
    const std::string dirName = writable.path().substr(writable.path().rfind('/') + 1);
    const std::string probe = dirName + "-probe";
    ASSERT_TRUE(eng::Files::writeFile(writable.path() + "/../" + probe, "x"));

    EXPECT_TRUE(inter()->isWritableExist("VuIconAd_ok.ccbi"));
    EXPECT_EQ(inter()->creativeFile(0, "VuIconAd_ok.ccbi"), inCreatives("0/VuIconAd_ok.ccbi"));
    // Several of these names lead to files that do exist, seen from creatives/0: two steps up is
    // the writable directory, three steps up is its parent. They must fail because of their form,
    // not because nothing is there. A folder, a file in a subfolder and an empty name are refused
    // as well.
    for (const std::string& bad : std::vector<std::string>{"VuIconAd_missing.ccbi", "sub", "sub/inner.ccbi",
                                   "../../VuIconAd_root.ccbi", "../../../" + probe, "..", "",
                                   std::string("sub\\inner.ccbi"), std::string("VuIconAd_root.ccbi")}) {
        EXPECT_FALSE(inter()->isWritableExist(bad)) << bad;
        EXPECT_EQ(inter()->creativeFile(0, bad), "") << bad;
    }
    EXPECT_EQ(inter()->creativeFile(-1, "VuIconAd_ok.ccbi"), "");
    // The probe lies beside the temporary directory, not in it, so the test removes it itself.
    eng::Files::removeFile(writable.path() + "/../" + probe);
}

} // namespace
