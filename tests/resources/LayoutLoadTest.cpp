// Every layout of Resources/ loads through the engine's own layout reader
// without a single error line, the children the game looks up are found the
// way the game finds them, and the named animations exist. With a display
// (Xvfb in CI) every layout is also drawn, and the drawing must cover a fair
// part of the screen. Needs the engine's layout reader; before it is part of
// the build this file compiles to nothing.

#if __has_include("engine/layout/LayoutReader.h")

#include "ResourceFiles.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrame.h"

#if defined(GAME_WITH_WINDOW)
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Sprite.h"
#endif

#include <gtest/gtest.h>

using namespace restest;

namespace {

// Points the engine's shared objects at the resources for one test and puts them back afterwards.
// Search paths, log sink, director and caches are reached through static calls, so a change left
// behind would leak into other tests of the same process.
class LayoutLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parseJsonFile(repoPath("tools/assets/manifest.json"), manifest_));
        // The resource root comes first, then the folders from the manifest. The tests load most
        // files by bare name, so a folder missing from the manifest makes its files unfindable.
        std::vector<std::string> paths = {resourcesDir()};
        for (const auto& f : manifest_["searchPaths"].GetArray())
            paths.push_back(resourcesDir() + "/" + f.GetString());
        saved_ = eng::Files::instance().searchPaths();
        eng::Files::instance().setSearchPaths(paths);
        // Collects error lines and drops the lower levels while the test runs. The lambda captures
        // this, so the sink must not outlive the fixture.
        prevSink_ = eng::setLogSink([this](eng::LogLevel l, const std::string& line) {
            if (l == eng::LogLevel::Error) errors_.push_back(line);
        });
        eng::Director::instance()->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
        // Needs the search paths set above, as the sheet is given by bare name.
        ASSERT_TRUE(eng::SpriteFrameCache::instance().addSpriteFramesWithFile("images.plist"));
    }
    void TearDown() override {
        // Goes first, so that nothing logged during the rest of the teardown reaches errors_.
        eng::setLogSink(prevSink_);
        eng::Director::release();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::Files::instance().setSearchPaths(saved_);
    }
    rapidjson::Document manifest_;
    std::vector<std::string> errors_;
    std::vector<std::string> saved_;
    eng::LogSink prevSink_;
};

// Checks the layouts against the manifest, which lists for each one the children, their own
// children and the animations to expect.
TEST_F(LayoutLoad, EveryLayoutLoadsCleanlyWithTheChildrenTheGameFinds) {
    for (const auto& l : manifest_["layouts"].GetArray()) {
        std::string rel = l["path"].GetString();
        // Keeps the part after the last slash, "a/b/Main.csb" becoming "Main.csb". Without a slash
        // rfind gives npos, npos + 1 wraps to 0 and the whole name is kept.
        std::string file = rel.substr(rel.rfind('/') + 1);
        SCOPED_TRACE(file);
        // Cleared for each layout, so an error is reported under the file that caused it.
        errors_.clear();
        eng::Node* root = eng::LayoutReader::createNode(file);
        ASSERT_NE(root, nullptr);
        // Holds the node through the lookups and the timeline; the release at the end of the loop
        // body is its counterpart.
        root->retain();
        // The manifest's "children" maps a child's name to an array of names that must be found
        // directly under that child.
        for (auto it = l["children"].MemberBegin(); it != l["children"].MemberEnd(); ++it) {
            eng::Node* c = root->getChildByName(it->name.GetString());
            ASSERT_NE(c, nullptr) << it->name.GetString();
            for (const auto& g : it->value.GetArray())
                EXPECT_NE(c->getChildByName(g.GetString()), nullptr)
                    << it->name.GetString() << "/" << g.GetString();
        }
        if (l["timelines"].Size()) {
            eng::ActionTimeline* tl = eng::LayoutReader::createTimeline(file);
            ASSERT_NE(tl, nullptr);
            root->runAction(tl);
            for (const auto& t : l["timelines"].GetArray()) tl->play(t.GetString(), true);
        }
        // Comes last, so that errors logged while looking up children or playing animations count
        // as well as those from loading.
        EXPECT_TRUE(errors_.empty()) << errors_.size() << " error lines, the first: "
                                     << (errors_.empty() ? "" : errors_.front());
        root->release();
    }
}

TEST_F(LayoutLoad, SheetsParticlesAndFontsLoadThroughTheEngine) {
    // Drops anything logged during SetUp, leaving the final check to judge only what this test
    // loads.
    errors_.clear();
    for (const auto& s : manifest_["sheets"].GetArray()) {
        std::string rel = s["plist"].GetString();
        std::string file = rel.substr(rel.rfind('/') + 1);
        ASSERT_TRUE(eng::SpriteFrameCache::instance().addSpriteFramesWithFile(file)) << file;
        for (const auto& f : s["frames"].GetArray())
            EXPECT_NE(eng::SpriteFrameCache::instance().getSpriteFrameByName(f.GetString()), nullptr)
                << file << ": " << f.GetString();
    }
    for (const auto& p : manifest_["particles"].GetArray()) {
        std::string rel = p["path"].GetString();
        eng::ParticleSystem* ps = eng::ParticleSystem::create(rel.substr(rel.rfind('/') + 1));
        EXPECT_NE(ps, nullptr) << rel;
    }
    eng::Label* digits = eng::Label::createWithBMFont("fonts/guankashuzi.fnt", "0123456789");
    ASSERT_NE(digits, nullptr);
    // Ten digits wider than 200 means more than 20 units per digit on average, which a font
    // without its glyphs would not reach.
    EXPECT_GT(digits->getContentSize().width, 200);
    EXPECT_NE(eng::Label::createWithTTF("Level 12", "Comfortaa-Bold.ttf", 32), nullptr);
    EXPECT_TRUE(errors_.empty()) << errors_.size() << " error lines, the first: "
                                 << (errors_.empty() ? "" : errors_.front());
}

#if defined(GAME_WITH_WINDOW)
TEST_F(LayoutLoad, EveryLayoutDrawsACompleteScreen) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    eng::Window window;
    eng::Window::Options o;
    // 360 x 640 is half the design size of 720 x 1280 in both directions, so the shape is the same
    // and no bars take up part of the picture.
    o.width = 360;
    o.height = 640;
    o.resizable = false;
    o.vsync = false;
    o.hidden = true;
    ASSERT_TRUE(window.open(o));
    // SetUp has set this already, but at that time no window was open.
    eng::Director::instance()->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
    for (const auto& l : manifest_["layouts"].GetArray()) {
        std::string rel = l["path"].GetString();
        std::string file = rel.substr(rel.rfind('/') + 1);
        SCOPED_TRACE(file);
        eng::Scene* scene = eng::Scene::create();
        eng::Director::instance()->replaceScene(scene);
        eng::Node* root = eng::LayoutReader::createNode(file);
        ASSERT_NE(root, nullptr);
        // Most layouts are centred by placing their middle at (360, 640), half the design size.
        // This one keeps the anchor and position it was loaded with.
        if (file != "Slyer_Node.csb") {
            root->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            root->setPosition(360, 640);
        }
        scene->addChild(root);
        eng::Director::instance()->stepFrames(2);
        window.renderer()->renderScene(scene);
        eng::Image img;
        // Read before the swap, because the contents of the back buffer are undefined once buffers
        // have been swapped.
        ASSERT_TRUE(window.renderer()->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img));
        window.swap();
        // the layout alone over a black clear colour: its pictures must cover
        // a good part of the screen and show more than a few colours
        int drawn = 0, total = 0;
        std::set<uint32_t> colours;
        // Every fourth pixel in both directions is enough: a 360 x 640 picture gives 90 * 160 =
        // 14400 samples, of which more than 1440 must be drawn.
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4) {
                // The lowest byte is alpha. It is forced to full here and masked out below, so
                // transparency cannot make a black pixel count as drawn.
                uint32_t c = img.pixelRGBA(x, y) | 0xff;
                ++total;
                if ((c & 0xffffff00u) != 0) ++drawn;
                // Keeps the upper four bits of each channel, so 0x12345600 becomes 0x10305000 and
                // slight shading does not pass for many colours. The set stops growing at 64, well
                // above the 8 that are needed.
                if (colours.size() < 64) colours.insert(c & 0xf0f0f000u);
            }
        EXPECT_GT(drawn * 10, total) << "less than a tenth of the screen is drawn";
        EXPECT_GE(colours.size(), 8u) << "a nearly flat picture";
    }
    window.close();
}

// Draws the same sprite without and with the shader and compares how many in-between pixels lie on
// the middle row.
TEST_F(LayoutLoad, TheBlurShaderLinksAndSoftensAnEdge) {
    if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    eng::Window window;
    eng::Window::Options o;
    o.width = 360;
    o.height = 640;
    o.resizable = false;
    o.vsync = false;
    o.hidden = true;
    ASSERT_TRUE(window.open(o));
    eng::Director::instance()->setDesignResolutionSize(720, 1280, eng::ResolutionPolicy::ShowAll);
    // the black mask has a hard edge against the black-cleared screen only
    // through its opacity: use the white hole stencil, a sharp white shape
    auto draw = [&](bool blurred) {
        eng::Scene* scene = eng::Scene::create();
        eng::Director::instance()->replaceScene(scene);
        eng::Sprite* sp = eng::Sprite::create("Hole.png");
        EXPECT_NE(sp, nullptr);
        if (!sp) return eng::Image();
        sp->setPosition(360, 640);
        sp->setScale(3);
        if (blurred) {
            eng::ShaderProgram* p = eng::ShaderProgram::createWithFragmentFile("example_Blur.fsh");
            EXPECT_NE(p, nullptr);
            if (p) {
                // Set from the sprite's unscaled content size, before the program is attached to
                // the sprite.
                p->setUniformVec2("resolution", sp->getContentSize().width, sp->getContentSize().height);
                p->setUniformFloat("blurRadius", 12);
                p->setUniformFloat("sampleNum", 5);
                sp->setShaderProgram(p);
            }
        }
        scene->addChild(sp);
        eng::Director::instance()->stepFrames(1);
        window.renderer()->renderScene(scene);
        eng::Image img;
        window.renderer()->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img);
        window.swap();
        return img;
    };
    eng::Image sharp = draw(false), soft = draw(true);
    ASSERT_FALSE(sharp.empty());
    ASSERT_FALSE(soft.empty());
    // count grey (partly covered) pixels along the middle row
    auto greys = [](const eng::Image& img) {
        int n = 0, y = img.height() / 2;
        for (int x = 0; x < img.width(); ++x) {
            // The top byte is red, and one channel will do for a white shape on black. Values from
            // 17 to 239 count as grey, which leaves out near black and near white.
            uint32_t r = img.pixelRGBA(x, y) >> 24;
            if (r > 16 && r < 240) ++n;
        }
        return n;
    };
    // The margin absorbs small differences in edge smoothing: if the sharp picture has 2 grey
    // pixels, the blurred one needs at least 7.
    EXPECT_GT(greys(soft), greys(sharp) + 4) << "the blur does not soften the edge";
    window.close();
}
#endif

} // namespace

#endif
