#pragma once
// The lucky wheel: a six-segment prize wheel opened over the level from the
// wheel button. Unless the spin is free it first plays a rewarded video; when
// that pays out the disc spins for ten seconds and lands on a segment whose
// gift (hammer, missile or dynamite) is handed to the play scene through
// GameState::wheelGiftKind. The wheel removes itself when the prize has been
// shown, or when the video is closed without the reward.
//
// The opener adds the wheel to the scene and puts the dark overlay "mask"
// under it on the running scene; the wheel fades that overlay away (or
// removes it at once when the video is closed).

#include "engine/scene/Sprite.h"

namespace eng {
class Button;
}

class Slyder : public eng::Sprite {
public:
    static Slyder* create(bool free);
    bool init(bool free);

    void initSlyderCsb();
    void slyderRotaAnima();
    void StartRotation(eng::Node* spinButton);
    void giftType(int segment);
    void clickAction() {}

    // Gift kind (1 hammer, 2 missile, 3 dynamite) of a segment; 3 outside 0..5.
    static int giftKindOf(int segment);

    eng::Node* layout() const { return layout_; }
    eng::Node* wheel() const { return wheel_; }
    eng::Sprite* lamp() const { return lamp_; }
    bool isFree() const { return free_; }
    int segment() const { return segment_; }

    static constexpr const char* kLayoutFile = "Slyer_Node.csb";
    static constexpr const char* kDisc = "e_turntable1_1";
    static constexpr const char* kLamp = "e_turntable_lamp1_9";
    static constexpr const char* kCloseButton = "Button_1";
    static constexpr const char* kSpinButton = "Button_12";
    static constexpr const char* kNeedlePlay = "e_turntable_needle_play1_10";
    static constexpr const char* kMask = "mask";
    static constexpr const char* kVideoPlace = "Video";
    static constexpr int kLayoutZ = 2;
    static constexpr int kLampCopyZ = 5;
    static constexpr int kPrizeZ = 12;
    static constexpr float kSpinTime = 10.0f;     // seconds
    static constexpr float kFullTurns = 2160.0f;  // six turns, degrees
    static constexpr float kSegmentAngle = 60.0f; // degrees

private:
    void onVideoClosed();
    void onVideoReward();
    void lampCall();

    eng::Node* layout_ = nullptr;
    eng::Node* wheel_ = nullptr;
    eng::Sprite* lamp_ = nullptr;
    eng::Node* closeButton_ = nullptr;
    eng::Node* spinButton_ = nullptr;
    bool free_ = false;
    bool rewarded_ = false; // the video paid out: a later close changes nothing
    bool spinning_ = false;
    int segment_ = -1;
};
