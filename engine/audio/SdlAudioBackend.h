#pragma once
// The audio backend of the desktop build: SDL2_mixer. Main thread only,
// except for its own preload worker.
//
// Effects are decoded once into a cache keyed by the resolved path and mixed
// on up to Options::channels channels; music streams from its file, one piece
// at a time. Ids are never reused, so stopping an id whose sound has ended
// (and whose channel now plays something else) does nothing.
//
// preload() decodes on one worker thread; the decoded sound is put into the
// cache and `done(ok)` is called on the main thread through MainThreadQueue
// (in a later frame, never inside the call). Sounds still queued when the
// backend is destroyed answer done(false).
//
// Built with GAME_WITH_WINDOW; without it open() returns nullptr.

#include "engine/audio/Audio.h"

#include <memory>
#include <string>

namespace eng {

class SdlAudioBackend : public AudioBackend {
public:
    struct Options {
        int frequency = 44100;
        int channels = 32;     // simultaneous effects
        int chunkSize = 1024;  // samples per mixing buffer
        size_t maxFileBytes = 32u << 20;
    };

    // How effects are mixed, for tools that mix the game's sounds the way
    // this backend does: the device's rate and buffer (sample frames), the
    // channels of default Options, each effect's channel volume (0..128),
    // and the restart rule: an effect asked for again while a copy of it has
    // played for less than restartWindowMillis is not started a second time
    // (0: every start plays).
    struct MixPolicy {
        int frequency, chunkSize, channels, effectVolume, restartWindowMillis;
    };
    static MixPolicy mixPolicy();

    // Opens the audio device. Nullptr (one log line) when there is none; the
    // caller then keeps the silent backend.
    static std::unique_ptr<SdlAudioBackend> open();
    static std::unique_ptr<SdlAudioBackend> open(const Options& options);
    ~SdlAudioBackend() override;

    int playEffect(const std::string& file, bool loop) override;
    int playMusic(const std::string& file, bool loop) override;
    void stop(int id) override;
    void stopAll() override;
    void preload(const std::string& file, std::function<void(bool ok)> done) override;
    void uncacheAll() override;

    // Decoded effects held.
    size_t cachedCount() const;
    // The sound of this id is still playing.
    bool isPlaying(int id) const;
    // Blocks until the worker has decoded every preload queued so far (their
    // answers are then in the main-thread queue, delivered by the next frame).
    // False when that takes longer than `timeoutSeconds`.
    bool waitForPreloads(double timeoutSeconds);

    struct Impl;

private:
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
