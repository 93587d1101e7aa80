/*
 * Keeps typed key-value settings in an SQLite file and falls back to an in-memory database when
 * the file cannot be opened or stops taking writes. Getters go through readRow() and setters
 * through write(), both on statements that attach() prepares once per connection. While the values
 * are in memory, write() from time to time lets backToDisk() copy them to the file. Each switch
 * between the two copies the rows first, then closes the old connection and attaches the new one.
 */
#include "engine/base/Settings.h"

#include "engine/base/Clock.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/SettingsStore.h"

#include <sqlite3.h>

#include <climits>
#include <memory>

namespace eng {

// Values are stored with a type code so a getter of another type answers its
// default instead of reinterpreting bytes. The integer getters share one code.
namespace {
// These numbers are stored in the database, so changing one would make existing rows read as
// another type or fall back to defaults.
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
            // Without the reset, a select that returned a row would stay active and hold its read
            // lock on the file.
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    }
    explicit operator bool() const { return s != nullptr; }
};

// Reads the row of `key`; calls fn(type, stmt) when present.
template <class Fn>
bool readRow(sqlite3_stmt* select, const std::string& key, Fn fn) {
    Stmt q(select);
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(q.s) != SQLITE_ROW) return false;
    // The statement is reset only after fn has run, so column pointers stay valid inside fn. fn
    // must not read another setting, as the getters share this one statement.
    fn(sqlite3_column_int(q.s, 0), q.s);
    return true;
}

} // namespace

Settings& Settings::instance() {
    auto& s = shared();
    // Opened on first use, and again after release(). The file name is appended to the path with
    // no separator added.
    if (!s) {
        std::string dir = Files::instance().writablePath();
        s = std::make_unique<Settings>(dir + "settings.db");
    }
    return *s;
}

void Settings::release() { shared().reset(); }

Settings::Settings(const std::string& path) : path_(path) {
    using namespace settingsdb;
    Store store = open(path);
    if (store.state == Opened::Ok) {
        attach(store.db, true);
        return;
    }
    // Read before replaceDamaged() touches the file; the memory fallback further down starts from
    // these rows too.
    std::vector<Row> rows = readRows(path);
    std::string why = store.why;
    if (store.state == Opened::Damaged) {
        const std::string aside = replaceDamaged(path, rows);
        Store fresh = aside.empty() ? Store{} : open(path);
        if (fresh.state == Opened::Ok) {
            logError("settings: %s was damaged (%s); kept as %s, %zu values carried over to a fresh store",
                     path.c_str(), why.c_str(), aside.c_str(), rows.size());
            attach(fresh.db, true);
            return;
        }
        if (!fresh.why.empty()) why = fresh.why;
    }
    Store memory = open(":memory:");
    if (memory.db) replaceRows(memory.db, rows);
    attach(memory.db, false);
    nextRetryMs_ = Clock::nowMillis() + kRetrySeconds * 1000;
    logError("settings: %s cannot be written (%s); playing on with %zu values in memory until it can",
             path.c_str(), why.c_str(), rows.size());
}

Settings::~Settings() { detach(); }

// Takes over db, which detach() later closes. An earlier connection has to be detached first, or
// its statements would be overwritten and leak.
void Settings::attach(sqlite3* db, bool onDisk) {
    db_ = db;
    onDisk_ = onDisk && db;
    if (!db_) return;
    sqlite3_prepare_v2(db_, "SELECT type, value FROM settings WHERE key = ?1", -1, &select_, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, &upsert_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &delete_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM settings", -1, &clear_, nullptr);
}

void Settings::detach() {
    // Statements go first, because sqlite3_close() refuses a connection that still has unfinalized
    // ones. Clearing the pointers makes a second detach() harmless.
    for (sqlite3_stmt** q : {&select_, &upsert_, &delete_, &clear_}) {
        sqlite3_finalize(*q);
        *q = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    onDisk_ = false;
}

void Settings::toMemory(const std::string& why) {
    using namespace settingsdb;
    // The old connection stays in use until the memory copy is filled. The write that failed is
    // not among these rows; write() repeats it.
    std::vector<Row> rows = readRows(db_);
    Store memory = open(":memory:");
    if (!memory.db) return; // out of memory: stay with the file
    replaceRows(memory.db, rows);
    detach();
    attach(memory.db, false);
    nextRetryMs_ = Clock::nowMillis() + kRetrySeconds * 1000;
    logError("settings: %s cannot be written (%s); playing on with %zu values in memory until it can",
             path_.c_str(), why.c_str(), rows.size());
}

bool Settings::backToDisk() {
    using namespace settingsdb;
    Store store = open(path_);
    if (store.state == Opened::Damaged && !replaceDamaged(path_, {}).empty()) store = open(path_);
    if (store.state != Opened::Ok) return false;
    // Read before detach(), as closing an in-memory database discards its contents. If the file
    // refuses the rows, only the new connection is closed and the settings go on from memory.
    const std::vector<Row> rows = readRows(db_);
    if (!replaceRows(store.db, rows)) {
        sqlite3_close(store.db);
        return false;
    }
    detach();
    attach(store.db, true);
    logInfo("settings: %s takes writes again (%zu values written)", path_.c_str(), rows.size());
    return true;
}

void Settings::retryDiskWhenDue() {
    // If the interval were 30 s, a failure at second 100 would set the next try to 130. At 110
    // this returns; at 130, or at 70 and below after the clock was set back, it tries the disk.
    const int64_t now = Clock::nowMillis();
    // A clock set back by more than the interval does not postpone the retry.
    if (now < nextRetryMs_ && now > nextRetryMs_ - 2 * kRetrySeconds * 1000) return;
    if (!backToDisk()) nextRetryMs_ = now + kRetrySeconds * 1000;
}

// Runs one write; a file that stops taking writes hands the settings to
// memory and the write is made there.
template <class Bind>
void Settings::write(Op op, const std::string& key, Bind bind) {
    if (!onDisk_ && db_) retryDiskWhenDue();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Picked inside the loop because toMemory() finalizes the old statements and prepares new
        // ones. When the file fails on the first pass, the second uses the memory copy, and bind
        // has to fill the new statement again.
        sqlite3_stmt* q = op == Op::Upsert ? upsert_ : op == Op::Remove ? delete_ : clear_;
        if (!q) return;
        if (op != Op::Clear) sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        bind(q);
        const int rc = sqlite3_step(q);
        // Copied now, because later SQLite calls on the connection may overwrite the message, and
        // toMemory() closes it.
        const std::string error = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
        sqlite3_reset(q);
        sqlite3_clear_bindings(q);
        if (rc == SQLITE_DONE) return;
        if (!onDisk_) {
            logError("settings: write of %s failed: %s", key.c_str(), error.c_str());
            return;
        }
        toMemory(error);
        if (onDisk_) return; // no memory for a copy either; the file keeps what it has
    }
}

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
    // Values from setInt64() that do not fit are clamped: 3000000000 comes back as 2147483647.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double Settings::getDouble(const std::string& key, double def) const {
    double v = def;
    readRow(select_, key, [&](int type, sqlite3_stmt* s) {
        // Integer rows are accepted too, so a value set with setInt(5) reads as 5.0; getInt64()
        // does not convert the other way.
        if (type == kReal || type == kInteger) v = sqlite3_column_double(s, 1);
    });
    return v;
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
    std::string v = def;
    readRow(select_, key, [&](int type, sqlite3_stmt* s) {
        if (type != kString) return;
        const unsigned char* t = sqlite3_column_text(s, 1);
        // Asked after sqlite3_column_text(), so that it counts the bytes of the UTF-8 text just
        // returned.
        int n = sqlite3_column_bytes(s, 1);
        v = t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
    });
    return v;
}

void Settings::setBool(const std::string& key, bool v) {
    write(Op::Upsert, key, [&](sqlite3_stmt* s) {
        sqlite3_bind_int(s, 2, kBool);
        sqlite3_bind_int(s, 3, v ? 1 : 0);
    });
}

void Settings::setInt(const std::string& key, int v) { setInt64(key, v); }

void Settings::setInt64(const std::string& key, int64_t v) {
    write(Op::Upsert, key, [&](sqlite3_stmt* s) {
        sqlite3_bind_int(s, 2, kInteger);
        sqlite3_bind_int64(s, 3, v);
    });
}

void Settings::setDouble(const std::string& key, double v) {
    write(Op::Upsert, key, [&](sqlite3_stmt* s) {
        sqlite3_bind_int(s, 2, kReal);
        sqlite3_bind_double(s, 3, v);
    });
}

void Settings::setString(const std::string& key, const std::string& v) {
    write(Op::Upsert, key, [&](sqlite3_stmt* s) {
        sqlite3_bind_int(s, 2, kString);
        sqlite3_bind_text(s, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    });
}

// True for a row of any type, even where a getter of another type would answer its default.
bool Settings::has(const std::string& key) const {
    return readRow(select_, key, [](int, sqlite3_stmt*) {});
}

void Settings::remove(const std::string& key) {
    write(Op::Remove, key, [](sqlite3_stmt*) {});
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
        // Takes text and also any type code not listed above, so no row is dropped.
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

// Stores an entry from entries() through the setter for its type; other keys stay as they are.
void Settings::put(const Entry& e) {
    switch (e.type) {
    case Entry::Bool: setBool(e.key, e.integer != 0); break;
    case Entry::Integer: setInt64(e.key, e.integer); break;
    case Entry::Real: setDouble(e.key, e.real); break;
    case Entry::Text: setString(e.key, e.text); break;
    }
}

void Settings::clear() {
    // The delete-all statement has no parameters, so write() does not bind the empty key.
    write(Op::Clear, std::string(), [](sqlite3_stmt*) {});
}

} // namespace eng
