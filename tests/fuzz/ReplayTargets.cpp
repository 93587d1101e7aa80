// Attempt files (Classes/replay): written by anyone who sends a bug report,
// read back and replayed by the desktop host.

#include "FuzzDrivers.h"
#include "FuzzWorld.h"

#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "replay/Attempt.h"
#include "replay/Replayer.h"

namespace fuzz {
namespace {

// Drops the state kept outside the driver: the three singletons and the cached levels. The driver
// calls it before parsing and again after a replay, so an input's result does not depend on the
// inputs run before it.
void freshGame() {
    GameState::release();
    TerisBoardModel::release();
    TerisChoiceModel::release();
    LevelData::clearCache();
}

} // namespace

// An accepted file keeps its promises (events in order and within the
// attempt), says the same through its own text, and replays a few frames.
void attemptFileDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    freshGame();
    replay::Attempt a;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!replay::Attempt::fromJson(text, a, error)) {
        FUZZ_EXPECT(!error.empty(), "attemptFile: refused without a reason");
        return;
    }
    // Starting at 0 also catches a negative frame. Equal frames pass, so several events may share
    // one.
    int64_t last = 0;
    for (const replay::AttemptEvent& e : a.events) {
        FUZZ_EXPECT(e.frame >= last && e.frame <= a.frames, "attemptFile: an event out of order or after the end");
        last = e.frame;
    }
    FUZZ_EXPECT(a.width >= 1 && a.height >= 1 && a.width <= replay::Attempt::kMaxScreen &&
                    a.height <= replay::Attempt::kMaxScreen,
                "attemptFile: a screen out of bounds");
    replay::Attempt again;
    // Compares the two texts, not the fields, so a value that toJson() leaves out would go
    // unnoticed here.
    FUZZ_EXPECT(replay::Attempt::fromJson(a.toJson(), again, error) && again.toJson() == a.toJson(),
                "attemptFile: its own text reads back differently");
    {
        // The enclosing block destroys the replayer before the director is released below.
        replay::Replayer r(a);
        // A refusal to start is not a failure; the cleanup below still runs.
        if (r.start(error)) {
            eng::Director* d = eng::Director::instance();
            // Caps the replay at 30 steps, half a second of game time, however large the file's
            // frame count is.
            for (int i = 0; i < 30 && r.beforeFrame(); ++i) d->mainLoopStep(1.0f / 60.0f);
            (void)r.hash();
        }
    }
    eng::Director::release();
    eng::Clock::useSystem();
    // A save left on disk would carry over into the next input.
    eng::Files::removeFile(w.writable + "levelData.json");
    freshGame();
}

std::vector<std::string> attemptFileSeeds() {
    // Event frames 0 to 4 rise within the 40 declared, so the order check passes.
    return {R"({"format":1,"level":1,"seed":7,"screen":[540,960],"clock":1704067200000,"startPhase":"idle",)"
            R"("result":"open","frames":40,"hash":"","entry":{"levelName":"1","missionType":"1","missionScore":"5",)"
            R"("levelInfo":[{"pos":{"X":0,"Y":0},"color":25}],"bossType":[{"missionBossType":1,"missionBossPos":{"X":9,"Y":-3}}]},)"
            R"("carried":{"giftPending":true,"giftKind":2},"settings":[["Vu_new","i",4],["levelBest","i",1]],)"
            R"("events":[[0,"b",1,360.5,300],[1,"m",1,360,700],[2,"e",1,360,700],[3,"bg"],[4,"fg",1704067300000]]})"};
}

} // namespace fuzz
