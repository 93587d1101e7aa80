/*
 * Checks the JSON layer over RapidJSON: a limit on nesting, error texts that give an offset,
 * parsing from a copy or in place, and numbers that keep their exact value. The two parse
 * functions are held to the same answers, and the number tests compare them with RapidJSON's own
 * reader for kind and refusal and with strtod for the value of a double. The writing tests close
 * the circle: a double turned into text and parsed again must have the same bits.
 */
#include "engine/base/Json.h"

#include <gtest/gtest.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// For example nested(3, '[', ']') gives "[[[]]]": the depth equals the number of opening
// characters.
std::string nested(int depth, char open, char close) {
    return std::string(size_t(depth), open) + std::string(size_t(depth), close);
}

TEST(Json, NestingIsBoundedAtEveryDepthOfArraysAndObjects) {
    // The limit itself passes and one more fails. In the third case an array at the limit sits
    // inside another, so it is one too deep, and the shallow sibling before it must not hide that.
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
            // A refused document is left null, so no half-read content can be used by mistake.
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
    // Trailing text after a complete value is an error too, and each refusal has to say at which
    // offset it happened.
    for (const char* bad : {"", "{", "[1,]", "{\"a\":1} trailing", "nul"}) {
        EXPECT_FALSE(eng::parseJson(doc, std::string(bad), &error)) << bad;
        EXPECT_NE(error.find("offset"), std::string::npos) << error;
    }
}

// In place the answer is the same: documents, refusals, the depth bound, a
// text with a NUL inside.
TEST(Json, InPlaceAnswersAsTheCopyingParse) {
    // The lengths are given because a plain literal would end at the first NUL. Ten characters are
    // the seven of {"a":1}, the NUL, the brace and the literal's own closing NUL.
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
        // Parsing in place writes into its input, so it gets a copy. The document may point into
        // that buffer, which therefore has to live until the comparison is done.
        std::string buffer = text;
        EXPECT_EQ(eng::parseJsonInPlace(inPlace, &buffer[0], text.size(), &e2), ok) << text;
        EXPECT_EQ(e1, e2) << text;
        EXPECT_TRUE(copied == inPlace) << text;
    }
}

// What is written from a number read reads back as the same number, to the
// bit: attempt files and stored level copies are written from what was read.
TEST(Json, ADoubleWrittenFromWhatWasReadReadsBackTheSame) {
    // Includes the largest double, subnormals near zero and mantissas with far more digits than a
    // double holds.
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
        // The bytes are compared because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << " wrote " << written;
    }
    // JSON has no notation for these, so an empty text is the answer and a caller has to check for
    // it before writing.
    EXPECT_EQ(eng::jsonDoubleThatReadsBack(NAN), "");
    EXPECT_EQ(eng::jsonDoubleThatReadsBack(INFINITY), "");
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// `text` read by both parsers answers as RapidJSON's own reader does in all
// but the double, which is the one strtod reads: the same kind of number (or
// the same refusal, at the same offset), the same integer.
void expectReadAsStrtod(const std::string& text) {
    // Read with RapidJSON's default flags, as the reference for kind, integer value and refusal.
    // Its doubles are not used, because that quick reading may miss the nearest one.
    rapidjson::Document quick;
    quick.Parse(text.c_str(), text.size());
    std::string refusal;
    if (quick.HasParseError())
        refusal = std::string(rapidjson::GetParseError_En(quick.GetParseError())) + " at offset " +
                  std::to_string(quick.GetErrorOffset());
    for (bool inPlace : {false, true}) {
        rapidjson::Document doc;
        std::string error, buffer = text;
        const bool ok = inPlace ? eng::parseJsonInPlace(doc, &buffer[0], buffer.size(), &error)
                                : eng::parseJson(doc, text, &error);
        const std::string how = text.substr(0, 120) + (inPlace ? " in place" : "");
        ASSERT_EQ(ok, refusal.empty()) << how << ": " << error;
        if (!ok) {
            EXPECT_EQ(error, refusal) << how;
            continue;
        }
        // A number may stand alone or be the first element of an array; both documents are
        // unwrapped in the same way.
        const rapidjson::Value& a = doc.IsArray() ? doc[0] : doc;
        const rapidjson::Value& b = quick.IsArray() ? quick[0] : quick;
        ASSERT_TRUE(a.IsNumber()) << how;
        // Several kinds can hold at once: 1 is Int, Uint, Int64 and Uint64 together. Each is
        // compared, so a number that only changed its kind is noticed as well.
        EXPECT_EQ(a.IsInt(), b.IsInt()) << how;
        EXPECT_EQ(a.IsUint(), b.IsUint()) << how;
        EXPECT_EQ(a.IsInt64(), b.IsInt64()) << how;
        EXPECT_EQ(a.IsUint64(), b.IsUint64()) << how;
        ASSERT_EQ(a.IsDouble(), b.IsDouble()) << how;
        if (a.IsInt64()) {
            EXPECT_EQ(a.GetInt64(), b.GetInt64()) << how;
        }
        if (a.IsUint64()) {
            EXPECT_EQ(a.GetUint64(), b.GetUint64()) << how;
        }
        if (a.IsDouble()) {
            // Cuts out the number's own text for strtod. "[0.1,7]" starts at 1 and stops at the
            // comma, giving "0.1"; a bare number has no delimiter, so all of it is taken.
            const std::string number = text.substr(text[0] == '[', text.find_first_of(",]") - (text[0] == '['));
            const double nearest = std::strtod(number.c_str(), nullptr);
            EXPECT_TRUE(sameBits(a.GetDouble(), nearest))
                << how << ": " << a.GetDouble() << " for " << nearest;
        }
    }
}

// Texts whose nearest double a quick reading misses (long mantissas, near
// halfway, subnormals, the bounds of the range) and the integer kinds at
// every bound, alone and inside an array (in place, a number there is not
// followed by a NUL).
TEST(Json, NumbersReadToTheNearestDoubleInTheSameKind) {
    // Used for long fractions and long integers. "0.", 400 zeros and "1e400" is 1e-401 times
    // 1e400, an ordinary 0.1, though neither part fits a double by itself.
    const std::string zeros(400, '0');
    const std::string texts[] = {
        "0", "-0", "1", "-1", "4294967295", "4294967296", "-2147483648", "-2147483649", "9223372036854775807",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
        "18446744073709551616", "-18446744073709551616", "9007199254740993", "123456789012345678901234567890",
        "88888888880000000000000000000000000000000000000000000000000002049638230412172298",
        "1e2", "1E+2", "-1e-0", "-0.0", "-0e5", "0e52", "0.0e-999", "1e23", "9007199254740993.0",
        "2.2250738585072011e-308", "2.4703282292062328e-324", "2.4703282292062327e-324", "4.9e-324", "1e-400",
        "-1e-400", "1.00000000000000011102230246251565404236316680908203126", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "31e308", "-100e307", "0." + zeros + "1e400",
        "0." + zeros + "1e5", "-1" + zeros.substr(100) + ".5e10",
        "1.3927926388013963e-143", "8.0863067236109623e+24", "0.1", "0.30000000000000004",
        // refused by the reader, and so by ours, at the same place
        "1e400", "-1e309", "0e400", "1" + zeros, "1.", "-", "1e", "01",
    };
    for (const std::string& text : texts) {
        // Read once ending with the text and once followed by a comma and another element, so the
        // reader has to find the end of the number both ways.
        expectReadAsStrtod(text);
        expectReadAsStrtod("[" + text + ",7]");
    }
}

TEST(Json, RandomNumberTextsReadAsStrtodReadsThem) {
    // The fixed seed makes every run produce the same texts, so a failure can be repeated.
    std::mt19937_64 random(17);
    char text[600];
    for (int i = 0; i < 4000; ++i) {
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Random bits can also spell infinities and NaNs, which have no JSON text, so fewer than
        // 4000 numbers are actually tried.
        if (!std::isfinite(d)) continue;
        switch (i % 4) {
        case 0: std::snprintf(text, sizeof text, "%.17g", d); break;
        case 1: std::snprintf(text, sizeof text, "%.*g", int(1 + random() % 40), d); break;
        // Values from 1e300 up are scaled down first, which keeps the written integer to about 300
        // digits and inside the buffer.
        case 2: std::snprintf(text, sizeof text, "%.0f", std::fabs(d) < 1e300 ? d : d / 1e300); break;
        default: { // digits around a halfway point: the writer's 17 digits, then more
            int n = std::snprintf(text, sizeof text, "%.16e", d);
            const char* e = std::strchr(text, 'e');
            // Copied before the loop below writes over it. The added digits start where the "e"
            // stood, up to 29 of them, and the exponent is then put back behind them with its
            // closing NUL.
            const std::string exponent(e);
            n = int(e - text);
            for (int k = 0, more = int(random() % 30); k < more; ++k) text[n++] = char('0' + random() % 10);
            std::snprintf(text + n, sizeof text - size_t(n), "%s", exponent.c_str());
        }
        }
        expectReadAsStrtod("[" + std::string(text) + "]");
        // An ASSERT in the helper returns only from the helper, so the loop has to stop itself.
        if (HasFatalFailure()) return;
    }
}

TEST(Json, EveryDoubleWrittenReadsBackAsItself) {
    std::mt19937_64 random(2026);
    for (int i = 0; i < 5000; ++i) {
        uint64_t bits = random();
        // Shifting right clears the sign and then the exponent: from 12 places on, the exponent
        // bits are all zero and the value is subnormal or zero.
        if (i % 2) bits >>= random() % 64; // small magnitudes and subnormals too
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        const std::string written = eng::jsonDoubleThatReadsBack(d);
        rapidjson::Document doc;
        ASSERT_TRUE(eng::parseJson(doc, written)) << written;
        // The text must also read back as a double: a whole value written without a fraction or
        // exponent would return as an integer.
        ASSERT_TRUE(doc.IsDouble()) << written;
        EXPECT_TRUE(sameBits(doc.GetDouble(), d)) << written;
    }
}

} // namespace
