#include "promo/CreativeFiles.h"

#include "engine/base/Files.h"
#include "engine/net/Zip.h"

#include <cerrno>
#include <cstdlib>

namespace promo {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

int64_t parseDecimal(const std::string& text) {
    if (text.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return 0;
    return static_cast<int64_t>(v);
}

bool isReservedWritableName(const std::string& name) {
    static const char* const kReserved[] = {"levelData.json", "buildconfig.txt"};
    for (const char* r : kReserved)
        if (name == r) return true;
    // "settings.db" and its -wal / -shm / -journal companions.
    if (name.rfind("settings.db", 0) == 0) return true;
    // Our own staging folders.
    return name.rfind(".vuUnpack", 0) == 0;
}

bool unpackCreativeArchive(const std::string& archive, const std::string& targetDir, int slot,
                           std::string* error) {
    const std::string staging = targetDir + ".vuUnpack" + std::to_string(slot) + "/";
    eng::Files::removeDirectory(staging);
    if (!eng::Files::createDirectories(staging)) {
        if (error) *error = "cannot create " + staging;
        return false;
    }
    const eng::UnzipResult r = eng::unzipToDirectory(archive, staging);
    if (!r.ok) {
        // eng::unzipToDirectory has logged why.
        if (error) error->clear();
        eng::Files::removeDirectory(staging);
        return false;
    }

    const std::vector<std::string> entries = eng::Files::listDirectory(staging);
    for (const std::string& name : entries) {
        if (isReservedWritableName(name)) {
            if (error) *error = "archive would replace " + name;
            eng::Files::removeDirectory(staging);
            return false;
        }
    }
    bool ok = true;
    for (const std::string& name : entries) {
        const std::string to = targetDir + name;
        // A newer copy of a creative replaces the old one, whatever its type.
        if (eng::Files::isDirectory(to))
            eng::Files::removeDirectory(to);
        else if (eng::Files::isDirectory(staging + name) && eng::Files::isFile(to))
            eng::Files::removeFile(to);
        if (!eng::Files::renameFile(staging + name, to)) {
            if (error) *error = "cannot move " + name + " into place";
            ok = false;
        }
    }
    eng::Files::removeDirectory(staging);
    return ok;
}

} // namespace promo
