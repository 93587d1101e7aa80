#pragma once
// Member access rules of "ad.json", shared by the model classes.
//  - names are matched exactly; the first of repeated names counts
//    (RapidJSON's FindMember returns the first);
//  - "integer" means a number written without fraction or exponent that fits
//    a signed 32-bit integer (RapidJSON reads 1.0 and 1e3 as doubles, so
//    IsInt() is exactly that test).

#include <rapidjson/document.h>

namespace adjson {

// The member's value, or null when `obj` is not an object or lacks it.
inline const rapidjson::Value* member(const rapidjson::Value& obj, const char* name) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(name);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

enum class Field { Absent, Ok, Bad };

// Reads an optional integer member.
inline Field optInt(const rapidjson::Value& obj, const char* name, int& out) {
    const rapidjson::Value* v = member(obj, name);
    if (!v) return Field::Absent;
    if (!v->IsInt()) return Field::Bad;
    out = v->GetInt();
    return Field::Ok;
}

// A required integer member; false when absent or not an integer.
inline bool reqInt(const rapidjson::Value& obj, const char* name, int& out) {
    return optInt(obj, name, out) == Field::Ok;
}

inline bool reqString(const rapidjson::Value& obj, const char* name, std::string& out) {
    const rapidjson::Value* v = member(obj, name);
    if (!v || !v->IsString()) return false;
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

} // namespace adjson
