#pragma once
// The rendering surface of a host application that owns its window (a
// phone's GL surface view, or a JVM host's stand-in for it), as the engine
// sees the host's callbacks. The desktop's own eng::Window is the other way
// in; both step the director with a FrameClock. Main thread only: the thread
// that renders, on which the host makes every call.
//
//  - created(): a new surface. With a GL context current on this thread the
//    first one builds the GL renderer and a later one rebuilds every
//    texture, shader and render target in the new context
//    (GLRenderer::contextRecreated). Without one the headless renderer
//    stands in: everything runs and is batched, nothing is drawn.
//  - changed(w, h): the surface's size in pixels (the renderer's viewport;
//    the director's frame size is the application's to set).
//  - destroyed(): the surface and its GL context are gone; nothing is drawn
//    until the next created(). Frames still run (the scene keeps time).
//  - drawFrame(): one frame of the measured, capped step (FrameClock).
//  - touch(): a pointer in surface pixels, origin at the top left, as a
//    phone delivers it; several pointers are told apart by their id.

#include "engine/base/Events.h"
#include "engine/base/FrameClock.h"

#include <memory>

namespace eng {

class Renderer;

class HostSurface {
public:
    static HostSurface& instance();
    // Drops the renderer (detached from the director first). Before
    // Director::release() at shutdown; safe to call twice.
    static void release();

    void created();
    void changed(int widthPx, int heightPx);
    void destroyed();
    void drawFrame();
    void touch(int pointerId, TouchPhase phase, float xPx, float yPx);
    // The next frame measures nothing (after a pause).
    void restartClock() { clock_.restart(); }

    bool hasSurface() const { return surface_; }
    bool isGpu() const;
    Renderer* renderer() const { return renderer_.get(); }
    // How many surfaces were created so far.
    int surfacesCreated() const { return created_; }

    ~HostSurface();

private:
    HostSurface() = default;
    void attach(std::unique_ptr<Renderer> r);

    std::unique_ptr<Renderer> renderer_;
    FrameClock clock_;
    bool surface_ = false;
    int created_ = 0;
    int widthPx_ = 0, heightPx_ = 0;
};

} // namespace eng
