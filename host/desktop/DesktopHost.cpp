#include "DesktopHost.h"

#include "ads/AdUtils.h"
#include "ads/sim/SimAdNetwork.h"
#include "app/GameApp.h"
#include "engine/audio/Audio.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "promo/InterInstance.h"
#include "replay/AttemptRecorder.h"
#include "replay/Replayer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace desktop {
namespace {

// glibc serves a large block from the heap instead of its own mapping once
// a mapped block of that size has been freed (its threshold rises with each
// one, up to 32 MB), and a heap keeps what is freed in its middle. Decoded
// pictures are such blocks, freed as soon as the GPU has them: with the
// rising threshold their memory stayed resident, about 20 MB of the desktop
// game's peak. A fixed threshold keeps every block of 128 kB or more in a
// mapping of its own, given back when freed.
void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

int64_t systemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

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
        else if (k == "--replay") ok = value(a.replay);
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

bool DesktopHost::prepareFiles(const Options& o, const std::string& dataDir) {
    eng::Files& files = eng::Files::instance();
    if (!eng::Files::isDirectory(o.resources)) {
        eng::logError("desktop host: no resource folder at '%s' (see --resources)", o.resources.c_str());
        return false;
    }
    if (!eng::Files::createDirectories(dataDir)) {
        eng::logError("desktop host: cannot create the data directory %s", dataDir.c_str());
        return false;
    }
    files.setWritablePath(dataDir);
    writable_ = files.writablePath();
    // The package root, as a phone app's assets folder: the game appends its
    // resource folders beneath it.
    files.setSearchPaths({o.resources});
    // The game's clock moves with its frames (fixed steps of 1/60 s), so
    // that what happens in a frame depends only on its number and its input
    // and a recorded attempt replays exactly; foreground() sets it to the
    // time of day again after the time spent away. A clock a test set is
    // left alone.
    if (!eng::Clock::isManual()) {
        eng::Clock::useManual(systemMillis());
        ownsClock_ = true;
    }
    return true;
}

bool DesktopHost::start(const Options& o) {
    ENG_ASSERT(!started_, "DesktopHost::start runs once");
    if (started_) return false;
    if (!prepareFiles(o, o.dataDir.empty() ? defaultDataDir() : o.dataDir)) return false;
    returnLargeBlocksWhenFreed();

    services_ = std::make_unique<HostServices>(writable_, o.echoAnalytics);
    ads_ = std::make_unique<SimAdNetwork>(o.adSeed);
    if (o.keepAttempts > 0) {
        const int keep = o.keepAttempts;
        const std::string dir = attemptsDir();
        recordAttempts([dir, keep](const replay::Attempt& a) { replay::saveAttempt(dir, a, keep); });
    }

    eng::Director* director = eng::Director::instance();
    if (o.headless) director->setFrameSize(float(o.width), float(o.height));
    started_ = true;
    gameLaunch();
    return true;
}

bool DesktopHost::startBare(const Options& o, const std::string& dataDir) {
    ENG_ASSERT(!started_, "DesktopHost: one start per host");
    if (started_ || !prepareFiles(o, dataDir)) return false;
    services_ = std::make_unique<HostServices>(writable_, o.echoAnalytics);
    GameApp::appendSearchPaths();
    eng::Director* director = eng::Director::instance();
    director->setAnimationInterval(1.0 / 60.0);
    director->setFrameSize(float(o.width), float(o.height));
    GameApp::applyDesignResolution();
    started_ = true;
    return true;
}

bool DesktopHost::startReplay(const Options& o, std::string& error) {
    replay::Attempt attempt;
    if (!replay::loadAttempt(o.replay, attempt, error)) return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/blockpuzzle-replay-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a directory for the replay";
        return false;
    }
    scratch_ = pattern;
    Options quiet = o;
    quiet.echoAnalytics = false;
    if (!startBare(quiet, scratch_)) {
        error = "cannot set up the replay's files";
        return false;
    }
    replayer_ = std::make_unique<replay::Replayer>(std::move(attempt));
    return replayer_->start(error);
}

void DesktopHost::recordAttempts(std::function<void(const replay::Attempt&)> onClosed) {
    recorder_.reset(); // one recorder owns the seed source at a time
    recorder_ = std::make_unique<replay::AttemptRecorder>(std::move(onClosed));
}

int64_t DesktopHost::runReplay() {
    if (!replayer_) return 0;
    while (replayer_->beforeFrame()) frame(1.0f / 60.0f);
    return replayer_->framesRun();
}

void DesktopHost::frame(float dt) {
    showCard_.update(ads_.get());
    gameFrame(dt);
    if (recorder_) recorder_->frameEnded();
}

void DesktopHost::touch(eng::TouchPhase phase, int id, const eng::Vec2& location) {
    if (replayer_) return; // a replay plays its own input
    if (recorder_) recorder_->touch(phase, id, location);
    else eng::Director::instance()->getEventDispatcher()->dispatchTouch(phase, id, location);
}

void DesktopHost::background() {
    if (!started_ || background_ || replayer_) return;
    background_ = true;
    if (recorder_) recorder_->background();
    gameEnterBackground();
}

void DesktopHost::foreground() {
    if (!started_ || !background_ || replayer_) return;
    background_ = false;
    if (ownsClock_) eng::Clock::useManual(systemMillis());
    if (recorder_) recorder_->foreground(eng::Clock::nowMillis());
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
    // An attempt in progress is kept as it stands.
    if (recorder_) recorder_->finish();
    recorder_.reset();
    replayer_.reset();
    // The ad layer first: its front-ends and adapters cancel their timers
    // and may still call the (simulated) host while they go. Then the
    // simulated networks, before the director: their deliveries are
    // scheduler callbacks. The rest is the game's own order.
    AdUtils::release();
    InterInstance::clearInstance();
    showCard_.update(nullptr); // the card leaves with the networks
    ads_.reset();
    GameApp::shutdown();
    eng::Audio::setBackend(nullptr);
    services_.reset();
    if (ownsClock_) eng::Clock::useSystem();
    ownsClock_ = false;
    if (!scratch_.empty()) eng::Files::removeDirectory(scratch_);
    scratch_.clear();
}

} // namespace desktop
