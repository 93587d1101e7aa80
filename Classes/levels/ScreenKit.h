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

// --- every screen shape --------------------------------------------------------
// Screens are laid out in the visible area (the whole frame: backdrops and
// dimmers cover it) and, for what the player reads and touches, in the safe
// area: the visible area less the insets of a notch or a gesture bar. The
// content scale (g_scaleForContent) fits the 720 x 1280 design into the safe
// area, so a screen's design-size content, scaled by it and centred on the
// safe area's centre, is always whole; bars then move out to their edge of
// the safe area instead of floating where a 9:16 screen would have its edge.
eng::Rect visibleRect();
eng::Rect safeRect();
eng::Vec2 safeCentre();
// Scales a backdrop up (keeping its aspect) and centres it on the visible
// area so that it covers all of it; one that covers already is left alone.
void coverVisible(eng::Node* backdrop);
// Vertical offset, in `root`'s own units, that brings the top (bottom) edge
// of its content rectangle to the top (bottom) of the safe area: what a bar
// laid out at that edge of `root` moves by to be at the safe area's edge.
float toSafeTop(const eng::Node* root);
float toSafeBottom(const eng::Node* root);
// Moves a node vertically by `dy` of its parent's units.
void raise(eng::Node* node, float dy);
// Positions a node (in its parent's space, unrotated) so that the centre
// of its content rectangle is the centre of the safe area.
void centreOnSafe(eng::Node* node);
// Gives a node (a colour layer, say) the position and content size in its
// parent's space that make its content rectangle cover the visible area.
void stretchOverVisible(eng::Node* node);
// A band under a top bar (a sprite that spans the design's width at its
// top): a copy of its picture, drawn just below it, that reaches the left
// and right edges of the visible area and up to its top, behind a notch or
// a status bar, while the bar itself and its buttons stay in the safe area.
// Returns the band (in the bar's parent), or nullptr.
eng::Sprite* bleedTopBar(eng::Sprite* bar);
// Every direct child of `root` that covers all of root's content rectangle
// (a layout's backdrop or dimmer, drawn for the design size) is made to
// cover the whole visible area: pictures are scaled up, colour layers
// stretched.
void coverBackdrops(eng::Node* root);
// A layer of the design size (a house interstitial's creative) fitted to
// the screen: scaled by the content scale, centred on the safe area, its
// full-design backdrops over the whole visible area.
void fitDesignLayer(eng::Node* layer);
// The house interstitial's root on a scene ("vuInter"): it can show over any
// screen, so a screen that re-lays fits it again.
constexpr const char* kHouseInterName = "vuInter";
void refitHouseInter(eng::Node* scene);
// Where a layout of the design size (720 x 1280, anchored at its lower
// left) scaled by `scale` goes in scene space so that it is centred on the
// safe area.
eng::Vec2 designOrigin(float scale);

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
