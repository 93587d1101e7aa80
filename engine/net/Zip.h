#pragma once
// Zip-archive extraction into a directory.
//
// The archive is refused whole (nothing is written) when any entry has an
// absolute path, a ".." component, is a symbolic link, or when the entry count
// or the total unpacked size exceeds the limits. Each file is written to a
// temporary name and renamed into place. Any thread; one archive per call.

#include <cstdint>
#include <functional>
#include <string>

namespace eng {

struct UnzipLimits {
    uint64_t maxTotalBytes = 64ull << 20;
    uint64_t maxEntries = 4096; // entries of the archive, kept or not
};

struct UnzipResult {
    bool ok = false;
    std::string error;
    uint64_t files = 0;
    uint64_t bytes = 0;
    uint64_t skipped = 0; // files left out by `keep`
};

// `keep`, when given, says which files (by their path in the archive) are
// written; the others are left out (after the checks above, which every entry
// must pass). Only the sizes of kept files count against the size limit.
UnzipResult unzipToDirectory(const std::string& archivePath, const std::string& targetDir,
                             const UnzipLimits& limits = {},
                             const std::function<bool(const std::string& name)>& keep = {});

} // namespace eng
