#pragma once
// The one way the game plays sound: a music switch and an effect switch in
// front of the engine's audio backend. Class-wide state, no instances. Main
// thread only.
//
// The settings key "effect" (bool, default false) is the persistent form of
// the effect switch: true means effects are muted, isEffectOn = !"effect".

#include <string>

class AudioCtrl {
public:
    static bool isMusicOn;        // false: nothing in the game turns music on
    static bool isEffectOn;       // true
    static int musicId;           // backend id of the playing music, -1 when none
    static std::string musicName; // file of the music last requested

    // Plays the file once at full volume when effects are on. Returns the
    // backend id, -1 when muted or when the file cannot play.
    static int playEffect(const std::string& file);
    // Records the file; when music is on, stops the current music and plays it.
    static void playMusic(const std::string& file, bool loop);
    // Off stops the music; on plays the last requested file, looping.
    static void setMusicOn(bool on);
    static bool getMusicOn() { return isMusicOn; }
    static bool getEffectOn() { return isEffectOn; }

    // isEffectOn := not the setting "effect" (home scene created, app to the
    // background and back).
    static void loadEffectSetting();
    // The pause layer's sound toggle: the click "anjian.mp3" plays with the
    // switch as it was, then the switch flips and "effect" is written.
    // Returns the new isEffectOn.
    static bool toggleEffect();

    static constexpr const char* kEffectKey = "effect";
};
