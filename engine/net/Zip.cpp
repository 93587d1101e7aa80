#include "engine/net/Zip.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

// Extraction runs in two passes. The first reads only the central directory
// and refuses the archive when any entry is unsafe or the limits are
// exceeded; nothing is written before it has passed. The second writes every
// file to a hidden temporary name beside its destination, and only when all
// of them are complete are they renamed into place. A failure in the second
// pass (corrupt data, full disk) removes the temporaries and the directories
// it created, so the target is left as it was.

namespace eng {

namespace {

struct Entry {
    zip_uint64_t index;
    std::string name; // relative, '/'-separated, no trailing '/'
    bool directory;
    zip_uint64_t size;
};

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

UnzipResult fail(const std::string& archive, std::string why) {
    logError("unzip %s: %s", archive.c_str(), why.c_str());
    UnzipResult r;
    r.error = std::move(why);
    return r;
}

// Safe entry names are relative and stay below the target: no leading '/',
// no drive letter, no "..", no backslashes (which other systems read as
// separators), no control characters.
bool safeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    return true;
}

// Only regular files and directories are unpacked; links (and devices,
// pipes) recorded with Unix attributes are refused.
bool regularOrDirectory(zip_t* z, zip_uint64_t i) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return true;
    mode_t mode = static_cast<mode_t>(attr >> 16);
    if ((mode & S_IFMT) == 0) return true; // no type recorded: a plain file
    return S_ISREG(mode) || S_ISDIR(mode);
}

std::string normalise(const char* raw, bool* isDir) {
    std::string name(raw);
    *isDir = !name.empty() && name.back() == '/';
    while (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

// Creates target/rel and its parents, remembering what it made. Inside the
// target an existing component must be a real directory, since a link there
// would lead outside; the target's own path may pass through links.
bool makeDirs(const std::string& target, const std::string& rel, std::vector<std::string>& made,
              bool followLinks = false) {
    size_t pos = 0;
    while (pos < rel.size()) {
        size_t end = rel.find('/', pos);
        if (end == std::string::npos) end = rel.size();
        std::string path = target + rel.substr(0, end);
        struct stat st;
        int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
        if (rc == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else {
            if (::mkdir(path.c_str(), 0755) != 0) return false;
            made.push_back(path);
        }
        pos = end + 1;
    }
    return true;
}

std::string parentOf(const std::string& rel) {
    size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string baseOf(const std::string& rel) {
    size_t slash = rel.rfind('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// Copies one entry into an already created temporary file. Counts what was
// really inflated against the remaining budget, whatever the header claims.
bool copyEntry(zip_t* z, const Entry& e, int fd, uint64_t& budget, uint64_t& written,
               std::string& why) {
    zip_file_t* zf = zip_fopen_index(z, e.index, 0);
    if (!zf) {
        why = "cannot read " + e.name + ": " + zip_strerror(z);
        return false;
    }
    std::vector<char> buf(64 * 1024);
    bool good = true;
    for (;;) {
        zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
        if (n < 0) {
            why = "corrupt data in " + e.name + ": " + zip_file_strerror(zf);
            good = false;
            break;
        }
        if (n == 0) break;
        if (static_cast<uint64_t>(n) > budget) {
            why = "unpacked size over the limit";
            good = false;
            break;
        }
        budget -= static_cast<uint64_t>(n);
        for (zip_int64_t off = 0; off < n;) {
            ssize_t w = ::write(fd, buf.data() + off, static_cast<size_t>(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                why = "cannot write " + e.name + ": " + std::strerror(errno);
                good = false;
                break;
            }
            off += w;
        }
        if (!good) break;
        written += static_cast<uint64_t>(n);
    }
    zip_fclose(zf);
    return good;
}

} // namespace

UnzipResult unzipToDirectory(const std::string& archivePath, const std::string& targetDir,
                             const UnzipLimits& limits, const std::function<bool(const std::string&)>& keep) {
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string why = std::string("cannot open archive: ") + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return fail(archivePath, why);
    }

    // Pass 1: check every entry before anything is written.
    zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return fail(archivePath, "cannot read the entry list");
    if (static_cast<uint64_t>(count) > limits.maxEntries)
        return fail(archivePath, "too many entries (" + std::to_string(count) + ")");
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(count));
    uint64_t declared = 0, skipped = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(archivePath, "unreadable entry " + std::to_string(i));
        Entry e;
        e.index = static_cast<zip_uint64_t>(i);
        e.name = normalise(st.name, &e.directory);
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (!safeName(e.name)) return fail(archivePath, std::string("unsafe entry name: ") + st.name);
        if (!regularOrDirectory(z.get(), e.index))
            return fail(archivePath, "entry is a link or special file: " + e.name);
        if (!e.directory && keep && !keep(e.name)) {
            ++skipped;
            continue;
        }
        if (e.size > limits.maxTotalBytes - declared)
            return fail(archivePath, "unpacked size over the limit");
        declared += e.size;
        entries.push_back(std::move(e));
    }
    // A name used both as a file and as a directory of another entry would
    // fail half-way through the renames; refuse it up front.
    std::set<std::string> files, dirs;
    for (const Entry& e : entries) {
        if (e.directory) dirs.insert(e.name);
        else files.insert(e.name);
        for (std::string p = parentOf(e.name); !p.empty(); p = parentOf(p)) dirs.insert(p);
    }
    for (const std::string& d : dirs)
        if (files.count(d)) return fail(archivePath, "entry is both a file and a directory: " + d);

    std::string target = targetDir;
    if (target.empty()) target = ".";
    if (target.back() != '/') target += '/';

    // Pass 2: write temporaries, then rename them all into place.
    std::vector<std::string> madeDirs;
    std::vector<std::pair<std::string, std::string>> staged; // temp, final
    auto rollback = [&](const std::string& why) {
        for (auto& [tmp, dest] : staged) ::unlink(tmp.c_str());
        for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it) ::rmdir(it->c_str());
        return fail(archivePath, why);
    };
    bool absolute = target[0] == '/';
    if (!makeDirs(absolute ? "/" : "", target.substr(absolute ? 1 : 0), madeDirs, true))
        return rollback("cannot create the target directory");

    uint64_t budget = limits.maxTotalBytes;
    UnzipResult result;
    result.skipped = skipped;
    for (const Entry& e : entries) {
        if (e.directory) {
            if (!makeDirs(target, e.name, madeDirs)) return rollback("cannot create directory " + e.name);
            continue;
        }
        std::string dir = parentOf(e.name);
        if (!dir.empty() && !makeDirs(target, dir, madeDirs))
            return rollback("cannot create directory " + dir);
        std::string dest = target + e.name;
        std::string tmp = target + (dir.empty() ? "" : dir + "/") + "." + baseOf(e.name) + ".XXXXXX";
        std::vector<char> tmpl(tmp.begin(), tmp.end());
        tmpl.push_back('\0');
        int fd = mkstemp(tmpl.data());
        if (fd < 0) return rollback("cannot create a file for " + e.name + ": " + std::strerror(errno));
        tmp.assign(tmpl.data());
        staged.emplace_back(tmp, dest);
        std::string why;
        bool good = copyEntry(z.get(), e, fd, budget, result.bytes, why);
        if (good && ::fchmod(fd, 0644) != 0) good = false, why = "cannot set the mode of " + e.name;
        if (good && ::fsync(fd) != 0) good = false, why = "cannot flush " + e.name;
        if (::close(fd) != 0 && good) good = false, why = "cannot close " + e.name;
        if (!good) return rollback(why);
        ++result.files;
    }
    for (auto& [tmp, dest] : staged) {
        if (::rename(tmp.c_str(), dest.c_str()) != 0) {
            // Earlier renames of this archive have already landed; the rest
            // are dropped so no temporary is left behind.
            std::string why = "cannot move " + dest + " into place: " + std::strerror(errno);
            for (auto& [t, d] : staged) ::unlink(t.c_str());
            Files::instance().forgetResolvedPaths();
            return fail(archivePath, why);
        }
    }
    result.ok = true;
    Files::instance().forgetResolvedPaths();
    return result;
}

} // namespace eng
