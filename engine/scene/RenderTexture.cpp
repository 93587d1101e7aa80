/*
 * Captures drawing into a texture, shows it through a flipped sprite and saves it as PNG. A
 * capture pushes the target on the active renderer and end() pops it, with capturing_ guarding the
 * pairing; the GPU target is made on first use and again when the backend generation changes.
 * newImage reads the GPU pixels back or returns the CPU image, which holds only the clear colour.
 * saveToFile takes those pixels on the calling thread, encodes them on a worker and posts the
 * callback to the main-thread queue.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

std::atomic<size_t> g_pendingSaves{0};

// Writer threads; finished ones are joined on the next save, the rest by
// waitForSaves or at exit (a PNG half written when the process ends stays
// under its temporary name).
struct SaveThreads {
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex;
    std::vector<Job> jobs;
    // The queue the writers post to must outlive this object at exit.
    SaveThreads() { MainThreadQueue::instance(); }
    ~SaveThreads() { joinAll(); }
    void joinAll() {
        std::vector<Job> all;
        {
            std::lock_guard<std::mutex> lk(mutex);
            // The list is taken under the lock but joined outside it, so the mutex is not held
            // while files are being written.
            all.swap(jobs);
        }
        for (auto& j : all) j.thread.join();
    }
    // The caller must hold the mutex. Only threads that have set their flag are joined, so this
    // hardly waits.
    void pruneFinished() {
        for (auto it = jobs.begin(); it != jobs.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
    }
};
SaveThreads g_saves;

float contentScale() {
    float s = Director::instance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

// Clamps first, then rounds to nearest: 0.5 gives 127.5 and becomes 128.
uint8_t toByte(float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : std::lround(v * 255)); }

} // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    auto* t = new (std::nothrow) RenderTexture();
    if (t && t->init(width, height)) { t->autorelease(); return t; }
    delete t;
    return nullptr;
}

bool RenderTexture::init(int width, int height) {
    if (!Node::init()) return false;
    if (width <= 0 || height <= 0) {
        logError("render texture: size %dx%d out of range", width, height);
        return false;
    }
    const float s = contentScale();
    // Points become whole pixels: 101 points at scale 1.5 are 151.5, rounded to 152.
    int pw = int(std::lround(width * s)), ph = int(std::lround(height * s));
    Texture* tex = Texture::createEmpty(pw, ph);
    if (!tex) {
        logError("render texture: size %dx%d out of range", width, height);
        return false;
    }
    texture_ = tex;
    target_.texture = tex;
    target_.sizeInPoints = Size(float(width), float(height));
    cpu_ = Image(pw, ph);
    Sprite* sp = Sprite::createWithTexture(tex);
    if (!sp) return false;
    // Render targets hold the bottom row first.
    sp->setFlippedY(true);
    sp->setAnchorPoint(Vec2());
    sprite_ = sp;
    Node::setContentSize(Size(float(width), float(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    // The owner is only compared as a pointer until it proves to be the current backend; a target
    // from an earlier generation is left alone.
    if (targetOwner_ && targetOwner_ == Renderer::gpu() && gpuTargetLive()) targetOwner_->destroyTarget(&target_);
}

bool RenderTexture::gpuTargetLive() const {
    return target_.gpuReady && target_.generation == Renderer::gpuGeneration();
}

Renderer* RenderTexture::activeRenderer() const { return Director::instance()->getRenderer(); }

void RenderTexture::beginWithClear(const Color4F& c) {
    if (capturing_) {
        ENG_ASSERT(false, "RenderTexture::begin while already capturing");
        return;
    }
    // The CPU image is filled even when a GPU draws, so newImage has a picture to return without
    // one.
    cpu_.fill(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
    startCapture(&c);
}

void RenderTexture::begin() {
    if (capturing_) {
        ENG_ASSERT(false, "RenderTexture::begin while already capturing");
        return;
    }
    startCapture(nullptr);
}

// Opens the capture; `clear` null keeps the target's pixels, except that a
// GPU target made just now starts transparent.
void RenderTexture::startCapture(const Color4F* clear) {
    capturing_ = true;
    Renderer* r = activeRenderer();
    // Without a renderer the capture still counts as open, so begin and end stay paired in
    // headless runs.
    if (!r) return;
    const Color4F transparent{0, 0, 0, 0};
    if (r->isGpu() && !gpuTargetLive()) {
        if (!r->createTarget(&target_)) {
            logError("render texture: cannot create the GPU target");
            // Closing the capture again tells clear() and renderNode() to skip end(), which would
            // otherwise pop a target that was never pushed.
            capturing_ = false;
            return;
        }
        targetOwner_ = r;
        if (!clear) clear = &transparent;
    }
    r->pushTarget(&target_, clear);
    // Recorded per capture, so newImage knows whether the pixels live on the GPU or in cpu_.
    drawnByGpu_ = r->isGpu();
}

void RenderTexture::end() {
    if (!capturing_) {
        ENG_ASSERT(false, "RenderTexture::end without begin");
        return;
    }
    capturing_ = false;
    if (Renderer* r = activeRenderer()) r->popTarget();
}

void RenderTexture::clear(const Color4F& c) {
    beginWithClear(c);
    if (capturing_) end();
}

void RenderTexture::renderNode(Node* node) {
    if (!node) return;
    if (capturing_) {
        // Inside begin/end already: just draw.
        if (Renderer* r = activeRenderer()) node->visit(r, Affine::identity(), true);
        return;
    }
    begin();
    if (!capturing_) return;
    if (Renderer* r = activeRenderer()) node->visit(r, Affine::identity(), true);
    end();
}

void RenderTexture::renderScene() {
    renderNode(Director::instance()->getRunningScene());
}

Image RenderTexture::newImage() const {
    Renderer* r = activeRenderer();
    if (r && r->isGpu() && gpuTargetLive() && drawnByGpu_) {
        Image img;
        // pushTarget takes a mutable target; passing no clear colour leaves the captured pixels as
        // they are.
        auto* self = const_cast<RenderTexture*>(this);
        r->pushTarget(&self->target_, nullptr);
        bool ok = r->readPixels(0, 0, texture_->getPixelsWide(), texture_->getPixelsHigh(), &img);
        r->popTarget();
        if (ok) return img;
        logError("render texture: cannot read the pixels back");
        return Image();
    }
    return cpu_;
}

bool RenderTexture::saveToFile(const std::string& name, bool withAlpha, SaveCallback done) {
    std::string path = name;
    if (path.empty() || path[0] != '/') path = Files::instance().writablePath() + name;
    Image img = newImage();
    // Nothing has been retained or counted yet, so this early return needs no cleanup.
    if (img.empty()) return false;
    retain(); // kept alive until the callback has run
    ++g_pendingSaves;
    // Held until the new job is in the list, so pruning and adding form one step against joinAll.
    std::lock_guard<std::mutex> lk(g_saves.mutex);
    g_saves.pruneFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The image is moved into the worker, so later captures cannot change what is written.
    std::thread t([img = std::move(img), path, withAlpha, done, this, finished] {
        bool ok = img.saveToPng(path, withAlpha);
        MainThreadQueue::instance().post([ok, path, done, this] {
            if (done) done(this, ok ? path : std::string());
            --g_pendingSaves;
            // Runs last because it may destroy this object, and in the posted job so that the
            // reference is dropped by the queue's thread, not the worker.
            release();
        });
        // Set after posting, so a join that follows this flag has little left to wait for.
        finished->store(true);
    });
    g_saves.jobs.push_back({std::move(t), finished});
    return true;
}

Sprite* RenderTexture::makeSprite() const {
    Sprite* s = Sprite::createWithTexture(texture_.get());
    if (s) s->setFlippedY(true);
    return s;
}

size_t RenderTexture::pendingSaves() { return g_pendingSaves.load(); }

void RenderTexture::waitForSaves() { g_saves.joinAll(); }

void RenderTexture::draw(Renderer* r, const Affine& world) {
    // Skipped during a capture: a visited tree may contain this node, and the texture must not be
    // read while it is being drawn into.
    if (!r || capturing_ || !sprite_) return;
    // The sprite is not a child, so the node's displayed opacity and colour are copied to it on
    // each draw.
    sprite_->setOpacity(displayedOpacity_);
    sprite_->setColor(displayedColor_);
    sprite_->draw(r, world);
}

} // namespace eng
