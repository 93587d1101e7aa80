#include "engine/base/Json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

using rapidjson::SizeType;

// Passes the reader's events on to the document and stops the parse when the
// nesting goes deeper than allowed.
struct DepthBound {
    rapidjson::Document& doc;
    int maxDepth;
    int depth = 0;
    bool tooDeep = false;

    bool open() {
        if (++depth <= maxDepth) return true;
        tooDeep = true;
        return false;
    }
    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char* s, SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
    bool String(const char* s, SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return open() && doc.StartObject(); }
    bool EndObject(SizeType members) { --depth; return doc.EndObject(members); }
    bool StartArray() { return open() && doc.StartArray(); }
    bool EndArray(SizeType elements) { --depth; return doc.EndArray(elements); }
};

// Fills `doc` from the reader's events over `in`, bounded in depth.
template <unsigned Flags, class Stream>
bool parseStream(rapidjson::Document& doc, Stream& in, std::string* error, int maxDepth) {
    rapidjson::ParseResult result;
    bool tooDeep = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::Reader reader;
        DepthBound bound{target, maxDepth};
        result = reader.Parse<Flags | rapidjson::kParseIterativeFlag>(in, bound);
        tooDeep = bound.tooDeep;
        return !result.IsError();
    };
    doc.SetNull();
    doc.Populate(generate);
    if (!result.IsError()) return true;
    doc.SetNull();
    if (error) {
        *error = tooDeep ? "nested deeper than " + std::to_string(maxDepth) + " levels"
                         : std::string(rapidjson::GetParseError_En(result.Code()));
        *error += " at offset " + std::to_string(result.Offset());
    }
    return false;
}

} // namespace

bool parseJson(rapidjson::Document& doc, const char* data, size_t size, std::string* error, int maxDepth) {
    rapidjson::MemoryStream bytes(data ? data : "", data ? size : 0);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    return parseStream<rapidjson::kParseDefaultFlags>(doc, in, error, maxDepth);
}

bool parseJsonInPlace(rapidjson::Document& doc, char* text, size_t size, std::string* error, int maxDepth) {
    // In place the text ends at its first NUL; a text with one inside is
    // read the ordinary way, so both give the same answer.
    if (!text || std::memchr(text, 0, size)) return parseJson(doc, text, size, error, maxDepth);
    rapidjson::InsituStringStream in(text);
    return parseStream<rapidjson::kParseInsituFlag>(doc, in, error, maxDepth);
}

std::string jsonDoubleThatReadsBack(double d) {
    if (!std::isfinite(d)) return {};
    auto readsBack = [d](const std::string& text) {
        rapidjson::Document doc;
        if (!parseJson(doc, text) || !doc.IsNumber()) return false;
        const double back = doc.GetDouble();
        return std::memcmp(&back, &d, sizeof d) == 0;
    };
    double near[5] = {d, std::nextafter(d, INFINITY), std::nextafter(d, -INFINITY), 0, 0};
    near[3] = std::nextafter(near[1], INFINITY);
    near[4] = std::nextafter(near[2], -INFINITY);
    for (double u : near) {
        if (!std::isfinite(u)) continue;
        rapidjson::StringBuffer shortest;
        rapidjson::Writer<rapidjson::StringBuffer> w(shortest);
        w.Double(u);
        if (readsBack(std::string(shortest.GetString(), shortest.GetSize())))
            return std::string(shortest.GetString(), shortest.GetSize());
        // Longer texts take the reader's other ways: more digits than its
        // integer holds are summed as a double, digit by digit.
        char digits[400];
        for (int n = 17; n <= 24; ++n) {
            std::snprintf(digits, sizeof digits, "%.*g", n, u);
            if (readsBack(digits)) return digits;
        }
        if (std::fabs(u) >= 1e17) {
            std::snprintf(digits, sizeof digits, "%.0f", u);
            if (readsBack(digits)) return digits;
        }
    }
    return {};
}

} // namespace eng
