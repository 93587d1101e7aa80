#pragma once
// The home scene. Its screen (the play button over the campaign art) is
// built on top of these steps, which run every time it opens.

#include "engine/scene/Node.h"

class chooseScene : public eng::Scene {
public:
    // Runs openHome(), then builds the screen.
    static chooseScene* create();
    bool init() override;

    // The progress bookkeeping of opening the home screen: board size back to
    // 8, "levelBest" at least 1, and on the first opening "coinNum" = 0
    // (later openings empty the current-level layout instead).
    static void openHome();
    // Empties the current-level layout slot.
    static void clearLevelData();
};
