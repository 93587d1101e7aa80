// settings_read FILE TYPE:KEY...
//
// Prints "KEY=VALUE" for each key of the settings store FILE (a
// settings.db), read as TYPE: bool, int, int64, double or string. A key
// that is absent, or holds another type, prints "KEY" and nothing else.
// Exit status 2 on bad arguments, 1 when there is no such file.
//
// The store is read from a copy (with its write-ahead log), so the file is
// never changed, not even when the engine would set a damaged one aside.

#include "engine/base/Files.h"
#include "engine/base/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: settings_read FILE TYPE:KEY...   (TYPE: bool, int, int64, double, string)\n");
    return 2;
}

int print(const eng::Settings& store, int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t colon = arg.find(':');
        if (colon == std::string::npos) return usage();
        const std::string type = arg.substr(0, colon), key = arg.substr(colon + 1);
        // Stored with this type exactly when two different defaults give one answer.
        bool present = false;
        std::string value;
        if (type == "bool") {
            present = store.getBool(key, false) == store.getBool(key, true);
            value = store.getBool(key) ? "true" : "false";
        } else if (type == "int") {
            present = store.getInt(key, 1) == store.getInt(key, 2);
            value = std::to_string(store.getInt(key));
        } else if (type == "int64") {
            present = store.getInt64(key, 1) == store.getInt64(key, 2);
            value = std::to_string(store.getInt64(key));
        } else if (type == "double") {
            present = store.getDouble(key, 1) == store.getDouble(key, 2);
            value = std::to_string(store.getDouble(key));
        } else if (type == "string") {
            present = store.getString(key, "a") == store.getString(key, "b");
            value = store.getString(key);
        } else {
            return usage();
        }
        if (present) std::printf("%s=%s\n", key.c_str(), value.c_str());
        else std::printf("%s\n", key.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string file = std::filesystem::absolute(argv[1]).string();
    if (!eng::Files::isFile(file)) {
        std::fprintf(stderr, "settings_read: no file %s\n", file.c_str());
        return 1;
    }
    char tmpl[] = "/tmp/settings-read-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 1;
    const std::string copy = std::string(dir) + "/settings.db";
    for (const char* suffix : {"", "-wal", "-shm"}) {
        bool ok = false;
        const std::string bytes = eng::Files::instance().readText(file + suffix, &ok);
        if (ok) eng::Files::writeFile(copy + suffix, bytes);
    }
    int status = 0;
    {
        eng::Settings store(copy);
        status = print(store, argc, argv);
    }
    eng::Files::removeDirectory(dir);
    return status;
}
