/*
 * Drives the music and effect switches and reads from a silent backend's call list what would have
 * been heard. Each entry holds the operation, file, loop flag and id, so the order of stops and
 * starts can be checked. AudioCtrl keeps its state in static members, so the fixture resets them
 * around every test. Music keeps the last requested file and a playing id, with -1 for none; the
 * effect switch is also stored in the settings, as the opposite value.
 */
#include "app/AudioCtrl.h"

#include "engine/audio/Audio.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

class AudioCtrlTest : public ::testing::Test {
protected:
    // A new backend starts with an empty call list, which the exact counts below rely on. The
    // settings are released and the path moved before a test first uses the store.
    void SetUp() override {
        eng::Settings::release();
        eng::Files::instance().setWritablePath(dir.path());
        eng::Audio::setBackend(std::make_unique<eng::SilentAudioBackend>());
        AudioCtrl::isMusicOn = false;
        AudioCtrl::isEffectOn = true;
        AudioCtrl::musicId = -1;
        AudioCtrl::musicName.clear();
    }
    // The static members outlive the fixture, so they are put back for whatever test runs next in
    // this process.
    void TearDown() override {
        eng::Settings::release();
        AudioCtrl::isMusicOn = false;
        AudioCtrl::isEffectOn = true;
        AudioCtrl::musicId = -1;
        AudioCtrl::musicName.clear();
    }
    // Returns the backend's own list by reference, so each use sees the calls made since.
    std::vector<eng::AudioCall>& calls() { return eng::Audio::silent()->calls; }

    test::TempDir dir;
};

TEST_F(AudioCtrlTest, InitialSwitches) {
    EXPECT_FALSE(AudioCtrl::getMusicOn());
    EXPECT_TRUE(AudioCtrl::getEffectOn());
}

TEST_F(AudioCtrlTest, EffectsPlayOnceUnlessMuted) {
    EXPECT_NE(AudioCtrl::playEffect("duck.mp3"), -1);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].op, "effect");
    EXPECT_EQ(calls()[0].file, "duck.mp3");
    EXPECT_FALSE(calls()[0].loop);

    // The stored value means muted: true turns effects off. Loading is what carries it into
    // isEffectOn.
    eng::Settings::instance().setBool("effect", true);
    AudioCtrl::loadEffectSetting();
    EXPECT_FALSE(AudioCtrl::getEffectOn());
    EXPECT_EQ(AudioCtrl::playEffect("duck.mp3"), -1);
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(AudioCtrlTest, EffectSettingDefaultsToOn) {
    // Starts from off, so a load that did nothing would fail. A missing key reads as false, and
    // not muted means on.
    AudioCtrl::isEffectOn = false;
    AudioCtrl::loadEffectSetting(); // "effect" never written
    EXPECT_TRUE(AudioCtrl::getEffectOn());
}

// Switching off is heard (the click plays first); switching on is silent.
TEST_F(AudioCtrlTest, ToggleClicksWithTheOldSwitchAndPersists) {
    // Returns the new state. The click plays before the flip: going off it still sounds, and going
    // on it meets the old muted switch and adds no call.
    EXPECT_FALSE(AudioCtrl::toggleEffect());
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].file, "anjian.mp3");
    EXPECT_TRUE(eng::Settings::instance().getBool("effect"));

    EXPECT_TRUE(AudioCtrl::toggleEffect());
    EXPECT_EQ(calls().size(), 1u);
    // The default of true makes a missing key fail too, so this passes only if false was really
    // written.
    EXPECT_FALSE(eng::Settings::instance().getBool("effect", true));

    // The stored switch survives a restart.
    AudioCtrl::toggleEffect();
    eng::Settings::release();
    AudioCtrl::isEffectOn = true;
    AudioCtrl::loadEffectSetting();
    EXPECT_FALSE(AudioCtrl::getEffectOn());
}

TEST_F(AudioCtrlTest, MusicIsOnlyRecordedWhileTheSwitchIsOff) {
    // The request is remembered although nothing plays, so that turning the switch on later can
    // start this file.
    AudioCtrl::playMusic("music/bgm.mp3", true);
    EXPECT_EQ(AudioCtrl::musicName, "music/bgm.mp3");
    EXPECT_EQ(AudioCtrl::musicId, -1);
    EXPECT_TRUE(calls().empty());
}

TEST_F(AudioCtrlTest, MusicSwitchStartsAndStopsTheLastRequestedFile) {
    AudioCtrl::playMusic("music/bgm.mp3", true);
    AudioCtrl::setMusicOn(true);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].op, "music");
    EXPECT_EQ(calls()[0].file, "music/bgm.mp3");
    EXPECT_TRUE(calls()[0].loop);
    // Kept because the next playMusic overwrites musicId, while the stop entry must name the old
    // one.
    int id = AudioCtrl::musicId;
    EXPECT_NE(id, -1);

    AudioCtrl::setMusicOn(true); // no change: nothing
    EXPECT_EQ(calls().size(), 1u);

    // While on, a new request stops the old music first.
    AudioCtrl::playMusic("music/other.mp3", false);
    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[1].op, "stop");
    EXPECT_EQ(calls()[1].id, id);
    EXPECT_EQ(calls()[2].file, "music/other.mp3");
    EXPECT_FALSE(calls()[2].loop);

    // The fourth entry: start, stop and start again came before it. The id goes back to -1, so
    // nothing counts as playing.
    AudioCtrl::setMusicOn(false);
    ASSERT_EQ(calls().size(), 4u);
    EXPECT_EQ(calls()[3].op, "stop");
    EXPECT_EQ(AudioCtrl::musicId, -1);
}

TEST_F(AudioCtrlTest, MusicOnWithNothingRequestedPlaysNothing) {
    // With no file name recorded, the switch has nothing to start and the id must stay at -1.
    AudioCtrl::setMusicOn(true);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(AudioCtrl::musicId, -1);
}

} // namespace
