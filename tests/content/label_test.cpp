// Labels headless: sizes from TTF metrics and from bitmap-font glyphs, line
// breaking and alignment, and the .fnt parser on good and bad input.

#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/Label.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace eng;

namespace {

// The TTF tests need this font installed at this path. Their checks compare labels with each other
// or with a limit, so they don't depend on exact glyph sizes.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A font of fixed-width glyphs: 'A' and 'B' advance 10, ' ' advances 5,
// kerning A-B is -2; line height 20, base 16, one 64x64 page.
const char* kFnt =
    "info face=\"Test\" size=16 bold=0\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"font.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=8 height=12 xoffset=1 yoffset=4 xadvance=10 page=0 chnl=15\n"
    "char id=66 x=10 y=0 width=8 height=12 xoffset=1 yoffset=4 xadvance=10 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n";

class Labels : public test::ContentFixture {
protected:
    // Called by the tests that want a complete font and not from SetUp, so that another test can
    // write the description without its page picture.
    void writeFont() {
        writePng("font.png", test::solidImage(64, 64, 0xffffffffu));
        writeText("font.fnt", kFnt);
    }
};

TEST_F(Labels, TtfSizeFollowsTheText) {
    Label* a = Label::createWithTTF("Hi", kFont, 20);
    Label* b = Label::createWithTTF("Hi there", kFont, 20);
    Label* big = Label::createWithTTF("Hi", kFont, 40);
    ASSERT_TRUE(a && b && big);
    EXPECT_GT(a->getContentSize().width, 5);
    EXPECT_GT(b->getContentSize().width, a->getContentSize().width);
    // Double the font size should give about double the height; the slack of 3 allows for rounding
    // of the metrics.
    EXPECT_NEAR(big->getContentSize().height, 2 * a->getContentSize().height, 3);
    // One more line adds one line height.
    float one = a->getContentSize().height;
    a->setString("Hi\nthere");
    EXPECT_EQ(a->getStringNumLines(), 2);
    EXPECT_NEAR(a->getContentSize().height, 2 * one, 1);
    // The label is as wide as its widest line, rounded up to a whole unit, while lineWidths keeps
    // the unrounded values.
    EXPECT_FLOAT_EQ(a->getContentSize().width, std::ceil(std::max(a->lineWidths()[0], a->lineWidths()[1])));
    // Fixed dimensions win.
    a->setDimensions(300, 50);
    EXPECT_EQ(a->getContentSize(), Size(300, 50));
}

TEST_F(Labels, TtfWrapsAtSpacesWithinTheMaximumWidth) {
    Label* l = Label::createWithTTF("one two three four five", kFont, 20);
    ASSERT_NE(l, nullptr);
    float full = l->getContentSize().width;
    // Half the unwrapped width can't hold the text on one line, so at least two lines must result
    // whatever the font's metrics are.
    l->setMaxLineWidth(full / 2);
    EXPECT_GE(l->getStringNumLines(), 2);
    for (float w : l->lineWidths()) EXPECT_LE(w, full / 2 + 0.5f);
    // A single word longer than the line is cut between characters.
    l->setString("abcdefghijklmnopqrstuvwxyz");
    // The limit from the first part still applies when the new string is set; this narrower one
    // then replaces it.
    l->setMaxLineWidth(40);
    EXPECT_GT(l->getStringNumLines(), 2);
    for (float w : l->lineWidths()) EXPECT_LE(w, 40.5f);
}

TEST_F(Labels, TtfMissingOrBadFontFails) {
    test::LogCapture log;
    EXPECT_EQ(Label::createWithTTF("x", "nofont.ttf", 20), nullptr);
    writeText("broken.ttf", "not a font");
    EXPECT_EQ(Label::createWithTTF("x", "broken.ttf", 20), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", kFont, -3), nullptr);
    // One error for each of the three failures: file not found, file that isn't a font, negative
    // size. The count is read before the system font fallback, which may log as well.
    EXPECT_EQ(log.errors.size(), 3u);
    // A system font name that does not exist falls back to a default font.
    EXPECT_NE(Label::createWithSystemFont("x", "NoSuchFont", 20), nullptr);
}

// Unlike the bitmap-font label further down, which gives one record headless, a TTF label gives
// none.
TEST_F(Labels, TtfLabelHeadlessIsMeasuredButNotRendered) {
    Label* l = Label::createWithTTF("Hello", kFont, 20);
    Scene* scene = Scene::create();
    scene->addChild(l);
    HeadlessRenderer r;
    r.renderScene(scene);
    EXPECT_EQ(r.records().size(), 0u) << "no GPU: no glyph picture";
}

TEST_F(Labels, BitmapFontLayout) {
    writeFont();
    Label* l = Label::createWithBMFont("font.fnt", "AB A");
    ASSERT_NE(l, nullptr);
    // 10 + (10 - 2 kerning) + 5 + 10
    EXPECT_EQ(l->getContentSize(), Size(33, 20));
    auto g = l->placedGlyphs();
    ASSERT_EQ(g.size(), 3u) << "spaces have no picture";
    // Glyph rectangles are measured from the bottom of the label, while yoffset counts down from
    // the top of the line: 20 - 4 - 12 = 4 for the lower edge and 16 for the upper. The x of 1 is
    // the glyph's xoffset.
    EXPECT_EQ(g[0].rect.origin, Vec2(1, 20 - 4 - 12));
    EXPECT_EQ(g[0].rect.size, Size(8, 12));
    EXPECT_FLOAT_EQ(g[0].rect.minX(), 1);
    EXPECT_FLOAT_EQ(g[0].rect.maxY(), 16);
    // The second glyph starts at the first one's advance of 10, less 2 for kerning, plus its own
    // xoffset: 9.
    EXPECT_FLOAT_EQ(g[1].rect.minX(), 10 - 2 + 1);
    EXPECT_EQ(g[1].texRect.origin, Vec2(10, 0));
    // The pen stands at 10 + 8 + 5 = 23 after "AB ", so the space moves it though it places no
    // glyph.
    EXPECT_FLOAT_EQ(g[2].rect.minX(), 23 + 1);

    // Centred lines in a two-line label.
    l->setString("AA\nA");
    l->setAlignment(TextHAlignment::Center);
    // The wider line "AA" sets the width of 20, and two lines of 20 set the height.
    EXPECT_EQ(l->getContentSize(), Size(20, 40));
    g = l->placedGlyphs();
    ASSERT_EQ(g.size(), 3u);
    // The single A is 10 wide in a label of 20, so centring shifts it by (20 - 10) / 2 = 5 before
    // its xoffset of 1.
    EXPECT_FLOAT_EQ(g[2].rect.minX(), 5 + 1);
    EXPECT_FLOAT_EQ(g[2].rect.maxY(), 20 - 4);

    // Unknown characters are skipped; wrapping by width.
    l->setAlignment(TextHAlignment::Left);
    // The three bytes are the UTF-8 form of the euro sign, which this font lacks. The literal is
    // split because the A after \xAC would otherwise be read as another hex digit.
    l->setString("A\xE2\x82\xAC" "A");
    EXPECT_EQ(l->placedGlyphs().size(), 2u);
    l->setString("AA AA AA");
    // "AA" takes 20 and "AA AA" takes 45, so with a limit of 25 each pair gets its own line.
    l->setMaxLineWidth(25);
    EXPECT_EQ(l->getStringNumLines(), 3);
}

TEST_F(Labels, BitmapFontLabelIsOneBatch) {
    writeFont();
    Label* l = Label::createWithBMFont("font.fnt", "ABABAB");
    Scene* scene = Scene::create();
    scene->addChild(l);
    HeadlessRenderer r;
    r.renderScene(scene);
    ASSERT_EQ(r.records().size(), 1u);
    // Four vertices for each of the six glyphs, all in one record because they share one page
    // texture.
    EXPECT_EQ(r.records()[0].vertexCount, 24u);
}

TEST(FntParser, ReadsTheFields) {
    BMFontData d;
    ASSERT_TRUE(BMFontData::parse(kFnt, &d));
    EXPECT_EQ(d.face, "Test");
    EXPECT_EQ(d.lineHeight, 20);
    EXPECT_EQ(d.base, 16);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0], "font.png");
    ASSERT_NE(d.glyph('B'), nullptr);
    EXPECT_EQ(d.glyph('B')->x, 10);
    EXPECT_EQ(d.kerningOf('A', 'B'), -2);
    // Kerning depends on the order of the pair, and a pair that isn't listed gives 0.
    EXPECT_EQ(d.kerningOf('B', 'A'), 0);
}

TEST(FntParser, BadFilesAreRefusedWithOneLogLine) {
    // These three parts together have what a font needs. Most cases leave one out or replace it
    // with a damaged line, so a refusal can be traced to that change.
    std::string common = "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n";
    std::string page = "page id=0 file=\"f.png\"\n";
    std::string glyph = "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n";
    // 1114112 is 0x110000, one past the last Unicode code point. The glyph on page 3 is refused
    // because just page 0 is declared.
    struct Case { const char* name; std::string text; } cases[] = {
        {"empty", ""},
        {"no common", page + glyph},
        {"no page", common + glyph},
        {"no glyph", common + page},
        {"glyph on a missing page", common + page + "char id=65 x=0 y=0 width=8 height=8 page=3\n"},
        {"number out of range", common + page + "char id=65 x=99999999 y=0 width=8 height=8\n"},
        {"not a number", common + page + "char id=A x=0\n"},
        {"code point too large", common + page + "char id=1114112 x=0 y=0\n"},
        {"negative page id", common + "page id=-1 file=\"f.png\"\n" + glyph},
        {"page without file", common + "page id=0\n" + glyph},
    };
    for (const auto& c : cases) {
        // A new capture and new font data for each case keep the count of one error, and the check
        // that no glyphs remain, from being affected by the case before.
        test::LogCapture log;
        BMFontData d;
        EXPECT_FALSE(BMFontData::parse(c.text, &d, c.name)) << c.name;
        EXPECT_EQ(log.errors.size(), 1u) << c.name;
        EXPECT_TRUE(d.glyphs.empty()) << c.name;
    }
}

TEST_F(Labels, BitmapFontWithAMissingPageFails) {
    writeText("font.fnt", kFnt); // font.png not written
    test::LogCapture log;
    // The description itself parses, as the parser test shows; the failure comes from the page
    // picture it names.
    EXPECT_EQ(Label::createWithBMFont("font.fnt", "A"), nullptr);
    EXPECT_FALSE(log.errors.empty());
}

} // namespace
