/*
 * Loads level data JSON from disk and decides which of two copies the game reads. load() takes a
 * file's stamp, serves the cached Entry while that stamp still matches, and otherwise reads,
 * parses and counts the startable levels before caching the outcome. choose() sends the packaged
 * path through load() first and turns to the downloaded path only when the stored "jsonVersion" is
 * above the packaged "Version". The cache is a single map without a lock, so the functions that
 * reach it must stay on one thread. The leveljson helpers turn absent or mistyped members into
 * null, false or 0.
 */
#include "levels/LevelData.h"

#include "engine/base/Files.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace {

constexpr const char* kFileName = "levelData.json";
// Level files are a few MB; anything far larger is not ours.
constexpr size_t kMaxFileBytes = 64u << 20;

struct Stamp {
    // No real file has size -1, so a default Stamp never equals one taken from disk.
    int64_t size = -1;
    int64_t mtimeNs = 0;
    uint64_t inode = 0;
    bool operator==(const Stamp& o) const { return size == o.size && mtimeNs == o.mtimeNs && inode == o.inode; }
};

bool stampOf(const std::string& path, Stamp& out) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.size = st.st_size;
    // Whole nanoseconds, so 2 s and 5 ns become 2000000005. Seconds alone could not tell apart two
    // rewrites within the same second.
    out.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.inode = st.st_ino;
    return true;
}

struct Entry {
    Stamp stamp;
    LevelData::Doc doc; // null: the file did not parse
    int startable = -1; // LevelData::startableLevels of doc
    std::string why;    // why doc is null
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

// The text must reach its final place in the holder before parsing, because the document's strings
// will point into that buffer.
LevelData::Doc parseInPlace(std::string text, std::string* error) {
    auto holder = std::make_shared<InPlace>();
    holder->text = std::move(text);
    if (!eng::parseJsonInPlace(holder->doc, &holder->text[0], holder->text.size(), error)) return nullptr;
    // The returned pointer addresses the document but shares ownership of the whole holder, so the
    // text lives as long as any Doc that points into it.
    return LevelData::Doc(holder, &holder->doc);
}

// Parsed document of a file, through the cache. Its doc is null when the
// file is unreadable or not JSON.
Entry load(const std::string& path) {
    Stamp now;
    if (!stampOf(path, now)) {
        // A vanished file must not leave its old document in memory.
        cache().erase(path);
        Entry missing;
        missing.why = "missing";
        return missing;
    }
    auto it = cache().find(path);
    // Failed parses are served from here too, so a damaged file is not parsed again until it
    // changes. The Entry is returned by value, which keeps its document alive even if the cache is
    // cleared afterwards.
    if (it != cache().end() && it->second.stamp == now) return it->second;
    bool ok = false;
    std::string text = eng::Files::instance().readText(path, &ok, kMaxFileBytes);
    Entry e;
    e.stamp = now;
    if (!ok) e.why = now.size > static_cast<int64_t>(kMaxFileBytes) ? "larger than 64 MB" : "unreadable";
    else if (!(e.doc = parseInPlace(std::move(text), &e.why))) e.why = "not JSON (" + e.why + ")";
    e.startable = e.doc ? LevelData::startableLevels(*e.doc) : -1;
    // A file rewritten while we read it gets another stamp: cache only what
    // matches the stamp taken after reading.
    Stamp after;
    // On a mismatch this caller still gets what was read, but the next load() reads the file
    // again.
    if (stampOf(path, after) && after == now) cache()[path] = e;
    return e;
}

} // namespace

// Works only on the caller's text and leaves the cache alone, which is what lets readLevelReply()
// use it off the main thread.
LevelData::Doc LevelData::parse(const std::string& text, std::string* error) {
    auto doc = std::make_shared<rapidjson::Document>();
    if (!eng::parseJson(*doc, text, error)) return nullptr;
    return doc;
}

LevelData::Doc LevelData::packaged() {
    return load(eng::Files::instance().fullPath(kFileName)).doc;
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
    // Dropping one trailing slash makes "/data/" and "/data" both give "/data/levelData.json".
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    char buf[4096];
    std::snprintf(buf, sizeof buf, "%s/levelData.json", dir.c_str());
    return buf;
}

// The result points into the document, so the caller must hold the Doc for as long as it uses the
// array.
const rapidjson::Value* LevelData::levels(const Doc& doc) {
    if (!doc) return nullptr;
    const rapidjson::Value* l = leveljson::member(*doc, "levelData");
    return l && l->IsArray() ? l : nullptr;
}

// Ten valid entries give 9 and one gives 0. A single entry without a text "levelName" rejects the
// whole document.
int LevelData::startableLevels(const rapidjson::Value& doc) {
    const rapidjson::Value* l = leveljson::member(doc, "levelData");
    if (!l || !l->IsArray()) return -1;
    for (const rapidjson::Value& entry : l->GetArray()) {
        const rapidjson::Value* name = leveljson::member(entry, "levelName");
        if (!name || !name->IsString()) return -1;
    }
    // Without the size test an empty array would come out as -1, the mark of a document that is no
    // level file.
    return l->Size() > 0 ? static_cast<int>(l->Size()) - 1 : 0;
}

// With "levelBest" 12 and 10 startable levels the answer is 10. The outer max lifts a "levelBest"
// of 0, or a startableNow of -1 from an unparsable copy, to 1.
int LevelData::levelsNeeded(int startableNow) {
    int reached = eng::Settings::instance().getInt("levelBest", 0);
    return std::max(1, std::min(reached, startableNow));
}

LevelData::Doc LevelData::choose() {
    Entry pack = load(eng::Files::instance().fullPath(kFileName));
    // An unparsable packaged copy counts as version 0, so any positive trusted version leads on to
    // the downloaded copy.
    int packagedV = pack.doc ? versionOf(*pack.doc) : 0;
    eng::Settings& settings = eng::Settings::instance();
    int trusted = settings.getInt("jsonVersion", 0);
    // A tie goes to the packaged copy, and the downloaded file is then not even opened.
    if (packagedV >= trusted) return pack.doc;
    const std::string path = downloadedPath();
    Entry down = load(path);
    const int needed = levelsNeeded(pack.startable);
    if (down.doc && down.startable >= needed) return down.doc;
    // Trusting its version any longer would keep asking the server for
    // updates of a copy we cannot use.
    std::string why = !down.doc            ? down.why
                      : down.startable < 0 ? "not a level file"
                                           : "only " + std::to_string(down.startable) + " of the " +
                                                 std::to_string(needed) + " levels needed";
    eng::logError("level data: %s (version %d) cannot serve (%s); the packaged copy is used", path.c_str(),
                  trusted, why.c_str());
    // With a packaged version of 0 or more, the next choose() returns at the version test, so this
    // failure is not logged on every call.
    settings.setInt("jsonVersion", 0);
    return pack.doc;
}

// Documents already handed out stay valid, since each Doc shares ownership of its data.
void LevelData::clearCache() { cache().clear(); }

namespace leveljson {

// The type test must come first: FindMember may only be called on an object, and level entries
// come from outside.
const rapidjson::Value* member(const rapidjson::Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

bool isPlaceholder(const rapidjson::Value& entry) {
    const rapidjson::Value* name = member(entry, "levelName");
    return name && name->IsString() && std::strcmp(name->GetString(), "TODO") == 0;
}

int textInt(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = member(obj, key);
    // A bare number is refused here: 5 reads as 0 while "5" reads as 5.
    if (!v || !v->IsString()) return 0;
    // Decimal text as atoi reads it: leading digits, 0 when none; clamped.
    long long n = std::strtoll(v->GetString(), nullptr, 10);
    // strtoll itself stops at the long long limits, so even a very long run of digits ends up
    // clamped here. "3000000000" gives INT_MAX.
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

int intValue(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = member(obj, key);
    if (!v) return 0;
    if (v->IsInt()) return v->GetInt();
    // IsInt has already failed, so the value lies outside the int range and its sign alone picks
    // the limit: 3000000000 gives INT_MAX.
    if (v->IsInt64()) return v->GetInt64() > 0 ? INT_MAX : INT_MIN;
    if (v->IsUint()) return INT_MAX;
    return 0;
}

float numberValue(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = member(obj, key);
    return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : 0.0f;
}

} // namespace leveljson
