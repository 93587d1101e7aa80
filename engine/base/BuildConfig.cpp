/*
 * Resolves a named build setting from, in order, the environment, a text file in the writable
 * directory and a compiled-in default. buildSetting() accepts just the names in kSettings, and
 * asks the first two sources only when overrides are compiled in. No value is cached here: each
 * call that finds nothing in the environment goes to the file again. A file that cannot be read is
 * reported through refused() and the default applies.
 */
#include "engine/base/BuildConfig.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

// The defaults come from the CMake cache (engine/net/module.cmake); a build
// without them still points at the development server.
#ifndef GAME_DEFAULT_LEVEL_SERVER_URL
#define GAME_DEFAULT_LEVEL_SERVER_URL "http://127.0.0.1:8765/"
#endif
#ifndef GAME_DEFAULT_SWITCH_BASE_URL
#define GAME_DEFAULT_SWITCH_BASE_URL "http://127.0.0.1:8765/"
#endif
#ifndef GAME_DEFAULT_REPORT_URL
#define GAME_DEFAULT_REPORT_URL "http://127.0.0.1:8765/"
#endif
#ifndef GAME_DEFAULT_CRASH_APP_ID
#define GAME_DEFAULT_CRASH_APP_ID "dev-crash-app-id"
#endif

namespace eng {

namespace {

struct Known {
    const char* name;
    const char* fallback;
    bool isBaseUrl; // callers append paths, so it must end with '/'
};

const Known kSettings[] = {
    {"GAME_LEVEL_SERVER_URL", GAME_DEFAULT_LEVEL_SERVER_URL, true},
    {"GAME_SWITCH_BASE_URL", GAME_DEFAULT_SWITCH_BASE_URL, true},
    {"GAME_REPORT_URL", GAME_DEFAULT_REPORT_URL, true},
    {"GAME_CRASH_APP_ID", GAME_DEFAULT_CRASH_APP_ID, false},
};

// Strips blanks and line ends from both sides, so lines ending in "\r\n" parse like those ending
// in "\n"; an all-blank string gives an empty one.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

constexpr size_t kMaxFileBytes = 64 * 1024;

// One log line for a file that is not read (too large, unreadable), however
// often settings are asked for: again only once the file changes.
void refused(const std::string& path) {
    static std::mutex mutex;
    static std::string logged;
    struct stat st {};
    // Size and modification time identify the file's state, for example "70000/12.5" for 70000
    // bytes changed at 12 s and 5 ns; an equal stamp means this state was already logged.
    const std::string stamp = ::stat(path.c_str(), &st) == 0
                                  ? std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) + "." +
                                        std::to_string(st.st_mtim.tv_nsec)
                                  : std::string();
    std::lock_guard<std::mutex> lock(mutex);
    if (stamp == logged) return;
    logged = stamp;
    logError("build settings: %s is not read (unreadable or over %zu bytes); the build's own settings apply",
             path.c_str(), kMaxFileBytes);
}

// "NAME=value" lines of buildconfig.txt; blank lines and '#' comments are
// skipped. The last line naming a setting wins.
bool fromFile(const std::string& name, std::string& out) {
    const std::string& dir = Files::instance().writablePath();
    if (dir.empty()) return false;
    std::string path = dir + (dir.back() == '/' ? "" : "/") + "buildconfig.txt";
    if (!Files::isFile(path)) return false;
    bool ok = false;
    std::string text = Files::instance().readText(path, &ok, kMaxFileBytes);
    if (!ok) {
        refused(path);
        return false;
    }
    bool found = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline runs to the end of the text; pos then lands past size()
        // and ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        // The split is at the first '=', so "NAME = a=b" yields the value "a=b".
        if (eq == std::string::npos || trim(line.substr(0, eq)) != name) continue;
        std::string value = trim(line.substr(eq + 1));
        // A line with nothing after '=' does not count, so a value from an earlier line stays in
        // place.
        if (value.empty()) continue;
        out = value;
        found = true;
    }
    return found;
}

} // namespace

bool buildSettingOverridesEnabled() {
#if defined(GAME_SETTING_OVERRIDES) && GAME_SETTING_OVERRIDES
    return true;
#else
    return false;
#endif
}

std::string buildSetting(const std::string& name) {
    const Known* known = nullptr;
    for (const Known& k : kSettings)
        if (name == k.name) known = &k;
    ENG_ASSERT(known, "unknown build setting");
    if (!known) return {};

    std::string value;
    if (buildSettingOverridesEnabled()) {
        const char* env = std::getenv(known->name);
        if (env && *env) value = trim(env);
        // A variable that is unset, empty or only blanks counts as absent and lets the file
        // answer.
        if (value.empty()) fromFile(name, value);
    }
    if (value.empty()) value = known->fallback;
    // Done last so that it covers whichever source won: "host/api" becomes "host/api/", while the
    // app id is left as it is.
    if (known->isBaseUrl && !value.empty() && value.back() != '/') value += '/';
    return value;
}

} // namespace eng
