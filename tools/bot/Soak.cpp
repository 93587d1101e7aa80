/*
 * Drives the game host frame by frame with a bot at the controls, and samples process and engine
 * figures as levels finish. start() has to come first: it launches the host and registers the
 * callback that raises levels_ and wins_, the one place they change. run() then repeats bot touch,
 * host frame, frame count, and watches levels_ to decide when to report, finish or give up. stop()
 * shuts the host down.
 */
#include "Soak.h"

#include "engine/actions/Action.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/ProcessStatus.h"
#include "engine/scene/Node.h"
#include "replay/AttemptRecorder.h"

#include <cstdio>
#include <string>
#include <typeinfo>

namespace bot {
namespace {

// Counts the node itself plus its whole subtree, by recursion; null gives 0, which is what
// figures() shows when there is no running scene.
size_t countNodes(const eng::Node* n) {
    if (!n) return 0;
    size_t k = 1;
    for (const eng::Node* c : n->getChildren()) k += countNodes(c);
    return k;
}

} // namespace

std::string SoakFigures::toJson() const {
    char buf[256];
    // Fits whole: 93 fixed characters plus at most 142 for the eight numbers with a 64-bit long
    // stay under the 256 of buf.
    std::snprintf(buf, sizeof buf,
                  "{\"levels\":%d,\"wins\":%d,\"frames\":%lld,\"rssKb\":%ld,\"peakKb\":%ld,\"schedulerEntries\":%zu,"
                  "\"actions\":%zu,\"sceneNodes\":%zu}",
                  levels, wins, (long long)frames, rssKb, peakKb, schedulerEntries, runningActions, sceneNodes);
    return buf;
}

bool Soak::start(const std::string& resources, const std::string& dataDir) {
    desktop::Options o;
    o.resources = resources;
    o.dataDir = dataDir;
    o.headless = true;
    o.echoAnalytics = false;
    if (!host_.start(o)) return false;
    // The host keeps its newest attempt files; the soak counts the levels.
    const std::string dir = host_.attemptsDir();
    host_.recordAttempts([this, dir](const replay::Attempt& a) {
        replay::saveAttempt(dir, a, 8);
        ++levels_;
        wins_ += a.result == "success";
    });
    return true;
}

SoakFigures Soak::figures() const {
    SoakFigures f;
    f.levels = levels_;
    f.wins = wins_;
    f.frames = frames_;
    f.rssKb = eng::processStatusKb("VmRSS");
    f.peakKb = eng::processStatusKb("VmHWM");
    eng::Director* d = eng::Director::instance();
    f.schedulerEntries = d->getScheduler()->entryCount();
    f.runningActions = d->getActionManager()->totalActions();
    f.sceneNodes = countNodes(d->getRunningScene());
    return f;
}

bool Soak::run(int levels, int every, const std::function<void(const SoakFigures&)>& report) {
    PlayerBot::Options options;
    options.nextAfterSuccess = true;
    options.retryAfterFailure = true;
    options.playFromMenus = true;
    desktop::DesktopHost& host = host_;
    PlayerBot player([&host](eng::TouchPhase p, int id, const eng::Vec2& at) { host.touch(p, id, at); }, options);
    int reported = levels_;
    int64_t lastProgress = frames_;
    int lastLevels = levels_;
    while (levels_ < levels) {
        player.beforeFrame();
        host_.frame(1.0f / 60.0f);
        ++frames_;
        if (levels_ != lastLevels) {
            lastLevels = levels_;
            lastProgress = frames_;
        }
        // With steps of 1/60 s the limit of 72000 frames is 20 simulated minutes; a finished level
        // restarts the count.
        if (frames_ - lastProgress > kStuckFrames) {
            eng::Scene* running = eng::Director::instance()->getRunningScene();
            std::fprintf(stderr, "soak: no level ended for %lld frames; on %s, paused %d\n", (long long)kStuckFrames,
                         running ? typeid(*running).name() : "no scene", int(eng::Director::instance()->isPaused()));
            return false;
        }
        // Compares a difference, not a remainder, so a report is not missed if levels_ moves by
        // more than one; every <= 0 leaves just the final report.
        if (every > 0 && levels_ - reported >= every) {
            reported = levels_;
            report(figures());
        }
    }
    report(figures());
    return true;
}

void Soak::stop() { host_.stop(); }

} // namespace bot
