/*
 * Follows play from outside and turns it into Attempts. The constructor hooks onLevelStart into
 * the level loader, so a level start closes any open attempt, snapshots the game and opens a new
 * one. Input then passes through record, which stamps it with its frame, and frameEnded watches
 * the play scene until close fills in the result and hands the attempt to the callback. While
 * open_ is false, input is not recorded and frames are not judged. saveAttempt stands apart and
 * writes an attempt to disk.
 */
#include "replay/AttemptRecorder.h"

#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "levels/levelLayer.h"
#include "play/levelPlayScene.h"
#include "replay/AttemptStage.h"
#include "replay/PlayState.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <random>

namespace replay {

AttemptRecorder::AttemptRecorder(Closed onClosed) : onClosed_(std::move(onClosed)) {
    levelLayer::setAttemptSeedSource([this](int level) { return onLevelStart(level); });
}

AttemptRecorder::~AttemptRecorder() { levelLayer::setAttemptSeedSource(nullptr); }

// Frames since the attempt opened: with a start at frame count 500, input at 503 gets frame 3.
// Without a Director the answer is 0.
int64_t AttemptRecorder::frameIndex() const {
    eng::Director* d = eng::Director::instanceIfExists();
    return d ? int64_t(d->frameCount() - startFrame_) : 0;
}

uint32_t AttemptRecorder::onLevelStart(int level) {
    // Has to come before attempt_ is replaced: close still needs the old attempt's settings and
    // startFrame_.
    if (open_) close("left");
    attempt_ = Attempt();
    attempt_.level = level;
    attempt_.seed = seeds_ ? seeds_(level) : std::random_device{}();
    eng::Director* d = eng::Director::instance();
    attempt_.width = int(d->getFrameSize().width);
    attempt_.height = int(d->getFrameSize().height);
    // A replay starts its clock on a whole millisecond; so does the attempt.
    if (eng::Clock::isManual()) eng::Clock::useManual(eng::Clock::nowMillis());
    attempt_.startMillis = eng::Clock::nowMillis();
    switch (d->phase()) {
    case eng::Director::Phase::Queue: attempt_.startPhase = StartPhase::Queue; break;
    case eng::Director::Phase::Scheduler: attempt_.startPhase = StartPhase::Scheduler; break;
    // Work started by an action or between frames first runs in the next
    // frame alike.
    default: attempt_.startPhase = StartPhase::Idle; break;
    }
    // Looks the entry up by attempt_.level, which must be set by now.
    captureStart(attempt_);
    startFrame_ = d->frameCount();
    open_ = true;
    sceneSeen_ = false;
    scene_ = eng::Weak<levelPlayScene>();
    return attempt_.seed;
}

void AttemptRecorder::record(AttemptEvent e) {
    if (!open_) return;
    e.frame = frameIndex();
    attempt_.events.push_back(e);
}

void AttemptRecorder::touch(eng::TouchPhase phase, int id, const eng::Vec2& location) {
    AttemptEvent e;
    switch (phase) {
    case eng::TouchPhase::Began: e.kind = AttemptEvent::TouchBegan; break;
    case eng::TouchPhase::Moved: e.kind = AttemptEvent::TouchMoved; break;
    case eng::TouchPhase::Ended: e.kind = AttemptEvent::TouchEnded; break;
    case eng::TouchPhase::Cancelled: e.kind = AttemptEvent::TouchCancelled; break;
    }
    e.id = id;
    e.location = location;
    // Recorded before dispatch in case the touch itself starts a level: it then belongs to the
    // attempt it ends, not to the one it opens.
    record(e);
    eng::Director::instance()->getEventDispatcher()->dispatchTouch(phase, id, location);
}

void AttemptRecorder::background() {
    AttemptEvent e;
    e.kind = AttemptEvent::Background;
    record(e);
}

void AttemptRecorder::foreground(int64_t millis) {
    AttemptEvent e;
    e.kind = AttemptEvent::Foreground;
    e.millis = millis;
    record(e);
}

void AttemptRecorder::frameEnded() {
    if (!open_) return;
    eng::Scene* running = eng::Director::instance()->getRunningScene();
    if (!sceneSeen_) {
        // The start builds its play scene at once; without one (a layout
        // missing) there is nothing to record.
        auto* play = dynamic_cast<levelPlayScene*>(running);
        if (!play) {
            open_ = false;
            return;
        }
        scene_ = eng::Weak<levelPlayScene>(play);
        sceneSeen_ = true;
    }
    levelPlayScene* scene = scene_.get();
    // The scene being gone or replaced is tested first, so a win or loss counts only while its
    // play scene is still running; a win goes before a loss.
    if (!scene || scene != running) close("left");
    else if (scene->levelWon) close("success");
    else if (scene->levelOver) close("failure");
}

void AttemptRecorder::finish() {
    if (open_) close("open");
}

void AttemptRecorder::close(const char* result) {
    // Cleared first, so the callback sees recording() as false. The hash below reads the live
    // game, so the state must still stand when close is called.
    open_ = false;
    attempt_.frames = frameIndex();
    attempt_.result = result;
    attempt_.hash = stateHash(playStateText(attempt_.settings));
    if (onClosed_) onClosed_(attempt_);
}

bool saveAttempt(const std::string& dir, const Attempt& attempt, int keep) {
    if (!eng::Files::createDirectories(dir)) {
        eng::logError("attempts: cannot create %s", dir.c_str());
        return false;
    }
    // An empty dir stays empty instead of turning into "/", the root.
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    char name[96];
    // The start time is padded to 13 digits so that sorting by name sorts by time: start 5000 at
    // level 7 gives attempt-0000000005000-L007.json.
    std::snprintf(name, sizeof name, "attempt-%013" PRId64 "-L%03d.json", attempt.startMillis, attempt.level);
    if (!eng::Files::writeFileAtomic(base + name, attempt.toJson())) {
        eng::logError("attempts: cannot write %s%s", base.c_str(), name);
        return false;
    }
    std::vector<std::string> files;
    for (const std::string& f : eng::Files::listDirectory(dir))
        if (f.rfind("attempt-", 0) == 0 && f.size() > 5 && f.compare(f.size() - 5, 5, ".json") == 0) files.push_back(f);
    std::sort(files.begin(), files.end());
    // With 5 files and keep 3, i takes 0 and 1 and the two oldest go. A keep below 1 counts as 1.
    for (size_t i = 0; i + size_t(std::max(keep, 1)) < files.size(); ++i) eng::Files::removeFile(base + files[i]);
    return true;
}

} // namespace replay
