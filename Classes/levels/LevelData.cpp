#include "levels/LevelData.h"

#include "engine/base/Files.h"
#include "engine/base/Settings.h"

#include <rapidjson/error/en.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace {

constexpr const char* kFileName = "levelData.json";
// Level files are a few MB; anything far larger is not ours.
constexpr size_t kMaxFileBytes = 64u << 20;

struct Stamp {
    int64_t size = -1;
    int64_t mtimeNs = 0;
    uint64_t inode = 0;
    bool operator==(const Stamp& o) const { return size == o.size && mtimeNs == o.mtimeNs && inode == o.inode; }
};

bool stampOf(const std::string& path, Stamp& out) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.size = st.st_size;
    out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.inode = st.st_ino;
    return true;
}

struct Entry {
    Stamp stamp;
    LevelData::Doc doc; // null: the file did not parse
};

std::map<std::string, Entry>& cache() {
    static std::map<std::string, Entry> c;
    return c;
}

// A document parsed in place: its strings point into the text it keeps, so
// no string is copied out of the file.
struct InPlace {
    std::string text;
    rapidjson::Document doc;
};

LevelData::Doc parseInPlace(std::string text) {
    auto holder = std::make_shared<InPlace>();
    holder->text = std::move(text);
    holder->doc.ParseInsitu<rapidjson::kParseIterativeFlag>(&holder->text[0]);
    if (holder->doc.HasParseError()) return nullptr;
    return LevelData::Doc(holder, &holder->doc);
}

// Parsed document of a file, through the cache. Null when unreadable or not JSON.
LevelData::Doc load(const std::string& path) {
    Stamp now;
    if (!stampOf(path, now)) {
        cache().erase(path);
        return nullptr;
    }
    auto it = cache().find(path);
    if (it != cache().end() && it->second.stamp == now) return it->second.doc;
    bool ok = false;
    std::string text = eng::Files::instance().readText(path, &ok, kMaxFileBytes);
    LevelData::Doc doc = ok ? parseInPlace(std::move(text)) : nullptr;
    // A file rewritten while we read it gets another stamp: cache only what
    // matches the stamp taken after reading.
    Stamp after;
    if (stampOf(path, after) && after == now) cache()[path] = Entry{now, doc};
    return doc;
}

} // namespace

LevelData::Doc LevelData::parse(const std::string& text) {
    auto doc = std::make_shared<rapidjson::Document>();
    doc->Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc->HasParseError()) return nullptr;
    return doc;
}

LevelData::Doc LevelData::packaged() {
    return load(eng::Files::instance().fullPath(kFileName));
}

int LevelData::versionOf(const rapidjson::Value& doc) {
    return leveljson::intValue(doc, "Version");
}

int LevelData::packagedVersion() {
    Doc doc = packaged();
    return doc ? versionOf(*doc) : 0;
}

std::string LevelData::downloadedPath() {
    std::string dir = eng::Files::instance().writablePath();
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    char buf[4096];
    std::snprintf(buf, sizeof buf, "%s/levelData.json", dir.c_str());
    return buf;
}

const rapidjson::Value* LevelData::levels(const Doc& doc) {
    if (!doc) return nullptr;
    const rapidjson::Value* l = leveljson::member(*doc, "levelData");
    return l && l->IsArray() ? l : nullptr;
}

LevelData::Doc LevelData::choose() {
    Doc pack = packaged();
    int packagedV = pack ? versionOf(*pack) : 0;
    int trusted = eng::Settings::instance().getInt("jsonVersion", 0);
    if (packagedV >= trusted) return pack;
    Doc down = load(downloadedPath());
    if (levels(down)) return down;
    return pack;
}

void LevelData::clearCache() { cache().clear(); }

namespace leveljson {

const rapidjson::Value* member(const rapidjson::Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

int textInt(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = member(obj, key);
    if (!v || !v->IsString()) return 0;
    // Decimal text as atoi reads it: leading digits, 0 when none; clamped.
    long long n = std::strtoll(v->GetString(), nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

int intValue(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = member(obj, key);
    if (!v) return 0;
    if (v->IsInt()) return v->GetInt();
    if (v->IsInt64()) return v->GetInt64() > 0 ? INT_MAX : INT_MIN;
    if (v->IsUint()) return INT_MAX;
    return 0;
}

float numberValue(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = member(obj, key);
    return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : 0.0f;
}

} // namespace leveljson
