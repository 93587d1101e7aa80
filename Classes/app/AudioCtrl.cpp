/*
 * Puts two static switches in front of the audio backend. playMusic stores the file name even
 * while music is off, which is what lets setMusicOn start it later; only the effect switch is
 * written to the settings.
 */
#include "app/AudioCtrl.h"

#include "engine/audio/Audio.h"
#include "engine/base/Settings.h"

bool AudioCtrl::isMusicOn = false;
bool AudioCtrl::isEffectOn = true;
int AudioCtrl::musicId = eng::kInvalidAudioId;
std::string AudioCtrl::musicName;

int AudioCtrl::playEffect(const std::string& file) {
    if (!isEffectOn) return eng::kInvalidAudioId;
    return eng::Audio::backend().playEffect(file, false);
}

void AudioCtrl::playMusic(const std::string& file, bool loop) {
    musicName = file;
    if (!isMusicOn) return;
    if (musicId != eng::kInvalidAudioId) eng::Audio::backend().stop(musicId);
    musicId = eng::Audio::backend().playMusic(file, loop);
}

void AudioCtrl::setMusicOn(bool on) {
    // Without this return, a second setMusicOn(true) would start another track and overwrite
    // musicId, losing the id needed to stop the first.
    if (on == isMusicOn) return;
    isMusicOn = on;
    if (!on) {
        if (musicId != eng::kInvalidAudioId) eng::Audio::backend().stop(musicId);
        musicId = eng::kInvalidAudioId;
    } else if (!musicName.empty()) {
        musicId = eng::Audio::backend().playMusic(musicName, true);
    }
}

void AudioCtrl::loadEffectSetting() {
    isEffectOn = !eng::Settings::instance().getBool(kEffectKey, false);
}

bool AudioCtrl::toggleEffect() {
    playEffect("anjian.mp3");
    isEffectOn = !isEffectOn;
    eng::Settings::instance().setBool(kEffectKey, !isEffectOn);
    return isEffectOn;
}
