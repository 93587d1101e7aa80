#pragma once
// Persistent typed key/value settings in one SQLite table.
//
// Durability: every setter is its own committed transaction (WAL journal),
// so a value survives the process once its setter has returned, and a process
// killed at any moment leaves the store readable with every completed write.
// (Power loss may drop the last commits; it never corrupts the store.)
// Getters answer the default when the key is absent or the stored value has
// another type.
//
// A store that cannot serve never stops the game:
//  - a damaged file (not a database, corrupt, another schema, a folder in its
//    place) is kept for recovery as "<name>.damaged-<seconds>", whatever rows
//    it still gives are carried over, and a fresh store takes its place;
//  - when nothing can be written (read-only folder, full disk), the settings
//    live in memory, seeded with what the file gives, and the game plays on.
//    Every setter after kRetrySeconds tries the file again; once it takes
//    writes, everything in memory is written to it and the store is back on
//    disk.
// Each of these is one log line. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Settings {
public:
    // The store in the writable directory ("settings.db"), opened on first use.
    static Settings& instance();
    // Closes the shared store; the next instance() reopens it (tests use this
    // to simulate a restart, or after changing the writable directory).
    static void release();

    explicit Settings(const std::string& path);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Whether writes reach the file (false while the settings live in memory).
    bool onDisk() const { return onDisk_; }
    const std::string& path() const { return path_; }

    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    int64_t getInt64(const std::string& key, int64_t def = 0) const;
    double getDouble(const std::string& key, double def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;

    void setBool(const std::string& key, bool v);
    void setInt(const std::string& key, int v);
    void setInt64(const std::string& key, int64_t v);
    void setDouble(const std::string& key, double v);
    void setString(const std::string& key, const std::string& v);

    bool has(const std::string& key) const;
    void remove(const std::string& key);
    void clear();

    // One stored value with the type its setter gave it (Bool and Integer
    // keep theirs in `integer`).
    struct Entry {
        enum Type { Bool, Integer, Text, Real };
        std::string key;
        Type type = Integer;
        int64_t integer = 0;
        double real = 0;
        std::string text;
        bool operator==(const Entry& o) const {
            return key == o.key && type == o.type && integer == o.integer && real == o.real && text == o.text;
        }
        bool operator!=(const Entry& o) const { return !(*this == o); }
    };
    // Every stored value, ordered by key (snapshots of the store). Empty
    // when the store is not open.
    std::vector<Entry> entries() const;
    // Writes an entry with its own type.
    void put(const Entry& entry);

    // How long the settings stay in memory before a setter tries the file again.
    static constexpr int64_t kRetrySeconds = 10;

private:
    enum class Op { Upsert, Remove, Clear };
    template <class Bind>
    void write(Op op, const std::string& key, Bind bind);
    void attach(sqlite3* db, bool onDisk);
    void detach();
    void toMemory(const std::string& why);
    bool backToDisk();
    void retryDiskWhenDue();

    std::string path_;
    sqlite3* db_ = nullptr;
    bool onDisk_ = false;
    int64_t nextRetryMs_ = 0;
    // Prepared once per connection; reset after each use.
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
};

} // namespace eng
