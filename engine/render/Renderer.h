#pragma once
// The renderer interface: what nodes call while the scene is visited.
// Main thread only.
//
// Drawing is batched: consecutive geometry with the same texture, program,
// blend function and uniform values is collected and goes out as one draw
// call when the state changes, a clip or target changes, or the frame ends.
// The batching lives here, so the headless backend produces exactly the
// batches (and draw-call counts) the GPU backend would, without drawing.
//
// Clipping uses the stencil buffer: beginStencil() makes the following
// geometry write the stencil (optionally discarding fragments with alpha at
// or below a threshold) instead of colour; endStencil() makes the following
// geometry draw only inside (or, inverted, outside) what was written;
// popStencil() ends the clip. Clips nest up to 8 levels.
//
// Render targets: pushTarget() redirects drawing into a render texture whose
// projection maps (0,0)-(width,height) points onto the whole texture;
// popTarget() returns to the previous target. The screen target's projection
// maps the director's win size onto the viewport its resolution policy gives.

#include "engine/math/Geometry.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class Image;
class Node;
class Scene;
class ShaderProgram;
class Texture;

// An off-screen colour target with its own depth/stencil storage. Created and
// owned by RenderTexture; the backend fills the GPU names.
struct RenderTarget {
    Texture* texture = nullptr; // not retained here
    Size sizeInPoints;
    uint32_t framebuffer = 0;
    uint32_t depthStencil = 0;
    bool gpuReady = false;
    uint64_t generation = 0; // GPU context the names belong to
};

struct RenderStats {
    unsigned drawCalls = 0;
    unsigned quads = 0;       // geometry in quads (triangles / 2)
    unsigned vertices = 0;
    unsigned targetSwitches = 0;
};

class Renderer {
public:
    Renderer();
    virtual ~Renderer();

    // True for a backend that draws pixels (textures get uploaded).
    virtual bool isGpu() const = 0;

    // --- frame ---------------------------------------------------------------
    // Starts a frame on the screen target and clears it.
    virtual void beginFrame();
    // Flushes, and closes the frame (the window presents afterwards).
    virtual void endFrame();
    // beginFrame, visit the scene from the identity transform, endFrame.
    void renderScene(Scene* scene);
    // Geometry drawn outside a frame (the director visits the scene without
    // opening one) opens a frame first, so a renderer attached to the
    // director just works; endFrame closes it.
    bool isInFrame() const { return inFrame_; }
    // Attaches this renderer to the director: the director draws the running
    // scene each frame, and its after-frame hook ends the frame and then
    // calls `present` (the window swaps buffers there). The director has one
    // after-frame hook: code that installs its own must call endFrame() and
    // present the frame itself.
    void attachToDirector(std::function<void()> present = nullptr);
    // Detaches it (and the after-frame hook) if it is the attached one.
    void detachFromDirector();
    void setClearColor(const Color4F& c) { clearColor_ = c; }
    const Color4F& getClearColor() const { return clearColor_; }

    // Figures of the frame in progress and of the last finished frame.
    const RenderStats& frameStats() const { return current_; }
    const RenderStats& lastFrameStats() const { return last_; }

    // --- geometry ------------------------------------------------------------
    // `program` null: the standard textured program. `texture` null: plain
    // colour (a white texel).
    void drawQuads(const Quad* quads, size_t count, Texture* texture, ShaderProgram* program,
                   BlendFunc blend);
    void drawQuad(const Quad& q, Texture* texture, ShaderProgram* program, BlendFunc blend) {
        drawQuads(&q, 1, texture, program, blend);
    }
    // Indexed triangles (indices relative to `vertices`).
    void drawTriangles(const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, Texture* texture, ShaderProgram* program, BlendFunc blend);
    // Sends the pending batch now.
    void flush();
    // The world-space area the current target shows (points): the screen's
    // win size, or a render target's size. Nodes skip geometry entirely
    // outside it.
    Rect viewRect() const;
    bool isOutsideView(const Quad& q) const;

    // --- clipping ------------------------------------------------------------
    void beginStencil(bool inverted, float alphaThreshold);
    void endStencil();
    void popStencil();
    int stencilDepth() const { return static_cast<int>(clips_.size()); }
    // Geometry is currently going into the stencil (between beginStencil and
    // endStencil).
    bool isWritingStencil() const { return !clips_.empty() && clips_.back().writing; }

    // --- render targets ------------------------------------------------------
    // Starts drawing into `target` (cleared when `clear` is given).
    void pushTarget(RenderTarget* target, const Color4F* clear);
    void popTarget();
    // Clears the current target's colour (and its stencil).
    void clearTarget(const Color4F& c);
    bool isDrawingToTarget() const { return !targets_.empty(); }

    // --- backend services (used by RenderTexture and tests) -------------------
    // Reads pixels of the current target (screen or render texture), rows
    // bottom-up as GL returns them, converted to a top-row-first Image.
    // Headless: false.
    virtual bool readPixels(int x, int y, int w, int h, Image* out) { return false; }
    virtual bool createTarget(RenderTarget* t) { return false; }
    virtual void destroyTarget(RenderTarget* t) {}
    // Uploads a texture's pixels now (a GPU backend; textures call it as
    // soon as their pixels are there, so the CPU copy can go).
    virtual void uploadTexture(Texture* t) {}
    // Frees GPU objects of textures and programs being destroyed.
    virtual void deleteGpuTexture(uint32_t name) {}
    virtual void deleteGpuProgram(uint32_t name) {}

    // The live GPU renderer, if any. Textures decode their pixels only when
    // there is one; headless they read sizes from file headers.
    static Renderer* gpu() { return gpu_; }
    // Bumped whenever a GPU context is created or rebuilt: GPU names recorded
    // under another generation are stale and must be neither used nor freed.
    static uint64_t gpuGeneration() { return gpuGeneration_; }

    // Screen viewport in window pixels (from the director's resolution policy).
    struct Viewport { int x = 0, y = 0, w = 0, h = 0; };
    Viewport screenViewport() const;

protected:
    // One batch as the backend receives it.
    struct Batch {
        Texture* texture = nullptr;
        ShaderProgram* program = nullptr; // never null when submitted
        BlendFunc blend;
        const Vertex* vertices = nullptr;
        size_t vertexCount = 0;
        const uint16_t* indices = nullptr; // null for quadsOnly batches
        size_t indexCount = 0;             // triangles * 3 either way
        // Every four vertices are one quad with the standard index pattern
        // (0,1,2, 2,1,3): the backend draws them with a shared index buffer.
        bool quadsOnly = true;
        // Stencil mode at submission.
        enum class Stencil { Off, Write, Test } stencil = Stencil::Off;
        float alphaThreshold = 1; // Write only: < 1 discards alpha <= threshold
    };
    struct ClipState {
        bool inverted = false;
        float alphaThreshold = 1;
        bool writing = true;
    };
    struct TargetState {
        RenderTarget* target = nullptr;
        float projW = 0, projH = 0;       // projection extent in points
        std::vector<ClipState> savedClips; // clips of the target below
    };

    // Backend hooks. Each is called with the pending batch already flushed.
    virtual void submit(const Batch& b) = 0;
    virtual void onBeginFrame(const Color4F& clear) {}
    virtual void onEndFrame() {}
    // The stencil configuration changed (depth = clips_.size()).
    virtual void onStencilChanged() {}
    // Current target changed: null for the screen.
    virtual void onTargetChanged(RenderTarget* t, float projW, float projH) {}
    virtual void onClearTarget(const Color4F& c) {}

    // The screen projection extent (the director's win size).
    Size screenProjection() const;

    // GPU backends register themselves for their lifetime.
    static void setGpu(Renderer* r) { gpu_ = r; }
    static void bumpGpuGeneration() { ++gpuGeneration_; }

    std::vector<ClipState> clips_;
    std::vector<TargetState> targets_;

private:
    void beginBatch(Texture* t, ShaderProgram* p, BlendFunc b);
    // The standard quad indices for vertices [from, to).
    void appendQuadIndices(size_t from, size_t to);
    ShaderProgram* standardProgram();
    bool sameState(Texture* t, ShaderProgram* p, BlendFunc b) const;

    Color4F clearColor_{0, 0, 0, 1};
    RenderStats current_, last_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    Texture* batchTexture_ = nullptr;
    ShaderProgram* batchProgram_ = nullptr;
    uint64_t batchGeneration_ = 0;
    BlendFunc batchBlend_;
    bool batchQuadsOnly_ = true;
    ShaderProgram* standard_ = nullptr;
    uint64_t standardEpoch_ = 0;
    bool inFrame_ = false;
    static Renderer* gpu_;
    static uint64_t gpuGeneration_;
};

} // namespace eng
