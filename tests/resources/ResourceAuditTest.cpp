// Resource audit: every resource the game asks for exists, in the kind the
// game reads it as, and every layout holds the children the game looks up.
// The inventory tools/assets/manifest.json lists what the game names; the
// last test also scans the game's sources for resource names, so a name
// added in code without its resource fails here.

#include "ResourceFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <functional>
#include <cstring>
#include <regex>

using namespace restest;

namespace {

// Shared state for the whole suite: SetUpTestSuite parses the inventory and reads the sheets once,
// and the tests then only read them. Nothing here is rebuilt between tests, so a test must not
// change either static.
class ResourceAudit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        manifest_ = new rapidjson::Document();
        ASSERT_TRUE(parseJsonFile(repoPath("tools/assets/manifest.json"), *manifest_))
            << "tools/assets/manifest.json is missing or not JSON; run python3 tools/assets/generate.py";
        // every frame of every sheet, for names that the game takes from the frame cache
        for (const auto& s : (*manifest_)["sheets"].GetArray()) {
            // A new sheet for each pass: readSpriteSheet adds to the frames map without clearing
            // it, so a reused one would carry names over from the sheet before.
            SpriteSheet sheet;
            std::string why;
            std::string path = resourcesDir() + "/" + s["plist"].GetString();
            // An unreadable sheet adds no names and raises no failure here;
            // SheetsHoldEveryFrameOfTheirRangeInsideTheirTexture reads the same list again and
            // reports the reason.
            if (readSpriteSheet(path, sheet, why))
                for (const auto& f : sheet.frames) allFrames_->insert(f.first);
        }
    }
    static void TearDownTestSuite() {
        delete manifest_;
        manifest_ = nullptr;
    }
    // The key has to be in the manifest: rapidjson's operator[] asserts on a missing member
    // instead of returning a null value. The reference is valid until TearDownTestSuite deletes
    // the document.
    static const rapidjson::Value& m(const char* key) { return (*manifest_)[key]; }

    static rapidjson::Document* manifest_;
    // Frame names of all readable sheets in one set, without the sheet they came from. It is
    // allocated at static initialisation, so SetUpTestSuite can insert straight away.
    static std::set<std::string>* allFrames_;
};
rapidjson::Document* ResourceAudit::manifest_ = nullptr;
std::set<std::string>* ResourceAudit::allFrames_ = new std::set<std::string>();

TEST_F(ResourceAudit, ImagesArePngsOfTheirInventorySize) {
    // The loop below would pass on an empty list, so a floor on the count comes first: 50 entries
    // fail, 51 go on.
    ASSERT_GT(m("images").Size(), 50u);
    for (const auto& im : m("images").GetArray()) {
        std::string rel = im["path"].GetString();
        auto info = pngInfo(resourcesDir() + "/" + rel);
        ASSERT_TRUE(info) << rel << " is missing or not a PNG";
        EXPECT_EQ(info->width, im["size"][0].GetInt()) << rel;
        EXPECT_EQ(info->height, im["size"][1].GetInt()) << rel;
        // the game finds pictures by bare name through the search paths
        std::string base = rel.substr(rel.rfind('/') + 1);
        // resolve returns the first hit in folder order, so comparing full paths shows more than
        // existence. If both res/ and image/ held an a.png, the name would give the one in res/,
        // and the entry image/a.png would fail here.
        EXPECT_EQ(resolve(base), resourcesDir() + "/" + rel) << base << " is shadowed by another file";
    }
}

TEST_F(ResourceAudit, SheetsHoldEveryFrameOfTheirRangeInsideTheirTexture) {
    for (const auto& s : m("sheets").GetArray()) {
        std::string plist = s["plist"].GetString();
        SpriteSheet sheet;
        std::string why;
        ASSERT_TRUE(readSpriteSheet(resourcesDir() + "/" + plist, sheet, why)) << plist << ": " << why;
        // Keeps the trailing slash, so "imageplist/images.plist" gives "imageplist/". The texture
        // name in a plist is relative to the plist, and a path without a slash gives an empty
        // prefix because npos + 1 wraps to 0.
        std::string dir = plist.substr(0, plist.rfind('/') + 1);
        auto tex = pngInfo(resourcesDir() + "/" + dir + sheet.texture);
        ASSERT_TRUE(tex) << plist << ": texture " << sheet.texture << " missing";
        EXPECT_EQ(tex->width, sheet.width) << plist;
        EXPECT_EQ(tex->height, sheet.height) << plist;
        EXPECT_EQ(dir + sheet.texture, std::string(s["texture"].GetString())) << plist;
        for (const auto& f : s["frames"].GetArray()) {
            auto it = sheet.frames.find(f.GetString());
            // Has to be an ASSERT: the next line dereferences the iterator.
            ASSERT_NE(it, sheet.frames.end()) << plist << " lacks frame " << f.GetString();
            const FrameRect& r = it->second;
            // Right and bottom edges are exclusive, so a frame may touch the border: x = 100 with
            // w = 28 fits a texture 128 wide, while w = 29 does not.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= sheet.width &&
                        r.y + r.h <= sheet.height)
                << plist << ": frame " << f.GetString() << " outside the texture";
            // frames keep only their visible part: the picture is the frame size
            if (s.HasMember("frameSize")) {
                EXPECT_EQ(r.sourceW, s["frameSize"][0].GetInt()) << f.GetString();
                EXPECT_EQ(r.sourceH, s["frameSize"][1].GetInt()) << f.GetString();
            }
            // The visible part can at most equal the untrimmed picture. This holds for each listed
            // frame, also in sheets whose inventory entry gives no frameSize.
            EXPECT_TRUE(r.w <= r.sourceW && r.h <= r.sourceH) << f.GetString() << " larger than its picture";
        }
        // the sheet's own name is how the effects ask for it
        std::string base = plist.substr(plist.rfind('/') + 1);
        EXPECT_FALSE(resolve(base).empty()) << base;
    }
}

// Compares each file with the frame's packed rectangle, not with its sourceSize. A shared frame
// therefore has to stay untrimmed: a 64x64 file whose frame was cut to 60x60 fails, even though
// sourceSize still says 64x64.
TEST_F(ResourceAudit, SharedFramesAreAlsoFilesOfTheSameSize) {
    SpriteSheet shared;
    std::string why;
    ASSERT_TRUE(readSpriteSheet(resourcesDir() + "/imageplist/images.plist", shared, why)) << why;
    ASSERT_GT(m("frameFiles").Size(), 40u);
    for (const auto& n : m("frameFiles").GetArray()) {
        auto f = shared.frames.find(n.GetString());
        ASSERT_NE(f, shared.frames.end()) << n.GetString();
        auto info = pngInfo(resourcesDir() + "/image/" + n.GetString());
        ASSERT_TRUE(info) << "image/" << n.GetString();
        EXPECT_EQ(info->width, f->second.w) << n.GetString();
        EXPECT_EQ(info->height, f->second.h) << n.GetString();
    }
}

TEST_F(ResourceAudit, TheLoadingScreenFindsEveryImageItPreloads) {
    for (const auto& n : m("preloadImages").GetArray()) {
        // Goes through the search folders, as these entries are names and not paths below
        // Resources/. The empty result is caught first so that a missing file and a file of the
        // wrong kind give different messages.
        std::string p = resolve(n.GetString());
        ASSERT_FALSE(p.empty()) << n.GetString();
        EXPECT_TRUE(pngInfo(p)) << n.GetString() << " is not a PNG";
    }
}

TEST_F(ResourceAudit, ParticleFilesNameAnExistingTexture) {
    for (const auto& p : m("particles").GetArray()) {
        std::string rel = p["path"].GetString();
        // Declared inside the loop because readPlistDict only adds keys; with a shared map, a key
        // missing from one file could be covered by the file before it.
        std::map<std::string, std::string> d;
        std::string why;
        ASSERT_TRUE(readPlistDict(resourcesDir() + "/" + rel, d, why)) << rel << ": " << why;
        for (const char* key : {"maxParticles", "duration", "particleLifespan", "startParticleSize",
                                "emitterType", "startColorAlpha", "textureFileName"})
            EXPECT_TRUE(d.count(key)) << rel << " lacks " << key;
        // The texture is looked for beside the particle file, not through the search folders, so a
        // picture of that name elsewhere does not count.
        std::string dir = rel.substr(0, rel.rfind('/') + 1);
        EXPECT_TRUE(pngInfo(resourcesDir() + "/" + dir + d["textureFileName"])) << rel;
        EXPECT_GT(std::stod(d["maxParticles"]), 0) << rel;
    }
}

TEST_F(ResourceAudit, TheLevelNumberFontHasEveryDigitOnItsPage) {
    BitmapFont fnt;
    std::string why;
    // The root is the first search folder, so a name that already carries its folder is found
    // there. Comparing the path also rules out a second copy further down, such as res/fonts/.
    ASSERT_EQ(resolve("fonts/guankashuzi.fnt"), resourcesDir() + "/fonts/guankashuzi.fnt");
    ASSERT_TRUE(readBitmapFont(resolve("fonts/guankashuzi.fnt"), fnt, why)) << why;
    auto page = pngInfo(resourcesDir() + "/fonts/" + fnt.page);
    ASSERT_TRUE(page) << fnt.page;
    EXPECT_EQ(page->width, fnt.scaleW);
    EXPECT_EQ(page->height, fnt.scaleH);
    // The ids in the font file are character codes, so the loop runs from 48 to 57. The ASSERT on
    // count comes before chars[c], which would otherwise insert an empty rectangle for a missing
    // digit.
    for (int c = '0'; c <= '9'; ++c) {
        ASSERT_TRUE(fnt.chars.count(c)) << char(c);
        const FrameRect& r = fnt.chars[c];
        EXPECT_TRUE(r.w > 0 && r.h > 0 && r.x + r.w <= fnt.scaleW && r.y + r.h <= fnt.scaleH) << char(c);
    }
}

TEST_F(ResourceAudit, TheLabelFontIsATrueTypeFileWithItsLicence) {
    for (const auto& f : m("fonts").GetArray()) {
        std::string p = resolve(f["path"].GetString());
        ASSERT_FALSE(p.empty()) << f["path"].GetString();
        // The list may hold fonts of other kinds, which only need to resolve. The length test
        // comes first because size() - 4 would wrap around on a shorter string.
        if (p.size() > 4 && p.compare(p.size() - 4, 4, ".ttf") == 0) {
            std::string data;
            ASSERT_TRUE(readFile(p, data));
            ASSERT_GT(data.size(), 1000u);
            // The explicit length 4 is needed: built from a plain C string, the expected value
            // would end at its first zero byte and be empty.
            EXPECT_EQ(data.substr(0, 4), std::string("\x00\x01\x00\x00", 4)) << p;
        }
    }
    EXPECT_TRUE(isFile(resourcesDir() + "/fonts/Comfortaa-LICENSE.txt"));
}

TEST_F(ResourceAudit, TheBlurShaderDeclaresItsThreeUniforms) {
    std::string src;
    ASSERT_TRUE(readFile(resolve("example_Blur.fsh"), src)) << "Shaders/example_Blur.fsh";
    // Spacing is free, but nothing else may stand between the words: "uniform mediump float
    // blurRadius;" would not match. Whoever adds a precision qualifier to the shader has to widen
    // these patterns too.
    EXPECT_TRUE(std::regex_search(src, std::regex(R"(uniform\s+vec2\s+resolution\s*;)")));
    EXPECT_TRUE(std::regex_search(src, std::regex(R"(uniform\s+float\s+blurRadius\s*;)")));
    EXPECT_TRUE(std::regex_search(src, std::regex(R"(uniform\s+float\s+sampleNum\s*;)")));
    EXPECT_NE(src.find("gl_FragColor"), std::string::npos);
    EXPECT_EQ(src.find("#version"), std::string::npos) << "the engine supplies the version line";
}

TEST_F(ResourceAudit, TheBlurShaderCompilesAsGlslEs100) {
    // The shell returns non-zero when the command is not found, and the test is then skipped
    // instead of failed, so machines without the tool can still run the suite.
    if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator (Debian glslang-tools) is not installed";
    std::string src;
    ASSERT_TRUE(readFile(resolve("example_Blur.fsh"), src));
    // The .frag ending matters: glslangValidator takes the shader stage from the file extension,
    // and .fsh is not one it knows.
    std::string tmp = std::string(GAME_BINARY_DIR) + "/example_Blur_check.frag";
    FILE* f = std::fopen(tmp.c_str(), "w");
    ASSERT_TRUE(f);
    // GLSL wants the version directive ahead of everything but comments and blanks, so it is put
    // in front of the source. This works only while the file has no such line itself, which the
    // test above checks.
    std::fputs(("#version 100\n" + src).c_str(), f);
    std::fclose(f);
    std::string cmd = "glslangValidator " + tmp + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "glslangValidator rejects the blur shader";
}

TEST_F(ResourceAudit, EverySoundIsAnMp3) {
    size_t total = 0;
    for (const auto& s : m("sounds").GetArray()) {
        std::string rel = s["path"].GetString();
        std::string data;
        ASSERT_TRUE(readFile(resourcesDir() + "/" + rel, data)) << rel;
        // Also makes the reads of data[0] and data[1] below valid.
        ASSERT_GT(data.size(), 200u) << rel;
        bool id3 = data.compare(0, 3, "ID3") == 0;
        // An MPEG audio frame starts with eleven set bits: a full 0xff and the top three bits of
        // the next byte, for example 0xfb & 0xe0 = 0xe0. The casts are needed because a signed
        // char holding 0xff is -1 and would never equal 0xff.
        bool sync = uint8_t(data[0]) == 0xff && (uint8_t(data[1]) & 0xe0) == 0xe0;
        EXPECT_TRUE(id3 || sync) << rel << " is not an MP3 stream";
        total += data.size();
    }
    // effects are played by bare name, the music by "music/bgm.mp3"
    EXPECT_FALSE(resolve("anjian.mp3").empty());
    EXPECT_FALSE(resolve("music/bgm.mp3").empty());
    // The limit is on the sum of all listed sounds, 4 * 1048576 = 4194304 bytes, so one large new
    // file can break it for the whole set.
    EXPECT_LT(total, 4u << 20) << "sounds have grown past 4 MiB";
}

// --- layouts -----------------------------------------------------------------

const rapidjson::Value* child(const rapidjson::Value& node, const std::string& name) {
    // Looks at direct children only and returns the first with the name; a grandchild takes a
    // second call on the result. The pointer leads into the parsed document and must not outlive
    // it.
    if (!node.HasMember("children")) return nullptr;
    for (const auto& c : node["children"].GetArray())
        if (c.HasMember("name") && name == c["name"].GetString()) return &c;
    return nullptr;
}

// Calls f on a node before its children, depth first, and includes the node it starts from.
void eachNode(const rapidjson::Value& n, const std::function<void(const rapidjson::Value&)>& f) {
    f(n);
    if (n.HasMember("children"))
        for (const auto& c : n["children"].GetArray()) eachNode(c, f);
}

TEST_F(ResourceAudit, LayoutsHoldEveryChildTheGameLooksUp) {
    // An exact count: adding or dropping a layout in the inventory means changing this number as
    // well.
    ASSERT_EQ(m("layouts").Size(), 8u);
    for (const auto& l : m("layouts").GetArray()) {
        std::string rel = l["path"].GetString();
        rapidjson::Document doc;
        ASSERT_TRUE(parseJsonFile(resourcesDir() + "/" + rel, doc)) << rel << " is not JSON";
        // The order of the conditions matters: HasMember asserts on a value that is not an object,
        // and GetInt on a missing member would too.
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("layout") && doc["layout"].GetInt() == 1) << rel;
        ASSERT_TRUE(doc.HasMember("root") && doc["root"].IsObject()) << rel;
        const rapidjson::Value& root = doc["root"];
        // children of the root, and named grandchildren where the game looks inside
        for (auto it = l["children"].MemberBegin(); it != l["children"].MemberEnd(); ++it) {
            const rapidjson::Value* c = child(root, it->name.GetString());
            ASSERT_TRUE(c) << rel << " has no child " << it->name.GetString();
            // The inventory maps each child's name to an array of names expected inside it. An
            // empty array means that only the child itself is checked.
            for (const auto& g : it->value.GetArray())
                EXPECT_TRUE(child(*c, g.GetString()))
                    << rel << ": " << it->name.GetString() << " has no child " << g.GetString();
        }
        // Animations are optional in a layout. Without them the set stays empty, and each timeline
        // the inventory lists for this layout then fails by name.
        std::set<std::string> anims;
        if (doc.HasMember("animations"))
            for (const auto& a : doc["animations"].GetArray()) anims.insert(a["name"].GetString());
        for (const auto& t : l["timelines"].GetArray())
            EXPECT_TRUE(anims.count(t.GetString())) << rel << " lacks the animation " << t.GetString();
    }
}

TEST_F(ResourceAudit, LayoutsOnlyUsePicturesAndFontsThatExist) {
    for (const auto& l : m("layouts").GetArray()) {
        std::string rel = l["path"].GetString();
        rapidjson::Document doc;
        ASSERT_TRUE(parseJsonFile(resourcesDir() + "/" + rel, doc)) << rel;
        eachNode(doc["root"], [&](const rapidjson::Value& n) {
            // Inside the lambda a failed ASSERT returns from this call only, so the walk still
            // visits the node's children and the remaining nodes.
            ASSERT_TRUE(n.HasMember("type")) << rel;
            std::string name = n.HasMember("name") ? n["name"].GetString() : "?";
            for (const char* key : {"image", "normal", "pressed", "disabled"}) {
                if (!n.HasMember(key)) continue;
                const auto& im = n[key];
                // A picture is given either as a frame or as a file. A frame passes if any sheet
                // holds it or if a loose file has its name; without "frame", the member "file"
                // must exist.
                if (im.HasMember("frame"))
                    EXPECT_TRUE(allFrames_->count(im["frame"].GetString()) ||
                                !resolve(im["frame"].GetString()).empty())
                        << rel << ": " << name << " uses the missing frame " << im["frame"].GetString();
                else
                    EXPECT_TRUE(pngInfo(resolve(im["file"].GetString())))
                        << rel << ": " << name << " uses the missing file " << im["file"].GetString();
            }
            for (const char* key : {"font", "titleFont", "fnt", "file"}) {
                // An empty string counts as no font or file set and is passed over, and a value
                // that is not a string is ignored.
                if (n.HasMember(key) && n[key].IsString() && *n[key].GetString()) {
                    EXPECT_FALSE(resolve(n[key].GetString()).empty())
                        << rel << ": " << name << " uses the missing " << n[key].GetString();
                }
            }
        });
    }
}

// --- names in the game's code ---------------------------------------------------

void sourceFiles(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // Without this the recursion would enter the same directory again and again through ".".
        if (n == "." || n == "..") continue;
        std::string p = dir + "/" + n;
        if (e->d_type == DT_DIR)
            sourceFiles(p, out);
        else if (n.size() > 2 && (n.rfind(".cpp") == n.size() - 4 || n.rfind(".h") == n.size() - 2))
            out.push_back(p);
    }
    closedir(d);
}

// A printf-style resource name as a regular expression over real names.
std::regex formatToRegex(const std::string& fmt) {
    // Turns "gem_%02d.png" into "gem_-?[0-9]+\.png". The caller uses regex_match, so the pattern
    // has to cover the whole name and needs no anchors.
    std::string re;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '%') {
            // Steps over width digits and "l" to the conversion letter: in "%02d" j stops at 'd',
            // and i = j lets the loop carry on after it. A '%' at the very end is read as a
            // number.
            size_t j = i + 1;
            while (j < fmt.size() && (isdigit(uint8_t(fmt[j])) || fmt[j] == 'l')) ++j;
            char conv = j < fmt.size() ? fmt[j] : 'd';
            // The class for %s has no dot, slash or hyphen, so an inserted word cannot stretch
            // over a folder or an extension.
            re += conv == 's' ? "[A-Za-z0-9_]+" : "-?[0-9]+";
            i = j;
        } else if (std::string(".[]{}()*+?^$|\\").find(c) != std::string::npos) {
            re += '\\';
            re += c;
        } else {
            re += c;
        }
    }
    return std::regex(re);
}

// The string literals of C++ source text that name a resource file: text
// between two quotes, without a backslash, ending in one of the resource
// extensions. Written as a scan rather than a regular expression, whose
// matcher recurses once per character and overflows the stack on long
// sources under the sanitizers.
std::vector<std::string> resourceLiterals(const std::string& text) {
    static const char* const kExtensions[] = {".png", ".plist", ".csb", ".ccbi", ".mp3", ".wav", ".ogg",
                                              ".fnt", ".ttf",  ".fsh",   ".vsh", ".json"};
    std::vector<std::string> out;
    // A quote may also be a character literal, which puts the scan out of step. In '"' + "a.png"
    // the first pair encloses ' + and names nothing, so its closing quote is tried as the next
    // opening one, and the second pair yields a.png.
    size_t open = text.find('"');
    while (open != std::string::npos) {
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos) break;
        const std::string body = text.substr(open + 1, close - open - 1);
        bool named = false;
        if (body.find('\\') == std::string::npos) {
            for (const char* ext : kExtensions) {
                const size_t n = std::strlen(ext);
                // The size test guards the subtraction. A bare ".png" passes as well, which is why
                // the caller lists such suffixes among its exceptions.
                named |= body.size() >= n && body.compare(body.size() - n, n, ext) == 0;
            }
        }
        if (named) out.push_back(body);
        // A closing quote that ended a name opens nothing; any other may.
        open = named ? text.find('"', close + 1) : close;
    }
    return out;
}

TEST_F(ResourceAudit, EveryResourceNamedInTheGameCodeExists) {
    // Names that are not packaged resources: files the game writes or
    // downloads into the writable directory, and remote paths.
    const std::set<std::string> notPackaged = {
        "ScreenShot_%04d.png", "VuInterstitialAd_%s.ccbi", "VuIconAd_%s.ccbi", "%s/levelData.json", "-L%03d.json",
        "/levelData.json", "config/gridmarble.json", ".png", ".mp3", ".plist", ".csb", ".json"};
    std::vector<std::string> files;
    sourceFiles(repoPath("Classes"), files);
    // every packaged file name, relative to Resources/ and to each search folder
    std::vector<std::string> packaged;
    // A std::function and not auto, since the lambda has to call itself through the captured
    // reference. The argument rel is empty or ends in a slash, so a file is recorded as
    // "image/a.png".
    std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& dir,
                                                                          const std::string& rel) {
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            if (e->d_type == DT_DIR)
                walk(dir + "/" + n, rel + n + "/");
            else
                packaged.push_back(rel + n);
        }
        closedir(d);
    };
    walk(resourcesDir(), "");
    // Used for names with a '%' only. Each packaged path is kept whole and once more without its
    // first folder, so "image/ui/a.png" can also be matched as "ui/a.png"; the frame names are
    // added after that.
    std::vector<std::string> names(packaged);
    for (const auto& p : packaged) {
        auto slash = p.find('/');
        if (slash != std::string::npos) names.push_back(p.substr(slash + 1));
    }
    names.insert(names.end(), allFrames_->begin(), allFrames_->end());
    int checked = 0;
    for (const auto& f : files) {
        std::string text;
        ASSERT_TRUE(readFile(f, text));
        for (const std::string& name : resourceLiterals(text)) {
            if (notPackaged.count(name)) continue;
            ++checked;
            if (name.find('%') == std::string::npos) {
                // The same two sources the layouts may use: a frame of any sheet, or a file found
                // through the search folders.
                bool ok = allFrames_->count(name) || !resolve(name).empty();
                EXPECT_TRUE(ok) << f << " names " << name << ", which is not in Resources/";
            } else {
                std::regex re = formatToRegex(name);
                bool ok = false;
                // One match is enough, because the source text does not tell which numbers or
                // words will be filled in.
                for (const auto& n : names)
                    if (std::regex_match(n, re)) {
                        ok = true;
                        break;
                    }
                EXPECT_TRUE(ok) << f << " names " << name << ", and no resource matches it";
            }
        }
    }
    // Stored with the test's result in the report, where a sudden drop in the number of scanned
    // names can be seen.
    RecordProperty("names_checked", checked);
}

} // namespace
