#include "engine/base/Settings.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <sqlite3.h>

#include <climits>
#include <memory>

namespace eng {

// Values are stored with a type code so a getter of another type answers its
// default instead of reinterpreting bytes. The integer getters share one code.
namespace {
enum TypeCode { kBool = 0, kInteger = 1, kString = 2, kReal = 3 };

std::unique_ptr<Settings>& shared() {
    static std::unique_ptr<Settings> s;
    return s;
}

// Borrows a prepared statement and resets it when done.
struct Stmt {
    sqlite3_stmt* s;
    explicit Stmt(sqlite3_stmt* st) : s(st) {}
    ~Stmt() {
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
    explicit operator bool() const { return s != nullptr; }
};
} // namespace

Settings& Settings::instance() {
    auto& s = shared();
    if (!s) {
        std::string dir = Files::instance().writablePath();
        s = std::make_unique<Settings>(dir + "settings.db");
    }
    return *s;
}

void Settings::release() { shared().reset(); }

Settings::Settings(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        logError("settings: cannot open %s: %s", path.c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
    // WAL + NORMAL: a commit is in the write-ahead log when sqlite3_step
    // returns, so it survives the process being killed at any moment, and a
    // crash mid-write rolls back to the last commit. (Surviving power loss
    // too would take an fsync per setter, FULL, at milliseconds each.)
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
    char* err = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
        logError("settings: cannot prepare %s: %s", path.c_str(), err ? err : "?");
        sqlite3_free(err);
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_prepare_v2(db_, "SELECT type, value FROM settings WHERE key = ?1", -1, &select_, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &upsert_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &delete_, nullptr);
}

Settings::~Settings() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    if (db_) sqlite3_close(db_);
}

namespace {

// Reads the row of `key`; calls fn(type, stmt) when present.
template <class Fn>
bool readRow(sqlite3_stmt* select, const std::string& key, Fn fn) {
    Stmt q(select);
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.s) != SQLITE_ROW) return false;
    fn(sqlite3_column_int(q.s, 0), q.s);
    return true;
}

template <class Bind>
void writeRow(sqlite3* db, sqlite3_stmt* upsert, const std::string& path, const std::string& key, int type,
              Bind bind) {
    if (!db) return;
    Stmt q(upsert);
    if (!q) {
        logError("settings: cannot write %s", key.c_str());
        return;
    }
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(q.s, 2, type);
    bind(q.s);
    if (sqlite3_step(q.s) != SQLITE_DONE)
        logError("settings: write of %s to %s failed: %s", key.c_str(), path.c_str(), sqlite3_errmsg(db));
}

} // namespace

bool Settings::getBool(const std::string& key, bool def) const {
    bool v = def;
    readRow(select_, key, [&](int type, sqlite3_stmt* s) {
        if (type == kBool) v = sqlite3_column_int(s, 1) != 0;
    });
    return v;
}

int64_t Settings::getInt64(const std::string& key, int64_t def) const {
    int64_t v = def;
    readRow(select_, key, [&](int type, sqlite3_stmt* s) {
        if (type == kInteger) v = sqlite3_column_int64(s, 1);
    });
    return v;
}

int Settings::getInt(const std::string& key, int def) const {
    int64_t v = getInt64(key, def);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double Settings::getDouble(const std::string& key, double def) const {
    double v = def;
    readRow(select_, key, [&](int type, sqlite3_stmt* s) {
        if (type == kReal || type == kInteger) v = sqlite3_column_double(s, 1);
    });
    return v;
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
    std::string v = def;
    readRow(select_, key, [&](int type, sqlite3_stmt* s) {
        if (type != kString) return;
        const unsigned char* t = sqlite3_column_text(s, 1);
        int n = sqlite3_column_bytes(s, 1);
        v = t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
    });
    return v;
}

void Settings::setBool(const std::string& key, bool v) {
    writeRow(db_, upsert_, path_, key, kBool, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, v ? 1 : 0); });
}

void Settings::setInt(const std::string& key, int v) { setInt64(key, v); }

void Settings::setInt64(const std::string& key, int64_t v) {
    writeRow(db_, upsert_, path_, key, kInteger, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, v); });
}

void Settings::setDouble(const std::string& key, double v) {
    writeRow(db_, upsert_, path_, key, kReal, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, v); });
}

void Settings::setString(const std::string& key, const std::string& v) {
    writeRow(db_, upsert_, path_, key, kString, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    });
}

bool Settings::has(const std::string& key) const {
    return readRow(select_, key, [](int, sqlite3_stmt*) {});
}

void Settings::remove(const std::string& key) {
    Stmt q(delete_);
    if (!q) return;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(q.s);
}

std::vector<Settings::Entry> Settings::entries() const {
    std::vector<Entry> out;
    if (!db_) return out;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings ORDER BY key", -1, &q, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(q) == SQLITE_ROW) {
        Entry e;
        const unsigned char* k = sqlite3_column_text(q, 0);
        e.key.assign(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(q, 0)));
        switch (sqlite3_column_int(q, 1)) {
        case kBool: e.type = Entry::Bool; e.integer = sqlite3_column_int(q, 2) != 0; break;
        case kInteger: e.type = Entry::Integer; e.integer = sqlite3_column_int64(q, 2); break;
        case kReal: e.type = Entry::Real; e.real = sqlite3_column_double(q, 2); break;
        default: {
            e.type = Entry::Text;
            const unsigned char* t = sqlite3_column_text(q, 2);
            e.text.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(q, 2)));
            break;
        }
        }
        out.push_back(std::move(e));
    }
    sqlite3_finalize(q);
    return out;
}

void Settings::put(const Entry& e) {
    switch (e.type) {
    case Entry::Bool: setBool(e.key, e.integer != 0); break;
    case Entry::Integer: setInt64(e.key, e.integer); break;
    case Entry::Real: setDouble(e.key, e.real); break;
    case Entry::Text: setString(e.key, e.text); break;
    }
}

void Settings::clear() {
    if (db_) sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr);
}

} // namespace eng
