/*
 * Turns plist XML into a tree of PlistValue and back. Parsing checks the size, lets tinyxml2 build
 * the document and converts its elements recursively; an error at any depth travels up as a
 * message, is logged once with the document's name, and yields an empty value instead of half a
 * tree. Getters do not fail: a wrong type or missing entry answers the fallback or a shared empty
 * value. The parsers of brace expressions at the end work on plain strings, apart from the XML.
 */
#include "engine/base/Plist.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// One shared empty value for failed lookups. It can be returned by reference and indexed again, so
// a chain such as v["a"][3]["b"] needs no check at each step.
const PlistValue& noneValue() {
    static const PlistValue v;
    return v;
}

// The whole text must be one finite number, with white space allowed around it: "12 " passes,
// while "12px", "inf" and an empty text do not. `out` is written only on success.
bool parseNumber(const std::string& s, double* out) {
    if (s.empty()) return false;
    const char* b = s.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(b, &end);
    if (end == b || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Appends to `out`. `acc` collects six bits per digit and `bits` counts those not yet written;
// older bits simply shift out at the top. "TWE=" has the digits 19, 22 and 4: after the second, 12
// bits are held and the upper eight give 77; after the third, 10 are held and give 97. The two
// bits left over are padding and are dropped.
bool decodeBase64(const char* s, std::vector<uint8_t>* out) {
    uint32_t acc = 0;
    int bits = 0;
    for (; *s; ++s) {
        char c = *s;
        if (c == '=' ) break;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        int d = base64Digit(c);
        if (d < 0) return false;
        acc = (acc << 6) | uint32_t(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(uint8_t((acc >> bits) & 0xff));
        }
    }
    return true;
}

std::string encodeBase64(const std::vector<uint8_t>& in) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap for inputs shorter than two bytes. One
    // or two bytes may remain, which become two digits and "==" or three digits and "=".
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out += digits[(v >> 18) & 63]; out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63]; out += digits[v & 63];
    }
    if (i + 1 == in.size()) {
        uint32_t v = uint32_t(in[i]) << 16;
        out += digits[(v >> 18) & 63]; out += digits[(v >> 12) & 63]; out += "==";
    } else if (i + 2 == in.size()) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        out += digits[(v >> 18) & 63]; out += digits[(v >> 12) & 63]; out += digits[(v >> 6) & 63]; out += '=';
    }
    return out;
}

// GetText() answers null for an element without text, such as an empty string element; callers get
// "" and need no check.
const char* textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

// Converts one value element. Depth is bounded by the caller (tinyxml2 also
// refuses documents nested deeper than its own limit).
bool convert(const tinyxml2::XMLElement* e, int depth, PlistValue* out, std::string* err) {
    // The root is at depth 0 and each dict or array adds one, which bounds this function's
    // recursion.
    if (depth > Plist::kMaxDepth) { *err = "nesting too deep"; return false; }
    const char* name = e->Name();
    if (std::strcmp(name, "dict") == 0) {
        *out = PlistValue::makeDict();
        auto& d = out->mutableDict();
        // Keys and values are siblings, so each round takes two elements: `k` is the key, `v` the
        // one after it. Setting k to v at the end makes the loop's own step land on the next key.
        for (const auto* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::strcmp(k->Name(), "key") != 0) { *err = "dict entry without key"; return false; }
            const auto* v = k->NextSiblingElement();
            if (!v) { *err = "key without value"; return false; }
            PlistValue pv;
            if (!convert(v, depth + 1, &pv, err)) return false;
            // A key that occurs twice keeps its last value.
            d[textOf(k)] = std::move(pv);
            k = v;
        }
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        *out = PlistValue::makeArray();
        auto& a = out->mutableArray();
        for (const auto* v = e->FirstChildElement(); v; v = v->NextSiblingElement()) {
            PlistValue pv;
            if (!convert(v, depth + 1, &pv, err)) return false;
            a.push_back(std::move(pv));
        }
        return true;
    }
    if (std::strcmp(name, "string") == 0) { *out = PlistValue::makeString(textOf(e)); return true; }
    // A date is kept as its text and becomes a String value; nothing checks its form.
    if (std::strcmp(name, "date") == 0) { *out = PlistValue::makeString(textOf(e)); return true; }
    if (std::strcmp(name, "true") == 0) { *out = PlistValue::makeBool(true); return true; }
    if (std::strcmp(name, "false") == 0) { *out = PlistValue::makeBool(false); return true; }
    if (std::strcmp(name, "integer") == 0) {
        const char* t = textOf(e);
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(t, &end, 10);
        if (end == t || errno == ERANGE) {
            // Some writers put reals into integer elements.
            double d;
            // 9e18 lies below 2^63 (about 9.22e18), so the cast below cannot overflow. A text such
            // as ".5", in which strtoll finds no digits, comes here and becomes 0; a plain integer
            // too large for strtoll exceeds the bound and is refused.
            if (!parseNumber(t, &d) || std::fabs(d) > 9e18) { *err = "bad integer"; return false; }
            v = static_cast<long long>(d);
        }
        *out = PlistValue::makeInteger(v);
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        double d;
        if (!parseNumber(textOf(e), &d)) { *err = "bad real"; return false; }
        *out = PlistValue::makeReal(d);
        return true;
    }
    if (std::strcmp(name, "data") == 0) {
        std::vector<uint8_t> bytes;
        if (!decodeBase64(textOf(e), &bytes)) { *err = "bad base64 data"; return false; }
        *out = PlistValue::makeData(std::move(bytes));
        return true;
    }
    *err = std::string("unknown element <") + name + ">";
    return false;
}

// Quotes stay as they are, since the result only goes between tags and not into attributes.
std::string escapeXml(const std::string& s) {
    std::string o;
    // A reader takes text of nothing but white space (as isspace() has it)
    // for the space between elements and drops it; as references it reads
    // back as itself.
    if (!s.empty() && s.find_first_not_of(" \t\n\v\f\r") == std::string::npos) {
        // A single space becomes "&#32;".
        for (char c : s) o += "&#" + std::to_string(int(c)) + ";";
        return o;
    }
    for (char c : s) {
        switch (c) {
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '&': o += "&amp;"; break;
        // A reader turns a raw carriage return into a line feed (XML's line
        // ends); as a reference it reads back as itself.
        case '\r': o += "&#13;"; break;
        default: o += c;
        }
    }
    return o;
}

// Appends to `out`, so nested values build one string without joining temporaries.
void writeValue(const PlistValue& v, std::string* out) {
    char buf[64];
    switch (v.type()) {
    // XML has no form for an empty value here; it reads back as an empty String.
    case PlistValue::Type::None: *out += "<string></string>"; break;
    case PlistValue::Type::String:
    case PlistValue::Type::Date: *out += "<string>" + escapeXml(v.asString()) + "</string>"; break;
    case PlistValue::Type::Integer:
        // The integer itself: through a double, values beyond 2^53 lost digits
        // and the largest ones did not convert back at all.
        *out += "<integer>" + v.asString() + "</integer>";
        break;
    case PlistValue::Type::Real:
        // Nine significant digits bring any finite float back unchanged; a double with more digits
        // is rounded to them.
        std::snprintf(buf, sizeof buf, "<real>%.9g</real>", v.asDouble());
        *out += buf;
        break;
    case PlistValue::Type::Bool: *out += v.asBool() ? "<true/>" : "<false/>"; break;
    case PlistValue::Type::Data: *out += "<data>" + encodeBase64(v.asData()) + "</data>"; break;
    case PlistValue::Type::Array:
        *out += "<array>";
        for (const auto& e : v.array()) writeValue(e, out);
        *out += "</array>";
        break;
    case PlistValue::Type::Dict:
        *out += "<dict>";
        for (const auto& kv : v.dict()) {
            *out += "<key>" + escapeXml(kv.first) + "</key>";
            writeValue(kv.second, out);
        }
        *out += "</dict>";
        break;
    }
}

} // namespace

// --- PlistValue ---------------------------------------------------------------

PlistValue PlistValue::makeString(std::string s) { PlistValue v; v.type_ = Type::String; v.str_ = std::move(s); return v; }
PlistValue PlistValue::makeInteger(int64_t i) { PlistValue v; v.type_ = Type::Integer; v.int_ = i; return v; }
PlistValue PlistValue::makeReal(double d) { PlistValue v; v.type_ = Type::Real; v.real_ = d; return v; }
// Kept in int_ as 0 or 1, so the numeric getters treat it like an Integer.
PlistValue PlistValue::makeBool(bool b) { PlistValue v; v.type_ = Type::Bool; v.int_ = b ? 1 : 0; return v; }
PlistValue PlistValue::makeData(std::vector<uint8_t> bytes) { PlistValue v; v.type_ = Type::Data; v.data_ = std::move(bytes); return v; }
PlistValue PlistValue::makeArray(Array a) { PlistValue v; v.type_ = Type::Array; v.array_ = std::make_shared<Array>(std::move(a)); return v; }
PlistValue PlistValue::makeDict(Dict d) { PlistValue v; v.type_ = Type::Dict; v.dict_ = std::make_shared<Dict>(std::move(d)); return v; }

// Scalars are turned into text; data, arrays, dicts and the empty value answer the fallback.
std::string PlistValue::asString(const std::string& fallback) const {
    char buf[64];
    switch (type_) {
    case Type::String:
    case Type::Date: return str_;
    case Type::Integer: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(int_)); return buf;
    // Six significant digits: 2.50 gives "2.5", and 1234567.0 gives "1.23457e+06".
    case Type::Real: std::snprintf(buf, sizeof buf, "%g", real_); return buf;
    case Type::Bool: return int_ ? "true" : "false";
    default: return fallback;
    }
}

double PlistValue::asDouble(double fallback) const {
    switch (type_) {
    case Type::Integer:
    case Type::Bool: return double(int_);
    case Type::Real: return real_;
    // Numbers stored as text count as numbers if the whole text is one: "12" gives 12, "12px" the
    // fallback.
    case Type::String: {
        double d;
        return parseNumber(str_, &d) ? d : fallback;
    }
    default: return fallback;
    }
}

// A number outside the 32-bit range answers the fallback; it is not clamped to the nearest limit.
int PlistValue::asInt(int fallback) const {
    if (type_ == Type::Integer || type_ == Type::Bool) {
        if (int_ > INT32_MAX || int_ < INT32_MIN) return fallback;
        return int(int_);
    }
    // NaN stands for "no number" here, as parseNumber refuses NaN texts. The range is tested
    // before the cast, which would be undefined beyond it. The cast cuts toward zero: "3.9" gives
    // 3 and "-3.9" gives -3.
    double d = asDouble(std::nan(""));
    if (std::isnan(d) || d > 2147483647.0 || d < -2147483648.0) return fallback;
    return int(d);
}

bool PlistValue::asBool(bool fallback) const {
    switch (type_) {
    case Type::Bool:
    case Type::Integer: return int_ != 0;
    case Type::Real: return real_ != 0;
    // Only these exact spellings count: "True" answers the fallback, and so does the string "2",
    // although the Integer 2 is true.
    case Type::String:
        if (str_ == "true" || str_ == "YES" || str_ == "1") return true;
        if (str_ == "false" || str_ == "NO" || str_ == "0") return false;
        return fallback;
    default: return fallback;
    }
}

const std::vector<uint8_t>& PlistValue::asData() const { return data_; }

// Looks up without inserting. The reference points into the dict, so it is good only as long as
// that entry stays.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (type_ != Type::Dict || !dict_) return noneValue();
    auto it = dict_->find(key);
    return it == dict_->end() ? noneValue() : it->second;
}

// Tells a missing key from one that holds an empty value, which operator[] answers alike.
bool PlistValue::has(const std::string& key) const {
    return type_ == Type::Dict && dict_ && dict_->count(key) != 0;
}

// The static empty dict lets callers loop over a value of any type; for anything but a dict the
// loop runs zero times.
const PlistValue::Dict& PlistValue::dict() const {
    static const Dict empty;
    return type_ == Type::Dict && dict_ ? *dict_ : empty;
}

const PlistValue& PlistValue::operator[](size_t i) const {
    if (type_ != Type::Array || !array_ || i >= array_->size()) return noneValue();
    return (*array_)[i];
}

const PlistValue::Array& PlistValue::array() const {
    static const Array empty;
    return type_ == Type::Array && array_ ? *array_ : empty;
}

// Counts elements or key-value pairs; scalars answer 0, and so do strings whatever their length.
size_t PlistValue::size() const {
    if (type_ == Type::Array && array_) return array_->size();
    if (type_ == Type::Dict && dict_) return dict_->size();
    return 0;
}

// A value of another type is replaced by an empty dict and loses what it held. An existing dict is
// not copied: whatever holds the same shared pointer sees the edits.
PlistValue::Dict& PlistValue::mutableDict() {
    if (type_ != Type::Dict || !dict_) { *this = makeDict(); }
    return *dict_;
}

PlistValue::Array& PlistValue::mutableArray() {
    if (type_ != Type::Array || !array_) { *this = makeArray(); }
    return *array_;
}

// --- Plist ----------------------------------------------------------------------

PlistValue Plist::parse(const std::string& xml, const std::string& what) {
    // Tested before tinyxml2 runs, as the document it builds takes memory in proportion to the
    // text.
    if (xml.size() > kMaxBytes) {
        logError("plist %s: larger than %zu bytes", what.c_str(), kMaxBytes);
        return {};
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        logError("plist %s: malformed XML (%s)", what.c_str(), doc.ErrorName());
        return {};
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The plist wrapper is optional: a bare dict as root is read too. Inside a wrapper only the
    // first element counts, and an empty wrapper leaves null, reported below as "no value".
    if (root && std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) {
        logError("plist %s: no value", what.c_str());
        return {};
    }
    // Filled step by step, so after a failure it may hold part of the tree; it is dropped then.
    PlistValue out;
    std::string err;
    if (!convert(root, 0, &out, &err)) {
        logError("plist %s: %s", what.c_str(), err.c_str());
        return {};
    }
    return out;
}

PlistValue Plist::parseFile(const std::string& name) {
    bool ok = false;
    // The same limit as in parse() bounds the read, so a larger file fails here without being
    // loaded whole. An empty file reads as ok and is refused by parse() as malformed XML.
    std::string text = Files::instance().readText(name, &ok, kMaxBytes);
    if (!ok) {
        logError("plist %s: cannot read the file", name.c_str());
        return {};
    }
    return parse(text, name);
}

std::string Plist::write(const PlistValue& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">";
    writeValue(root, &out);
    out += "</plist>\n";
    return out;
}

namespace {

// Reads the numbers of a brace expression ("{1,2}", "{{1,2},{3,4}}"),
// requiring exactly `n` of them and nothing but braces, commas and spaces
// around them.
bool readNumbers(const std::string& s, float* out, int n) {
    int count = 0;
    size_t i = 0;
    int depth = 0;
    bool sawBrace = false;
    // For "{{1,2},{3,4}}" the depth goes 1, 2, 1, 2, 1, 0 while four numbers are stored.
    // Separators are skipped wherever they stand and the grouping is not compared, so "{1 2 3 4}"
    // gives the same four.
    while (i < s.size()) {
        char c = s[i];
        if (c == '{') { ++depth; sawBrace = true; ++i; continue; }
        if (c == '}') { if (--depth < 0) return false; ++i; continue; }
        if (c == ',' || c == ' ' || c == '\t') { ++i; continue; }
        // A number outside braces is refused, such as the plain "1,2".
        if (depth <= 0) return false;
        const char* b = s.c_str() + i;
        char* end = nullptr;
        errno = 0;
        double v = std::strtod(b, &end);
        if (end == b || errno == ERANGE || !std::isfinite(v)) return false;
        // Tested before the store, so `out` needs room for just `n` floats.
        if (count >= n) return false;
        out[count++] = static_cast<float>(v);
        i += size_t(end - b);
    }
    // An unclosed brace fails on the depth, and too few numbers fail on the count.
    return sawBrace && depth == 0 && count == n;
}

} // namespace

// Replaces the contents of `out`. On false it may hold the bytes decoded before the bad character,
// so callers must look at the result first.
bool Plist::decodeBase64(const std::string& text, std::vector<uint8_t>* out) {
    out->clear();
    // The qualifier is needed: unqualified, the name finds this member, which would convert the
    // text to a string and call itself without end.
    return eng::decodeBase64(text.c_str(), out);
}

// Reads into a local array first, so `out` keeps its old value when the text is refused; the size
// and rect parsers below do the same.
bool Plist::parseVec2(const std::string& s, Vec2* out) {
    float v[2];
    if (!readNumbers(s, v, 2)) return false;
    *out = Vec2(v[0], v[1]);
    return true;
}

bool Plist::parseSize(const std::string& s, Size* out) {
    float v[2];
    if (!readNumbers(s, v, 2)) return false;
    *out = Size(v[0], v[1]);
    return true;
}

bool Plist::parseRect(const std::string& s, Rect* out) {
    float v[4];
    // Four numbers in text order: "{{1,2},{3,4}}" becomes Rect(1, 2, 3, 4).
    if (!readNumbers(s, v, 4)) return false;
    *out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

} // namespace eng
