// Outside data parsers under mutated input: sprite sheets, plists, bitmap
// fonts, particle descriptions and pictures must give a result or a refusal,
// never a crash or a hang. Mutations are drawn from a fixed seed so a
// failure repeats.

#include "engine/base/Plist.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

#include <random>

using namespace eng;

namespace {

// Applies one to eight random edits to a copy of the input. The generator is taken by reference,
// so successive calls give different results while the whole sequence still follows from the seed.
// Adding or removing a draw changes every later mutation.
std::string mutate(const std::string& in, std::mt19937& rng) {
    std::string s = in;
    static const char pieces[] = "<>{}/,=\"-0123456789 \n\x80\xff";
    int edits = 1 + int(rng() % 8);
    // The empty check is needed because an erase or a truncation at 0 can use up the text, and the
    // next position would be taken modulo zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t at = rng() % s.size();
        switch (rng() % 4) {
        case 0: s[at] = char(rng() & 0xff); break;                         // flip a byte
        // sizeof counts the literal's closing zero, so one is subtracted to draw from the listed
        // characters only.
        case 1: s.insert(at, 1, pieces[rng() % (sizeof pieces - 1)]); break; // insert syntax
        // Removes 1 to 16 bytes; erase stops at the end of the string when fewer are left.
        case 2: s.erase(at, 1 + rng() % 16); break;                        // delete a run
        case 3: s = s.substr(0, at); break;                                // truncate
        }
    }
    return s;
}

class Fuzz : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // Thousands of refusals would flood the log. Despite its name, quiet_ holds the sink that
        // was replaced, which TearDown puts back.
        quiet_ = setLogSink([](LogLevel, const std::string&) {});
    }
    void TearDown() override {
        setLogSink(quiet_);
        ContentFixture::TearDown();
    }
    LogSink quiet_;
    // GoogleTest builds a new fixture for each test, so every test starts from the same seed
    // whatever ran before it.
    std::mt19937 rng_{20240601};
};

TEST_F(Fuzz, SpriteSheets) {
    writeTwoColourSheet();
    bool ok = false;
    std::string sheet = Files::instance().readText("sheet.plist", &ok);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 1500; ++i) {
        writeText("m.plist", mutate(sheet, rng_));
        if (SpriteFrameCache::instance().addSpriteFramesWithFile("m.plist")) {
            // A sheet that loads must also be usable: each frame it lists has to give a sprite,
            // and building the quad runs the geometry on the mutated rectangles.
            for (const auto& n : SpriteFrameCache::instance().frameNamesOfSheet("m.plist")) {
                Sprite* s = Sprite::createWithSpriteFrameName(n);
                ASSERT_NE(s, nullptr);
                s->buildQuad(Affine::identity());
            }
            // The same file name is used each round, so an accepted sheet is dropped before the
            // next one loads.
            SpriteFrameCache::instance().removeSpriteFramesFromFile("m.plist");
        }
    }
}

TEST_F(Fuzz, BitmapFonts) {
    writePng("f.png", test::solidImage(64, 64, 0xffffffffu));
    const std::string fnt =
        "info face=\"F\" size=16\ncommon lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
        "page id=0 file=\"f.png\"\nchar id=65 x=0 y=0 width=8 height=12 xoffset=1 yoffset=4 xadvance=10 page=0\n"
        "char id=66 x=10 y=0 width=8 height=12 xoffset=1 yoffset=4 xadvance=10 page=0\n"
        "kerning first=65 second=66 amount=-2\n";
    for (int i = 0; i < 1500; ++i) {
        // Starts empty each round, so the pages and glyphs found after a successful parse come
        // from this input.
        BMFontData d;
        if (BMFontData::parse(mutate(fnt, rng_), &d)) {
            EXPECT_FALSE(d.pages.empty());
            EXPECT_FALSE(d.glyphs.empty());
        }
    }
    for (int i = 0; i < 300; ++i) {
        std::string name = "m" + std::to_string(i) + ".fnt"; // the font cache keys by path
        writeText(name, mutate(fnt, rng_));
        // The text has the kerned pair A-B, a space the font doesn't define and a line break. In
        // the unmutated font "AB" is 10 + (10 - 2) = 18 wide, over the limit of 15 set below, so
        // breaking inside a word is exercised too.
        if (Label* l = Label::createWithBMFont(name, "ABBA AB\nBA")) {
            l->setMaxLineWidth(15);
            EXPECT_GE(l->getContentSize().width, 0);
        }
    }
}

TEST_F(Fuzz, ParticleDescriptions) {
    writePng("dot.png", test::solidImage(4, 4, 0xffffffffu));
    const std::string desc = R"(<plist><dict><key>maxParticles</key><integer>20</integer>
<key>particleLifespan</key><real>0.5</real><key>speed</key><real>50</real><key>emitterType</key><integer>1</integer>
<key>maxRadius</key><real>40</real><key>angleVariance</key><real>360</real><key>textureFileName</key><string>dot.png</string>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>771</integer></dict></plist>)";
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    for (int i = 0; i < 800; ++i) {
        writeText("p.plist", mutate(desc, rng_));
        if (ParticleSystem* p = ParticleSystem::create("p.plist")) {
            // An inserted digit can turn 20 into a huge count; a description that loads must still
            // keep to the limit.
            EXPECT_LE(p->getTotalParticles(), ParticleSystem::kMaxParticlesLimit);
            scene->addChild(p);
            Director::instance()->stepFrames(3);
            EXPECT_LE(p->getParticleCount(), p->getTotalParticles());
            // Keeps emitters from earlier rounds from piling up in the scene.
            p->removeFromParent();
        }
    }
}

TEST_F(Fuzz, Pictures) {
    // x * 30 reaches 210 at most, so red fits its byte.
    writePng("ok.png", test::makeImage(8, 8, [](int x, int y) { return uint32_t(x * 30) << 24 | uint32_t(y) << 8 | 0xff; }));
    bool ok = false;
    auto bytes = Files::instance().readBytes("ok.png", &ok);
    ASSERT_TRUE(ok);
    std::string png(bytes.begin(), bytes.end());
    for (int i = 0; i < 300; ++i) {
        std::string m = mutate(png, rng_);
        Image img;
        // The size is passed along because picture bytes may contain zeros.
        if (img.initWithBytes(reinterpret_cast<const uint8_t*>(m.data()), m.size())) {
            EXPECT_LE(img.width(), Image::kMaxSide);
            EXPECT_EQ(img.pixels().size(), size_t(img.width()) * size_t(img.height()) * 4);
        }
        int w = 0, h = 0;
        if (Image::checkPng(reinterpret_cast<const uint8_t*>(m.data()), m.size(), &w, &h)) {
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
        }
        writeText("m.png", m);
        // The key is the same each round, so the cached texture is removed first to make addImage
        // read the new bytes. Its result is ignored, since a refusal is as good as a picture here.
        TextureCache::instance().removeTextureForKey("m.png");
        TextureCache::instance().addImage("m.png");
    }
}

TEST_F(Fuzz, PlainPlists) {
    // Parsing and writing once puts the document in the writer's own form before it is mutated.
    const std::string doc = Plist::write(Plist::parse(R"(<plist><dict><key>a</key><array><integer>1</integer>
<real>2.5</real><string>x</string><dict><key>b</key><data>AAEC</data></dict></array><key>t</key><true/></dict></plist>)"));
    for (int i = 0; i < 3000; ++i) {
        PlistValue v = Plist::parse(mutate(doc, rng_));
        // Whatever parsed must survive being walked and written back.
        Plist::parse(Plist::write(v));
        // In the intact document this path leads to the data value inside the array's fourth
        // element. After mutation any step may be absent or of another type, and the lookup still
        // has to return.
        v["a"][3]["b"].asData();
    }
}

} // namespace
