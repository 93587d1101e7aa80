#include "engine/base/SettingsStore.h"

#include "engine/base/Clock.h"

#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng::settingsdb {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
// The statement the store writes with; preparing it checks the columns and
// the key constraint of a table that was already there.
constexpr const char* kUpsert =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Errors that say the file is not a store of ours, as opposed to errors of
// access or space, after which the file may be perfectly good.
bool damagedCode(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR: // schema: a table without our columns or key
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
        return true;
    default:
        return false;
    }
}

bool exists(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0; }

// "file:" URI of a path; the characters a URI gives meaning are escaped.
std::string uriOf(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%') uri += "%25";
        else if (c == '?') uri += "%3f";
        else if (c == '#') uri += "%23";
        else uri += c;
    }
    return uri + query;
}

void syncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Reads rows in rowid order until the end. Past a page that cannot be read
// the scan probes ever further ahead for the next readable row, so one
// damaged page costs only the rows on it. The result code tells a table that
// could not be read at all from an empty one.
int scanRows(sqlite3* db, std::vector<Row>& out) {
    sqlite3_stmt* scan = nullptr;
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT rowid, key, type, value FROM settings WHERE rowid > ?1 ORDER BY rowid",
                                -1, &scan, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "SELECT rowid FROM settings WHERE rowid > ?1 ORDER BY rowid LIMIT 1", -1, &probe,
                                nullptr);
    int64_t last = INT64_MIN;
    int first = SQLITE_OK; // the first error met, if any
    for (int gaps = 0; rc == SQLITE_OK && gaps < 1024; ++gaps) {
        sqlite3_bind_int64(scan, 1, last);
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
            last = sqlite3_column_int64(scan, 0);
            const unsigned char* k = sqlite3_column_text(scan, 1);
            if (!k) continue;
            Row r;
            r.key.assign(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(scan, 1)));
            r.type = sqlite3_column_int(scan, 2);
            r.value.reset(sqlite3_value_dup(sqlite3_column_value(scan, 3)), sqlite3_value_free);
            if (r.value) out.push_back(std::move(r));
        }
        sqlite3_reset(scan);
        if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
            break;
        }
        if (first == SQLITE_OK) first = rc;
        rc = SQLITE_OK;
        bool resumed = false;
        int64_t step = 1;
        for (int probes = 0; probes < 62 && last < INT64_MAX - step; ++probes, step *= 2) {
            sqlite3_bind_int64(probe, 1, last + step);
            const int p = sqlite3_step(probe);
            const int64_t next = p == SQLITE_ROW ? sqlite3_column_int64(probe, 0) : 0;
            sqlite3_reset(probe);
            if (p == SQLITE_DONE) break; // nothing readable beyond
            if (p == SQLITE_ROW) {
                last = next - 1;
                resumed = true;
                break;
            }
        }
        if (!resumed) break;
    }
    sqlite3_finalize(scan);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) return rc;
    return out.empty() ? first : SQLITE_OK;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

} // namespace

Store open(const std::string& path) {
    Store s;
    const bool memory = path == ":memory:";
    struct stat st {};
    if (!memory && exists(path, &st) && !S_ISREG(st.st_mode)) {
        s.state = Opened::Damaged;
        s.why = "not a file";
        return s;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto fail = [&](int code, const std::string& what) {
        s.state = damagedCode(code) ? Opened::Damaged : Opened::Unwritable;
        s.why = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_close(db);
        return s;
    };
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    sqlite3_busy_timeout(db, 2000);

    // Checked before anything is written, so a damaged file is kept exactly
    // as it was found.
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &q, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(q);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(q);
        return fail(sqlite3_errcode(db), "cannot check");
    }
    const unsigned char* verdict = sqlite3_column_text(q, 0);
    const std::string check = verdict ? reinterpret_cast<const char*>(verdict) : "";
    sqlite3_finalize(q);
    if (check != "ok") {
        sqlite3_close(db);
        s.state = Opened::Damaged;
        s.why = "integrity check: " + check;
        return s;
    }
    q = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'", -1, &q,
                            nullptr);
    const bool hasTable = rc == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW;
    sqlite3_finalize(q);
    if (rc != SQLITE_OK) return fail(rc, "cannot read the schema");
    if (hasTable) {
        q = nullptr;
        rc = sqlite3_prepare_v2(db, kUpsert, -1, &q, nullptr);
        sqlite3_finalize(q);
        if (rc != SQLITE_OK) {
            s.why = std::string("not our table: ") + sqlite3_errmsg(db);
            sqlite3_close(db);
            s.state = Opened::Damaged;
            return s;
        }
    }

    // WAL + NORMAL: a commit is in the write-ahead log when sqlite3_step
    // returns, so it survives the process being killed at any moment, and a
    // crash mid-write rolls back to the last commit. (Surviving power loss
    // too would take an fsync per setter, FULL, at milliseconds each.)
    if (!exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") || !exec(db, kCreateTable))
        return fail(sqlite3_errcode(db), "cannot prepare");
    if (!memory && sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        s.state = Opened::Unwritable;
        s.why = "read-only";
        return s;
    }
    s.db = db;
    s.state = Opened::Ok;
    return s;
}

std::vector<Row> readRows(sqlite3* db) {
    std::vector<Row> rows;
    if (db) scanRows(db, rows);
    return rows;
}

std::vector<Row> readRows(const std::string& path) {
    std::vector<Row> rows;
    struct stat st {};
    if (!exists(path, &st) || !S_ISREG(st.st_mode)) return rows;
    // Read-only first, which takes the write-ahead log into account. Where
    // that cannot even start (a read-only folder without the log's index
    // file), the file alone, as it is.
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uriOf(path, query).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        // The file's own page count is not trusted: a truncated file is read
        // as far as it goes.
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = scanRows(db, rows);
        sqlite3_close(db);
        if (rc == SQLITE_OK || !rows.empty()) break;
    }
    return rows;
}

bool replaceRows(sqlite3* db, const std::vector<Row>& rows) {
    if (!exec(db, "BEGIN IMMEDIATE")) return false;
    sqlite3_stmt* q = nullptr;
    bool ok = exec(db, "DELETE FROM settings") && sqlite3_prepare_v2(db, kUpsert, -1, &q, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        const Row& r = rows[i];
        sqlite3_bind_text(q, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(q, 2, r.type);
        sqlite3_bind_value(q, 3, r.value.get());
        ok = sqlite3_step(q) == SQLITE_DONE;
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    if (ok && exec(db, "COMMIT")) return true;
    exec(db, "ROLLBACK");
    return false;
}

std::string replaceDamaged(const std::string& path, const std::vector<Row>& rows) {
    struct stat st {};
    std::string aside = path + ".damaged-" + std::to_string(Clock::nowSeconds());
    for (int n = 1; exists(aside, &st) || exists(aside + "-wal", &st); ++n)
        aside = path + ".damaged-" + std::to_string(Clock::nowSeconds()) + "-" + std::to_string(n);
    if (!exists(path, &st)) return "";
    const bool file = S_ISREG(st.st_mode);
    // A file is kept by a second name first, so until the fresh store takes
    // its place the damaged file is still where it was. Its log goes along,
    // or it would be replayed into the fresh store.
    if (file ? ::link(path.c_str(), aside.c_str()) != 0 : ::rename(path.c_str(), aside.c_str()) != 0) return "";
    for (const char* companion : {"-wal", "-shm"})
        if (exists(path + companion, &st)) ::rename((path + companion).c_str(), (aside + companion).c_str());

    // The fresh store is complete on disk, in a single file, before it is
    // renamed into place.
    const std::string fresh = path + ".fresh";
    for (const char* stale : {"", "-journal", "-wal", "-shm"}) ::unlink((fresh + stale).c_str());
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK &&
              exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;") && exec(db, kCreateTable) &&
              replaceRows(db, rows);
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    ok = ok && ::rename(fresh.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(fresh.c_str());
        ::unlink((fresh + "-journal").c_str());
        if (!file) ::rename(aside.c_str(), path.c_str());
        return "";
    }
    syncDirectoryOf(path);
    return aside;
}

} // namespace eng::settingsdb
