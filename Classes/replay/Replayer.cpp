/*
 * Drives one recorded attempt through the engine's global director, clock and event dispatcher.
 * start() restores the recorded surroundings, fixes clock and seed, and arranges the call to
 * beginLevel(), which marks the director's frame count as the attempt's frame zero. From then on
 * beforeFrame() compares the frames run since that mark with the frame stamped on each recorded
 * event and dispatches those that are due, so the host has to call it before every step.
 * stateText(), hash() and result() describe the game as it stands when they are called.
 */
#include "replay/Replayer.h"

#include "app/GameApp.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Node.h"
#include "levels/levelLayer.h"
#include "play/levelPlayScene.h"
#include "replay/AttemptStage.h"
#include "replay/PlayState.h"

#include <unistd.h>

namespace replay {
namespace {
constexpr const char* kStartKey = "replayStart";
} // namespace

Replayer::Replayer(Attempt attempt) : attempt_(std::move(attempt)) {}

Replayer::~Replayer() {
    // Without a successful restoreStart() neither the seed source nor the scheduler was touched,
    // so there is nothing to undo.
    if (!prepared_) return;
    levelLayer::setAttemptSeedSource(nullptr);
    // The scheduled start captures this, so it must not outlive the object. instanceIfExists()
    // avoids creating a director during teardown.
    if (eng::Director* d = eng::Director::instanceIfExists()) d->getScheduler()->unscheduleAllForTarget(this);
}

bool Replayer::start(std::string& error) {
    if (!restoreStart(attempt_, error)) return false;
    prepared_ = true;
    eng::Clock::useManual(attempt_.startMillis);
    eng::Director* d = eng::Director::instance();
    d->setAnimationInterval(1.0 / 60.0);
    d->setFrameSize(float(attempt_.width), float(attempt_.height));
    GameApp::applyDesignResolution();
    // The level start replaces whatever runs; a host replaying from launch
    // has nothing running yet.
    if (!d->getRunningScene()) {
        if (eng::Scene* empty = eng::Scene::create()) d->runWithScene(empty);
    }
    const uint32_t seed = attempt_.seed;
    // Captures the seed by value and ignores the argument, so whichever level asks gets the
    // recorded seed.
    levelLayer::setAttemptSeedSource([seed](int) { return seed; });
    switch (attempt_.startPhase) {
    case StartPhase::Idle: beginLevel(); break;
    case StartPhase::Queue: eng::MainThreadQueue::instance().post([this] { beginLevel(); }); break;
    case StartPhase::Scheduler:
        d->getScheduler()->schedule(this, kStartKey, [this](float) { beginLevel(); }, 0, 0, 0);
        break;
    }
    return true;
}

void Replayer::beginLevel() {
    eng::Director* d = eng::Director::instance();
    // Frames are counted from here: a mark of 120 and a director count of 123 give framesRun() 3.
    startFrame_ = d->frameCount();
    started_ = true;
    eng::RefPtr<levelLayer> map(levelLayer::create());
    if (map) map->jumpToLevelN(attempt_.level);
}

int64_t Replayer::framesRun() const {
    // Before the start the mark is still 0, and the subtraction would return the director's whole
    // count.
    if (!started_) return 0;
    return int64_t(eng::Director::instance()->frameCount() - startFrame_);
}

bool Replayer::beforeFrame() {
    if (!prepared_) return false;
    if (!started_) return true; // the start comes in the next frame
    const int64_t k = framesRun();
    // The end is tested before input: with 600 frames, k = 599 still runs and k = 600 stops,
    // leaving events stamped 600 undelivered. The loop below halts at the first event of a later
    // frame, so events must be stored in frame order.
    if (k >= attempt_.frames) return false;
    while (next_ < attempt_.events.size() && attempt_.events[next_].frame <= k) dispatch(attempt_.events[next_++]);
    return true;
}

void Replayer::dispatch(const AttemptEvent& e) {
    eng::Director* d = eng::Director::instance();
    switch (e.kind) {
    case AttemptEvent::TouchBegan: d->getEventDispatcher()->dispatchTouch(eng::TouchPhase::Began, e.id, e.location); break;
    case AttemptEvent::TouchMoved: d->getEventDispatcher()->dispatchTouch(eng::TouchPhase::Moved, e.id, e.location); break;
    case AttemptEvent::TouchEnded: d->getEventDispatcher()->dispatchTouch(eng::TouchPhase::Ended, e.id, e.location); break;
    case AttemptEvent::TouchCancelled:
        d->getEventDispatcher()->dispatchTouch(eng::TouchPhase::Cancelled, e.id, e.location);
        break;
    case AttemptEvent::Background: gameEnterBackground(); break;
    case AttemptEvent::Foreground:
        // The clock jumps to the recorded return time first, so code run by gameEnterForeground()
        // already reads it.
        eng::Clock::useManual(e.millis);
        gameEnterForeground();
        break;
    }
}

std::string Replayer::stateText() const { return playStateText(attempt_.settings); }

std::string Replayer::hash() const { return stateHash(stateText()); }

std::string Replayer::result() const {
    auto* scene = dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
    if (!scene) return std::string();
    // Tested before levelOver, so a level with both flags set counts as a success.
    if (scene->levelWon) return "success";
    if (scene->levelOver) return "failure";
    return std::string();
}

bool loadAttempt(const std::string& path, Attempt& out, std::string& error) {
    // A file name, not a resource name: relative to the working directory.
    std::string full = path;
    char cwd[4096];
    // If getcwd() fails, the path is tried as given.
    if (!path.empty() && path[0] != '/' && ::getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + path;
    bool ok = false;
    const std::string text = eng::Files::instance().readText(full, &ok, Attempt::kMaxFileBytes);
    if (!ok) {
        error = "cannot read " + path;
        return false;
    }
    return Attempt::fromJson(text, out, error);
}

} // namespace replay
