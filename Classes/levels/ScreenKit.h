#pragma once
// Small building blocks shared by the home scene and the level map: sprites
// and push buttons made from picture files, the visible area, the shared
// sprite sheet and the button sound. Main thread only.
//
// A picture that is missing is a data error: the engine logs one line, the
// helper returns nullptr (or a button without a picture) and the screen is
// built without it.

#include "engine/math/Geometry.h"

#include <string>

namespace eng {
class Button;
class Node;
class Sprite;
} // namespace eng

namespace screenkit {

// Zoom of the game's push buttons while pressed (a slight shrink).
constexpr float kButtonZoom = -0.04f;
// The click of every push button.
constexpr const char* kButtonSound = "anjian.mp3";
// The sprite sheet the loading screen fills the frame cache with.
constexpr const char* kSharedSheet = "images.plist";

eng::Size visibleSize();
// Centre of the visible area in scene coordinates.
eng::Vec2 visibleCentre();

// A sprite of the picture file (or a cached frame of that name) added to
// `parent`; nullptr when there is no such picture.
eng::Sprite* addSprite(eng::Node* parent, const std::string& file, const eng::Vec2& position, int z,
                       const eng::Vec2& anchor = eng::Vec2(0.5f, 0.5f));

// A push button of picture files with the game's pressed zoom. An empty
// pressed or disabled name reuses the normal picture.
eng::Button* makeButton(const std::string& normal, const std::string& pressed = "",
                        const std::string& disabled = "");

// Loads the shared sprite sheet into the frame cache unless its frames are
// there already. False when the sheet cannot be read.
bool loadSharedSheet();

void playButtonSound();

} // namespace screenkit
