/*
 * Collects quads and triangles into one pending batch and hands it to the backend's submit when
 * something that affects drawing changes. Draw calls append to vertices_ while texture, program,
 * blend and uniform generation stay the same; otherwise beginBatch flushes and starts anew. Clip
 * and target changes also flush first, because flush reads the clip stack at that moment and the
 * backend draws into the current target. A clip runs beginStencil, mask drawing, endStencil,
 * clipped drawing, popStencil; each pushTarget needs a popTarget, though endFrame pops those left
 * over.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

Renderer* Renderer::gpu_ = nullptr;
uint64_t Renderer::gpuGeneration_ = 1;

namespace {
// Indices are 16-bit, so a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65532;
} // namespace

Renderer::Renderer() {
    // Room for 1024 quads: 4 vertices and 6 indices each.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

Renderer::~Renderer() {
    // Destroying a renderer that is not the registered one must leave the pointer alone.
    if (gpu_ == this) gpu_ = nullptr;
}

void Renderer::beginFrame() {
    // A frame left open is finished first, so its pending batch is still submitted and its
    // statistics are kept.
    if (inFrame_) endFrame();
    inFrame_ = true;
    current_ = RenderStats();
    clips_.clear();
    targets_.clear();
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    batchProgram_ = nullptr;
    onBeginFrame(clearColor_);
}

void Renderer::endFrame() {
    if (!inFrame_) {
        // Nothing was drawn this frame (targets drawn outside a frame have
        // already been flushed by popTarget).
        flush();
        last_ = current_;
        current_ = RenderStats();
        return;
    }
    flush();
    while (!targets_.empty()) popTarget();
    clips_.clear();
    // Taken after the pops above, so their draws and target switches are included.
    last_ = current_;
    inFrame_ = false;
    onEndFrame();
}

void Renderer::attachToDirector(std::function<void()> present) {
    Director* d = Director::instance();
    d->setRenderer(this);
    // The hook holds a plain this pointer, so the renderer has to stay alive until
    // detachFromDirector or a new hook replaces it. Ending the frame before present submits the
    // last batch in time to be shown.
    d->setAfterFrameHook([this, present] {
        endFrame();
        if (present) present();
    });
}

void Renderer::detachFromDirector() {
    Director* d = Director::instance();
    // If another renderer has been attached since, its registration and hook stay in place.
    if (d->getRenderer() != this) return;
    d->setRenderer(nullptr);
    d->setAfterFrameHook(nullptr);
}

void Renderer::renderScene(Scene* scene) {
    beginFrame();
    if (scene) scene->visit(this, Affine::identity(), true);
    endFrame();
}

ShaderProgram* Renderer::standardProgram() {
    // The cached pointer is used only within the shader cache epoch it was fetched in.
    if (!standard_ || standardEpoch_ != ShaderCache::epoch()) {
        standard_ = ShaderCache::instance().defaultProgram();
        standardEpoch_ = ShaderCache::epoch();
    }
    return standard_;
}

bool Renderer::sameState(Texture* t, ShaderProgram* p, BlendFunc b) const {
    // An empty batch never matches, which makes the next draw after a flush record its state
    // again. The program is dereferenced last, so p must not be null once the other tests pass.
    return !vertices_.empty() && t == batchTexture_ && p == batchProgram_ && b == batchBlend_ &&
           p->uniformGeneration() == batchGeneration_;
}

void Renderer::beginBatch(Texture* t, ShaderProgram* p, BlendFunc b) {
    // Has to come first: flush submits the old vertices using the very fields overwritten below.
    flush();
    batchTexture_ = t;
    batchProgram_ = p;
    batchBlend_ = b;
    batchGeneration_ = p->uniformGeneration();
    batchQuadsOnly_ = true;
}

void Renderer::drawQuads(const Quad* quads, size_t count, Texture* texture, ShaderProgram* program,
                         BlendFunc blend) {
    if (!quads || count == 0) return;
    if (texture && !texture->isReady()) return; // its pixels are still on their way
    // A draw outside a frame opens one, unless a target is pushed; then it goes to that target
    // without a frame.
    if (!inFrame_ && targets_.empty()) beginFrame();
    if (!program) program = standardProgram();
    if (!program || program->isBroken()) return;
    size_t done = 0;
    while (done < count) {
        // Large calls are split: 20000 quads on an empty batch become 16383 and then 3617. After
        // this check there is room for at least one quad, so the loop always advances.
        if (!sameState(texture, program, blend) || vertices_.size() + 4 > kMaxBatchVertices)
            beginBatch(texture, program, blend);
        size_t room = (kMaxBatchVertices - vertices_.size()) / 4;
        size_t n = std::min(room, count - done);
        // A quad's vertices in the order tl, bl, tr, br: the standard index
        // pattern draws them, so a batch of quads only needs indices once
        // triangles join it (see drawTriangles).
        const size_t at = vertices_.size();
        for (size_t i = 0; i < n; ++i) {
            const Quad& q = quads[done + i];
            vertices_.push_back(q.tl);
            vertices_.push_back(q.bl);
            vertices_.push_back(q.tr);
            vertices_.push_back(q.br);
        }
        // Once triangles have joined, the batch uses explicit indices throughout, so only the
        // quads just added need theirs.
        if (!batchQuadsOnly_) appendQuadIndices(at, vertices_.size());
        done += n;
    }
}

void Renderer::drawTriangles(const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                             size_t indexCount, Texture* texture, ShaderProgram* program, BlendFunc blend) {
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return;
    if (texture && !texture->isReady()) return; // its pixels are still on their way
    if (!inFrame_ && targets_.empty()) beginFrame();
    ENG_ASSERT(vertexCount <= kMaxBatchVertices, "drawTriangles: too many vertices for one call");
    // Unlike quads, a triangle call is not split, since its indices may refer to any of its
    // vertices.
    if (vertexCount > kMaxBatchVertices) return;
    // All indices are checked before anything is appended, so a refused call adds no partial
    // geometry to the batch.
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            ENG_ASSERT(false, "drawTriangles: index out of range");
            return;
        }
    }
    if (!program) program = standardProgram();
    if (!program || program->isBroken()) return;
    if (!sameState(texture, program, blend) || vertices_.size() + vertexCount > kMaxBatchVertices)
        beginBatch(texture, program, blend);
    // Incoming indices count from the call's own first vertex: with 8 vertices already batched,
    // index 2 becomes 10.
    uint16_t base = static_cast<uint16_t>(vertices_.size());
    // Must run before the new vertices are inserted, or they would be indexed as quads too. On an
    // empty batch it adds no indices and only clears the flag.
    if (batchQuadsOnly_) {
        // The quads already in the batch get their indices now.
        appendQuadIndices(0, vertices_.size());
        batchQuadsOnly_ = false;
    }
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i) indices_.push_back(uint16_t(base + indices[i]));
}

void Renderer::appendQuadIndices(size_t from, size_t to) {
    for (size_t v = from; v + 4 <= to; v += 4) {
        const uint16_t base = static_cast<uint16_t>(v);
        // For v = 4 this gives 4, 5, 6 and 6, 5, 7: two triangles sharing the edge between bl and
        // tr.
        const uint16_t idx[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                 uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
        indices_.insert(indices_.end(), idx, idx + 6);
    }
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    Batch b;
    b.texture = batchTexture_;
    b.program = batchProgram_;
    b.blend = batchBlend_;
    b.vertices = vertices_.data();
    b.vertexCount = vertices_.size();
    b.quadsOnly = batchQuadsOnly_;
    // A null index pointer tells the backend to use the standard quad pattern; indexCount still
    // says how much of it to draw.
    b.indices = b.quadsOnly ? nullptr : indices_.data();
    b.indexCount = b.quadsOnly ? b.vertexCount / 4 * 6 : indices_.size();
    // Only the innermost clip level decides whether the batch writes the mask or is tested against
    // it.
    if (!clips_.empty()) {
        const ClipState& c = clips_.back();
        b.stencil = c.writing ? Batch::Stencil::Write : Batch::Stencil::Test;
        b.alphaThreshold = c.alphaThreshold;
    }
    submit(b);
    current_.drawCalls += 1;
    current_.vertices += unsigned(b.vertexCount);
    current_.quads += unsigned(b.indexCount / 6);
    // The batch's pointers refer to these vectors, so submit must finish with them before this
    // point.
    vertices_.clear();
    indices_.clear();
}

void Renderer::beginStencil(bool inverted, float alphaThreshold) {
    if (!inFrame_ && targets_.empty()) beginFrame();
    // The pending vertices belong to the enclosing clip state and would otherwise be submitted as
    // part of the new mask.
    flush();
    if (clips_.size() >= 8) {
        ENG_ASSERT(false, "clipping nested deeper than 8 levels");
    }
    ClipState c;
    c.inverted = inverted;
    c.alphaThreshold = alphaThreshold;
    c.writing = true;
    clips_.push_back(c);
    onStencilChanged();
}

void Renderer::endStencil() {
    flush();
    if (clips_.empty()) {
        ENG_ASSERT(false, "endStencil without beginStencil");
        return;
    }
    // The level stays on the stack; from here on drawing is tested against the mask instead of
    // adding to it.
    clips_.back().writing = false;
    onStencilChanged();
}

void Renderer::popStencil() {
    flush();
    if (clips_.empty()) {
        ENG_ASSERT(false, "popStencil without beginStencil");
        return;
    }
    clips_.pop_back();
    onStencilChanged();
}

void Renderer::pushTarget(RenderTarget* target, const Color4F* clear) {
    if (!target) return;
    // Pending vertices belong to the previous target, so they go out before the switch.
    flush();
    TargetState ts;
    ts.target = target;
    ts.projW = target->sizeInPoints.width;
    ts.projH = target->sizeInPoints.height;
    // Clips of the outer target do not apply inside the new one; popTarget puts them back.
    ts.savedClips = std::move(clips_);
    clips_.clear();
    targets_.push_back(std::move(ts));
    current_.targetSwitches += 1;
    onTargetChanged(target, targets_.back().projW, targets_.back().projH);
    if (clear) onClearTarget(*clear);
}

void Renderer::popTarget() {
    // Runs while the target and its clips are still current, so the last batch lands where it was
    // drawn.
    flush();
    if (targets_.empty()) {
        ENG_ASSERT(false, "popTarget without pushTarget");
        return;
    }
    clips_ = std::move(targets_.back().savedClips);
    targets_.pop_back();
    current_.targetSwitches += 1;
    // A null target stands for the screen; with nested targets, drawing returns to the enclosing
    // one and its projection.
    if (targets_.empty()) {
        Size p = screenProjection();
        onTargetChanged(nullptr, p.width, p.height);
    } else {
        onTargetChanged(targets_.back().target, targets_.back().projW, targets_.back().projH);
    }
    // Comes last, when both the restored clips and the outer target are in place.
    onStencilChanged();
}

void Renderer::clearTarget(const Color4F& c) {
    // Without this, geometry queued before the clear would be drawn after it and remain visible.
    flush();
    onClearTarget(c);
}

Rect Renderer::viewRect() const {
    if (!targets_.empty()) return Rect(0, 0, targets_.back().projW, targets_.back().projH);
    Size s = screenProjection();
    return Rect(0, 0, s.width, s.height);
}

// Compares the quad's bounding box with the view. A quad touching the edge counts as inside, and a
// rotated one may be kept although only its box overlaps.
bool Renderer::isOutsideView(const Quad& q) const {
    float minX = std::min(std::min(q.tl.x, q.bl.x), std::min(q.tr.x, q.br.x));
    float maxX = std::max(std::max(q.tl.x, q.bl.x), std::max(q.tr.x, q.br.x));
    float minY = std::min(std::min(q.tl.y, q.bl.y), std::min(q.tr.y, q.br.y));
    float maxY = std::max(std::max(q.tl.y, q.bl.y), std::max(q.tr.y, q.br.y));
    Rect v = viewRect();
    return maxX < v.minX() || minX > v.maxX() || maxY < v.minY() || minY > v.maxY();
}

Size Renderer::screenProjection() const {
    return Director::instance()->getWinSize();
}

Renderer::Viewport Renderer::screenViewport() const {
    Director* d = Director::instance();
    Size frame = d->getFrameSize();
    Size win = d->getWinSize();
    float w = win.width * d->getScaleX();
    float h = win.height * d->getScaleY();
    Viewport v;
    v.w = int(std::lround(w));
    v.h = int(std::lround(h));
    // Centres the scaled design area in the frame: 400x300 at scale 2 in a 1000x600 frame gives
    // 800x600 at x = 100, y = 0. An area wider than the frame gets a negative x.
    v.x = int(std::lround((frame.width - w) * 0.5f));
    v.y = int(std::lround((frame.height - h) * 0.5f));
    return v;
}

} // namespace eng
