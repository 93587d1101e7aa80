#pragma once
// The end of a level: the success screen ("gameWin.csb") with the
// interstitial and the way to the next level, the failure screen
// ("gameFailLayer_kelpo.csb") with continue after a rewarded video, retry and
// give up, and the result reports. The operations take the play scene; the
// screens are children of the scene and every delayed step runs as an action
// on the scene or one of its children, so nothing outlives the scene. Ad
// callbacks hold the scene weakly.

#include "engine/math/Geometry.h"

#include <string>

namespace eng {
class Node;
}
class levelPlayScene;

namespace result {

constexpr const char* kSuccessName = "success!";
constexpr const char* kSuccessFile = "gameWin.csb";
constexpr const char* kSwallowName = "Swallowboard";
constexpr const char* kFailName = "gameFailLayer_kelpo";
constexpr const char* kFailFile = "gameFailLayer_kelpo.csb";
constexpr const char* kMaskName = "mask";
constexpr const char* kInterPlace = "Inter";
constexpr const char* kVideoPlace = "Video";
constexpr int kPulseTag = 0x70b1;   // the continue button's pulse
constexpr int kFireworkTag = 0x70b2; // the celebration sprites
// Design units above the centre where a panel waits before it moves in: at
// least this, and always far enough for the whole panel to be off the top
// of the screen.
constexpr float kPanelLift = 1000;
constexpr float kPanelMargin = 20;

// Sends the result report `event` ("cp_success", "cp_fail", "cp_replay")
// with the attempt's counters.
void reportResult(const std::string& event);

// Reports the success and opens the success screen, once per scene.
void missionSuccessLayer(levelPlayScene& scene);
// Builds the success screen; its panel arrives after `delaySeconds`
// (4 s on a boss level).
void replaceToSuccessLayer(levelPlayScene& scene, int delaySeconds);
// Fills a result panel's goal nodes and marks the unmet parts.
void showLevelResult(eng::Node* panel);
// The three celebration sprites.
void fireWorkFunc(levelPlayScene& scene);
// The interstitial of the place "Inter", preloaded again when done.
void showAdFunc();

// The failure screen (the scene has set levelOver and touchLock).
void gameOverUI(levelPlayScene& scene);
// Give up: grey the board 0.5 s later, report the failure 1 s after that
// and leave for the level map.
void runGameoverAction(levelPlayScene& scene);
// The continue: a fresh easy tray, the board left as it was.
void removeAllChoiceAndRefresh(levelPlayScene& scene);

} // namespace result
