#pragma once
// Textures and the texture cache. Main thread only (the cache's loader
// thread only decodes Images and posts them back).
//
// A texture always knows its pixel size; whether its pixels live on a GPU is
// the backend's business:
//  - headless (no GPU renderer attached) a texture loaded from a file reads
//    only the PNG header, so sizes, sprite frames and layouts behave exactly
//    as in a window;
//  - with a GPU renderer a texture from a file is uploaded as soon as its
//    pixels are decoded (synchronously, or when an asynchronous load
//    arrives) and its CPU copy released; after the graphics context was
//    rebuilt it is decoded from the file again and uploaded on first use.
//    Generated pictures upload on first use and keep their pixels.
//
// Sizes: pixels are texture pixels; the content size in points is pixels
// divided by the director's content scale factor.

#include "engine/base/Object.h"
#include "engine/math/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/PixelPacking.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace eng {

class Texture : public Object {
public:
    // From a file found through the search paths; header-only when no GPU
    // renderer is attached. Nullptr (one log line) when missing or broken.
    static Texture* createWithFile(const std::string& name);
    // From decoded pixels (kept on the CPU until uploaded).
    static Texture* createWithImage(const Image& image);
    // An empty texture of the given pixel size (render targets).
    static Texture* createEmpty(int pixelsWide, int pixelsHigh);

    bool initWithFile(const std::string& name);
    bool initWithImage(const Image& image);
    bool initEmpty(int pixelsWide, int pixelsHigh);
    // A file already read by the loader thread: its resolved path, pixel size
    // and (when decoded) pixels, packed for the GPU.
    bool initWithLoaded(const std::string& fullPath, int w, int h, PackedPixels pixels);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSizeInPixels() const { return Size(float(width_), float(height_)); }
    Size getContentSize() const; // points
    // The resolved path it was loaded from ("" for generated textures).
    const std::string& getPath() const { return path_; }

    // Linear (default) or nearest filtering when scaled.
    void setAntiAlias(bool on);
    bool isAntiAlias() const { return antiAlias_; }
    // Repeat wrapping (for motion streaks and tiled fills); clamp by default.
    void setRepeat(bool on);
    bool isRepeat() const { return repeat_; }

    // --- backend side ------------------------------------------------------
    // GPU name, 0 while not uploaded. Called by the GPU renderer only.
    // Names from an earlier GPU context read as 0.
    uint32_t gpuName() const;
    void setGpuName(uint32_t n);
    // True when the GPU copy is missing or older than the CPU pixels.
    bool needsUpload() const { return gpuName() == 0 || pixelsDirty_; }
    // False while its pixels are being decoded on the loader thread (see
    // TextureCache::DeferDecoding), and for good when that decode failed:
    // such a texture has its size and draws nothing.
    bool isReady() const { return !pending_ && !broken_; }
    // Pixels to upload: the kept picture (generated ones, as they are), the
    // decoded file, or the source file decoded now. False when none exists
    // (a render target, a file that vanished).
    bool ensureCpuPixels(PixelsView* out);
    // After upload: the CPU copy of file-backed textures is dropped (they can
    // be decoded again), generated pictures keep theirs.
    void uploaded();
    bool hasCpuPixels() const { return !image_.empty() || !packed_.empty(); }
    // The format the pixels go to the GPU in (see PixelPacking.h).
    GpuFormat gpuFormat() const { return format_; }
    // Bytes of texel storage the GPU holds for every live texture uploaded
    // in the current context (width x height x bytes per texel; render
    // targets not included). Main thread.
    static size_t gpuBytes();
    // Parameters changed since the last bind (filtering, wrapping).
    bool paramsDirty() const { return paramsDirty_; }
    void clearParamsDirty() { paramsDirty_ = false; }
    // Replaces the pixels of a generated texture (labels re-rendering); the
    // pixel size follows the image.
    void updateImage(const Image& image);
    // Forget the GPU name without deleting it (the context is gone).
    void forgetGpuName() { gpuName_ = 0; paramsDirty_ = true; }

private:
    std::string path_;
    int width_ = 0, height_ = 0;
    Image image_;          // generated pictures
    PackedPixels packed_;  // a decoded file, until uploaded
    GpuFormat format_ = GpuFormat::RGBA8888;
    friend class TextureCache;
    // The decoded pixels of a pending texture arrived (empty: the decode failed).
    void pixelsArrived(PackedPixels pixels);
    uint32_t gpuName_ = 0;
    uint64_t gpuGeneration_ = 0;
    bool pending_ = false;
    bool broken_ = false; // a file that could not be decoded: nothing to upload
    size_t gpuBytes_ = 0;          // counted in gpuBytes() ...
    uint64_t bytesGeneration_ = 0; // ... for this GPU context
    bool pixelsDirty_ = false;
    bool antiAlias_ = true;
    bool repeat_ = false;
    bool paramsDirty_ = true;
};

// Textures by resolved file path. The cache retains what it holds. A name
// asked for before answers its texture without being resolved again (until
// the files' resolutions are forgotten).
class TextureCache {
public:
    static TextureCache& instance();
    // Drops every texture and cancels pending async loads (their callbacks are
    // not called). Tests call it in teardown.
    static void reset();

    // Loads synchronously or answers the cached texture. Nullptr when the file
    // is missing or broken (one log line).
    Texture* addImage(const std::string& name);

    // While one of these lives (main thread), addImage with a GPU renderer
    // does not decode: it reads the picture's size from its header, answers
    // a texture that draws nothing, and the loader thread decodes; the pixels
    // go to the GPU when they arrive. A screen built this way (the loading
    // screen, before the first frame) waits for no decode; its pictures
    // appear a few frames later. A file that turns out broken then stays
    // empty, with one log line.
    class DeferDecoding {
    public:
        DeferDecoding();
        ~DeferDecoding();
        DeferDecoding(const DeferDecoding&) = delete;
        DeferDecoding& operator=(const DeferDecoding&) = delete;
    };
    // Loads on the loader thread and calls `done` on the main thread (in a
    // later frame, through the main-thread queue) with the texture, or with
    // nullptr when loading failed. A cached texture answers in the next
    // frame too, never inside this call. When `owner` is given, `done` is
    // skipped if the owner was destroyed meanwhile.
    void addImageAsync(const std::string& name, std::function<void(Texture*)> done,
                       Object* owner = nullptr);
    // The texture a file of this name gave, when it was asked for by this
    // name before; nullptr otherwise (nothing is looked up or loaded).
    Texture* cachedImage(const std::string& name) { return byName(name); }
    // Registers an existing texture under a key (generated pictures).
    void addTexture(const std::string& key, Texture* tex);

    Texture* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture* tex);
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    // Releases textures nothing else holds.
    void removeUnusedTextures();
    size_t count() const { return textures_.size(); }
    // Async loads not yet delivered.
    size_t pendingAsync() const;
    // Blocks until the loader thread has finished every queued file (the
    // results still arrive through the main-thread queue). Tests, shutdown.
    void waitForLoader();

    // The GPU context was rebuilt: every texture forgets its GPU name and is
    // uploaded again on next use.
    void invalidateGpuNames();

    ~TextureCache();

private:
    TextureCache();
    struct Loader;
    std::string keyFor(const std::string& name) const;
    Texture* addPending(const std::string& key);
    void queueLoad(const std::string& key);
    int deferDepth_ = 0;
    Texture* byName(const std::string& name);
    void rememberName(const std::string& name, Texture* tex);
    std::unordered_map<std::string, Texture*> textures_;
    // name -> texture already in textures_ (not retained), valid for one
    // generation of the files' resolutions.
    std::unordered_map<std::string, Texture*> names_;
    uint64_t namesGeneration_ = 0;
    Loader* loader_ = nullptr;
};

} // namespace eng
