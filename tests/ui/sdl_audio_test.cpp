// The SDL_mixer backend on SDL's dummy audio driver: real decoding and
// mixing, no sound card needed.

#include "UiFixture.h"

#include "engine/audio/SdlAudioBackend.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <map>

#ifdef GAME_WITH_WINDOW

namespace {

using uitest::UiTest;

// A mono 16-bit PCM WAV of `seconds` of a 440 Hz tone.
std::string wav(double seconds) {
    const uint32_t rate = 22050;
    const uint32_t n = uint32_t(seconds * rate);
    std::string s;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { s.push_back(char(v & 0xff)); s.push_back(char(v >> 8)); };
    s += "RIFF";
    u32(36 + n * 2);
    s += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    s += "data";
    u32(n * 2);
    for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t(8000 * std::sin(2 * eng::kPi * 440 * i / rate))));
    return s;
}

class SdlAudioTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        writeText("anjian.mp3", wav(0.2)); // the name the game uses; the content decides the decoder
        writeText("bgm.wav", wav(1.0));
        writeText("broken.mp3", "not a sound at all");
        audio = eng::SdlAudioBackend::open();
        ASSERT_NE(audio, nullptr) << (errors().empty() ? "" : errors()[0]);
    }
    void TearDown() override {
        audio.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<eng::SdlAudioBackend> audio;
};

TEST_F(SdlAudioTest, EffectsHaveIdsAndStopById) {
    int a = audio->playEffect("anjian.mp3", false);
    int b = audio->playEffect("anjian.mp3", true);
    ASSERT_NE(a, eng::kInvalidAudioId);
    ASSERT_NE(b, eng::kInvalidAudioId);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio->cachedCount(), 1u); // decoded once
    EXPECT_TRUE(audio->isPlaying(b));
    audio->stop(b);
    EXPECT_FALSE(audio->isPlaying(b));
    audio->stop(b); // again: nothing
    EXPECT_EQ(audio->playEffect("missing.mp3", false), eng::kInvalidAudioId);
    EXPECT_EQ(audio->playEffect("broken.mp3", false), eng::kInvalidAudioId);
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(SdlAudioTest, AnEffectAskedForTwiceAtOnceSoundsOnce) {
    // Three celebration sprites in one frame ask for the same sound: one
    // copy plays, not a triple-loud one.
    const int a = audio->playEffect("anjian.mp3", false);
    ASSERT_NE(a, eng::kInvalidAudioId);
    EXPECT_EQ(audio->playEffect("anjian.mp3", false), a);
    EXPECT_EQ(audio->playEffect("anjian.mp3", false), a);
    int playing = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) playing += Mix_Playing(ch) != 0;
    EXPECT_EQ(playing, 1);
    // A loop of it is a sound of its own.
    EXPECT_NE(audio->playEffect("anjian.mp3", true), a);
}

// The shipped effects carry their headroom: each peaks below a third of
// full scale, so three different ones at their loudest together still do
// not clip (copies of one effect started together sound once).
TEST_F(SdlAudioTest, ShippedEffectsLeaveRoomForThreeAtOnce) {
    const std::string dir = std::string(GAME_SOURCE_DIR) + "/Resources/music/";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mp3" || name == "bgm.mp3") continue;
        Mix_Chunk* c = Mix_LoadWAV(entry.path().c_str());
        ASSERT_NE(c, nullptr) << name;
        const auto* s = reinterpret_cast<const int16_t*>(c->abuf);
        int peak = 0;
        for (Uint32 i = 0; i < c->alen / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
        Mix_FreeChunk(c);
        EXPECT_LT(peak, 32768 / 3) << name;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(SdlAudioTest, MusicLoopsUntilStopped) {
    int m = audio->playMusic("bgm.wav", true);
    ASSERT_NE(m, eng::kInvalidAudioId);
    EXPECT_TRUE(audio->isPlaying(m));
    int e = audio->playEffect("anjian.mp3", true);
    audio->stopAll();
    EXPECT_FALSE(audio->isPlaying(m));
    EXPECT_FALSE(audio->isPlaying(e));
    int m2 = audio->playMusic("bgm.wav", false);
    EXPECT_NE(m2, m);
    audio->stop(m2);
    EXPECT_FALSE(audio->isPlaying(m2));
}

TEST_F(SdlAudioTest, PreloadAnswersOnTheMainThreadInALaterFrame) {
    std::vector<std::pair<std::string, bool>> results;
    for (const char* f : {"anjian.mp3", "missing.mp3", "broken.mp3", "bgm.wav"})
        audio->preload(f, [&results, f](bool ok) { results.emplace_back(f, ok); });
    EXPECT_TRUE(results.empty()); // never inside the call
    ASSERT_TRUE(audio->waitForPreloads(10.0));
    EXPECT_TRUE(results.empty()); // decoded, but answered only by a frame
    director->stepFrames(1);
    ASSERT_EQ(results.size(), 4u);
    std::map<std::string, bool> byName(results.begin(), results.end());
    EXPECT_TRUE(byName["anjian.mp3"]);
    EXPECT_TRUE(byName["bgm.wav"]);
    EXPECT_FALSE(byName["missing.mp3"]);
    EXPECT_FALSE(byName["broken.mp3"]);
    EXPECT_EQ(audio->cachedCount(), 2u);

    // Already cached: still answered later, through the queue.
    bool again = false;
    audio->preload("anjian.mp3", [&](bool ok) { again = ok; });
    EXPECT_FALSE(again);
    director->stepFrames(1);
    EXPECT_TRUE(again);

    int id = audio->playEffect("bgm.wav", true);
    audio->uncacheAll();
    EXPECT_EQ(audio->cachedCount(), 0u);
    EXPECT_FALSE(audio->isPlaying(id)); // halted before its sound was freed
    EXPECT_NE(audio->playEffect("anjian.mp3", false), eng::kInvalidAudioId);
}

TEST_F(SdlAudioTest, PreloadsOutstandingAtShutdownStillAnswer) {
    int answered = 0;
    for (int i = 0; i < 20; ++i) audio->preload("bgm.wav", [&](bool) { ++answered; });
    audio.reset();
    director->stepFrames(2);
    EXPECT_EQ(answered, 20);
    audio = eng::SdlAudioBackend::open(); // reopening works
    ASSERT_NE(audio, nullptr);
}

TEST_F(SdlAudioTest, InstalledAsTheEngineBackend) {
    eng::Audio::setBackend(std::move(audio));
    EXPECT_EQ(eng::Audio::silent(), nullptr);
    int id = eng::Audio::backend().playEffect("anjian.mp3", false);
    EXPECT_NE(id, eng::kInvalidAudioId);
    eng::Audio::setBackend(nullptr); // back to the silent one
    EXPECT_NE(eng::Audio::silent(), nullptr);
}

} // namespace

#endif
