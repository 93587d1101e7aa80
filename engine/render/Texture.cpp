/*
 * Loads pictures into textures, tracks the GPU memory they take and shares them by resolved path.
 * A texture gets its pixels from a file, from a generated image or later from a worker thread;
 * once uploaded, a file-backed one drops its CPU copy and decodes the file again if needed. The
 * worker only reads and decodes, then posts its result to the main-thread queue, where the cache's
 * maps and the textures are changed. The cache must stop the worker before it releases its
 * textures.
 */
#include "engine/render/Texture.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/Renderer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace eng {

namespace {

// Reads what a texture needs from a file: pixels, packed for the GPU, when a
// GPU will want them, otherwise only the size (PNG header, or a full decode
// for other formats). Logs one line on failure.
bool loadFile(const std::string& fullPath, bool decode, int* w, int* h, PackedPixels* img) {
    bool ok = false;
    std::vector<uint8_t> bytes = Files::instance().readBytes(fullPath, &ok, size_t(1) << 30);
    if (!ok) {
        logError("texture %s: cannot read the file", fullPath.c_str());
        return false;
    }
    // Without a GPU the pixel output stays empty, and initWithLoaded() accepts that as a texture
    // of known size without pixels.
    if (!decode && Image::isPng(bytes.data(), bytes.size())) {
        if (Image::checkPng(bytes.data(), bytes.size(), w, h)) return true;
        logError("texture %s: broken PNG", fullPath.c_str());
        return false;
    }
    Image tmp;
    if (!tmp.initWithBytes(bytes.data(), bytes.size(), fullPath)) return false;
    *w = tmp.width();
    *h = tmp.height();
    if (decode) *img = packForGpu(std::move(tmp));
    return true;
}

} // namespace

// --- Texture ------------------------------------------------------------------

namespace {
// Texel storage of live textures uploaded in the GPU context of generation
// gpuBytesGeneration (a rebuilt context holds none).
size_t g_gpuBytes = 0;
uint64_t g_gpuBytesGeneration = 0;

// Every change to the total passes through here, so the first call after a context rebuild starts
// again from 0. The delta is signed because a smaller upload or a destroyed texture lowers the
// total.
void countGpuBytes(ptrdiff_t delta) {
    if (g_gpuBytesGeneration != Renderer::gpuGeneration()) {
        g_gpuBytes = 0;
        g_gpuBytesGeneration = Renderer::gpuGeneration();
    }
    g_gpuBytes = size_t(ptrdiff_t(g_gpuBytes) + delta);
}
} // namespace

size_t Texture::gpuBytes() {
    countGpuBytes(0);
    return g_gpuBytes;
}

Texture* Texture::createWithFile(const std::string& name) {
    auto* t = new (std::nothrow) Texture();
    if (t && t->initWithFile(name)) { t->autorelease(); return t; }
    delete t;
    return nullptr;
}

Texture* Texture::createWithImage(const Image& image) {
    auto* t = new (std::nothrow) Texture();
    if (t && t->initWithImage(image)) { t->autorelease(); return t; }
    delete t;
    return nullptr;
}

Texture* Texture::createEmpty(int w, int h) {
    auto* t = new (std::nothrow) Texture();
    if (t && t->initEmpty(w, h)) { t->autorelease(); return t; }
    delete t;
    return nullptr;
}

bool Texture::initWithFile(const std::string& name) {
    std::string full = Files::instance().fullPath(name);
    if (full.empty()) {
        logError("texture %s: file not found", name.c_str());
        return false;
    }
    int w = 0, h = 0;
    PackedPixels img;
    if (!loadFile(full, Renderer::gpu() != nullptr, &w, &h, &img)) return false;
    return initWithLoaded(full, w, h, std::move(img));
}

bool Texture::initWithLoaded(const std::string& fullPath, int w, int h, PackedPixels pixels) {
    if (w <= 0 || h <= 0) return false;
    path_ = fullPath;
    width_ = w;
    height_ = h;
    packed_ = std::move(pixels);
    if (!packed_.empty()) format_ = packed_.format;
    pixelsDirty_ = true;
    // On the GPU at once: the decoded copy goes (it can be decoded again
    // from the file should the GPU context be rebuilt).
    if (!packed_.empty())
        if (Renderer* gpu = Renderer::gpu()) gpu->uploadTexture(this);
    return true;
}

// Keeps a copy of the image and leaves the path empty. uploaded() therefore retains the copy, as
// there is no file to decode it from again. The upload itself is left for later; only the dirty
// flag is set.
bool Texture::initWithImage(const Image& image) {
    if (image.empty()) return false;
    image_ = image;
    width_ = image.width();
    height_ = image.height();
    pixelsDirty_ = true;
    return true;
}

// Records a size without any pixels, so ensureCpuPixels() has nothing to return for such a
// texture.
bool Texture::initEmpty(int w, int h) {
    if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) return false;
    width_ = w;
    height_ = h;
    return true;
}

Texture::~Texture() {
    // Bytes counted under an earlier context are already gone from the total; subtracting them
    // again would make it too small.
    if (bytesGeneration_ == Renderer::gpuGeneration()) countGpuBytes(-ptrdiff_t(gpuBytes_));
    if (gpuName() && Renderer::gpu()) Renderer::gpu()->deleteGpuTexture(gpuName_);
}

uint32_t Texture::gpuName() const {
    return gpuGeneration_ == Renderer::gpuGeneration() ? gpuName_ : 0;
}

void Texture::setGpuName(uint32_t n) {
    gpuName_ = n;
    gpuGeneration_ = Renderer::gpuGeneration();
    // A new GPU texture starts with default filter and wrap settings, so ours have to be applied
    // again.
    if (!n) paramsDirty_ = true;
}

// Converts pixels to points: 200 pixels at a scale factor of 2 are 100 points. A factor of zero or
// less counts as 1, which avoids a division by zero.
Size Texture::getContentSize() const {
    float s = Director::instance()->getContentScaleFactor();
    if (s <= 0) s = 1;
    return Size(float(width_) / s, float(height_) / s);
}

void Texture::setAntiAlias(bool on) {
    if (antiAlias_ != on) { antiAlias_ = on; paramsDirty_ = true; }
}

void Texture::setRepeat(bool on) {
    if (repeat_ != on) { repeat_ = on; paramsDirty_ = true; }
}

// Completes a texture that addPending() created from its header size alone. Layout may already
// rely on that size, so pixels of any other size are refused and the texture is marked broken, as
// it is when the decode failed and the pixels are empty.
void Texture::pixelsArrived(PackedPixels pixels) {
    pending_ = false;
    if (pixels.empty() || pixels.width != width_ || pixels.height != height_) {
        broken_ = true;
        return;
    }
    packed_ = std::move(pixels);
    format_ = packed_.format;
    pixelsDirty_ = true;
    if (Renderer* gpu = Renderer::gpu()) gpu->uploadTexture(this);
}

// Finds pixels to upload in a fixed order: a generated image, then packed pixels still held, then
// a fresh decode of the file. Returns false while a decode is pending, for a broken texture and
// when no source exists. The view points into this texture's own storage, so it must be used
// before uploaded() or another image change frees that.
bool Texture::ensureCpuPixels(PixelsView* out) {
    if (pending_ || broken_) return false;
    if (!image_.empty()) {
        // Generated pictures change often and go as they are.
        format_ = GpuFormat::RGBA8888;
        *out = PixelsView{format_, image_.width(), image_.height(), image_.pixels().data()};
        return true;
    }
    if (packed_.empty() && !path_.empty()) {
        Image img;
        if (img.initWithFile(path_)) {
            // The file may have been replaced by one of another size.
            width_ = img.width();
            height_ = img.height();
            packed_ = packForGpu(std::move(img));
            format_ = packed_.format;
        }
    }
    if (packed_.empty()) return false;
    *out = PixelsView{packed_.format, packed_.width, packed_.height, packed_.bytes.data()};
    return true;
}

void Texture::uploaded() {
    // Called with the new name set: what the previous upload held (if it
    // was in this context) is replaced.
    const size_t bytes = size_t(width_) * size_t(height_) * size_t(PackedPixels::bytesPerPixel(format_));
    const bool counted = bytesGeneration_ == Renderer::gpuGeneration();
    // Only the difference is added. A 100x50 texture at 4 bytes per pixel counts 20000; uploaded
    // again at 2 bytes per pixel it counts 10000, a delta of -10000. An upload in a new context
    // adds the full amount.
    countGpuBytes(ptrdiff_t(bytes) - ptrdiff_t(counted ? gpuBytes_ : 0));
    gpuBytes_ = bytes;
    bytesGeneration_ = Renderer::gpuGeneration();
    pixelsDirty_ = false;
    packed_ = PackedPixels();
    if (!path_.empty()) image_ = Image();
}

// The size may change with the image. Empty input leaves the old picture in place.
void Texture::updateImage(const Image& image) {
    if (image.empty()) return;
    image_ = image;
    width_ = image.width();
    height_ = image.height();
    pixelsDirty_ = true;
}

// --- TextureCache -----------------------------------------------------------------

struct TextureCache::Loader {
    struct Job {
        std::string path;
        bool decode;
    };
    // hasOwner separates a request made without an owner, which is always answered, from one whose
    // owner has since died, which is dropped. The weak pointer is null in both cases.
    struct Waiter {
        std::function<void(Texture*)> done;
        bool hasOwner;
        Weak<Object> owner;
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Job> jobs;
    bool stop = false;
    // True from taking a job until its result is posted. Without it waitForLoader() would see an
    // empty queue and return during the last decode.
    bool busy = false;
    std::condition_variable idle;
    std::thread thread;
    // Cleared when the cache is reset, so results still in the main-thread
    // queue are dropped instead of reaching a dead cache.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    // Main thread only: callbacks by resolved path, and immediate answers
    // still queued.
    std::unordered_map<std::string, std::vector<Waiter>> waiting;
    std::unordered_set<std::string> inFlight; // queued, not finished
    size_t queuedAnswers = 0;

    void run(TextureCache* cache) {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lk(mutex);
                // Stop is tested before the jobs, so a shutdown does not work through what is left
                // in the queue.
                cv.wait(lk, [&] { return stop || !jobs.empty(); });
                if (stop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                busy = true;
            }
            // Shared ownership lets the posted closure carry the pixels without copying them;
            // finish() then moves them out.
            auto img = std::make_shared<PackedPixels>();
            int w = 0, h = 0;
            bool ok = loadFile(job.path, job.decode, &w, &h, img.get());
            auto flag = alive;
            MainThreadQueue::instance().post([flag, cache, path = job.path, img, ok, w, h] {
                if (!flag->load()) return;
                cache->loader_->finish(cache, path, ok, w, h, std::move(*img));
            });
            {
                // Busy is cleared only after the post, so once waitForLoader() returns the result
                // is already in the main-thread queue.
                std::lock_guard<std::mutex> lk(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }

    // Runs on the main thread for each finished job. A pending texture receives the pixels; one
    // that a synchronous load completed meanwhile stays as it is and the new pixels are dropped;
    // with no entry a texture is created, which also covers a pending one removed during the
    // decode. Waiters get null only if no texture exists.
    void finish(TextureCache* cache, const std::string& path, bool ok, int w, int h, PackedPixels img) {
        inFlight.erase(path);
        Texture* tex = nullptr;
        auto it = cache->textures_.find(path);
        if (it != cache->textures_.end()) {
            tex = it->second;
            if (tex->pending_) tex->pixelsArrived(ok ? std::move(img) : PackedPixels());
        } else if (ok) {
            auto* t = new Texture();
            if (t->initWithLoaded(path, w, h, std::move(img))) {
                cache->textures_[path] = t; // the cache's reference
                tex = t;
            } else {
                delete t;
            }
        }
        if (!tex && ok) logError("texture %s: async load failed", path.c_str());
        // The list is moved out before any callback runs, so a callback may request the same path
        // again without changing the vector being walked.
        std::vector<Waiter> ws;
        auto wit = waiting.find(path);
        if (wit != waiting.end()) {
            ws = std::move(wit->second);
            waiting.erase(wit);
        }
        RefPtr<Texture> keep(tex); // a callback may remove it from the cache
        for (auto& wt : ws) {
            if (wt.hasOwner && !wt.owner) continue;
            if (wt.done) wt.done(tex);
        }
    }

    // The flag goes first, so results already posted are ignored. Stop is set under the mutex so
    // the worker cannot miss it between testing its condition and going to sleep. The join waits
    // for a decode in progress, after which the loader can be deleted.
    void shutdown() {
        alive->store(false);
        {
            std::lock_guard<std::mutex> lk(mutex);
            stop = true;
            jobs.clear();
        }
        cv.notify_all();
        if (thread.joinable()) thread.join();
    }
};

namespace {
TextureCache* g_textureCache = nullptr;
}

TextureCache& TextureCache::instance() {
    if (!g_textureCache) g_textureCache = new TextureCache();
    return *g_textureCache;
}

void TextureCache::reset() {
    delete g_textureCache;
    g_textureCache = nullptr;
}

TextureCache::TextureCache() : loader_(new Loader()) {}

TextureCache::~TextureCache() {
    loader_->shutdown();
    delete loader_;
    loader_ = nullptr;
    removeAllTextures();
}

std::string TextureCache::keyFor(const std::string& name) const {
    return Files::instance().fullPath(name);
}

// A shortcut from the requested name to its texture that skips path resolution. It holds no
// references, so every method that drops a texture must clear it, and a change in how files
// resolve empties it as well.
Texture* TextureCache::byName(const std::string& name) {
    const uint64_t gen = Files::instance().resolutionGeneration();
    if (gen != namesGeneration_) {
        names_.clear();
        namesGeneration_ = gen;
    }
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

void TextureCache::rememberName(const std::string& name, Texture* tex) {
    // Resolution may have changed since byName() ran; an entry stored then would carry the wrong
    // generation.
    if (tex && namesGeneration_ == Files::instance().resolutionGeneration()) names_[name] = tex;
}

// A counter rather than a flag, so scopes may nest: when an inner one ends the depth falls from 2
// to 1 and decoding stays deferred.
TextureCache::DeferDecoding::DeferDecoding() { ++TextureCache::instance().deferDepth_; }
TextureCache::DeferDecoding::~DeferDecoding() { --TextureCache::instance().deferDepth_; }

// Returns a texture that already has its size, read from the PNG header, while the worker decodes
// the pixels. The entry is in the map before the job is queued, so finish() finds it.
Texture* TextureCache::addPending(const std::string& key) {
    int w = 0, h = 0;
    if (!Image::readPngSizeOfFile(key, &w, &h)) return nullptr; // not a PNG: decoded at once below
    auto* t = new Texture();
    t->path_ = key;
    t->width_ = w;
    t->height_ = h;
    t->pending_ = true;
    textures_[key] = t;
    queueLoad(key);
    return t;
}

// Starts at most one job per path. A second request joins the one in flight, and its waiter or
// pending texture is served by the same finish(). The single worker thread starts with the first
// job.
void TextureCache::queueLoad(const std::string& key) {
    if (!loader_->inFlight.insert(key).second) return; // already on its way
    {
        std::lock_guard<std::mutex> lk(loader_->mutex);
        loader_->jobs.push_back({key, Renderer::gpu() != nullptr});
        if (!loader_->thread.joinable()) loader_->thread = std::thread([this] { loader_->run(this); });
    }
    loader_->cv.notify_one();
}

// Tries the name shortcut, then the resolved path, then loads. The pointer returned belongs to the
// cache; a caller that keeps it must retain it, or removeUnusedTextures() may free it.
Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* t = byName(name)) return t;
    std::string key = keyFor(name);
    if (key.empty()) {
        auto it = textures_.find(name); // generated textures keyed by name
        if (it != textures_.end()) return it->second;
        logError("texture %s: file not found", name.c_str());
        return nullptr;
    }
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        rememberName(name, it->second);
        return it->second;
    }
    if (deferDepth_ > 0 && Renderer::gpu()) {
        if (Texture* t = addPending(key)) {
            rememberName(name, t);
            return t;
        }
    }
    auto* t = new (std::nothrow) Texture();
    if (!t || !t->initWithFile(key)) {
        delete t;
        return nullptr;
    }
    textures_[key] = t;
    rememberName(name, t);
    return t;
}

// The callback runs from the main-thread queue in every case. A pending texture or a path in
// flight adds a waiter to the existing job, while a cached texture or an unknown file gets a
// queued answer, null for the latter. Resetting the cache drops callbacks that have not run yet.
void TextureCache::addImageAsync(const std::string& name, std::function<void(Texture*)> done, Object* owner) {
    Loader::Waiter w{std::move(done), owner != nullptr, Weak<Object>(owner)};
    std::string key = keyFor(name);
    auto flag = loader_->alive;
    Texture* cached = nullptr;
    if (!key.empty()) {
        auto it = textures_.find(key);
        if (it != textures_.end()) cached = it->second;
    }
    if (cached && cached->pending_) {
        // Its decode is on its way: answer when it arrives.
        loader_->waiting[key].push_back(std::move(w));
        return;
    }
    if (key.empty() || cached) {
        // Answer in a later frame, like a real load, never inside this call.
        if (key.empty()) logError("texture %s: file not found", name.c_str());
        RefPtr<Texture> keep(cached);
        ++loader_->queuedAnswers;
        MainThreadQueue::instance().post([flag, this, keep, w]() mutable {
            if (!flag->load()) return;
            --loader_->queuedAnswers;
            if (w.hasOwner && !w.owner) return;
            if (w.done) w.done(keep.get());
        });
        return;
    }
    loader_->waiting[key].push_back(std::move(w));
    queueLoad(key);
}

// Counts callbacks, not files: three requests waiting for one path count as 3. A deferred texture
// without a callback adds nothing.
size_t TextureCache::pendingAsync() const {
    size_t n = loader_->queuedAnswers;
    for (const auto& kv : loader_->waiting) n += kv.second.size();
    return n;
}

// Blocks until the worker has nothing left to do. The textures are not finished at that point; the
// main-thread queue still has to run the posted results.
void TextureCache::waitForLoader() {
    std::unique_lock<std::mutex> lk(loader_->mutex);
    loader_->idle.wait(lk, [this] { return loader_->stop || (loader_->jobs.empty() && !loader_->busy); });
}

void TextureCache::addTexture(const std::string& key, Texture* tex) {
    if (!tex) return;
    names_.clear(); // a generated texture may take a name a file had
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        // Already stored under this key: retaining again would add a reference that nothing
        // releases.
        if (it->second == tex) return;
        it->second->release();
    }
    tex->retain();
    textures_[key] = tex;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    std::string key = keyFor(name);
    if (key.empty()) return nullptr;
    it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture* tex) {
    names_.clear();
    // The walk goes on after a match because a texture may be stored under several keys, with one
    // reference held for each.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == tex) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    names_.clear();
    // The literal key comes first, for generated textures; the resolved path is the fallback for
    // files.
    auto it = textures_.find(name);
    if (it == textures_.end()) it = textures_.find(keyFor(name));
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeAllTextures() {
    names_.clear();
    // The map is emptied before the releases, so code reached from a texture's destruction finds
    // an empty cache and not entries about to be freed.
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& kv : all) kv.second->release();
}

void TextureCache::removeUnusedTextures() {
    names_.clear();
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means that only the cache's own reference is left. A texture stored under
        // two keys has at least 2 and stays.
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Reaches only textures still in the cache. Those held elsewhere rely on the generation check in
// gpuName().
void TextureCache::invalidateGpuNames() {
    for (auto& kv : textures_) kv.second->forgetGpuName();
}

} // namespace eng
