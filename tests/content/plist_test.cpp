// Plist reading: value types, geometry strings of sprite sheets, and
// malformed documents that must give an empty result and one log line.

#include "engine/base/Plist.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

using eng::Plist;
using eng::PlistValue;

namespace {

// Puts a body inside the root element, so that a case built with it can fail only for what its
// body holds. The cases about the envelope itself, such as "truncated" and "no value", spell out
// their whole text instead.
std::string wrap(const std::string& body) { return "<plist version=\"1.0\">" + body + "</plist>"; }

TEST(Plist, ReadsEveryValueType) {
    PlistValue v = Plist::parse(wrap(R"(<dict>
        <key>s</key><string>a &amp; b</string>
        <key>i</key><integer>-42</integer>
        <key>r</key><real>2.5</real>
        <key>t</key><true/><key>f</key><false/>
        <key>d</key><data>aGVsbG8=</data>
        <key>a</key><array><integer>1</integer><dict><key>k</key><string>v</string></dict></array>
    </dict>)"));
    ASSERT_TRUE(v.isDict());
    EXPECT_EQ(v["s"].asString(), "a & b");
    EXPECT_EQ(v["i"].asInt(), -42);
    EXPECT_DOUBLE_EQ(v["r"].asDouble(), 2.5);
    EXPECT_TRUE(v["t"].asBool());
    // The fallback is true, so false can only come from the stored element; a value that was lost
    // or of the wrong type would read as true and fail here.
    EXPECT_FALSE(v["f"].asBool(true));
    // begin and end come from two separate calls, so asData has to return a reference to one
    // stored vector; with a copy they would belong to different objects.
    EXPECT_EQ(std::string(v["d"].asData().begin(), v["d"].asData().end()), "hello");
    EXPECT_EQ(v["a"].size(), 2u);
    EXPECT_EQ(v["a"][1]["k"].asString(), "v");
    // Missing keys and indices read as None, never throw or crash.
    EXPECT_TRUE(v["missing"]["deeper"][3].isNone());
    EXPECT_EQ(v["missing"].asInt(7), 7);
    // Lenient number reading of strings (particle files write numbers both ways).
    EXPECT_EQ(PlistValue::makeString("12").asInt(), 12);
    // The whole string has to be a number: "12x" starts with a valid 12, yet the fallback -1 comes
    // back.
    EXPECT_EQ(PlistValue::makeString("12x").asInt(-1), -1);
}

TEST(Plist, WriteThenParseKeepsTheTree) {
    PlistValue root = PlistValue::makeDict();
    // Angle brackets are markup, so the writer has to escape them or the parse would meet an
    // element named x.
    root.mutableDict()["name"] = PlistValue::makeString("<x>");
    // Line ends of every kind stay as they were (a raw carriage return would
    // read back as a line feed).
    root.mutableDict()["lines"] = PlistValue::makeString("a\r\nb\rc\n&\r\n");
    // Nothing but white space: a reader takes such text for the space
    // between elements.
    root.mutableDict()["blank"] = PlistValue::makeString("\n\n \t\r\v\f");
    // Keys need the same care as values: a lone space must survive on both sides of the entry.
    root.mutableDict()[" "] = PlistValue::makeString(" ");
    root.mutableDict()["n"] = PlistValue::makeInteger(5);
    root.mutableDict()["list"] = PlistValue::makeArray({PlistValue::makeReal(0.25), PlistValue::makeBool(true)});
    // Four bytes are not a multiple of three, so their base64 ends in padding; the leading 0 also
    // shows that no step treats the bytes as a zero-terminated string.
    root.mutableDict()["bytes"] = PlistValue::makeData({0, 1, 2, 255});
    PlistValue back = Plist::parse(Plist::write(root));
    EXPECT_EQ(back["name"].asString(), "<x>");
    EXPECT_EQ(back["lines"].asString(), "a\r\nb\rc\n&\r\n");
    EXPECT_EQ(back["blank"].asString(), "\n\n \t\r\v\f");
    EXPECT_EQ(back[" "].asString(), " ");
    EXPECT_EQ(back["n"].asInt(), 5);
    EXPECT_DOUBLE_EQ(back["list"][0].asDouble(), 0.25);
    EXPECT_TRUE(back["list"][1].asBool());
    EXPECT_EQ(back["bytes"].asData(), (std::vector<uint8_t>{0, 1, 2, 255}));
}

TEST(Plist, GeometryStrings) {
    eng::Rect r;
    ASSERT_TRUE(Plist::parseRect("{{1,2},{30,40}}", &r));
    EXPECT_EQ(r.origin, eng::Vec2(1, 2));
    EXPECT_EQ(r.size, eng::Size(30, 40));
    ASSERT_TRUE(Plist::parseRect("{ {1.5, -2}, {3, 4} }", &r));
    EXPECT_FLOAT_EQ(r.origin.x, 1.5f);
    eng::Vec2 p;
    ASSERT_TRUE(Plist::parseVec2("{-3,4}", &p));
    EXPECT_EQ(p, eng::Vec2(-3, 4));

    // One fault per text for a point: nothing at all, a missing or surplus brace, no braces, three
    // numbers, a nested pair, letters, a number too large for a double, and one that is not
    // finite.
    struct Bad { const char* text; } bad[] = {
        {""}, {"{1,2"}, {"1,2"}, {"{1,2,3}"}, {"{{1,2},{3}}"}, {"{a,b}"}, {"{1,2}}"}, {"{1e999,2}"}, {"{nan,1}"},
    };
    for (const auto& b : bad) {
        // No text in the table spells 9,9, so a parser that stored the 1 of "{1,2" before finding
        // the fault would be caught.
        eng::Vec2 keep(9, 9);
        EXPECT_FALSE(Plist::parseVec2(b.text, &keep)) << b.text;
        EXPECT_EQ(keep, eng::Vec2(9, 9)) << "left alone: " << b.text;
    }
    eng::Rect rr;
    EXPECT_FALSE(Plist::parseRect("{1,2}", &rr));
}

TEST(Plist, MalformedDocumentsGiveNoneAndOneLogLine) {
    // The 90 arrays are properly nested and closed, so depth is the only reason to refuse this
    // document.
    std::string deep;
    for (int i = 0; i < 90; ++i) deep += "<array>";
    for (int i = 0; i < 90; ++i) deep += "</array>";
    struct Case { const char* name; std::string text; } cases[] = {
        {"empty", ""},
        {"not xml", "hello"},
        {"truncated", "<plist><dict><key>a</key><string>b</string>"},
        {"key without value", wrap("<dict><key>a</key></dict>")},
        {"value without key", wrap("<dict><string>b</string></dict>")},
        {"unknown element", wrap("<dict><key>a</key><blob/></dict>")},
        {"bad integer", wrap("<integer>twelve</integer>")},
        {"bad real", wrap("<real>1.2.3</real>")},
        {"bad base64", wrap("<data>@@@</data>")},
        {"too deep", wrap(deep)},
        {"no value", "<plist></plist>"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps the counts apart; it must exist before the parse to
        // catch its error line.
        test::LogCapture log;
        PlistValue v = Plist::parse(c.text, c.name);
        EXPECT_TRUE(v.isNone()) << c.name;
        EXPECT_EQ(log.errors.size(), 1u) << c.name;
    }
}

} // namespace
