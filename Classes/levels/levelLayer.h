#pragma once
// The level map scene. Creating one performs the per-attempt reset of the
// game state, which precedes every level start; jumpToLevelN then loads a
// level into the game state and the board and choice models and hands over
// to the play scene. The map's own screen (pages of level buttons) is built
// by init() on top of this.

#include "engine/scene/Node.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>

class levelLayer : public eng::Scene {
public:
    static levelLayer* create();
    bool init() override;

    // The reset that creating a level map performs, without the screen.
    static void resetAttempt();

    // Starts level n (1-based) or does nothing when it may not be started.
    void jumpToLevelN(int n);

    // Fills GameState::baseRate for level nowLevel from the "levelData" array.
    static void loadBaseRate(const rapidjson::Value& levels);
    // Copies one weight from the level's "baseRate" into GameState::baseRate.
    static void saveToMap(const std::string& key, const rapidjson::Value& levels);
    // Compact JSON text of a value (no whitespace). Numbers read as
    // infinities (beyond the double range) are written as the largest double.
    static std::string JsonToString(const rapidjson::Value& value);

    // The last step of a level start builds the play scene. The play module
    // installs its factory here; without one the level is loaded but the
    // running scene stays.
    using PlaySceneFactory = std::function<eng::Scene*()>;
    static void setPlaySceneFactory(PlaySceneFactory f);

    // The 21 spawn-weight names in table order, with their defaults.
    struct Weight {
        const char* key;
        int value;
    };
    static const Weight kDefaultWeights[21];
};
