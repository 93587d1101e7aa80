#pragma once
// The SQLite files behind eng::Settings (internal to engine/base): opening a
// store and telling a damaged file from one that cannot be written, reading
// whatever rows a file still gives, and replacing a damaged file by a fresh
// store while keeping the damaged one for recovery. Main thread only.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace eng::settingsdb {

// One row of the table: key, type code, value as SQLite holds it.
struct Row {
    std::string key;
    int type = 0;
    std::shared_ptr<sqlite3_value> value;
};

enum class Opened {
    Ok,         // a working store that takes writes
    Damaged,    // not a store of ours: not a database, corrupt, another schema, not a file
    Unwritable, // readable perhaps, but nothing can be written (read-only, full, no access)
};

struct Store {
    sqlite3* db = nullptr; // set only with Opened::Ok
    Opened state = Opened::Unwritable;
    std::string why;       // for the log line when not Ok
};

// Opens (creating if needed) the store at `path`, or an in-memory store for
// ":memory:", checks its integrity and schema. The caller closes `db`.
Store open(const std::string& path);

// Every row that can still be read from the file at `path`, opened without
// writing anything (its write-ahead log included when there is one). Rows
// past a damaged page are lost; a file that is no store gives none.
std::vector<Row> readRows(const std::string& path);
std::vector<Row> readRows(sqlite3* db);

// Replaces the whole content of `db` by `rows`, in one transaction.
bool replaceRows(sqlite3* db, const std::vector<Row>& rows);

// Replaces the damaged file at `path` by a fresh store holding `rows`. The
// damaged file (and its -wal and -shm companions) stay as
// "<path>.damaged-<seconds since the epoch>[-n]". A kill at any moment leaves
// either the damaged file or the fresh store at `path`, and the damaged data
// kept somewhere. Returns the name the damaged file was kept under ("" when
// it could not be replaced; `path` is then as it was).
std::string replaceDamaged(const std::string& path, const std::vector<Row>& rows);

} // namespace eng::settingsdb
