#pragma once
// Helpers shared by the gift effects (TerisBoardGift*.cpp); not for other users.

#include "engine/actions/Actions.h"
#include "engine/math/Geometry.h"

#include <string>

namespace eng { class Node; class Scene; class Sprite; }
class TerisBoard;

namespace giftfx {

eng::Scene* runningScene();
// A sprite of the cache frame / image file; an empty sprite when it is
// missing, so the effect keeps its timing and its hits.
eng::Sprite* frameSprite(const std::string& frame);
eng::Sprite* imageSprite(const std::string& file);
// The 0.7 s tileBz flight off the board, eased sine-out.
eng::ActionInterval* flungOff(const eng::Vec2& from);
// A world point in the running scene's space: the same point unless the
// scene is shaking (setShockScreen moves the scene).
eng::Vec2 onScene(const eng::Vec2& world);
// Adds the effect to the running scene at z, bound to the board's lifetime.
void addToScene(eng::Node* effect, int z, TerisBoard& board);
// The gift's four cells (those on the board) become gift blocks.
void turnIntoGiftBlocks(int row, int col);
// Marks the model dirty, sets boardPhase 2 and runs the board's refresh.
void settle(TerisBoard& board);

} // namespace giftfx
