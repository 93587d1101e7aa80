#pragma once
// The home scene: the campaign art from "GameChoose_kelpo.csb" with one play
// button that starts the level most recently started ("nowLevel", level 1 on
// a first launch). Opening it runs the progress bookkeeping of openHome().

#include "engine/scene/Node.h"

namespace eng {
class Button;
}

class chooseScene : public eng::Scene {
public:
    // Runs openHome(), builds the screen and takes the sound-effect switch
    // from the settings.
    static chooseScene* create();
    bool init() override;

    // The progress bookkeeping of opening the home screen: board size back to
    // 8, "levelBest" at least 1, and on the first opening "coinNum" = 0
    // (later openings empty the current-level layout instead).
    static void openHome();
    // Empties the current-level layout slot.
    static void clearLevelData();

    // The play button: click sound, a short press pulse of the button's
    // holder, and kStartDelay later the stored level starts through a new,
    // unshown level map. When that level may not start the home scene stays.
    void jumpToLevelModel();

    // The layout tree ("chooseCsb"); never null after init (an empty node
    // when the layout file cannot be read).
    eng::Node* layoutTree() const { return tree_; }
    eng::Button* playButton() const { return play_; }

    // A new screen size while the home screen shows: everything moves and
    // scales for it (layoutScreen).
    bool relayout() override;

    static constexpr float kStartDelay = 0.2f;  // seconds from click to level start
    static constexpr float kPulseTime = 0.1f;   // seconds for each half of the pulse
    static constexpr float kPulseScale = 0.96f;

private:
    void initUI();
    // Places and scales the built nodes for the current visible area, safe
    // area and content scale.
    void layoutScreen();

    eng::Node* tree_ = nullptr;   // child of this scene
    eng::Button* play_ = nullptr; // inside the tree's "Node_1"
    eng::Node* playHolder_ = nullptr;  // the tree's new "Node_1"
    eng::Node* groove_ = nullptr;      // "b_button_-groove.png" in the tree
    eng::Node* corner_ = nullptr;      // "b_accessories3.png"
    eng::Node* background_ = nullptr;  // "b_beijing.png"
    eng::Vec2 grooveAt_;               // where the layout's "Sprite_18" was
};
