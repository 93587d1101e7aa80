#pragma once
// Goals of a level: the rule that decides success, the goal bar in the play
// layout's "top_bg", the goal banner shown at the start ("gameGoals_kelpo.csb")
// and the success test. The operations take the play scene and keep no state
// of their own: what they need lives in the game state and in named nodes of
// the scene, so that everything dies with the scene.
//
// Installed into levelPlayScene::hooks() at load time (LevelGoals.cpp):
// setLayerTaskUI, initGoals, updateScore, checkLevelSuccess.

#include "engine/math/Geometry.h"

#include <string>

namespace eng {
class Node;
}
class GameState;
class levelPlayScene;

namespace goals {

// Whether the goal of the level in `gs` is met. Goal kinds: 1 score,
// 2 one collect task, 3 score and one task, 4 two tasks, 5 boss; any other
// kind never succeeds.
bool goalMet(const GameState& gs);

// Winning level `level` opens the next one: "levelBest" becomes level + 1
// when it equals `level`; replaying an older level leaves it. Returns
// whether it was raised.
bool raiseLevelBest(int level);

// Names and timings.
constexpr const char* kBannerFile = "gameGoals_kelpo.csb";
constexpr const char* kBannerName = "gameGoals";
constexpr const char* kMaskName = "mask";
constexpr const char* kLeftMark = "leftDui";
constexpr const char* kRightMark = "rightDui";
constexpr const char* kBombMarkName = "Tex";
constexpr int kBombMarkTag = 5;
constexpr float kBannerLift = 800;   // design units above the centre
constexpr float kBannerPause = 2.0f; // seconds on screen
constexpr float kBossSuccessDelay = 1.0f;
constexpr const char* kBossSuccessKey = "bossSuccess";

// The goal bar from the game state (first the board view draws the model).
void setLayerTaskUI(levelPlayScene& scene);
// The goal banner; calls scene.goalBannerClosed() when it is gone.
void initGoals(levelPlayScene& scene);
// Refreshes the goal bar after progress, then runs the success test.
void updateScore(levelPlayScene& scene);
// Boss goal: shows bossHits; 2 s later, once the boss is broken, clamps
// bossHits and plays the bosses' defeat animation.
void refreshBossCoin(levelPlayScene& scene);
// A check mark named `name` over the goal bar's point `position` (once),
// `anchor` of the mark on that point.
void showCompleteTask(levelPlayScene& scene, const std::string& name, const eng::Vec2& position,
                      const eng::Vec2& anchor = eng::Vec2(0.5f, 0.5f));
// The success test: marks the level won once and opens the success screen.
void checkLevelSuccess(levelPlayScene& scene);

// Puts the goal and result operations into levelPlayScene::hooks(); done
// once at load time, and again by tests that emptied the hooks.
void installHooks();

// The goal bar node ("top_bg" of the layout), or nullptr.
eng::Node* goalBar(levelPlayScene& scene);
// Shows the logo of a collect task of tile kind `kind` on `logo`, with the
// countdown-bomb mark for kind 25 unless `bombMark` is false.
void setTaskLogo(eng::Node* logo, int kind, bool bombMark = true);
// The boss picture "a_gold%d.png" of the last boss of the level.
std::string bossPicture(const GameState& gs);

} // namespace goals
