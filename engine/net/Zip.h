#pragma once
// Zip-archive extraction into a directory.
//
// The archive is refused whole (nothing is written) when any entry has an
// absolute path, a ".." component, is a symbolic link, or when the entry count
// or the total unpacked size exceeds the limits. Each file is written to a
// temporary name and renamed into place.

#include <cstdint>
#include <string>

namespace eng {

struct UnzipLimits {
    uint64_t maxTotalBytes = 64ull << 20;
    uint64_t maxEntries = 4096;
};

struct UnzipResult {
    bool ok = false;
    std::string error;
    uint64_t files = 0;
    uint64_t bytes = 0;
};

UnzipResult unzipToDirectory(const std::string& archivePath, const std::string& targetDir,
                             const UnzipLimits& limits = {});

} // namespace eng
