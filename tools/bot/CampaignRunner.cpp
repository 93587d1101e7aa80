/*
 * Runs single attempts from a prepared state to a result. start() brings up the host and registers
 * a callback that fills outcome_ and sets closed_ when an attempt is recorded. play() resets
 * settings and game state, starts the level through the map, and steps bot and host frame by frame
 * until closed_ or the frame cap. It then adds the counts that only the bot knows. start() must
 * succeed before play(), and stop() ends the run.
 */
#include "CampaignRunner.h"

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Settings.h"
#include "levels/GameState.h"
#include "levels/levelLayer.h"
#include "play/levelPlayLead.h"
#include "replay/AttemptRecorder.h"
#include "replay/AttemptStage.h"

#include <cstdio>

namespace bot {

std::string Outcome::toJson() const {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"level\":%d,\"seed\":%u,\"board\":%d,\"goal\":%d,\"bosses\":%d,\"result\":\"%s\",\"moves\":%d,"
                  "\"frames\":%lld,\"spins\":%d,\"refused\":%d,\"scoreLeft\":%d,\"tasks\":[[%d,%d],[%d,%d]],"
                  "\"bossLeft\":%d,\"freeCells\":%d,\"hash\":\"%s\"}",
                  level, seed, boardSize, missionType, bosses, result.c_str(), moves, (long long)frames, spins,
                  refused, left.scoreLeft, left.taskKind[0], left.taskLeft[0], left.taskKind[1], left.taskLeft[1],
                  left.bossLeft, freeCells,
                  hash.c_str());
    return buf;
}

uint32_t attemptSeed(uint32_t base, int level, int k) {
    // splitmix64 of the three numbers: attempts are independent of each
    // other and of how a run is split between processes.
    uint64_t z = (uint64_t(base) << 32) ^ (uint64_t(uint32_t(level)) << 12) ^ uint64_t(uint32_t(k));
    // Base fills the high half, level starts at bit 12 and k sits below it, so inputs stay
    // distinct for k under 4096 and levels under 2^20: base 0, level 3, k 5 gives 12293. Changing
    // any constant changes every seed.
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return uint32_t(z ^ (z >> 31));
}

void settingsForLevel(int level) {
    eng::Settings& s = eng::Settings::instance();
    // Clearing first keeps an earlier attempt's progress from leaking into this one.
    s.clear();
    s.setBool("isOpened", true);
    s.setInt("levelBest", level);
    s.setInt("nowLevel", level);
    s.setInt("coinNum", 0);
    // The guidance comes with the first level; the first wheel offer after it.
    s.setInt(levelPlayLead::kStepKey, level == 1 ? 0 : levelPlayLead::kDone);
    s.setBool(levelPlayLead::kOfferedKey, level > 1);
}

bool CampaignRunner::start(const std::string& resources, const std::string& dataDir, int width, int height) {
    // A fixed day: a run records the same attempts (and attempt files)
    // every time.
    if (!eng::Clock::isManual()) {
        // stop() restores the system clock only if it was taken here, so a caller already on
        // manual time keeps its own.
        eng::Clock::useManual(kEpochMillis);
        ownsClock_ = true;
    }
    desktop::Options o;
    o.resources = resources;
    o.headless = true;
    o.echoAnalytics = false;
    o.width = width;
    o.height = height;
    if (!host_.startBare(o, dataDir)) return false;
    // The callback holds `this`, so the runner must stay in place while the host can call it. It
    // reads the board and GameState at once, before the next play() releases them.
    host_.recordAttempts([this](const replay::Attempt& a) {
        closed_ = true;
        attempt_ = a;
        const GameState& gs = *GameState::instance();
        Outcome& out = outcome_;
        out.result = a.result;
        out.frames = a.frames;
        out.hash = a.hash;
        out.moves = gs.moveCount;
        out.boardSize = gs.boardSize;
        out.missionType = gs.missionType;
        out.bosses = int(gs.bossCells.size());
        out.left = currentGoals();
        out.freeCells = 0;
        for (const TerisTileDefine& c : TerisBoardModel::boardModel()->cells) out.freeCells += c.state == kStateEmpty;
    });
    return true;
}

void CampaignRunner::stop() {
    host_.stop();
    if (ownsClock_) eng::Clock::useSystem();
    ownsClock_ = false;
}

Outcome CampaignRunner::play(int level, uint32_t seed, const PlayerBot::Options& options, replay::Attempt* recorded,
                             PlayerBot::PredictionCheck check) {
    // Settings and entry go in before the level is started, so that it begins from them.
    settingsForLevel(level);
    std::string error;
    if (!entry_.empty() && !replay::placeLevelEntry(level, entry_, error)) {
        outcome_ = Outcome();
        outcome_.level = level;
        outcome_.result = "nostart";
        return outcome_;
    }
    // These singletons outlive an attempt; releasing them keeps the last board, tray and counters
    // out of the next.
    GameState::release();
    TerisBoardModel::release();
    TerisChoiceModel::release();

    outcome_ = Outcome();
    outcome_.level = level;
    outcome_.seed = seed;
    closed_ = false;
    desktop::DesktopHost& host = host_;
    PlayerBot player([&host](eng::TouchPhase p, int id, const eng::Vec2& at) { host.touch(p, id, at); }, options);
    if (check) player.setPredictionCheck(std::move(check));

    // Must be set before the jump below, which begins the recording. The seed is the same whatever
    // number the recorder passes.
    host_.recorder()->setSeedSource([seed](int) { return seed; });
    eng::RefPtr<levelLayer> map(levelLayer::create());
    if (map) map->jumpToLevelN(level);
    // An idle recorder here means that the level did not start.
    if (!host_.recorder()->recording()) {
        outcome_.result = "nostart";
        return outcome_;
    }
    for (int64_t f = 0; f < kMaxFrames && !closed_; ++f) {
        // The bot's touches go in ahead of the frame that handles them; the fixed step keeps a run
        // repeatable.
        player.beforeFrame();
        host_.frame(1.0f / 60.0f);
    }
    if (!closed_) {
        host_.recorder()->finish();
        // Written after finish(), so that it stands even if the callback sets a result there.
        outcome_.result = "timeout";
    }
    outcome_.spins = player.wheelSpins();
    outcome_.refused = player.refusedDrops();
    if (recorded) *recorded = attempt_;
    return outcome_;
}

} // namespace bot
