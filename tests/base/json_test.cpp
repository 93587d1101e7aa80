#include "engine/base/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string nested(int depth, char open, char close) {
    return std::string(size_t(depth), open) + std::string(size_t(depth), close);
}

TEST(Json, NestingIsBoundedAtEveryDepthOfArraysAndObjects) {
    struct Case { std::string text; bool ok; } cases[] = {
        {nested(eng::kMaxJsonDepth, '[', ']'), true},
        {nested(eng::kMaxJsonDepth + 1, '[', ']'), false},
        {"[" + nested(3, '[', ']') + "," + nested(eng::kMaxJsonDepth, '[', ']') + "]", false},
        {std::string(8u << 20, '['), false}, // eight megabytes, refused at depth 257
        {"{\"a\":{\"b\":{\"c\":[1,2,{\"d\":null}]}}}", true},
    };
    for (const auto& c : cases) {
        rapidjson::Document doc;
        std::string error;
        EXPECT_EQ(eng::parseJson(doc, c.text, &error), c.ok) << c.text.substr(0, 40);
        EXPECT_EQ(error.empty(), c.ok) << error;
        if (!c.ok) {
            EXPECT_TRUE(doc.IsNull());
        }
    }
}

TEST(Json, ReadsWhatTheParserReads) {
    rapidjson::Document doc;
    ASSERT_TRUE(eng::parseJson(doc, std::string("{\"s\":\"x\\u00e9\",\"n\":-3,\"u\":4294967295,\"d\":1.5,\"t\":true}")));
    EXPECT_STREQ(doc["s"].GetString(), "x\xc3\xa9");
    EXPECT_EQ(doc["n"].GetInt(), -3);
    EXPECT_EQ(doc["u"].GetUint(), 4294967295u);
    EXPECT_DOUBLE_EQ(doc["d"].GetDouble(), 1.5);
    EXPECT_TRUE(doc["t"].GetBool());
    std::string error;
    for (const char* bad : {"", "{", "[1,]", "{\"a\":1} trailing", "nul"}) {
        EXPECT_FALSE(eng::parseJson(doc, std::string(bad), &error)) << bad;
        EXPECT_NE(error.find("offset"), std::string::npos) << error;
    }
}

// In place the answer is the same: documents, refusals, the depth bound, a
// text with a NUL inside.
TEST(Json, InPlaceAnswersAsTheCopyingParse) {
    const std::string cases[] = {
        "{\"s\":\"x\\u00e9\\n\",\"a\":[1,-2.5,true,null,{\"k\":\"\"}]}",
        "{\"a\":1} trailing",
        std::string("{\"a\":1}\0{", 10),
        std::string("{\"a\":\"b\0c\"}", 12),
        nested(eng::kMaxJsonDepth + 1, '[', ']'),
        "",
    };
    for (const std::string& text : cases) {
        rapidjson::Document copied, inPlace;
        std::string e1, e2;
        const bool ok = eng::parseJson(copied, text, &e1);
        std::string buffer = text;
        EXPECT_EQ(eng::parseJsonInPlace(inPlace, &buffer[0], text.size(), &e2), ok) << text;
        EXPECT_EQ(e1, e2) << text;
        EXPECT_TRUE(copied == inPlace) << text;
    }
}

// What is written from a number read reads back as the same number, to the
// bit: attempt files and stored level copies are written from what was read.
// The shortest text alone does not do that for every one of these.
TEST(Json, ADoubleWrittenFromWhatWasReadReadsBackTheSame) {
    const char* texts[] = {
        "0.1", "-2.5e-3", "1e308", "4.9e-324", "123456789012345678901234567890", "1.7976931348623157e308",
        "933333333333333333333333333333333333333333333333333333333333333333333333333333333333333333",
        "499999999999999999999999999999999999999999", "0.30000000000000004", "2.2250738585072011e-308",
    };
    for (const char* text : texts) {
        rapidjson::Document first, again;
        ASSERT_TRUE(eng::parseJson(first, std::string("[") + text + "]")) << text;
        const double a = first[0].GetDouble();
        const std::string written = eng::jsonDoubleThatReadsBack(a);
        ASSERT_FALSE(written.empty()) << text;
        ASSERT_TRUE(eng::parseJson(again, "[" + written + "]")) << written;
        const double b = again[0].GetDouble();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << " wrote " << written;
    }
    EXPECT_EQ(eng::jsonDoubleThatReadsBack(NAN), "");
    EXPECT_EQ(eng::jsonDoubleThatReadsBack(INFINITY), "");
}

} // namespace
