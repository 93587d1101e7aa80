#pragma once
// The OpenGL ES 2.0 backend. Built only with GAME_WITH_WINDOW. Needs a
// current GL ES 2 context (the window creates one) for its whole life.
//
// One dynamic vertex buffer and one index buffer are reused for every batch;
// textures and programs are uploaded / compiled on first use. The stencil
// clip of depth n uses bit n-1 (clips nest up to 8 levels).

#include "engine/render/Renderer.h"

namespace eng {

class GLRenderer : public Renderer {
public:
    GLRenderer();
    ~GLRenderer() override;

    bool isGpu() const override { return true; }
    bool readPixels(int x, int y, int w, int h, Image* out) override;
    bool createTarget(RenderTarget* t) override;
    void destroyTarget(RenderTarget* t) override;
    void uploadTexture(Texture* t) override;
    void deleteGpuTexture(uint32_t name) override;
    void deleteGpuProgram(uint32_t name) override;

    // The current live GL backend (nullptr when none): textures and programs
    // released after the context is gone must not call GL.
    static GLRenderer* current();

    // The context was lost and rebuilt: forget every GPU name (textures,
    // programs, buffers) and dispatch "event_renderer_recreated".
    void contextRecreated();
    // The context is gone (its surface was destroyed): names made in it are
    // neither used nor freed from now on. Nothing may be drawn until the
    // next context, which contextRecreated() then fills.
    void contextLost();

    // True when a GL context is current on the calling thread.
    static bool contextCurrent();

    // Window size in pixels (set by the window on create and resize).
    void setWindowPixels(int w, int h) { winW_ = w; winH_ = h; }

protected:
    void submit(const Batch& b) override;
    void onBeginFrame(const Color4F& clear) override;
    void onEndFrame() override;
    void onStencilChanged() override;
    void onTargetChanged(RenderTarget* t, float projW, float projH) override;
    void onClearTarget(const Color4F& c) override;

private:
    // Every GPU name of the current context is stale from now on.
    void forgetContext();

    struct Impl;
    Impl* impl_;
    int winW_ = 0, winH_ = 0;
};

} // namespace eng
