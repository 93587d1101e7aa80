#include "DesktopHost.h"

#include "ads/AdUtils.h"
#include "ads/sim/SimAdNetwork.h"
#include "analytics/UserBehaviorCollect.h"
#include "app/GameApp.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "engine/render/Texture.h"
#include "promo/InterInstance.h"
#include "promo/LoadccbInstance.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace desktop {

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/blockpuzzle";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/share/blockpuzzle";
    return "/tmp/blockpuzzle";
}

bool parseOptions(int argc, char** argv, Options& a, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return !out.empty();
        };
        auto number = [&](int& out, long lo, long hi) {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || n < lo || n > hi) return false;
            out = int(n);
            return true;
        };
        bool ok = true;
        if (k == "--frames") ok = number(a.frames, 1, 100000000);
        else if (k == "--screenshot") ok = value(a.screenshot);
        else if (k == "--headless") a.headless = true;
        else if (k == "--stats") a.stats = true;
        else if (k == "--data") ok = value(a.dataDir);
        else if (k == "--resources") ok = value(a.resources);
        else if (k == "--width") ok = number(a.width, 64, 8192);
        else if (k == "--height") ok = number(a.height, 64, 8192);
        else ok = false;
        if (!ok) {
            error = "bad argument '" + k + "'";
            return false;
        }
    }
    return true;
}

DesktopHost::DesktopHost() = default;

DesktopHost::~DesktopHost() { stop(); }

bool DesktopHost::start(const Options& o) {
    ENG_ASSERT(!started_, "DesktopHost::start runs once");
    if (started_) return false;
    eng::Files& files = eng::Files::instance();
    if (!eng::Files::isDirectory(o.resources)) {
        eng::logError("desktop host: no resource folder at '%s' (see --resources)", o.resources.c_str());
        return false;
    }
    writable_ = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    if (!eng::Files::createDirectories(writable_)) {
        eng::logError("desktop host: cannot create the data directory %s", writable_.c_str());
        return false;
    }
    files.setWritablePath(writable_);
    writable_ = files.writablePath();
    // The package root, as a phone app's assets folder: the game appends its
    // resource folders beneath it.
    files.setSearchPaths({o.resources});

    services_ = std::make_unique<HostServices>(writable_, o.echoAnalytics);
    ads_ = std::make_unique<SimAdNetwork>(o.adSeed);

    eng::Director* director = eng::Director::instance();
    if (o.headless) director->setFrameSize(float(o.width), float(o.height));
    started_ = true;
    gameLaunch();
    return true;
}

void DesktopHost::frame(float dt) { gameFrame(dt); }

void DesktopHost::background() {
    if (!started_ || background_) return;
    background_ = true;
    gameEnterBackground();
}

void DesktopHost::foreground() {
    if (!started_ || !background_) return;
    background_ = false;
    gameEnterForeground();
}

void DesktopHost::runHeadless(int frames, bool realTime) {
    using clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    auto due = clock::now();
    for (int i = 0; i < frames; ++i) {
        frame(1.0f / 60.0f);
        if (!realTime) continue;
        due += step;
        std::this_thread::sleep_until(due);
    }
}

void DesktopHost::stop() {
    if (!started_) return;
    started_ = false;
    // The ad layer first: its front-ends and adapters cancel their timers
    // and may still call the (simulated) host while they go.
    AdUtils::release();
    InterInstance::clearInstance();
    ads_.reset(); // before the director: its deliveries are scheduler callbacks
    eng::HttpClient::shutdown();
    eng::TextureCache::instance().waitForLoader();
    eng::Director::release();
    eng::Audio::setBackend(nullptr);
    eng::MainThreadQueue::instance().clear();
    LoadccbInstance::release();
    services_.reset();
    GameApp::release();
    eng::Settings::release();
}

} // namespace desktop
