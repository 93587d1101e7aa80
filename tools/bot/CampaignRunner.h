#pragma once
// Plays attempts at levels with the player bot, headless, on a bare desktop
// host: each attempt starts from the state of a player who has just reached
// the level (fresh game state, the settings of that progress, the guidance
// still to come on level 1), with a given seed, and runs until its result.
// Every attempt is recorded, so any of them can be replayed exactly
// (`blockpuzzle --replay FILE`). Main thread only.

#include "PlayerBot.h"

#include "DesktopHost.h"
#include "replay/Attempt.h"

#include <cstdint>
#include <string>

namespace bot {

struct Outcome {
    int level = 0;
    uint32_t seed = 0;
    int boardSize = 0;
    int missionType = 0;
    int bosses = 0;
    std::string result;       // "success", "failure", "timeout" (the frame cap) or "nostart"
    int moves = 0;            // pieces laid
    int64_t frames = 0;
    int spins = 0;            // wheel spins
    int refused = 0;          // drops the game refused
    Goals left;               // what was left to do when it ended
    int freeCells = 0;        // on the board at the end
    std::string hash;

    // One JSON object, one line.
    std::string toJson() const;
};

class CampaignRunner {
public:
    // Frames an attempt may run (fifteen minutes of play).
    static constexpr int64_t kMaxFrames = 60LL * 60 * 15;
    // The clock at the start of a run: 2024-01-01 00:00 UTC.
    static constexpr int64_t kEpochMillis = 1704067200000LL;

    // `dataDir`: the writable directory; `resources`: the resource root.
    bool start(const std::string& resources, const std::string& dataDir, int width = 540, int height = 960);
    void stop();

    // Plays this level entry (compact JSON) instead of the campaign's at
    // every level started; "" for the campaign's own.
    void setEntry(std::string entry) { entry_ = std::move(entry); }

    // One attempt. With `recorded`, the attempt as a replayable record.
    // With `check`, the bot's expectation after each drop is compared with
    // the game (PlayerBot::setPredictionCheck).
    Outcome play(int level, uint32_t seed, const PlayerBot::Options& options, replay::Attempt* recorded = nullptr,
                 PlayerBot::PredictionCheck check = nullptr);

    desktop::DesktopHost& host() { return host_; }

private:
    desktop::DesktopHost host_;
    bool closed_ = false;
    bool ownsClock_ = false;
    Outcome outcome_;
    replay::Attempt attempt_;
    std::string entry_;
};

// The seed of attempt `k` of `level` in a run with base seed `base`.
uint32_t attemptSeed(uint32_t base, int level, int k);

// The settings of a player who has just reached `level`.
void settingsForLevel(int level);

} // namespace bot
