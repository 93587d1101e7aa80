#pragma once
// A player bot for the real game. It looks at what a player sees (the
// board's tiles and bomb counts, the tray's pieces, the goal bar's numbers,
// the buttons on screen) and acts only through touches: it drags tray
// pieces onto board cells and taps buttons, one gesture at a time, and
// waits for the game to settle between them. It walks the player's road:
// the goal banner, the guided first placements, special tiles, bombs,
// bosses, the lucky wheel when it is charged (a free spin) and the gifts it
// brings, and a failure screen whose continue (a video) it refuses.
//
// The host calls beforeFrame() between frames; the bot sends its touches
// through the sink it was given (an attempt recorder, so that bot attempts
// can be replayed). Main thread only.

#include "BotPlanner.h"

#include "engine/base/Events.h"
#include "engine/math/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Node;
}
class levelPlayScene;

namespace bot {

class PlayerBot {
public:
    using TouchSink = std::function<void(eng::TouchPhase, int id, const eng::Vec2& location)>;

    struct Options {
        bool useWheel = true;        // spin the wheel when it is charged
        bool nextAfterSuccess = false; // tap "next" on the success screen
        bool retryAfterFailure = false; // tap "retry" (mostly) instead of giving up
        bool playFromMenus = false;  // start levels from the home screen and the map
        Weights weights;
    };

    PlayerBot(TouchSink sink, Options options);

    // Looks at the running scene and, when the game is ready for it, makes
    // the next gesture.
    void beforeFrame();

    // Called once the board has settled after each drop, with the board the
    // bot expected and the board the game shows (tests of the bot's reading
    // of the rules).
    using PredictionCheck = std::function<void(const BotBoard& expected, const BotBoard& actual)>;
    void setPredictionCheck(PredictionCheck check) { predictionCheck_ = std::move(check); }

    // Counters of the current level (reset when a new play scene appears).
    int drops() const { return drops_; }
    int refusedDrops() const { return refused_; }
    int wheelSpins() const { return spins_; }

private:
    void onPlayScene(levelPlayScene& scene);
    void onResult(levelPlayScene& scene);
    void onMenus(eng::Node* scene);
    bool settled(levelPlayScene& scene);
    void play(levelPlayScene& scene);
    bool maybeSpin(levelPlayScene& scene);
    void drag(levelPlayScene& scene, int slot, int row, int col);
    static BotBoard readBoard(levelPlayScene& scene);
    void tap(const eng::Vec2& world);
    bool tapNode(eng::Node* node);

    TouchSink sink_;
    Options options_;
    Planner planner_;
    levelPlayScene* scene_ = nullptr; // the play scene the counters belong to (compared, never used)
    int wait_ = 0;                  // frames to let pass before looking again
    int quietFrames_ = 0;           // frames the board has not changed
    std::vector<int> lastCells_;
    int movesBefore_ = -1;          // GameState::moveCount before the last drop
    Move lastMove_;
    std::vector<Move> refusedMoves_;
    int resultFrames_ = 0;
    bool resultTapped_ = false;
    int sinceResultTap_ = 0;
    bool bannerTapped_ = false;
    int drops_ = 0, refused_ = 0, spins_ = 0;
    int failures_ = 0;   // failure screens seen, all levels
    int mapTarget_ = 0;  // a level to start from the map, 0 = none
    PredictionCheck predictionCheck_;
    BotBoard predicted_;
    bool predicting_ = false;
};

} // namespace bot
