/*
 * Turns downloaded archive bytes into a folder of layouts, pictures and sounds that the game can
 * load. installCreative goes from a temporary zip through the caller's check and a filtered
 * unpacking to a folder swap, and the installed folder is not touched before that swap.
 * sweepCreatives recognises leftovers by the name patterns installCreative uses, so the two must
 * change together. The files are the only shared state, so two installs of one index must not
 * overlap.
 */
#include "promo/CreativeFiles.h"

#include "engine/base/Files.h"
#include "engine/net/Zip.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace promo {

namespace {

constexpr const char* kFolder = "creatives/";
// A creative is a few layouts and pictures; anything far beyond is not one.
constexpr uint64_t kMaxEntries = 512;
constexpr uint64_t kMaxBytes = 32ull << 20;

bool endsWith(const std::string& s, const char* suffix) {
    const std::string x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// Swaps two paths in one step where the system can (Linux 3.15 and later);
// elsewhere the old folder is moved out of the way first, so a kill in
// between leaves no folder rather than a mixed one.
bool swapInto(const std::string& staging, const std::string& folder, const std::string& old) {
    // With no earlier creative there is nothing to swap, and one rename puts the staging folder in
    // place.
    if (!eng::Files::isDirectory(folder)) return ::rename(staging.c_str(), folder.c_str()) == 0;
#ifdef SYS_renameat2
    // A failure here, such as on an older kernel, falls through to the two renames below.
    if (::syscall(SYS_renameat2, AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
        // The old creative is now under the staging name.
        return ::rename(staging.c_str(), old.c_str()) == 0 || eng::Files::removeDirectory(staging);
    }
#endif
    if (::rename(folder.c_str(), old.c_str()) != 0) return false;
    return ::rename(staging.c_str(), folder.c_str()) == 0;
}

// Best effort: flushes the folder's entries to disk, and a folder that cannot be opened is passed
// over.
void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is given so that the NUL counts as one of the characters searched for.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

int64_t parseDecimal(const std::string& text) {
    if (text.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Overflow, a lack of digits and trailing text all give 0: "12x" stops at the x.
    if (errno != 0 || end == text.c_str() || *end != '\0') return 0;
    return static_cast<int64_t>(v);
}

std::string creativesRoot() { return eng::Files::instance().writablePath() + kFolder; }

std::string creativeFolder(const std::string& root, int index) { return root + std::to_string(index) + "/"; }

bool isCreativeFile(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A slash after the last dot means the dot is in a folder name, as in a.png/readme. The
    // comparison below is case-sensitive, so A.PNG is left out.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
    const std::string ext = name.substr(dot + 1);
    for (const char* kind : {"ccbi", "csb", "png", "plist", "mp3", "wav", "ogg"})
        if (ext == kind) return true;
    return false;
}

CreativeInstall installCreative(const std::string& root, int index, const std::string& archive,
                                const std::function<bool(const std::string& path)>& complete) {
    CreativeInstall r;
    const std::string id = std::to_string(index);
    const std::string zip = root + id + ".zip";
    const std::string staging = root + ".staging-" + id + "/";
    const std::string folder = creativeFolder(root, index);
    const std::string old = root + ".old-" + id;
    auto fail = [&](const std::string& why) {
        eng::Files::removeFile(zip);
        eng::Files::removeDirectory(staging);
        r.error = why;
        return r;
    };
    if (!eng::Files::createDirectories(root)) return fail("cannot create " + root);
    // A temporary: a kill leaves it for sweepCreatives, nothing reads it later.
    if (!eng::Files::writeFile(zip, archive)) return fail("cannot write " + zip);
    if (!complete || !complete(zip)) return fail("the archive failed the host's check");

    // A staging folder left by a killed run would mix its files into this creative.
    eng::Files::removeDirectory(staging);
    eng::UnzipLimits limits;
    limits.maxEntries = kMaxEntries;
    limits.maxTotalBytes = kMaxBytes;
    const eng::UnzipResult u = eng::unzipToDirectory(zip, staging, limits, isCreativeFile);
    if (!u.ok) return fail("archive refused: " + u.error);
    if (u.files == 0) return fail("the archive holds nothing a creative may hold");
    r.files = u.files;
    r.skipped = u.skipped;
    syncFolder(staging);

    // A rename cannot replace a folder that still holds files, so the old name is freed first.
    eng::Files::removeDirectory(old);
    if (!swapInto(staging, folder, old)) return fail("cannot put " + folder + " in place");
    // Flushes the swap to disk before the replaced folder is deleted.
    syncFolder(root);
    eng::Files::removeDirectory(old);
    eng::Files::removeFile(zip);
    r.ok = true;
    return r;
}

void sweepCreatives(const std::string& root) {
    if (!eng::Files::isDirectory(root)) return;
    for (const std::string& name : eng::Files::listDirectory(root)) {
        const std::string path = root + name;
        if (name.rfind(".staging-", 0) == 0 || name.rfind(".old-", 0) == 0)
            eng::Files::removeDirectory(path);
        else if (endsWith(name, ".zip") && eng::Files::isFile(path))
            eng::Files::removeFile(path);
    }
    eng::Files::sweepStaleTemporaries(root);
}

} // namespace promo
