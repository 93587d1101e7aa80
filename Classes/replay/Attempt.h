#pragma once
// One attempt at a level, as a record that can be played again exactly: the
// level's entry as it was played, the seed of the shared random engines, the
// screen, the clock at the start, what the start found (the settings store
// and the few game-state fields a level start does not reset), the
// input with the number of the frame it came after, and how it ended.
//
// Frames are counted from the start: input with frame k arrived after k
// frames of the attempt had run. The attempt ends at the end of frame
// `frames`, with the state hash `hash` (PlayState.h).
//
// Attempt files are small JSON documents (attempt.toJson()); fromJson reads
// one written by anyone, so it checks everything and refuses what it cannot
// replay. Plain data; no engine state.

#include "engine/base/Settings.h"
#include "engine/math/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

struct AttemptEvent {
    enum Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        Background, // the application went to the background
        Foreground, // ... and came back; `millis` is the clock then
    };
    int64_t frame = 0;
    Kind kind = TouchBegan;
    int id = 0;           // touches
    eng::Vec2 location;   // touches, design points
    int64_t millis = 0;   // Foreground

    bool isTouch() const { return kind <= TouchCancelled; }
    bool operator==(const AttemptEvent& o) const {
        return frame == o.frame && kind == o.kind && id == o.id && location == o.location && millis == o.millis;
    }
};

// The phase of the frame the level start came in (engine Director::Phase):
// between frames, while the main-thread queue drained, or in the scheduler.
enum class StartPhase { Idle, Queue, Scheduler };

// GameState fields that survive from one level to the next (the start does
// not reset them) and that play reads.
struct CarriedState {
    bool giftPending = false;
    int giftKind = 0;
    int wheelGiftKind = 0;
    bool wheelVideoReady = false;
    bool wheelFirstSpinDone = false;
    bool suppressBreakAnim = false;
    int houseInterCounter = 0;
    bool operator==(const CarriedState& o) const;
};

struct Attempt {
    static constexpr int kFormat = 1;

    int level = 0;
    uint32_t seed = 0;
    int width = 0, height = 0;          // frame size, pixels
    int64_t startMillis = 0;            // the clock at the start
    StartPhase startPhase = StartPhase::Idle;
    std::string entry;                  // the level's entry, compact JSON
    std::vector<eng::Settings::Entry> settings; // the whole store at the start
    CarriedState carried;
    std::vector<AttemptEvent> events;   // in arrival order, frames not decreasing
    int64_t frames = 0;
    std::string result;                 // "success", "failure", "left" or "open"
    std::string hash;                   // 16 hex digits

    std::string toJson() const;
    // False, with one line in `error`, for text that is not an attempt file
    // or asks for something that cannot be replayed.
    static bool fromJson(const std::string& text, Attempt& out, std::string& error);

    // Bounds on what a file may ask for.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr int64_t kMaxFrames = 60LL * 60 * 60 * 24; // a day of frames
    static constexpr size_t kMaxEvents = 4u << 20;
    static constexpr int kMaxScreen = 8192;
};

} // namespace replay
