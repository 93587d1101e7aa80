#pragma once
// Property-list reading (the XML flavour), for sprite sheets, particle
// descriptions and layout data. Any thread; values are plain data.
//
// Outside data: a broken document yields an empty result and one log line;
// nesting deeper than kMaxDepth and documents larger than kMaxBytes are
// refused.

#include "engine/math/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Type { None, String, Integer, Real, Bool, Data, Date, Array, Dict };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue makeString(std::string s);
    static PlistValue makeInteger(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);
    static PlistValue makeData(std::vector<uint8_t> bytes);
    static PlistValue makeArray(Array a = {});
    static PlistValue makeDict(Dict d = {});

    Type type() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Lenient conversions: numbers from numeric strings and bools, bools from
    // numbers and "true"/"false"; anything else gives the fallback.
    std::string asString(const std::string& fallback = "") const;
    double asDouble(double fallback = 0) const;
    float asFloat(float fallback = 0) const { return static_cast<float>(asDouble(fallback)); }
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;
    const std::vector<uint8_t>& asData() const;

    // Dict access; a missing key or a non-dict answers a None value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    const Dict& dict() const;   // empty for non-dicts
    // Array access; out of range or non-array answers a None value.
    const PlistValue& operator[](size_t i) const;
    const Array& array() const; // empty for non-arrays
    size_t size() const;

    // Mutation (builders and tests).
    Dict& mutableDict();
    Array& mutableArray();

private:
    Type type_ = Type::None;
    std::string str_;
    int64_t int_ = 0;
    double real_ = 0;
    std::vector<uint8_t> data_;
    std::shared_ptr<Dict> dict_;
    std::shared_ptr<Array> array_;
};

class Plist {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxBytes = 32u << 20;

    // Parses plist XML text. The root value, or None (one log line naming
    // `what`) on malformed input.
    static PlistValue parse(const std::string& xml, const std::string& what = "plist");
    // Reads a file through the search paths and parses it.
    static PlistValue parseFile(const std::string& name);
    // Serialises (for tests and tools).
    static std::string write(const PlistValue& root);

    // Geometry strings of sprite sheets: "{x,y}", "{w,h}" and
    // "{{x,y},{w,h}}". False on malformed text (the output is left alone).
    static bool parseVec2(const std::string& s, Vec2* out);
    static bool parseSize(const std::string& s, Size* out);
    static bool parseRect(const std::string& s, Rect* out);

    // Base64 text (whitespace ignored) to bytes; false on a foreign character.
    static bool decodeBase64(const std::string& text, std::vector<uint8_t>* out);
};

} // namespace eng
