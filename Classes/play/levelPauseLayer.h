#pragma once
// The modal pause panel of level play. Opening it covers the screen with a
// blurred snapshot ("spriteBlur", z-order 8 in the running scene) and a dark
// touch-swallowing backdrop ("Swallowboard", z-order 9 in the running
// scene), adds the layer to the play scene at z-order 10 and drops the panel
// "gamePauseLayer_kelpo.csb" in from above.
//
// Buttons (each plays "anjian.mp3" first):
//   backdrop   the blur and backdrop go at once, the panel slides away
//   btnClose,
//   btnResume  the panel slides away, then blur, backdrop and layer go
//   btnRestart reports "cp_replay" and starts level nowLevel again through a
//              new level-map object (levelLayer::jumpToLevelN)
//   btnAudioOn flips the effect switch (AudioCtrl::toggleEffect) and its icon
//
// The game is turn-based, so opening the layer pauses nothing: the backdrop
// only blocks input until it is dismissed. Once a dismissal has started the
// panel's buttons do nothing more.
//
// Main thread only. Every delayed step is an action on the layer, so nothing
// fires after the layer is gone; button handlers hold the layer weakly.

#include "engine/base/Object.h"
#include "engine/ui/Layer.h"

namespace eng {
class Button;
class Scene;
class Sprite;
} // namespace eng
class levelPlayScene;

class levelPauseLayer : public eng::Layer {
public:
    // The pause button's action, called once the play scene has played the
    // button sound: nothing while GameState::boardPhase is 1 (level won) or
    // while the scene already has a pause layer; otherwise the layer is
    // created and added to the scene at kLayerZ under kLayerName. Returns the
    // new layer or nullptr.
    static levelPauseLayer* open(eng::Scene* scene);
    // The same in the form of the play scene's pause hook, installed as
    // levelPlayScene::hooks().openPause when the library loads.
    static void openPause(levelPlayScene& scene);

    // Builds the layer for the play scene (not yet added; the blur and the
    // backdrop are already in the running scene). Nullptr when the layout
    // file or one of its named children is missing; then nothing was added.
    static levelPauseLayer* create(levelPlayScene* scene);
    // The same for any scene; the play scene is one.
    static levelPauseLayer* createFor(eng::Scene* scene);
    bool init(eng::Scene* scene);
    ~levelPauseLayer() override;

    // Adds the blurred snapshot and the backdrop to the running scene.
    void initShader();
    // Looks up the panel's buttons and icons (false when one is missing).
    bool initSceneWithCsb(eng::Node* panel);


    // --- what the buttons do (public for the tests' direct calls) -------------
    void onBackdrop();
    void onClose();
    void onResume();
    void onRestart();
    void onAudio();

    eng::Scene* playScene() const { return scene_.get(); }
    eng::Node* panel() const { return panel_; }
    eng::Button* closeButton() const { return close_; }
    eng::Button* resumeButton() const { return resume_; }
    eng::Button* restartButton() const { return restart_; }
    eng::Button* soundButton() const { return sound_; }
    eng::Sprite* soundIcon() const { return soundIcon_; }
    eng::Node* title() const { return title_; }
    bool isDismissing() const { return dismissing_; }

    static constexpr const char* kLayoutFile = "gamePauseLayer_kelpo.csb";
    static constexpr const char* kLayerName = "levelPauseLayer";
    static constexpr const char* kBackdropName = "Swallowboard";
    static constexpr const char* kBackdropImage = "board_blackBox.png";
    static constexpr const char* kClickSound = "anjian.mp3";
    static constexpr const char* kIconOn = "e_on.png";
    static constexpr const char* kIconOff = "e_off.png";
    static constexpr int kBlurZ = 8;
    static constexpr int kBackdropZ = 9;
    static constexpr int kLayerZ = 10;
    static constexpr float kBackdropScale = 2;
    static constexpr int kBackdropOpacity = 80;
    static constexpr float kButtonZoom = -0.04f;
    static constexpr float kEnterRaise = 800;   // design units above the centre at the start
    static constexpr float kEnterOvershoot = 20; // design units below the centre after the drop
    static constexpr float kDropTime = 0.3f;    // seconds, ease-sine-in
    static constexpr float kSettleTime = 0.1f;  // seconds
    static constexpr float kLeaveRise = 800;    // design units
    static constexpr float kLeaveTime = 0.4f;   // seconds, ease-sine-out

private:
    // Starts the slide away and marks the layer as dismissing; false when a
    // dismissal had already started.
    bool beginDismiss();
    // Removes the blur and the backdrop from the running scene and resumes
    // the scene.
    void removeCover();
    void showSoundIcon(bool effectsOn);

    eng::Weak<eng::Scene> scene_;
    eng::Node* panel_ = nullptr; // child of this layer
    eng::Button* close_ = nullptr;
    eng::Node* title_ = nullptr;
    eng::Button* resume_ = nullptr;
    eng::Button* restart_ = nullptr;
    eng::Button* sound_ = nullptr;
    eng::Sprite* soundIcon_ = nullptr;
    bool dismissing_ = false;
};
