// Parsing of "ad.json": the failure table, entry-level drops, condition
// inheritance and the model's lookups.

#include "AdTestSupport.h"

#include "support/ContentFiles.h"

#include <random>
#include <set>

using namespace adtest;

namespace {

// A valid file, assembled from replaceable parts; an empty part leaves the
// member out.
struct Doc {
    // The default parts refer to one another: each "ik" in the place parts names a "k" in sdkIds.
    // A test that replaces sdkIds without i1, v1 and b1 must also adjust the places, or their
    // config entries name unknown units and are dropped.
    std::string global = R"({"showGap":30})";
    std::string appIds = R"([{"p":0,"aid":"a0"},{"p":2,"aid":"a1"}])";
    std::string sdkIds = R"([{"k":"i1","t":100,"id":"x1"},{"k":"v1","t":300,"id":"x2"},{"k":"b1","t":400,"id":"x3"}])";
    std::string inter = R"({"Inter":{"ctrl":{},"configs":[{"p":1,"ik":"i1"}]},"Inter2":{"ctrl":{},"configs":[]}})";
    std::string videos = R"({"Video":{"ctrl":{},"configs":[{"p":1,"ik":"v1"}]}})";
    std::string banners = R"({"ctrl":{},"configs":[{"p":1,"ik":"b1"}]})";

    // Members are written in a fixed order with commas only between those present. "ids" is
    // written even when both of its lists are empty, as "{}", so no edit of the parts can remove
    // it.
    std::string str() const {
        std::string ids = "{";
        if (!appIds.empty()) ids += "\"app_ids\":" + appIds;
        // The comma depends on app_ids having been written. With appIds empty the result is
        // {"sdk_ids":...}; a leading comma would make the text invalid JSON and the case would
        // test the wrong fault.
        if (!sdkIds.empty()) ids += std::string(appIds.empty() ? "" : ",") + "\"sdk_ids\":" + sdkIds;
        ids += "}";
        std::string ad;
        auto add = [&ad](const char* name, const std::string& v) {
            if (v.empty()) return;
            if (!ad.empty()) ad += ",";
            ad += std::string("\"") + name + "\":" + v;
        };
        add("global", global);
        add("ids", ids);
        add("interstitials", inter);
        add("videos", videos);
        add("banners", banners);
        return "{\"ad\":{" + ad + "}}";
    }
};

// Both counts() and the rows of the failure table fill this by position, so a change in the order
// of the fields must be made in all of those places.
struct Counts {
    bool global;
    size_t platforms, units, inter, videos;
    bool banner;
};

Counts counts() {
    AdConfigManager* m = AdConfigManager::instance();
    return {m->globalCondition.get() != nullptr, m->platforms.size(), m->units.size(), m->interstitialPlaces.size(),
            m->videoPlaces.size(), m->bannerPlace.get() != nullptr};
}

class AdConfigTest : public AdTest {
protected:
    // The result is taken before the autorelease pool is drained. Tests therefore look at the
    // model after the pool has let go, and an object that only the pool kept alive would not
    // survive into the checks.
    bool parse(const std::string& text) {
        const bool ok = AdConfigManager::instance()->parseText(text);
        eng::AutoreleasePool::instance().drain();
        return ok;
    }
    // Looks up with find() because operator[] would insert an empty place and change the sizes the
    // tests compare. The pointer is borrowed from the map, so fetch it again after another parse
    // or a release.
    AdPlace* inter(const std::string& name) {
        auto& m = AdConfigManager::instance()->interstitialPlaces;
        auto it = m.find(name);
        return it == m.end() ? nullptr : it->second.get();
    }
};

// Each row damages one part of a valid file and states what the model holds afterwards. Whatever
// was stored before the fault stays, and everything after it is missing: a bad "p" in the second
// app_ids element leaves one platform, no units and no places, although the third element is
// valid.
TEST_F(AdConfigTest, FailureTableKeepsWhatCameBeforeTheFirstFault) {
    struct Case {
        const char* what;
        std::string text;
        Counts want;
    };
    // Every row starts from a fresh Doc, so edits do not add up. The edit has to take its Doc by
    // reference; with a copy the change would be lost and the row would parse the valid file.
    auto doc = [](auto edit) {
        Doc d;
        edit(d);
        return d.str();
    };
    const Case cases[] = {
        {"valid", Doc().str(), {true, 2, 3, 2, 1, true}},
        {"empty text", "", {false, 0, 0, 0, 0, false}},
        {"not JSON", "{\"ad\":", {false, 0, 0, 0, 0, false}},
        {"not an object", "[1,2]", {false, 0, 0, 0, 0, false}},
        {"no \"ad\"", R"({"add":{}})", {false, 0, 0, 0, 0, false}},
        {"\"ad\" not an object", R"({"ad":[]})", {false, 0, 0, 0, 0, false}},
        {"global missing", doc([](Doc& d) { d.global = ""; }), {false, 0, 0, 0, 0, false}},
        {"global not an object", doc([](Doc& d) { d.global = "30"; }), {false, 0, 0, 0, 0, false}},
        {"showGap missing", doc([](Doc& d) { d.global = R"({"bci":40})"; }), {false, 0, 0, 0, 0, false}},
        {"showGap 30.0", doc([](Doc& d) { d.global = R"({"showGap":30.0})"; }), {false, 0, 0, 0, 0, false}},
        {"showGap 3e1", doc([](Doc& d) { d.global = R"({"showGap":3e1})"; }), {false, 0, 0, 0, 0, false}},
        {"showGap too large", doc([](Doc& d) { d.global = R"({"showGap":2147483648})"; }), {false, 0, 0, 0, 0, false}},
        {"app_ids missing", doc([](Doc& d) { d.appIds = ""; }), {true, 0, 0, 0, 0, false}},
        {"sdk_ids not an array", doc([](Doc& d) { d.sdkIds = "{}"; }), {true, 0, 0, 0, 0, false}},
        {"app_ids element with p 1.0",
         doc([](Doc& d) { d.appIds = R"([{"p":0,"aid":"a"},{"p":1.0,"aid":"b"},{"p":2,"aid":"c"}])"; }),
         {true, 1, 0, 0, 0, false}},
        {"app_ids element without aid", doc([](Doc& d) { d.appIds = R"([{"p":0}])"; }), {true, 0, 0, 0, 0, false}},
        {"repeated k",
         doc([](Doc& d) {
             // i1 and v1 are stored, then the second i1 stops the parse. The valid b1 behind it is
             // not reached, which gives 2 units and no places.
             d.sdkIds = R"([{"k":"i1","t":100,"id":"x1"},{"k":"v1","t":300,"id":"x2"},{"k":"i1","t":101,"id":"x9"},{"k":"b1","t":400,"id":"x3"}])";
         }),
         {true, 2, 2, 0, 0, false}},
        {"sdk_ids element with t as text",
         doc([](Doc& d) { d.sdkIds = R"([{"k":"i1","t":100,"id":"x1"},{"k":"v1","t":"300","id":"x2"}])"; }),
         {true, 2, 1, 0, 0, false}},
        {"interstitials not an object", doc([](Doc& d) { d.inter = "[]"; }), {true, 2, 3, 0, 0, false}},
        {"one bad interstitial place",
         doc([](Doc& d) {
             // A is stored and B fails because its "ctrl" is an array. C is valid but comes after
             // the fault, so the count is 1, and videos and banner stay empty too.
             d.inter = R"({"A":{"ctrl":{},"configs":[]},"B":{"ctrl":[],"configs":[]},"C":{"ctrl":{},"configs":[]}})";
         }),
         {true, 2, 3, 1, 0, false}},
        {"place value not an object", doc([](Doc& d) { d.inter = R"({"A":{"ctrl":{},"configs":[]},"B":7})"; }),
         {true, 2, 3, 1, 0, false}},
        {"place condition rejected", doc([](Doc& d) { d.inter = R"({"A":{"ctrl":{"d":"x"},"configs":[]}})"; }),
         {true, 2, 3, 0, 0, false}},
        {"place without configs", doc([](Doc& d) { d.inter = R"({"A":{"ctrl":{}}})"; }), {true, 2, 3, 0, 0, false}},
        {"videos missing", doc([](Doc& d) { d.videos = ""; }), {true, 2, 3, 2, 0, false}},
        {"banners missing", doc([](Doc& d) { d.banners = ""; }), {true, 2, 3, 2, 1, false}},
        {"banners bad", doc([](Doc& d) { d.banners = R"({"ctrl":{},"configs":{}})"; }), {true, 2, 3, 2, 1, false}},
        {"no places at all", doc([](Doc& d) { d.inter = "{}"; d.videos = "{}"; }), {true, 2, 3, 0, 0, true}},
        // The first of repeated names counts: a later bad "Inter" is not read.
        {"repeated place name",
         doc([](Doc& d) { d.inter = R"({"Inter":{"ctrl":{},"configs":[]},"Inter":{"ctrl":[],"configs":[]}})"; }),
         {true, 2, 3, 1, 1, true}},
        {"unit without a name",
         doc([](Doc& d) {
             // An empty "k" is skipped and is not a fault: four elements give three units, and the
             // parse goes on to the banner.
             d.sdkIds = R"([{"k":"","t":100,"id":"x0"},{"k":"i1","t":100,"id":"x1"},{"k":"v1","t":300,"id":"x2"},{"k":"b1","t":400,"id":"x3"}])";
         }),
         {true, 2, 3, 2, 1, true}},
    };
    for (const Case& c : cases) {
        // Each row needs a new manager. Otherwise a row that expects zeros could see the model
        // left by the row before it.
        AdConfigManager::release();
        // The return value is left unchecked here; the row is judged by its counts alone.
        parse(c.text);
        const Counts got = counts();
        EXPECT_EQ(got.global, c.want.global) << c.what;
        EXPECT_EQ(got.platforms, c.want.platforms) << c.what;
        EXPECT_EQ(got.units, c.want.units) << c.what;
        EXPECT_EQ(got.inter, c.want.inter) << c.what;
        EXPECT_EQ(got.videos, c.want.videos) << c.what;
        EXPECT_EQ(got.banner, c.want.banner) << c.what;
    }
}

// The parse reports failure, yet the first i1 stays usable with its id and type 100, and the
// second does not overwrite it. No interstitial place exists because the fault lies in the ids,
// before the places.
TEST_F(AdConfigTest, RepeatedUnitKeyKeepsTheEarlierUnit) {
    Doc d;
    d.sdkIds = R"([{"k":"i1","t":100,"id":"first"},{"k":"i1","t":101,"id":"second"}])";
    EXPECT_FALSE(parse(d.str()));
    AdConfigData* u = AdConfigManager::instance()->getConfigData("i1");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->unitId, "first");
    EXPECT_EQ(u->type, 100);
    EXPECT_TRUE(AdConfigManager::instance()->interstitialPlaces.empty());
}

// The two repeated names differ in ways that show which one was read. Taking the second "Inter"
// would give no configs and an alphaScreenChance of 5; taking the second "Video" would give one
// config instead of none.
TEST_F(AdConfigTest, FirstOfRepeatedPlaceNamesCounts) {
    Doc d;
    d.inter = R"({"Inter":{"ctrl":{},"configs":[{"p":1,"ik":"i1"}]},"Inter":{"ctrl":{"sr":5},"configs":[]}})";
    d.videos = R"({"Video":{"ctrl":{},"configs":[]},"Video":{"ctrl":{},"configs":[{"p":1,"ik":"v1"}]}})";
    ASSERT_TRUE(parse(d.str()));
    ASSERT_NE(inter("Inter"), nullptr);
    EXPECT_EQ(inter("Inter")->configs.size(), 1u);
    EXPECT_EQ(inter("Inter")->condition->alphaScreenChance, 0);
    EXPECT_TRUE(AdConfigManager::instance()->videoPlaces.at("Video")->configs.empty());
}

TEST_F(AdConfigTest, UnitWithoutANameIsDroppedWithOneLogLine) {
    // The capture has to exist before initLayer() for the error lines of the parse to be counted.
    test::LogCapture log;
    Doc d;
    d.sdkIds = R"([{"k":"","t":100,"id":"nameless"},{"k":"i1","t":100,"id":"x1"}])";
    // The first entry names the empty key. It is dropped along with the nameless unit but adds no
    // error line of its own, so the total below stays at one.
    d.inter = R"({"Inter":{"ctrl":{},"configs":[{"p":2,"ik":""},{"p":1,"ik":"i1"}]}})";
    // The default video and banner configs name v1 and b1, which this unit list lacks, so both
    // parts are emptied.
    d.videos = "{}";
    d.banners = R"({"ctrl":{},"configs":[]})";
    initLayer(d.str());
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(AdConfigManager::instance()->getConfigData(""), nullptr);
    ASSERT_EQ(inter("Inter")->configs.size(), 1u);
    EXPECT_EQ(inter("Inter")->configs[0]->unit->key, "i1");
    // The host never hears of a unit it could not name back.
    EXPECT_EQ(hostCalls("initAd"), 1u);
    EXPECT_EQ(utils()->getAdapterForKey(""), nullptr);
}

// Faults inside "configs" cost only the entry, while a bad "ctrl" of the place itself ends the
// parse. The rejected entries cover a non-integer or missing "p", an "ik" that is a number or
// unknown, a condition with text where a number belongs, a "ctrl" that is not an object, and an
// entry that is not an object.
TEST_F(AdConfigTest, BadConfigEntriesAreDroppedAndThePlaceStays) {
    Doc d;
    d.inter = R"({"Inter":{"ctrl":{},"configs":[
        {"p":1.0,"ik":"i1"},
        {"ik":"i1"},
        {"p":2,"ik":5},
        {"p":3,"ik":"nobody"},
        {"p":4,"ik":"i1","ctrl":{"sr":"x"}},
        {"p":5,"ik":"i1","ctrl":3},
        {"p":6,"ik":"v1","ctrl":{"delay":{"min":"x"}}},
        "not an object",
        {"p":7,"ik":"i1"},
        {"p":8,"ik":"v1","ctrl":{"sr":30}}]},
      "Empty":{"ctrl":{},"configs":[{"p":1,"ik":"ghost"}]}})";
    EXPECT_TRUE(parse(d.str()));
    AdPlace* place = inter("Inter");
    ASSERT_NE(place, nullptr);
    ASSERT_EQ(place->configs.size(), 2u);
    // The priorities identify the survivors: 7 and 8 are the last two entries, kept in file order.
    EXPECT_EQ(place->configs[0]->priority, 7);
    EXPECT_EQ(place->configs[1]->priority, 8);
    // A place whose configs all name unknown units stays, empty.
    ASSERT_NE(inter("Empty"), nullptr);
    EXPECT_TRUE(inter("Empty")->configs.empty());
}

// A config without "ctrl" uses the place's condition object itself. A config with "ctrl" gets its
// own object, in which every member it leaves out takes the place's value.
TEST_F(AdConfigTest, ConfigConditionsShareOrInheritThePlaceCondition) {
    Doc d;
    d.inter = R"({"Inter":{"ctrl":{"level":3,"d":2,"sr":10,"sd":40,"delay":{"min":2,"max":5},"msg":7,"bsci":9},
      "configs":[
        {"p":1,"ik":"i1"},
        {"p":2,"ik":"i1","ctrl":{"sr":30}},
        {"p":3,"ik":"i1","ctrl":{"delay":3}},
        {"p":4,"ik":"i1","ctrl":{"delay":{"max":8}}}]}})";
    ASSERT_TRUE(parse(d.str()));
    AdPlace* place = inter("Inter");
    ASSERT_EQ(place->configs.size(), 4u);
    AdConfigCondition* pc = place->condition.get();
    // This compares pointers, not values, because sharing matters: a show time written through one
    // config must be seen by the place and by the other configs without "ctrl".
    EXPECT_EQ(place->configs[0]->condition.get(), pc);

    AdConfigCondition* own = place->configs[1]->condition.get();
    ASSERT_NE(own, pc);
    EXPECT_EQ(own->alphaScreenChance, 30);
    EXPECT_EQ(own->minLevel, 3);
    EXPECT_EQ(own->minDays, 2);
    EXPECT_FLOAT_EQ(own->alphaValue, 40.0f);
    EXPECT_EQ(own->delayMin, 2);
    EXPECT_EQ(own->delayMax, 5);
    // The file gives "msg" in seconds and the condition holds milliseconds, so 7 becomes 7000. The
    // inherited value is already converted; scaling it again would give 7000000.
    EXPECT_EQ(own->msgGap, 7000);
    EXPECT_FLOAT_EQ(own->bannerShowInterval, 9.0f);
    EXPECT_EQ(own->placeName, "Inter");

    // "delay" that is not an object counts as absent: both bounds inherited.
    AdConfigCondition* notObject = place->configs[2]->condition.get();
    EXPECT_EQ(notObject->delayMin, 2);
    EXPECT_EQ(notObject->delayMax, 5);
    // Each bound inherits on its own.
    AdConfigCondition* half = place->configs[3]->condition.get();
    EXPECT_EQ(half->delayMin, 2);
    EXPECT_EQ(half->delayMax, 8);

    // The show time lands on the shared object for configs without "ctrl".
    eng::Clock::setMillis(kStartMillis + 1234);
    place->configs[0]->onAdShow();
    EXPECT_EQ(pc->lastShowTime, kStartMillis + 1234);
    // A config with its own "ctrl" also has its own show time, which a show through configs[0]
    // leaves at 0.
    EXPECT_EQ(own->lastShowTime, 0);
}

// An empty "ctrl" is valid. The unset level and banner interval are -1, while the other numbers
// start at 0, so the two kinds of default must not be mixed up.
TEST_F(AdConfigTest, EmptyPlaceConditionHasTheDefaults) {
    ASSERT_TRUE(parse(Doc().str()));
    AdConfigCondition* c = inter("Inter")->condition.get();
    EXPECT_EQ(c->minLevel, -1);
    EXPECT_EQ(c->minDays, 0);
    EXPECT_EQ(c->alphaScreenChance, 0);
    EXPECT_FLOAT_EQ(c->alphaValue, 0.0f);
    EXPECT_EQ(c->delayMin, 0);
    EXPECT_EQ(c->delayMax, 0);
    EXPECT_EQ(c->msgGap, 0);
    EXPECT_EQ(c->lastShowTime, 0);
    EXPECT_FLOAT_EQ(c->bannerShowInterval, -1.0f);
}

// Only showGap is required. A "bci" that is not an integer, such as "45" or 10.5, leaves the
// default of 60 and does not fail the parse, whereas a showGap of 30.0 does.
TEST_F(AdConfigTest, GlobalConditionReadsShowGapAndBannerInterval) {
    struct Case {
        const char* global;
        // Milliseconds, from a value in seconds: 30 becomes 30000. A 32-bit field would be too
        // small for long gaps, since 30 days, 2592000 s, make 2592000000 ms.
        int64_t gap;
        float bci;
    };
    const Case cases[] = {
        {R"({"showGap":30})", 30000, 60.0f},
        {R"({"showGap":30,"bci":45})", 30000, 45.0f},
        {R"({"showGap":30,"bci":"45"})", 30000, 60.0f},
        {R"({"showGap":0,"bci":10.5})", 0, 60.0f},
        {R"({"showGap":30,"showGap":99})", 30000, 60.0f}, // the first of repeated names counts
    };
    for (const Case& c : cases) {
        Doc d;
        d.global = c.global;
        AdConfigManager::release();
        ASSERT_TRUE(parse(d.str())) << c.global;
        EXPECT_EQ(AdConfigManager::instance()->globalCondition->showGap, c.gap) << c.global;
        EXPECT_FLOAT_EQ(AdConfigManager::instance()->globalCondition->bannerRefreshInterval, c.bci) << c.global;
    }
}

// The key is the element's position in app_ids written as text, not its "p". Two elements with p 0
// therefore both stay, under "0" and "1", and the one with p 3 is found under "2".
TEST_F(AdConfigTest, PlatformsAreKeyedByIndexAndPlaceMapsAreSeparate) {
    Doc d;
    d.appIds = R"([{"p":0,"aid":"a"},{"p":0,"aid":"b"},{"p":3,"aid":"c"}])";
    d.inter = R"({"banner":{"ctrl":{},"configs":[{"p":1,"ik":"i1"}]}})";
    ASSERT_TRUE(parse(d.str()));
    auto& platforms = AdConfigManager::instance()->platforms;
    ASSERT_EQ(platforms.size(), 3u);
    EXPECT_EQ(platforms.at("0")->appId, "a");
    EXPECT_EQ(platforms.at("1")->appId, "b");
    EXPECT_EQ(platforms.at("1")->platform, 0);
    EXPECT_EQ(platforms.at("2")->platform, 3);
    AdPlace* interBanner = inter("banner");
    ASSERT_NE(interBanner, nullptr);
    // An interstitial place may be called "banner" without touching the banner place, which
    // carries the same name but is held in a member of its own.
    EXPECT_NE(interBanner, AdConfigManager::instance()->bannerPlace.get());
    EXPECT_EQ(AdConfigManager::instance()->bannerPlace->name, "banner");
    EXPECT_EQ(AdConfigManager::instance()->bannerPlace->configs[0]->unit->key, "b1");
}

// With the switch off, a unit of type 800 is left out without failing the parse. The config that
// names r1 then refers to an unknown unit and is dropped, which leaves one config of two.
TEST_F(AdConfigTest, RecommendedUnitsNeedTheSwitch) {
    Doc d;
    d.sdkIds = R"([{"k":"i1","t":100,"id":"x1"},{"k":"r1","t":800,"id":"x8"}])";
    d.inter = R"({"Inter":{"ctrl":{},"configs":[{"p":1,"ik":"r1"},{"p":2,"ik":"i1"}]}})";
    d.videos = "{}";
    d.banners = R"({"ctrl":{},"configs":[]})";
    ASSERT_TRUE(parse(d.str()));
    EXPECT_EQ(AdConfigManager::instance()->getConfigData("r1"), nullptr);
    EXPECT_EQ(inter("Inter")->configs.size(), 1u);

    AdUtils::instance()->setRecommendedAdActive(true);
    // This parse runs on the same manager without a release. It succeeds although i1 was stored
    // before, so units of an earlier parse do not count as repeats.
    ASSERT_TRUE(parse(d.str()));
    ASSERT_NE(AdConfigManager::instance()->getConfigData("r1"), nullptr);
    EXPECT_TRUE(AdConfigManager::instance()->getConfigData("r1")->isRecommendedAd());
    EXPECT_EQ(inter("Inter")->configs.size(), 2u);
}

// Labels depend on the exact type number: 104 and 402 sit next to known types but get the fallback
// text with the number appended, and -1 keeps its sign.
TEST_F(AdConfigTest, TypeLabelsAndPredicates) {
    const std::pair<int, const char*> labels[] = {
        {100, "interstitial_admob"}, {101, "interstitial_vu"}, {102, "interstitial_facebook"},
        {103, "interstitial_iron_source"}, {200, "vu_admob"}, {300, "video_admob"}, {303, "video_iron_source"},
        {400, "banner_admob"}, {401, "banner_vu"}, {800, "recommended_ad"}, {104, "unkown_ad_104"},
        {402, "unkown_ad_402"}, {-1, "unkown_ad_-1"},
    };
    for (const auto& l : labels) EXPECT_EQ(AdConfigData::getAdTypeDesc(l.first), l.second) << l.first;

    Doc d;
    d.sdkIds = R"([{"k":"u","t":103,"id":"X"}])";
    d.inter = R"({"Inter":{"ctrl":{},"configs":[{"p":4,"ik":"u"}]}})";
    d.videos = "{}";
    d.banners = R"({"ctrl":{},"configs":[]})";
    ASSERT_TRUE(parse(d.str()));
    AdConfig* c = inter("Inter")->configs[0].get();
    EXPECT_EQ(c->unit->toString(), "[t:interstitial_iron_source][k:u][id:X]");
    EXPECT_EQ(c->toString(), "[pid:Inter][t:interstitial_iron_source][k:u][id:X][p:4]");

    struct Pred {
        int type;
        bool banner, video, admobVideo, admobBanner, continueRequest, facebook, alpha, valid;
    };
    // Columns follow the order of the fields in Pred. The predicates overlap, for example 103 is
    // true for both facebook and alpha, and 801 matches none of them and is not valid.
    const Pred preds[] = {
        {100, false, false, false, false, false, false, true, true},
        {102, false, false, false, false, true, false, false, true},
        {103, false, false, false, false, false, true, true, true},
        {300, false, true, true, false, false, false, false, true},
        {303, false, true, false, false, false, true, false, true},
        {400, true, false, false, true, false, false, false, true},
        {401, true, false, false, false, false, true, false, true},
        {800, false, false, false, false, true, false, false, true},
        {801, false, false, false, false, false, false, false, false},
    };
    for (const Pred& p : preds) {
        // The type is overwritten in the parsed unit, so the predicates must read it at each call.
        // After the loop the unit is left with type 801, which matters to any check added below.
        c->unit->type = p.type;
        EXPECT_EQ(c->isBannerAd(), p.banner) << p.type;
        EXPECT_EQ(c->isVideoAd(), p.video) << p.type;
        EXPECT_EQ(c->isAdmobVideoAd(), p.admobVideo) << p.type;
        EXPECT_EQ(c->isAdmobBanner(), p.admobBanner) << p.type;
        EXPECT_EQ(c->isContinueRequestAd(), p.continueRequest) << p.type;
        EXPECT_EQ(c->isFacebookAd(), p.facebook) << p.type;
        EXPECT_EQ(c->isSupportAlphaScreen(), p.alpha) << p.type;
        EXPECT_EQ(c->isValidAd(), p.valid) << p.type;
    }
}

TEST_F(AdConfigTest, HostileInputNeverCrashes) {
    // Deep nesting is parsed iteratively; truncations and odd values are data errors.
    std::string deep(200000, '[');
    EXPECT_FALSE(parse(deep));
    EXPECT_FALSE(parse(R"({"ad":{"global":{"showGap":30},"ids":{"app_ids":[null,1],"sdk_ids":[]}}})"));
    const std::string full = Doc().str();
    // Cuts the file after 0, 7, 14 and so on bytes, always short of its full length. Only survival
    // is tested here; the complete file must still parse afterwards.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
        AdConfigManager::release();
        parse(full.substr(0, cut));
    }
    AdConfigManager::release();
    EXPECT_TRUE(parse(full));
}

TEST_F(AdConfigTest, MutatedFilesBuildALayerOrNothingNeverACrash) {
    // Deterministic mutations of a complete file; every tenth one is also
    // built into adapters, runners and controllers and asked for ads.
    const std::string base = standardConfig();
    const char tokens[] = "{}[]\",:0123456789-.eE ntfl";
    // The fixed seed repeats the same edits on each run. The standard leaves the algorithm of
    // uniform_int_distribution to the library, so another standard library may produce different
    // texts.
    std::mt19937 rng(4242);
    // Returns an index from 0 to n - 1 and needs n of at least 1, since n - 1 would wrap around
    // for 0. The loop below therefore stops once the text is empty.
    auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(pick(4));
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = pick(text.size());
            switch (pick(3)) {
            // The array ends with a terminating null character; subtracting 1 keeps it out of the
            // choice.
            case 0: text[at] = tokens[pick(sizeof tokens - 1)]; break;
            case 1: text.insert(at, 1, tokens[pick(sizeof tokens - 1)]); break;
            // Removes 1 to 8 characters. A count that reaches past the end is cut off by erase(),
            // and the start is always inside the text.
            default: text.erase(at, 1 + pick(8)); break;
            }
        }
        AdConfigManager::release();
        // These rounds load the text from the file through init() and then ask for ads with null
        // callbacks, so empty or partly filled layers are exercised as well. The other rounds only
        // parse, which is much less work.
        if (round % 10 == 0) {
            AdUtils::release();
            writeConfig(text);
            AdUtils::instance()->init();
            AdUtils::instance()->getInterstitialAdUtils()->show("Inter", nullptr);
            AdUtils::instance()->getVideoAdUtils()->showVideo("Video", nullptr, nullptr);
            AdUtils::instance()->getInterstitialAdUtils()->preload("Inter");
        } else {
            parse(text);
        }
        eng::AutoreleasePool::instance().drain();
    }
}

TEST_F(AdConfigTest, ReadLocalDataUsesTheSearchPathsAndKeepsOldDataOnFailure) {
    Doc d;
    writeConfig(d.str());
    AdConfigManager::instance()->readLocalData();
    EXPECT_EQ(AdConfigManager::instance()->units.size(), 3u);
    // There is no release between the two reads, so the 3 units counted below can only come from
    // the first one.
    writeConfig("");
    AdConfigManager::instance()->readLocalData();
    EXPECT_EQ(AdConfigManager::instance()->units.size(), 3u);
}

} // namespace
