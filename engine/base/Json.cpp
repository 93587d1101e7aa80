#include "engine/base/Json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace eng {

namespace {

using rapidjson::SizeType;

// True when the number text `s`..`end` (JSON grammar, sign already taken),
// which lies beyond the range of doubles, lies above it rather than below.
// Such a text is at least 10^308 or below 10^-323, so the power of ten of
// its first significant digit decides.
bool aboveDoubleRange(const char* s, const char* end) {
    long order = 0; // power of ten of the first significant digit, plus one
    bool significant = false;
    for (; s != end && *s != '.' && *s != 'e' && *s != 'E'; ++s) {
        significant = significant || *s != '0';
        order += significant;
    }
    if (s != end && *s == '.') {
        for (++s; s != end && *s != 'e' && *s != 'E'; ++s) {
            if (significant || *s != '0') break;
            --order;
        }
        while (s != end && *s != 'e' && *s != 'E') ++s;
    }
    long exponent = 0;
    bool negative = false;
    if (s != end) { // at 'e'
        ++s;
        negative = s != end && *s == '-';
        if (s != end && (*s == '-' || *s == '+')) ++s;
        for (; s != end; ++s) exponent = std::min(exponent * 10 + (*s - '0'), 100000L);
    }
    return order + (negative ? -exponent : exponent) > 0;
}

// The double nearest to the number text `s`..`end`, ties to even. Beyond the
// double range an infinity, below it a zero, as the reader's own way gives.
bool nearestDouble(const char* s, const char* end, bool minus, double& d) {
    const auto [last, ec] = std::from_chars(s, end, d);
    if (ec == std::errc::result_out_of_range) {
        d = aboveDoubleRange(s + minus, end) ? std::numeric_limits<double>::infinity() : 0.0;
        d = minus ? -d : d;
        return true;
    }
    return ec == std::errc() && last == end;
}

// Turns a number's text, whose grammar the reader has checked, into the event
// the reader's own way with numbers sends, of the same kind: an integer
// without fraction or exponent that fits 32 bits as Int or Uint, one that fits
// 64 bits as Int64 or Uint64 (so "-0" is the integer 0), anything else as a
// Double. Unlike the reader's own way, the double is the nearest one to the
// text, ties to even (the reader can miss it by an ulp or more with long
// mantissas, and what it wrote could then drift a little each time round).
// The reader itself refuses the texts it sees as far beyond the double range.
template <class Handler>
bool numberEvent(Handler& h, const char* s, SizeType n) {
    if (n == 1) return h.Uint(static_cast<unsigned>(*s - '0')); // most numbers of our files
    const char* const end = s + n;
    const bool minus = n > 0 && *s == '-';
    const char* p = s + minus;
    // Nineteen digits always fit 64 bits; twenty may.
    uint64_t v = 0;
    bool fits = end - p <= 20;
    for (const char* last = std::min(end, p + 19); p != last && static_cast<unsigned>(*p - '0') < 10; ++p)
        v = v * 10 + static_cast<unsigned>(*p - '0');
    if (p != end && fits && static_cast<unsigned>(*p - '0') < 10)
        fits = !__builtin_mul_overflow(v, 10u, &v) && !__builtin_add_overflow(v, unsigned(*p++ - '0'), &v);
    if (p == end && fits) {
        if (!minus) return v <= UINT32_MAX ? h.Uint(static_cast<unsigned>(v)) : h.Uint64(v);
        if (v <= uint64_t(1) << 31) return h.Int(static_cast<int>(-static_cast<int64_t>(v)));
        if (v <= uint64_t(1) << 63) return h.Int64(static_cast<int64_t>(~v + 1));
    }
    double d;
    return nearestDouble(s, end, minus, d) && h.Double(d);
}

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
    bool RawNumber(const char* s, SizeType n, bool) { return numberEvent(*this, s, n); }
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
        // Numbers come as their text, read by numberEvent.
        constexpr unsigned kFlags = Flags | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        result = reader.Parse<kFlags>(in, bound);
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
    // The writer's digits always lie nearer to `d` than to its neighbours,
    // and the parsers read a text as its nearest double.
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    w.Double(d);
    return std::string(text.GetString(), text.GetSize());
}

} // namespace eng
