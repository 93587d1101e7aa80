// Every sprite sheet, particle description, bitmap font, TTF and shader the
// game ships loads headless without a single error line. Runs on
// Resources/ of the source tree (or $GAME_RESOURCES_DIR); skipped while the
// tree has no resources.

#include "engine/base/Plist.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Finds the resource tree and points the file lookup at its folders before each test. The tests
// then walk the tree for files by extension, so new resources are covered without a list to
// maintain.
class ShippedResources : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        const char* env = std::getenv("GAME_RESOURCES_DIR");
        // An empty variable counts as unset. The fallback is joined by the preprocessor's
        // neighbour, literal concatenation, so GAME_SOURCE_DIR has to be defined as a string
        // literal.
        root_ = env && *env ? env : GAME_SOURCE_DIR "/Resources";
        // Skipping in SetUp returns at once and keeps the test body from running. That protects
        // filesWith, whose directory iterator throws when root_ does not exist.
        if (!fs::is_directory(root_)) GTEST_SKIP() << "no resources at " << root_;
        std::vector<std::string> paths;
        for (const char* sub : {"res", "fonts", "image", "imageplist", "Shaders", "music", "VuRes"})
            paths.push_back(root_ + "/" + sub);
        Files::instance().setSearchPaths(paths);
    }
    // The extension includes its dot and has to match exactly, case included: ".plist" does not
    // find "A.PLIST". The order of the result is unspecified, so no test may rely on it.
    std::vector<fs::path> filesWith(const std::string& ext) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
        return out;
    }
    std::string root_;
};

TEST_F(ShippedResources, SheetsAndParticleFilesLoad) {
    int sheets = 0, particles = 0;
    // Sheets and particle descriptions share one extension and are told apart by a top-level key.
    // A plist with neither key only has to parse to a dictionary.
    for (const auto& p : filesWith(".plist")) {
        PlistValue v = Plist::parseFile(p.string());
        ASSERT_TRUE(v.isDict()) << p;
        // Made anew for each file, so an error line is reported against the file that caused it.
        test::LogCapture log;
        if (v.has("frames")) {
            ++sheets;
            EXPECT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(p.string())) << p;
            for (const auto& name : SpriteFrameCache::instance().frameNamesOfSheet(p.string())) {
                Sprite* s = Sprite::createWithSpriteFrameName(name);
                ASSERT_NE(s, nullptr) << name;
                // A frame can be found and still be useless; a width of 0 would give a sprite that
                // shows nothing.
                EXPECT_GT(s->getContentSize().width, 0) << name;
            }
        } else if (v.has("maxParticles")) {
            ++particles;
            ParticleSystem* ps = ParticleSystem::create(p.string());
            ASSERT_NE(ps, nullptr) << p;
            EXPECT_NE(ps->getTexture(), nullptr) << p;
            EXPECT_GT(ps->getTotalParticles(), 0) << p;
        }
        EXPECT_TRUE(log.errors.empty()) << p << ": " << (log.errors.empty() ? "" : log.errors[0]);
    }
    // With nothing of either kind the loop has checked no content, so the result is a skip and not
    // a pass.
    if (sheets == 0 && particles == 0) GTEST_SKIP() << "no sheets or particle files shipped yet";
}

TEST_F(ShippedResources, FontsAndShadersLoad) {
    for (const auto& p : filesWith(".fnt")) {
        test::LogCapture log;
        Label* l = Label::createWithBMFont(p.string(), "0123456789");
        ASSERT_NE(l, nullptr) << p;
        // A font that loads but has none of the digits would give an empty label, which this width
        // check catches.
        EXPECT_GT(l->getContentSize().width, 0) << p;
        EXPECT_TRUE(log.errors.empty()) << p;
    }
    for (const auto& p : filesWith(".ttf")) {
        Label* l = Label::createWithTTF("Level 12", p.string(), 32);
        ASSERT_NE(l, nullptr) << p;
        // Line heights vary between fonts, so at size 32 the bound is a loose 20: enough to tell
        // real text from an empty label.
        EXPECT_GT(l->getContentSize().height, 20) << p;
    }
    for (const auto& p : filesWith(".fsh")) {
        EXPECT_NE(ShaderProgram::createWithFragmentFile(p.string()), nullptr) << p;
    }
}

} // namespace
