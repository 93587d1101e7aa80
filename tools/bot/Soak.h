#pragma once
// The soak: the player bot plays level after level on the whole desktop host
// (launch, loading screen, home screen, the map, the ad layer on its
// simulated networks, house ads, attempts recorded), headless, in fixed
// steps as fast as they run: next level after a win, retry after a failure
// and now and then a give-up through the map, and from level 1 again after
// the last. Every so many levels it takes the process's figures: memory,
// and what the engine holds (scheduler entries, running actions, nodes of
// the running scene). Main thread only.

#include "PlayerBot.h"

#include "DesktopHost.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bot {

struct SoakFigures {
    int levels = 0;              // attempts that reached a result (or were left)
    int wins = 0;
    int64_t frames = 0;
    long rssKb = 0, peakKb = 0;  // VmRSS, VmHWM
    size_t schedulerEntries = 0;
    size_t runningActions = 0;
    size_t sceneNodes = 0;
    std::string toJson() const;
};

class Soak {
public:
    bool start(const std::string& resources, const std::string& dataDir);
    // Plays until `levels` levels have ended; `report` sees the figures
    // every `every` levels and at the end. False when the game stopped
    // making progress (no level ended for a long stretch of frames).
    bool run(int levels, int every, const std::function<void(const SoakFigures&)>& report);
    void stop();

    // Frames without a level ending after which the soak is stuck.
    static constexpr int64_t kStuckFrames = 60LL * 60 * 20;

private:
    SoakFigures figures() const;

    desktop::DesktopHost host_;
    int levels_ = 0, wins_ = 0;
    int64_t frames_ = 0;
};

} // namespace bot
