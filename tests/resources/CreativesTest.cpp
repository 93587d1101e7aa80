// The sample house-ad creatives of the development server
// (tools/assets/creatives): each archive holds the two layouts the
// house-ad screens load, with the members, selectors and animation they use,
// and every picture those layouts name.

#include "ResourceFiles.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>

using namespace restest;

namespace {

// Reads a whole archive into memory, keyed by member name. An archive that cannot be opened gives
// an empty map, which the caller asserts against. A member that cannot be examined or opened is
// left out, so it shows up later as a missing file.
std::map<std::string, std::string> unzip(const std::string& path) {
    std::map<std::string, std::string> out;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, i, 0, &st) != 0) continue;
        zip_file_t* f = zip_fopen_index(z, i, 0);
        if (!f) continue;
        // st.size is the unpacked size, so the buffer holds the complete member.
        std::string data(size_t(st.size), '\0');
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out[st.name] = data;
    }
    zip_close(z);
    return out;
}

// Visits a node before its children, to any depth. A node without "children" is a leaf.
void eachNode(const rapidjson::Value& n, const std::function<void(const rapidjson::Value&)>& f) {
    f(n);
    if (n.HasMember("children"))
        for (const auto& c : n["children"].GetArray()) eachNode(c, f);
}

TEST(HouseAdCreatives, EachArchiveHoldsBothLayoutsWithWhatTheScreensUse) {
    rapidjson::Document cat;
    ASSERT_TRUE(parseJsonFile(repoPath("tools/assets/creatives/catalogue.json"), cat));
    ASSERT_GE(cat["creatives"].Size(), 4u) << "house ads need four unpacked creatives";
    for (const auto& c : cat["creatives"].GetArray()) {
        std::string name = c["name"].GetString();
        SCOPED_TRACE(name);
        auto files = unzip(repoPath("tools/assets/creatives/" + std::string(c["archive"].GetString())));
        ASSERT_FALSE(files.empty());
        // Layouts and pictures are looked up by bare name, so a member stored in a folder would
        // not be found.
        for (const auto& [fn, data] : files) EXPECT_EQ(fn.find('/'), std::string::npos) << "flat archive: " << fn;

        std::map<std::string, std::string> members, selectors;
        std::set<std::string> anims, topLevel;
        std::string rootClass;
        // Reads one layout and adds what it finds to the collections above. A failed assertion
        // leaves only this lambda; the checks after the call still run on whatever was gathered.
        auto scan = [&](const std::string& layout) {
            ASSERT_TRUE(files.count(layout)) << layout;
            rapidjson::Document d;
            d.Parse(files[layout].c_str());
            ASSERT_FALSE(d.HasParseError()) << layout;
            ASSERT_EQ(d["layout"].GetInt(), 1);
            // Takes direct children of the root only, whereas members and selectors are gathered
            // from any depth.
            for (const auto& ch : d["root"]["children"].GetArray()) topLevel.insert(ch["name"].GetString());
            eachNode(d["root"], [&](const rapidjson::Value& n) {
                if (n.HasMember("memberVarAssignmentName"))
                    members[n["memberVarAssignmentName"].GetString()] = n["type"].GetString();
                if (n.HasMember("selector")) selectors[n["selector"].GetString()] = n["type"].GetString();
                for (const char* key : {"image", "normal"})
                    if (n.HasMember(key) && n[key].HasMember("file")) {
                        EXPECT_TRUE(files.count(n[key]["file"].GetString())) << n[key]["file"].GetString();
                    }
            });
            if (d.HasMember("animations"))
                for (const auto& a : d["animations"].GetArray()) anims.insert(a["name"].GetString());
            rootClass = d["root"].HasMember("class") ? d["root"]["class"].GetString() : "";
        };
        scan("VuInterstitialAd_" + name + ".ccbi");
        EXPECT_EQ(rootClass, "InterLayer");
        // A name that was never found reads as an empty string from the map, so the comparison
        // fails and reports the missing type.
        EXPECT_EQ(members["urlget"], "Label");
        EXPECT_EQ(selectors["onCloseClick"], "Button");
        EXPECT_EQ(selectors["onDownloadClick"], "Button");
        EXPECT_TRUE(anims.count("close"));
        // Without this, a member or child of the first layout could satisfy the checks of the icon
        // layout. selectors and anims are not read again, so they can stay.
        members.clear();
        topLevel.clear();
        scan("VuIconAd_" + name + ".ccbi");
        EXPECT_EQ(rootClass, "VuIcon");
        EXPECT_EQ(members["btnSp"], "Sprite");
        EXPECT_TRUE(members.count("tag"));
        // Being bound as a member is not enough, since that could be at any depth; a direct child
        // must have this name too.
        EXPECT_TRUE(topLevel.count("tag")) << "tag is a direct child of the icon root";
    }
}

} // namespace
