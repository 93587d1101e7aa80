// mixcheck: clipped samples in the effects' mix of a stretch of play.
//
//   mixcheck [--minutes M] [--seed S] [--resources DIR] [--notes FILE]
//
// The player bot plays from level 1 on (the guidance, the wheel, the win
// celebrations, failures and retries) on a bare headless host for M minutes
// of game time (default 15), while a recording audio backend notes every
// effect the game starts, with its time. The notes are then mixed as the
// SDL2_mixer backend mixes them (its channel count, volumes and start rule,
// SdlAudioBackend::mixPolicy(); the same SDL_MixAudioFormat additions per
// buffer of its size), from the sounds of --resources, and the samples that
// reach full scale are counted. --notes FILE writes the notes (one line
// each: milliseconds, effect file), or, when FILE exists, mixes the notes it
// holds instead of playing, so one stretch of play can be mixed from two
// sets of sounds. Prints the figures and the effects most often sounding
// when the mix clips.

#include "CampaignRunner.h"
#include "PlayerBot.h"

#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "levels/GameState.h"
#include "levels/levelLayer.h"
#include "play/levelPlayLead.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Note {
    int64_t millis = 0;
    std::string file;
};

// Notes every effect start with the game's clock; plays nothing.
class NotingBackend : public eng::AudioBackend {
public:
    explicit NotingBackend(std::vector<Note>& notes, int64_t origin) : notes_(notes), origin_(origin) {}
    int playEffect(const std::string& file, bool) override {
        notes_.push_back({eng::Clock::nowMillis() - origin_, file});
        return next_++;
    }
    int playMusic(const std::string&, bool) override { return next_++; }
    void stop(int) override {}
    void stopAll() override {}
    void preload(const std::string&, std::function<void(bool)> done) override {
        if (done) done(true);
    }
    void uncacheAll() override {}

private:
    std::vector<Note>& notes_;
    int64_t origin_;
    int next_ = 1;
};

std::vector<Note> play(const std::string& resources, double minutes, uint32_t seed) {
    std::vector<Note> notes;
    char tmpl[] = "/tmp/mixcheck-XXXXXX";
    const std::string data = ::mkdtemp(tmpl) ? tmpl : "/tmp";
    bot::CampaignRunner runner;
    if (!runner.start(resources, data)) return notes;
    std::srand(seed);
    eng::Settings& s = eng::Settings::instance();
    s.setBool("isOpened", true);
    s.setInt("levelBest", 1);
    s.setInt("nowLevel", 1);
    s.setInt(levelPlayLead::kStepKey, 0);
    eng::Audio::setBackend(std::make_unique<NotingBackend>(notes, eng::Clock::nowMillis()));
    bot::PlayerBot::Options options;
    options.nextAfterSuccess = true;
    options.retryAfterFailure = true;
    desktop::DesktopHost& host = runner.host();
    bot::PlayerBot player([&host](eng::TouchPhase p, int id, const eng::Vec2& at) { host.touch(p, id, at); },
                          options);
    if (levelLayer* map = levelLayer::create()) map->jumpToLevelN(1);
    const int64_t frames = int64_t(minutes * 60 * 60);
    for (int64_t f = 0; f < frames; ++f) {
        player.beforeFrame();
        host.frame(1.0f / 60.0f);
    }
    std::fprintf(stderr, "mixcheck: played to level %d\n", GameState::instance()->nowLevel);
    eng::Audio::setBackend(nullptr);
    runner.stop();
    eng::Files::removeDirectory(data);
    return notes;
}

struct Sound {
    const Uint8* data = nullptr;
    Uint32 bytes = 0;
};

} // namespace

int main(int argc, char** argv) {
    double minutes = 15;
    uint32_t seed = 1;
    std::string resources = GAME_RESOURCES_DIR, notesFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--minutes") minutes = std::atof(v.c_str());
        else if (k == "--seed") seed = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
        else if (k == "--resources") resources = v;
        else if (k == "--notes") notesFile = v;
        else {
            std::fprintf(stderr, "usage: mixcheck [--minutes M] [--seed S] [--resources DIR] [--notes FILE]\n");
            return 2;
        }
    }
    if (!resources.empty() && resources.back() != '/') resources += '/';

    std::vector<Note> notes;
    std::ifstream in(notesFile);
    if (!notesFile.empty() && in) {
        Note n;
        while (in >> n.millis >> n.file) notes.push_back(n);
    } else {
        notes = play(resources, minutes, seed);
        if (!notesFile.empty()) {
            std::ofstream out(notesFile);
            for (const Note& n : notes) out << n.millis << ' ' << n.file << '\n';
        }
    }
    if (notes.empty()) {
        std::fprintf(stderr, "mixcheck: no effects were played\n");
        return 1;
    }

    // The mixer's own decoding: a device of the backend's format (no sound
    // card needed).
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const eng::SdlAudioBackend::MixPolicy policy = eng::SdlAudioBackend::mixPolicy();
    if (SDL_Init(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(policy.frequency, MIX_DEFAULT_FORMAT, 2, policy.chunkSize) != 0) {
        std::fprintf(stderr, "mixcheck: cannot open the mixer: %s\n", Mix_GetError());
        return 1;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    std::map<std::string, Mix_Chunk*> chunks;
    for (const Note& n : notes) {
        if (chunks.count(n.file)) continue;
        Mix_Chunk* c = nullptr;
        for (const char* dir : {"", "music/"}) {
            if ((c = Mix_LoadWAV((resources + dir + n.file).c_str()))) break;
        }
        if (!c) std::fprintf(stderr, "mixcheck: cannot load %s\n", n.file.c_str());
        chunks[n.file] = c;
    }

    // Buffer by buffer, as the mixer's callback: effects started since the
    // last buffer begin with it, on the first free channel.
    struct Voice {
        const Note* note;
        Mix_Chunk* chunk;
        Uint32 offset;
    };
    const int frameBytes = channels * int(SDL_AUDIO_BITSIZE(format) / 8);
    const Uint32 bufferBytes = Uint32(policy.chunkSize * frameBytes);
    std::vector<Uint8> buffer(bufferBytes);
    std::vector<Voice> voices;
    std::map<std::string, int64_t> clippingWith;
    int64_t samples = 0, clipped = 0, started = 0, dropped = 0, merged = 0;
    size_t next = 0;
    const int64_t endMillis = notes.back().millis + 5000;
    for (int64_t b = 0;; ++b) {
        const int64_t bufferMillis = b * policy.chunkSize * 1000 / frequency;
        if (bufferMillis > endMillis) break;
        while (next < notes.size() && notes[next].millis <= bufferMillis) {
            const Note& n = notes[next++];
            Mix_Chunk* c = chunks[n.file];
            if (!c) continue;
            bool same = false;
            for (const Voice& v : voices)
                same = same || (v.chunk == c && v.offset < Uint32(policy.restartWindowMillis * frequency / 1000) *
                                                               Uint32(frameBytes));
            if (same) {
                ++merged;
                continue;
            }
            if (int(voices.size()) >= policy.channels) {
                ++dropped;
                continue;
            }
            voices.push_back({&n, c, 0});
            ++started;
        }
        std::fill(buffer.begin(), buffer.end(), Uint8(0));
        for (Voice& v : voices) {
            const Uint32 len = std::min(bufferBytes, v.chunk->alen - v.offset);
            SDL_MixAudioFormat(buffer.data(), v.chunk->abuf + v.offset, format, len, policy.effectVolume);
            v.offset += len;
        }
        const auto* s = reinterpret_cast<const Sint16*>(buffer.data());
        const int n = int(bufferBytes / 2);
        int clippedHere = 0;
        for (int i = 0; i < n; ++i) clippedHere += s[i] >= 32767 || s[i] <= -32768;
        samples += n;
        clipped += clippedHere;
        if (clippedHere)
            for (const Voice& v : voices) clippingWith[v.note->file] += clippedHere;
        voices.erase(std::remove_if(voices.begin(), voices.end(),
                                    [](const Voice& v) { return v.offset >= v.chunk->alen; }),
                     voices.end());
    }

    std::printf("mixcheck: %.1f minutes of play, %zu effect starts (%lld mixed, %lld merged, %lld without a channel)\n",
                double(notes.back().millis) / 60000.0, notes.size(), (long long)started, (long long)merged,
                (long long)dropped);
    std::printf("mixcheck: %lld of %lld samples at full scale (%.4f%%)\n", (long long)clipped, (long long)samples,
                samples ? 100.0 * double(clipped) / double(samples) : 0.0);
    std::vector<std::pair<int64_t, std::string>> worst;
    for (const auto& e : clippingWith) worst.push_back({e.second, e.first});
    std::sort(worst.rbegin(), worst.rend());
    for (size_t i = 0; i < worst.size() && i < 8; ++i)
        std::printf("  sounding in %lld clipped samples: %s\n", (long long)worst[i].first, worst[i].second.c_str());
    for (auto& c : chunks)
        if (c.second) Mix_FreeChunk(c.second);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
