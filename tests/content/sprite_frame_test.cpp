// Sprite sheets headless: frames come from the plist, the texture size from
// the PNG header, and sprites take their sizes from the frames.

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Supplies the format 3 sheet used by the trimming and removal tests. The smaller sheets for
// faulty input are written inside their own tests.
class SpriteSheet : public test::ContentFixture {
protected:
    // A 100x80 sheet in format 3 with a trimmed frame, a rotated frame and an
    // alias.
    void writeFormat3() {
        // Width and height differ, so texture coordinates show a mix-up of axes: u is divided by
        // 100 and v by 80.
        writePng("atlas.png", test::solidImage(100, 80, 0x808080ffu));
        // The rect of rot.png gives the size as shown, 20 x 10, although the frame is stored
        // turned. On the sheet it therefore covers 10 x 20 from (50,0): x from 50 to 60 and y from
        // 0 to 20.
        writeText("atlas.plist", R"(<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>trim.png</key><dict>
    <key>textureRect</key><string>{{10,20},{30,40}}</string>
    <key>spriteOffset</key><string>{2,-3}</string>
    <key>spriteSourceSize</key><string>{50,60}</string>
    <key>spriteSize</key><string>{30,40}</string>
    <key>textureRotated</key><false/>
    <key>aliases</key><array><string>trim_alias.png</string></array></dict>
  <key>rot.png</key><dict>
    <key>textureRect</key><string>{{50,0},{20,10}}</string>
    <key>spriteOffset</key><string>{0,0}</string>
    <key>spriteSourceSize</key><string>{20,10}</string>
    <key>spriteSize</key><string>{20,10}</string>
    <key>textureRotated</key><true/></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>3</integer>
  <key>textureFileName</key><string>atlas.png</string></dict>
</dict></plist>)");
    }
};

TEST_F(SpriteSheet, Format2SheetLoadsHeadlessWithSizesFromThePngHeader) {
    writeTwoColourSheet();
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded("sheet.plist"));
    SpriteFrame* g = SpriteFrameCache::instance().getSpriteFrameByName("green.png");
    ASSERT_NE(g, nullptr);
    // The base fixture's sheet is 64 x 32 with two frames; green.png is the right half, so its
    // rect starts at x = 32.
    EXPECT_EQ(g->getRectInPixels().origin, Vec2(32, 0));
    EXPECT_EQ(g->getOriginalSize(), Size(32, 32));
    ASSERT_NE(g->getTexture(), nullptr);
    EXPECT_EQ(g->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(g->getTexture()->getPixelsHigh(), 32);
    // Headless: the texture read only the header.
    EXPECT_FALSE(g->getTexture()->hasCpuPixels());
    auto names = SpriteFrameCache::instance().frameNamesOfSheet("sheet.plist");
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(SpriteSheet, Format3TrimRotationAndAliases) {
    writeFormat3();
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("atlas.plist"));
    auto& cache = SpriteFrameCache::instance();
    SpriteFrame* trim = cache.getSpriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    // The alias leads to the very same frame object, not to an equal copy.
    EXPECT_EQ(cache.getSpriteFrameByName("trim_alias.png"), trim);
    EXPECT_EQ(trim->getOriginalSize(), Size(50, 60));
    EXPECT_EQ(trim->getOffset(), Vec2(2, -3));

    // The sprite is the untrimmed size; the trimmed picture sits centred plus
    // the offset.
    Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(50, 60));
    // The 30 x 40 picture is centred in 50 x 60, leaving margins of 10 and 10, and then moved by
    // (2,-3), which gives (12,7).
    EXPECT_EQ(s->getOffsetPosition(), Vec2((50 - 30) / 2 + 2, (60 - 40) / 2 - 3));
    Quad q = s->buildQuad(Affine::identity());
    // The quad covers only the trimmed picture, not the full content size: from (12,7) it runs to
    // 12 + 30 = 42 and 7 + 40 = 47.
    EXPECT_FLOAT_EQ(q.bl.x, 12);
    EXPECT_FLOAT_EQ(q.bl.y, 7);
    EXPECT_FLOAT_EQ(q.tr.x, 42);
    EXPECT_FLOAT_EQ(q.tr.y, 47);
    // On the sheet y counts downwards, so the top-left corner has the smaller v: 20 / 80 at the
    // top and (20 + 40) / 80 at the bottom, with u from 10 / 100 to (10 + 30) / 100.
    EXPECT_FLOAT_EQ(q.tl.u, 10.0f / 100);
    EXPECT_FLOAT_EQ(q.tl.v, 20.0f / 80);
    EXPECT_FLOAT_EQ(q.br.u, 40.0f / 100);
    EXPECT_FLOAT_EQ(q.br.v, 60.0f / 80);

    // Rotated: shown 20x10, stored as a 10x20 region turned clockwise, so the
    // picture's top-left corner is the region's top-right corner.
    Sprite* r = Sprite::createWithSpriteFrameName("rot.png");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getContentSize(), Size(20, 10));
    Quad rq = r->buildQuad(Affine::identity());
    // Along the picture's top edge, from left to right, the sheet position goes down the region's
    // right edge, from (60,0) to (60,20). The left edge of the picture lies on the region's top
    // edge, so the bottom-left corner is at (50,0).
    EXPECT_FLOAT_EQ(rq.tl.u, 60.0f / 100);
    EXPECT_FLOAT_EQ(rq.tl.v, 0);
    EXPECT_FLOAT_EQ(rq.bl.u, 50.0f / 100);
    EXPECT_FLOAT_EQ(rq.bl.v, 0);
    EXPECT_FLOAT_EQ(rq.tr.u, 60.0f / 100);
    EXPECT_FLOAT_EQ(rq.tr.v, 20.0f / 80);
}

TEST_F(SpriteSheet, BadSheetsFailWithOneLogLine) {
    writePng("t.png", test::solidImage(16, 16, 0xffffffffu));
    // Each sheet breaks at a different stage: not XML, a root that is no dictionary, no frames, an
    // unknown format number, and a texture file that does not exist.
    struct Case { const char* name; const char* text; } cases[] = {
        {"notxml.plist", "garbage"},
        {"nodict.plist", "<plist><array/></plist>"},
        {"noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"badformat.plist", "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>9</integer></dict></dict></plist>"},
        {"notexture.plist", "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key><string>missing.png</string></dict></dict></plist>"},
    };
    for (const auto& c : cases) {
        writeText(c.name, c.text);
        test::LogCapture log;
        EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile(c.name)) << c.name;
        EXPECT_FALSE(log.errors.empty()) << c.name;
        // A failed sheet must not be remembered as loaded, or callers that ask first would never
        // try it again.
        EXPECT_FALSE(SpriteFrameCache::instance().isSpriteFramesWithFileLoaded(c.name)) << c.name;
    }
    test::LogCapture log;
    // The absent file has exactly one error line, so the failed read is not reported a second time
    // by the steps after it.
    EXPECT_FALSE(SpriteFrameCache::instance().addSpriteFramesWithFile("absent.plist"));
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(SpriteSheet, MalformedFramesAreSkippedAndTheRestLoads) {
    writePng("s.png", test::solidImage(32, 32, 0xffffffffu));
    // The picture is 32 x 32. outside.png would reach 20 + 16 = 36, garbled.png has a size with
    // one number, and notadict.png is a string where a dictionary belongs; only ok.png is usable.
    writeText("s.plist", R"(<plist><dict><key>frames</key><dict>
  <key>ok.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string></dict>
  <key>outside.png</key><dict><key>frame</key><string>{{20,20},{16,16}}</string></dict>
  <key>garbled.png</key><dict><key>frame</key><string>{{0,0},{16}}</string></dict>
  <key>notadict.png</key><string>x</string>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>s.png</string></dict></dict></plist>)");
    test::LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("s.plist"));
    // Three frames are bad but there is one error line: the skipped frames are reported together
    // for the sheet, and the load still counts as a success.
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_NE(SpriteFrameCache::instance().getSpriteFrameByName("ok.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("outside.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::instance().getSpriteFrameByName("garbled.png"), nullptr);
}

TEST_F(SpriteSheet, RemovingASheetDropsItsFramesOnly) {
    writeTwoColourSheet();
    writeFormat3();
    auto& cache = SpriteFrameCache::instance();
    // Both sheets have to be in the cache at once, so that the removal can be seen to spare the
    // other one.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("atlas.plist"));
    cache.removeSpriteFramesFromFile("atlas.plist");
    EXPECT_EQ(cache.getSpriteFrameByName("trim.png"), nullptr);
    // The alias has to go with its frame; left behind, it would still hand out a frame of the
    // removed sheet.
    EXPECT_EQ(cache.getSpriteFrameByName("trim_alias.png"), nullptr);
    EXPECT_NE(cache.getSpriteFrameByName("red.png"), nullptr);
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("atlas.plist"));
}

TEST_F(SpriteSheet, SpriteFromAFrameNameWhenNoFileHasIt) {
    writeTwoColourSheet();
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    Sprite* s = Sprite::create("red.png");
    ASSERT_NE(s, nullptr);
    // Shows where the sprite came from: create was given a plain name, and the sprite displays the
    // cached frame of that name.
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("red.png")));
    test::LogCapture log;
    EXPECT_EQ(Sprite::create("nothing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    // Each of the two ways to create a sprite returns null for an unknown name. The fallback from
    // file to frame name adds no second line, so there are two lines for two calls.
    EXPECT_EQ(log.errors.size(), 2u);
}

} // namespace
