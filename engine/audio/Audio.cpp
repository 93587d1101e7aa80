/*
 * Holds the one backend the program plays through and implements the silent one used until another
 * is installed. Callers reach the shared slot through Audio; the silent backend numbers each sound
 * from 1 and appends every request to `calls`, so its record shows order and ids without any
 * device.
 */
#include "engine/audio/Audio.h"

#include "engine/base/BoundedRecord.h"
#include "engine/base/Files.h"
#include "engine/base/MainThreadQueue.h"

namespace eng {

namespace {
std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> b = std::make_unique<SilentAudioBackend>();
    return b;
}
} // namespace

void SilentAudioBackend::record(AudioCall call) { recordBounded(calls, std::move(call), kMaxRecordedCalls); }

int SilentAudioBackend::playEffect(const std::string& file, bool loop) {
    int id = nextId_++;
    record({"effect", file, loop, id});
    return id;
}

int SilentAudioBackend::playMusic(const std::string& file, bool loop) {
    int id = nextId_++;
    record({"music", file, loop, id});
    return id;
}

void SilentAudioBackend::stop(int id) { record({"stop", "", false, id}); }

void SilentAudioBackend::stopAll() { record({"stopAll", "", false, kInvalidAudioId}); }

void SilentAudioBackend::preload(const std::string& file, std::function<void(bool)> done) {
    record({"preload", file, false, kInvalidAudioId});
    // The file is looked up now, but the answer goes through the queue.
    bool ok = Files::instance().exists(file);
    if (done) MainThreadQueue::instance().post([done, ok] { done(ok); });
}

void SilentAudioBackend::uncacheAll() { record({"uncacheAll", "", false, kInvalidAudioId}); }

AudioBackend& Audio::backend() { return *current(); }

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    // Null installs a fresh silent backend, so backend() can dereference the slot without a check.
    current() = b ? std::move(b) : std::make_unique<SilentAudioBackend>();
}

SilentAudioBackend* Audio::silent() { return dynamic_cast<SilentAudioBackend*>(current().get()); }

} // namespace eng
