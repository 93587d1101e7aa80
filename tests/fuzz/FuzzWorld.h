#pragma once
// The process-wide sandbox of the fuzz drivers (FuzzTargets.cpp and the
// drivers added beside it): resource and writable folders under a temporary
// directory (in memory when /dev/shm exists, so the atomic writes' flushes
// cost nothing), a fresh settings store per input, a quiet log, a level
// server on 127.0.0.1 and helpers to build inputs.

#include "FuzzTargets.h"

#include "engine/audio/Audio.h"
#include "engine/base/Background.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "engine/render/Texture.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/SpriteFrame.h"

#include "support/CannedServer.h"
#include <zip.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fuzz {

namespace detail {
void fail(const std::string& what);
}

// Whether checks of promises known to be broken are on (see FUZZ_EXPECT_KNOWN).
bool knownIssueChecks();

// Reports a broken promise and goes on (the handler decides whether to stop).
#define FUZZ_EXPECT(cond, what)                                                \
    do {                                                                       \
        if (!(cond)) ::fuzz::detail::fail(std::string(what) + " (" #cond ")"); \
    } while (0)

// A promise the game is expected to keep but does not yet, reported to its
// owner: checked only by the known-failures test and when the environment
// sets FUZZ_KNOWN_ISSUES=1, so CI stays green until the fix lands.
#define FUZZ_EXPECT_KNOWN(cond, what)                  \
    do {                                               \
        if (::fuzz::knownIssueChecks()) FUZZ_EXPECT(cond, what); \
    } while (0)

// The level server of the reply driver: every path, connections kept open
// (the driver sends hundreds of requests).
class LevelServer : public test::CannedServer {
public:
    LevelServer() : CannedServer("", 200, "", /*closeEachConnection=*/false) {}
};

struct World {
    std::string root, res, writable;

    World() {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/game-fuzz-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        root = ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string("/tmp/game-fuzz-") + std::to_string(::getpid());
        res = root + "/res/";
        writable = root + "/writable/";
        eng::Files::createDirectories(res);
        eng::Files& f = eng::Files::instance();
        f.setWritablePath(writable);
        // The sandbox first, then the shipped resources, so the pictures,
        // fonts and textures that layouts, sheets and particles name exist.
        std::vector<std::string> paths = {res, writable};
#ifdef GAME_SOURCE_DIR
        const std::string shipped = std::string(GAME_SOURCE_DIR) + "/Resources";
        paths.push_back(shipped);
        for (const char* sub : {"res", "fonts", "image", "imageplist", "VuRes"}) paths.push_back(shipped + "/" + sub);
#endif
        f.setSearchPaths(paths);
        eng::Settings::release();
        eng::Audio::setBackend(nullptr);
        // Broken inputs log a line each; thousands of them would only slow the run.
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
        // The engine's caches come to exist before the world, so they are
        // still there when it empties them at exit (the font cache holds
        // plain references: left alone it would show as leaked).
        eng::BMFont::clearCache();
        eng::SpriteFrameCache::instance();
        eng::TextureCache::instance();
    }
    ~World() {
        eng::BMFont::clearCache();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::HttpClient::shutdown();
        server_.reset();
        eng::Settings::release();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // A store without any key, and no sound or host call recorded.
    void resetSettings() {
        eng::Settings::instance().clear();
        if (eng::SilentAudioBackend* s = eng::Audio::silent()) s->calls.clear();
    }
    void writeResource(const std::string& name, const std::string& data) { eng::Files::writeFile(res + name, data); }
    void writeWritable(const std::string& name, const std::string& data) { eng::Files::writeFile(writable + name, data); }
    // An empty folder of its own (ends with '/').
    std::string freshScratch() {
        const std::string dir = root + "/scratch/";
        eng::Files::removeDirectory(dir);
        eng::Files::createDirectories(dir);
        return dir;
    }

    LevelServer& levelServer() {
        if (!server_) server_ = std::make_unique<LevelServer>();
        return *server_;
    }
    // Runs fn with GAME_LEVEL_SERVER_URL pointing at the level server.
    void withLevelServerUrl(const std::function<void()>& fn) {
        ::setenv("GAME_LEVEL_SERVER_URL", levelServer().baseUrl().c_str(), 1);
        fn();
        ::unsetenv("GAME_LEVEL_SERVER_URL");
    }
    // Runs main-thread work until done() holds; false after 10 s of real
    // time (the server is real, so replies take real time).
    bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (eng::MainThreadQueue::instance().drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }

    // Runs main-thread work until the background worker and the main-thread
    // queue are both idle; false after 10 s of real time.
    bool settleWorker() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const bool busy = eng::Background::pending() > 0;
            if (eng::MainThreadQueue::instance().drain() == 0 && !busy) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            // A short sleep, not a spin: parallel fuzzing runs need the cores.
            if (busy) std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

private:
    std::unique_ptr<LevelServer> server_;
};

World& world();

// A zip archive of (name, content) entries; names ending in '/' are folders.
inline std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = false) {
    std::string out;
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!mem) return out;
    zip_source_keep(mem);
    zip_t* z = zip_open_from_source(mem, ZIP_TRUNCATE, &ze);
    if (!z) {
        zip_source_free(mem);
        return out;
    }
    for (const auto& [name, data] : entries) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        void* copy = data.empty() ? nullptr : std::malloc(data.size());
        if (copy) std::copy(data.begin(), data.end(), static_cast<char*>(copy));
        zip_source_t* src = zip_source_buffer(z, copy, data.size(), copy ? 1 : 0);
        zip_int64_t idx = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            zip_source_free(src);
            continue;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        zip_source_free(mem);
        return out;
    }
    if (zip_source_open(mem) == 0) {
        zip_source_seek(mem, 0, SEEK_END);
        const zip_int64_t len = zip_source_tell(mem);
        zip_source_seek(mem, 0, SEEK_SET);
        if (len > 0) {
            out.resize(static_cast<size_t>(len));
            zip_source_read(mem, out.data(), static_cast<zip_uint64_t>(len));
        }
        zip_source_close(mem);
    }
    zip_source_free(mem);
    return out;
}

} // namespace fuzz
