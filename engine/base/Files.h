#pragma once
// Files: search paths for read-only resources, the writable directory, and
// reading and writing whole files. Paths use '/'. Relative names are resolved
// against the search paths in order; absolute paths are used as they are.
// Any thread: loader threads resolve names while the main thread may add a
// search path (a house-ad creative's folder, once it is installed).
//
// Resolutions are remembered by name, found or not, so a name costs the walk
// over the search paths once: they are forgotten when the search paths or
// the writable directory change, and whenever a file is written, renamed or
// removed through Files (or archives are unpacked). Code that creates or
// removes resource files by other means calls forgetResolvedPaths(). A
// remembered file that has gone is looked for again when read.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Files {
public:
    static Files& instance();

    // Resource roots, searched in order. Each is stored absolute (relative
    // to the working directory at the call) and ends with '/'.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> searchPaths() const;

    // Directory the game may write to, stored absolute (relative to the
    // working directory at the call) and ending with '/'. Created if missing.
    // Set once at launch, before other threads start.
    void setWritablePath(const std::string& dir);
    const std::string& writablePath() const { return writable_; }

    // The full path of an existing file, or "" when no search path has it.
    // Absolute paths answer themselves when the file exists.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }

    // Forgets every remembered resolution (see above).
    void forgetResolvedPaths();
    // Changes whenever resolutions are forgotten: caches of their own keyed
    // by resource name compare it.
    uint64_t resolutionGeneration() const { return generation_.load(std::memory_order_acquire); }

    // Whole-file reads through fullPath. `ok` (optional) tells a missing or
    // unreadable file from an empty one. `maxBytes` bounds what is read; a
    // larger file reads as a failure.
    std::string readText(const std::string& name, bool* ok = nullptr, size_t maxBytes = 256u << 20) const;
    std::vector<uint8_t> readBytes(const std::string& name, bool* ok = nullptr, size_t maxBytes = 256u << 20) const;

    // Writes directly (not atomic).
    static bool writeFile(const std::string& path, const std::string& data);
    // Writes to a temporary name beside `path`, flushes it to disk and renames
    // it into place: readers see the old file or the new one, never a torn one.
    static bool writeFileAtomic(const std::string& path, const std::string& data);
    // Removes, in `dir` (not below it), the temporaries writeFileAtomic left
    // when its process was killed mid-write: "<name>.tmp.<pid>.<n>" of a
    // process that no longer runs. Returns how many went.
    static int sweepStaleTemporaries(const std::string& dir);

    static bool isFile(const std::string& path);
    static bool isDirectory(const std::string& path);
    static bool createDirectories(const std::string& path);
    static bool removeFile(const std::string& path);
    static bool removeDirectory(const std::string& path); // recursive
    static bool renameFile(const std::string& from, const std::string& to);
    static int64_t fileSize(const std::string& path); // -1 when missing
    static std::vector<std::string> listDirectory(const std::string& path); // names only

private:
    std::string resolve(const std::string& name) const; // with mutex_ held
    void forget(const std::string& name) const;

    mutable std::mutex mutex_; // guards searchPaths_ and resolved_
    std::vector<std::string> searchPaths_;
    std::string writable_;
    mutable std::unordered_map<std::string, std::string> resolved_; // name -> path ("" = none)
    std::atomic<uint64_t> generation_{1};
};

} // namespace eng
