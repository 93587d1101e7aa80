/*
 * Plays effects and music through SDL_mixer when built with a window, and otherwise supplies stubs
 * whose open() fails. An effect request resolves to a path, finds or decodes its chunk in the
 * cache, and takes a free channel, while music replaces the one open stream. Preloads travel from
 * the main thread to a worker through a locked job queue, and come back as posted closures that
 * fill the cache on the main thread. Shutdown has to stop the worker first, then free the sounds,
 * then close the mixer.
 */
#include "engine/audio/SdlAudioBackend.h"

#include "engine/base/Log.h"

namespace eng {
namespace {
// Effects play at the channels' full volume: their headroom is in the
// sounds themselves. The same one-shot effect asked for again within 50 ms
// (three celebration sprites in one frame, several tiles bouncing at once)
// would only add up to a louder copy of itself, and clip: it plays once.
constexpr int kEffectVolume = 128; // of 128
constexpr int kRestartWindowMillis = 50;
} // namespace

// Defined ahead of the build switch, so tools get the same numbers in a build without audio.
SdlAudioBackend::MixPolicy SdlAudioBackend::mixPolicy() {
    const Options o;
    return {o.frequency, o.chunkSize, o.channels, kEffectVolume, kRestartWindowMillis};
}
} // namespace eng

#ifndef GAME_WITH_WINDOW

namespace eng {

// Empty, but it must be a complete type here for the unique_ptr holding it to be destroyed.
struct SdlAudioBackend::Impl {};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() { return open(Options()); }
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(const Options&) {
    logError("audio: this build has no SDL audio backend");
    return nullptr;
}
// open() creates no instance in this build; the definitions below exist so that the class still
// links.
SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlAudioBackend::~SdlAudioBackend() = default;
int SdlAudioBackend::playEffect(const std::string&, bool) { return kInvalidAudioId; }
int SdlAudioBackend::playMusic(const std::string&, bool) { return kInvalidAudioId; }
void SdlAudioBackend::stop(int) {}
void SdlAudioBackend::stopAll() {}
void SdlAudioBackend::preload(const std::string&, std::function<void(bool)>) {}
void SdlAudioBackend::uncacheAll() {}
size_t SdlAudioBackend::cachedCount() const { return 0; }
bool SdlAudioBackend::isPlaying(int) const { return false; }
bool SdlAudioBackend::waitForPreloads(double) { return true; }

} // namespace eng

#else

#include "engine/base/Files.h"
#include "engine/base/MainThreadQueue.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

// Decodes bytes already read from disk. SDL_mixer's decoders only read the
// device format, so this is safe on the worker while the main thread plays.
Mix_Chunk* decode(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    // SDL reads straight from `bytes` without copying it. The 1 passed below makes the loader
    // close `rw`, and the chunk owns its decoded samples, so the buffer may go once this returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

} // namespace

// State the worker and the posted results share. Results that arrive after
// the backend is gone find `alive` false and free what they carry.
struct Shared {
    std::mutex mutex;
    bool alive = true;
};

// Two sets of state with different owners. The cache, channel vectors, ids and music are touched
// only on the main thread and have no lock; `jobs`, `stopping` and `working` are shared with the
// worker and need jobsMutex. `options` is filled in before the worker starts and then only read.
struct SdlAudioBackend::Impl {
    Options options;
    std::unordered_map<std::string, Mix_Chunk*> cache; // resolved path -> decoded effect
    std::vector<int> channelId;                         // id playing on each channel, or -1
    std::vector<std::chrono::steady_clock::time_point> channelStart; // when each channel's effect began
    std::vector<bool> channelLoops;                     // each channel's effect loops
    // Effects and music draw from the same counter, so an id names one or the other and stop() can
    // tell them apart.
    int nextId = 1;
    Mix_Music* music = nullptr;
    int musicId = kInvalidAudioId;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    struct Job {
        std::string path;
        std::function<void(bool)> done;
    };
    std::mutex jobsMutex;
    std::condition_variable jobsCv;
    std::deque<Job> jobs;
    bool stopping = false;
    bool working = false; // the worker holds a job
    std::condition_variable idleCv;
    std::thread worker;

    // Decodes on the calling thread when the effect was not preloaded, so a first play can cost a
    // file read. Failures are not cached: a missing or undecodable file is tried and logged again
    // on each request.
    Mix_Chunk* chunkFor(const std::string& file) {
        std::string path = Files::instance().fullPath(file);
        if (path.empty()) {
            logError("audio: '%s' not found", file.c_str());
            return nullptr;
        }
        auto it = cache.find(path);
        if (it != cache.end()) return it->second;
        bool ok = false;
        std::vector<uint8_t> bytes = Files::instance().readBytes(path, &ok, options.maxFileBytes);
        Mix_Chunk* c = ok ? decode(bytes) : nullptr;
        if (!c) {
            logError("audio: cannot decode '%s': %s", file.c_str(), Mix_GetError());
            return nullptr;
        }
        cache[path] = c;
        return c;
    }

    void workerLoop() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(jobsMutex);
                // Cleared only after the previous job's result has been posted, so a waiter that
                // sees the worker idle knows the answer is already in the main-thread queue.
                working = false;
                idleCv.notify_all();
                jobsCv.wait(lock, [&] { return stopping || !jobs.empty(); });
                // Tested before taking a job, so shutdown waits for at most the decode in
                // progress.
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                // Set under the same lock as the pop; otherwise a waiter could see an empty queue
                // while this job was still being decoded.
                working = true;
            }
            bool ok = false;
            std::vector<uint8_t> bytes = Files::instance().readBytes(job.path, &ok, options.maxFileBytes);
            Mix_Chunk* chunk = ok ? decode(bytes) : nullptr;
            // The closure may run after the backend is gone. It holds only a weak reference, and
            // `self` is used only once `alive` is confirmed.
            std::weak_ptr<Shared> weak = shared;
            Impl* self = this;
            MainThreadQueue::instance().post([weak, self, chunk, path = job.path, done = std::move(job.done)] {
                auto s = weak.lock();
                bool alive = s && s->alive;
                if (alive && chunk) {
                    auto it = self->cache.find(path);
                    // The same path can be queued twice, or be decoded by playEffect while its job
                    // waits. The cached chunk may already be playing, so the newcomer is the one
                    // freed, and `done` still gets true.
                    if (it == self->cache.end()) self->cache[path] = chunk;
                    else Mix_FreeChunk(chunk); // decoded twice: keep the first
                } else if (chunk) {
                    Mix_FreeChunk(chunk);
                }
                if (!chunk) logError("audio: cannot preload '%s'", path.c_str());
                if (done) done(chunk != nullptr && alive);
            });
        }
    }

    // Mix_Playing is asked first because a channel goes on reporting its last chunk after the
    // sound has ended.
    void haltChannelsPlaying(Mix_Chunk* c) {
        for (int ch = 0; ch < int(channelId.size()); ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == c) Mix_HaltChannel(ch);
    }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() { return open(Options()); }

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(const Options& options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logError("audio: no audio device (%s)", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // The 2 is stereo output, unrelated to options.channels, which counts the effects mixed at
    // once.
    if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, 2, options.chunkSize) != 0) {
        logError("audio: cannot open the mixer (%s)", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // At least one channel is requested, and the vectors below are sized by the count the mixer
    // returns, so every channel index it hands out fits them.
    int channels = Mix_AllocateChannels(options.channels > 0 ? options.channels : 1);
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->channelId.assign(size_t(channels), kInvalidAudioId);
    impl->channelStart.assign(size_t(channels), std::chrono::steady_clock::time_point());
    impl->channelLoops.assign(size_t(channels), false);
    Impl* raw = impl.get();
    // Started last, when the state it reads is complete. The raw pointer stays valid because
    // moving the unique_ptr does not move the Impl.
    impl->worker = std::thread([raw] { raw->workerLoop(); });
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioBackend::~SdlAudioBackend() {
    std::deque<Impl::Job> dropped;
    {
        std::lock_guard<std::mutex> lock(impl_->jobsMutex);
        impl_->stopping = true;
        // Unstarted jobs are taken out under the lock, so the worker cannot pick one up and each
        // gets its single answer below.
        dropped.swap(impl_->jobs);
    }
    impl_->jobsCv.notify_all();
    // Joined before anything is freed, since the worker uses this Impl. A job it was finishing has
    // posted its result, which will find the backend gone, free its chunk and answer false.
    if (impl_->worker.joinable()) impl_->worker.join();
    {
        std::lock_guard<std::mutex> lock(impl_->shared->mutex);
        impl_->shared->alive = false;
    }
    for (auto& job : dropped) {
        if (job.done) MainThreadQueue::instance().post([done = std::move(job.done)] { done(false); });
    }
    // Playback halts before the music and chunks are freed, and those go before the mixer closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (impl_->music) Mix_FreeMusic(impl_->music);
    for (auto& [path, chunk] : impl_->cache) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioBackend::playEffect(const std::string& file, bool loop) {
    Mix_Chunk* c = impl_->chunkFor(file);
    if (!c) return kInvalidAudioId;
    const auto now = std::chrono::steady_clock::now();
    // Only one-shot copies count as repeats. With a 50 ms window, a second request 16 ms after the
    // first returns the first id, so stopping either stops both; at 60 ms it takes a channel of
    // its own. A looping request skips the search and always starts.
    if (!loop) {
        for (size_t ch = 0; ch < impl_->channelId.size(); ++ch) {
            if (impl_->channelLoops[ch] || !Mix_Playing(int(ch)) || Mix_GetChunk(int(ch)) != c) continue;
            if (now - impl_->channelStart[ch] < std::chrono::milliseconds(kRestartWindowMillis))
                return impl_->channelId[ch]; // the copy just started is this sound
        }
    }
    // The last argument counts extra repeats: 0 plays once, -1 loops without end.
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= int(impl_->channelId.size())) {
        logError("audio: no free channel for '%s'", file.c_str());
        return kInvalidAudioId;
    }
    Mix_Volume(ch, kEffectVolume);
    int id = impl_->nextId++;
    // Overwrites the id of whatever played here before, which is why an old id no longer matches
    // this channel.
    impl_->channelId[size_t(ch)] = id;
    impl_->channelStart[size_t(ch)] = now;
    impl_->channelLoops[size_t(ch)] = loop;
    return id;
}

int SdlAudioBackend::playMusic(const std::string& file, bool loop) {
    std::string path = Files::instance().fullPath(file);
    if (path.empty()) {
        logError("audio: music '%s' not found", file.c_str());
        return kInvalidAudioId;
    }
    // Opened before the current piece is halted, so a missing or unreadable file leaves the old
    // music playing.
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) {
        logError("audio: cannot open music '%s': %s", file.c_str(), Mix_GetError());
        return kInvalidAudioId;
    }
    Mix_HaltMusic();
    if (impl_->music) Mix_FreeMusic(impl_->music);
    impl_->music = m;
    // Unlike the channel call, this counts plays, so 1 means once. If starting fails, `music`
    // still owns the stream and the next piece or the destructor frees it.
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
        logError("audio: cannot play music '%s': %s", file.c_str(), Mix_GetError());
        impl_->musicId = kInvalidAudioId;
        return kInvalidAudioId;
    }
    impl_->musicId = impl_->nextId++;
    return impl_->musicId;
}

void SdlAudioBackend::stop(int id) {
    // Idle slots hold this same value, so letting it through would match them.
    if (id == kInvalidAudioId) return;
    if (id == impl_->musicId) {
        Mix_HaltMusic();
        // The stream stays open; only the id is forgotten.
        impl_->musicId = kInvalidAudioId;
        return;
    }
    for (size_t ch = 0; ch < impl_->channelId.size(); ++ch) {
        if (impl_->channelId[ch] == id) {
            Mix_HaltChannel(int(ch));
            impl_->channelId[ch] = kInvalidAudioId;
        }
    }
}

void SdlAudioBackend::stopAll() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    std::fill(impl_->channelId.begin(), impl_->channelId.end(), kInvalidAudioId);
    impl_->musicId = kInvalidAudioId;
}

void SdlAudioBackend::preload(const std::string& file, std::function<void(bool ok)> done) {
    std::string path = Files::instance().fullPath(file);
    // Nothing to decode: a cached sound answers true and an unresolved one false, both through the
    // queue so that `done` does not run inside this call.
    if (path.empty() || impl_->cache.count(path)) {
        bool ok = !path.empty();
        if (!ok) logError("audio: '%s' not found", file.c_str());
        if (done) MainThreadQueue::instance().post([done = std::move(done), ok] { done(ok); });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->jobsMutex);
        impl_->jobs.push_back({path, std::move(done)});
    }
    impl_->jobsCv.notify_one();
}

void SdlAudioBackend::uncacheAll() {
    for (auto& [path, chunk] : impl_->cache) {
        // Channels mix directly from the chunk's samples, so they must stop before it is freed.
        impl_->haltChannelsPlaying(chunk);
        Mix_FreeChunk(chunk);
    }
    impl_->cache.clear();
}

size_t SdlAudioBackend::cachedCount() const { return impl_->cache.size(); }

bool SdlAudioBackend::waitForPreloads(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(impl_->jobsMutex);
    // Waits for an empty queue and an idle worker together. The cache is filled only when the
    // posted results run, so cachedCount() may not have grown when this returns.
    return impl_->idleCv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [&] { return impl_->jobs.empty() && !impl_->working; });
}

bool SdlAudioBackend::isPlaying(int id) const {
    if (id == kInvalidAudioId) return false;
    // Music has no channel, so it is asked about separately. An effect's id stays in its slot
    // after the sound ends, and the mixer decides whether it still plays.
    if (id == impl_->musicId) return Mix_PlayingMusic() != 0;
    for (size_t ch = 0; ch < impl_->channelId.size(); ++ch)
        if (impl_->channelId[ch] == id) return Mix_Playing(int(ch)) != 0;
    return false;
}

} // namespace eng

#endif
