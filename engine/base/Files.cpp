/*
 * Finds, reads, writes and cleans up files for the engine over POSIX calls and std::filesystem.
 * Reads take a name, which is resolved against an ordered list of absolute search directories, and
 * the answer, found or not, is remembered under a mutex. The operations here that write, rename or
 * remove files clear these answers when they change something, so a later lookup asks the disk
 * again. The mutex is not recursive, so code holding it must not call anything that clears the
 * answers.
 */
#include "engine/base/Files.h"

#include "engine/base/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace eng {

namespace {

// Lets roots be joined to names by plain concatenation, and makes "/a/b" and "/a/b/" compare equal
// as search paths.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

template <class Out>
bool readWhole(const std::string& path, Out& out, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Checked on the open descriptor, so the size and type belong to the very file being read.
    // Anything but a regular file is refused, as is a size above maxBytes; one of exactly maxBytes
    // passes.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, reinterpret_cast<char*>(&out[0]) + got, out.size() - got);
        // A signal interrupted the call before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got); // a file that shrank while reading reads as what was there
    return true;
}

// write() may take only part of the data, so the loop goes on from done until all is written.
// Empty data succeeds without a call.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Names remembered at most; a lookup beyond starts afresh (names come from
// the game and its data, so this is only a bound against odd callers).
constexpr size_t kMaxRemembered = 8192;

// A file was written, renamed or removed: what was found or missed may differ.
void filesChanged() { Files::instance().forgetResolvedPaths(); }

} // namespace

Files& Files::instance() {
    static Files f;
    return f;
}

// Relative to the working directory now (unchanged when that fails).
static std::string absolutePath(const std::string& path) {
    if (isAbsolute(path)) return path;
    std::error_code ec;
    std::string abs = fs::absolute(path, ec).string();
    return ec ? path : abs;
}

void Files::setSearchPaths(const std::vector<std::string>& paths) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        searchPaths_.clear();
    }
    // The lock is released before this loop because addSearchPath() takes it itself.
    for (const auto& p : paths) addSearchPath(p);
    forgetResolvedPaths();
}

void Files::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;
    // Stored absolute: a resolved name is then absolute too, and resolving it
    // again (a cache that re-asks with the full path) finds the same file.
    std::string p = withSlash(absolutePath(path));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A path already listed keeps its place, even when front is set.
        for (const auto& existing : searchPaths_)
            if (existing == p) return;
        if (front) searchPaths_.insert(searchPaths_.begin(), p);
        else searchPaths_.push_back(p);
    }
    forgetResolvedPaths();
}

std::vector<std::string> Files::searchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void Files::setWritablePath(const std::string& dir) {
    // Absolute, so that a path built from it and a name resolved through the
    // search paths (where it is the last entry) are the same file.
    writable_ = dir.empty() ? std::string() : withSlash(absolutePath(dir));
    if (!writable_.empty()) createDirectories(writable_);
    forgetResolvedPaths();
}

void Files::forgetResolvedPaths() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Misses are remembered too, so without this a file created after a failed lookup would stay
    // unfound.
    resolved_.clear();
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void Files::forget(const std::string& name) const {
    // Drops a single name and leaves generation_ as it is, unlike forgetResolvedPaths().
    std::lock_guard<std::mutex> lock(mutex_);
    resolved_.erase(name);
}

std::string Files::resolve(const std::string& name) const {
    // An empty result means not found. The first root that has the file wins, so earlier search
    // paths override later ones. Called with mutex_ held, as it reads searchPaths_.
    if (isAbsolute(name)) return isFile(name) ? name : std::string();
    for (const auto& root : searchPaths_) {
        std::string candidate = root + name;
        if (isFile(candidate)) return candidate;
    }
    // Resource names may also be relative to the working directory.
    if (searchPaths_.empty() && isFile(name)) return name;
    return std::string();
}

std::string Files::fullPath(const std::string& name) const {
    if (name.empty()) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = resolved_.find(name);
    if (it != resolved_.end()) return it->second;
    std::string path = resolve(name);
    if (resolved_.size() >= kMaxRemembered) resolved_.clear();
    // An empty path is stored as well, which spares repeated disk checks for a missing name.
    resolved_.emplace(name, path);
    return path;
}

namespace {
// Reads through a resolution; a remembered file that has gone since is
// looked for once more.
template <class Out>
bool readResolved(const Files& files, const std::string& name, Out& out, size_t maxBytes,
                  const std::function<void()>& forget) {
    // If "a.png" was remembered in the first root and deleted from outside, the read fails, the
    // name is forgotten, and a copy in the second root is found and read. When the lookup gives
    // the same path again, it is not tried twice.
    std::string path = files.fullPath(name);
    if (path.empty()) return false;
    if (readWhole(path, out, maxBytes)) return true;
    forget();
    const std::string again = files.fullPath(name);
    return !again.empty() && again != path && readWhole(again, out, maxBytes);
}
} // namespace

std::string Files::readText(const std::string& name, bool* ok, size_t maxBytes) const {
    std::string out;
    bool good = readResolved(*this, name, out, maxBytes, [&] { forget(name); });
    // A failed read may leave partial content in out; callers get an empty result, and ok tells it
    // apart from an empty file.
    if (!good) out.clear();
    if (ok) *ok = good;
    return out;
}

std::vector<uint8_t> Files::readBytes(const std::string& name, bool* ok, size_t maxBytes) const {
    std::vector<uint8_t> out;
    bool good = readResolved(*this, name, out, maxBytes, [&] { forget(name); });
    if (!good) out.clear();
    if (ok) *ok = good;
    return out;
}

bool Files::writeFile(const std::string& path, const std::string& data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("files: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Opening has already created or emptied the file, so remembered lookups are dropped even if
    // the write then fails.
    filesChanged();
    bool good = writeAll(fd, data);
    // close() comes first in the expression so that it runs even after a failed write, and an
    // error it reports counts as failure.
    good = (::close(fd) == 0) && good;
    return good;
}

bool Files::writeFileAtomic(const std::string& path, const std::string& data) {
    static std::atomic<unsigned> counter{0};
    // The temporary sits beside the target, so the rename stays on one file system. Process id and
    // counter keep writers from sharing a name.
    std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("files: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete content. Until the rename succeeds, the old file is untouched.
    bool good = writeAll(fd, data) && ::fsync(fd) == 0;
    good = (::close(fd) == 0) && good;
    if (good && ::rename(tmp.c_str(), path.c_str()) == 0) {
        filesChanged();
        // Make the rename itself durable.
        std::string dir = fs::path(path).parent_path().string();
        int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }
    logError("files: cannot replace %s", path.c_str());
    ::unlink(tmp.c_str());
    return false;
}

int Files::sweepStaleTemporaries(const std::string& dir) {
    int removed = 0;
    for (const std::string& name : listDirectory(dir)) {
        // <name>.tmp.<pid>.<n>
        const size_t dot = name.rfind('.');
        // For "save.dat.tmp.4321.7" dot is 17 and tmp is 8, so pid is "4321" and n is "7". A name
        // such as "a.tmp.7" has no room for a process id and is skipped.
        const size_t tmp = dot == std::string::npos || dot == 0 ? std::string::npos : name.rfind(".tmp.", dot - 1);
        if (tmp == std::string::npos || tmp + 5 >= dot || dot + 1 >= name.size()) continue;
        const std::string pid = name.substr(tmp + 5, dot - tmp - 5), n = name.substr(dot + 1);
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            n.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9)
            continue;
        // At most nine digits got this far, so the value fits a 32-bit pid_t. Signal 0 in the test
        // below sends nothing and only asks whether the process exists; an error other than ESRCH,
        // such as missing permission, counts as still running.
        const pid_t writer = static_cast<pid_t>(std::stol(pid));
        // Only a writer that is gone: one that still runs may be mid-write.
        if (writer > 0 && (writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH)) continue;
        if (isFile(dir + "/" + name) && removeFile(dir + "/" + name)) ++removed;
    }
    return removed;
}

bool Files::isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Files::createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Asks for the outcome, since create_directories() also returns false when the directory was
    // already there.
    return isDirectory(path);
}

bool Files::removeFile(const std::string& path) {
    const bool done = ::unlink(path.c_str()) == 0;
    if (done) filesChanged();
    return done;
}

bool Files::removeDirectory(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    // Done even on an error, because part of the tree may be gone by then. A path that did not
    // exist counts as success.
    filesChanged();
    return !ec && !isDirectory(path);
}

bool Files::renameFile(const std::string& from, const std::string& to) {
    const bool done = ::rename(from.c_str(), to.c_str()) == 0;
    if (done) filesChanged();
    return done;
}

int64_t Files::fileSize(const std::string& path) {
    struct stat st {};
    // -1 marks a missing path or one that is not a regular file, while an empty file gives 0.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> Files::listDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    // Errors end the loop rather than throw, so an unreadable directory gives an empty list.
    // Entries are bare names in no set order.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

} // namespace eng
