#pragma once
// The audio engine interface: effects and music played by file name. File
// names are resolved through Files' search paths by the backend. Main thread
// only; preload callbacks arrive on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

constexpr int kInvalidAudioId = -1;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Returns an id for stop(), or kInvalidAudioId when the file cannot play.
    virtual int playEffect(const std::string& file, bool loop) = 0;
    virtual int playMusic(const std::string& file, bool loop) = 0;
    virtual void stop(int id) = 0;
    virtual void stopAll() = 0;
    // Loads the file in the background; `done(ok)` runs on the main thread.
    virtual void preload(const std::string& file, std::function<void(bool ok)> done) = 0;
    virtual void uncacheAll() = 0;
};

// What the silent backend was asked, in order.
struct AudioCall {
    std::string op;   // "effect", "music", "stop", "stopAll", "preload", "uncacheAll"
    std::string file;
    bool loop = false;
    int id = kInvalidAudioId;
};

// Plays nothing and records the calls (the last kMaxRecordedCalls at least,
// eng::recordBounded). Preload answers ok when the file exists on the search
// paths (through the main-thread queue, like a real one).
class SilentAudioBackend : public AudioBackend {
public:
    int playEffect(const std::string& file, bool loop) override;
    int playMusic(const std::string& file, bool loop) override;
    void stop(int id) override;
    void stopAll() override;
    void preload(const std::string& file, std::function<void(bool ok)> done) override;
    void uncacheAll() override;

    std::vector<AudioCall> calls;
    static constexpr size_t kMaxRecordedCalls = 4096;

private:
    void record(AudioCall call);
    int nextId_ = 1;
};

class Audio {
public:
    // The current backend (a SilentAudioBackend until one is installed).
    static AudioBackend& backend();
    static void setBackend(std::unique_ptr<AudioBackend> b);
    // The backend as a SilentAudioBackend, or nullptr when another is installed.
    static SilentAudioBackend* silent();
};

} // namespace eng
