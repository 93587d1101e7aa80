/*
 * Ties a host-owned drawing surface to the engine: surface events choose and attach a renderer,
 * draw calls step the Director, and touches are converted and dispatched. created() picks GL when
 * a context is current and headless otherwise; destroyed() detaches the renderer but keeps it for
 * the next created(). The last pixel size outlives a surface, so changed() may come before or
 * after created().
 */
#include "engine/platform/HostSurface.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/HeadlessRenderer.h"

#if defined(GAME_WITH_WINDOW)
#include "engine/render/GLRenderer.h"
#endif

#include <cmath>

namespace eng {

namespace {
HostSurface* g_surface = nullptr;
} // namespace

HostSurface& HostSurface::instance() {
    if (!g_surface) g_surface = new HostSurface();
    return *g_surface;
}

void HostSurface::release() {
    delete g_surface;
    g_surface = nullptr;
}

HostSurface::~HostSurface() {
    if (renderer_ && Director::instanceIfExists()) renderer_->detachFromDirector();
}

bool HostSurface::isGpu() const { return renderer_ && renderer_->isGpu(); }

void HostSurface::attach(std::unique_ptr<Renderer> r) {
    if (renderer_) renderer_->detachFromDirector();
    renderer_ = std::move(r);
    // The host presents the frame itself (it swaps after the draw call).
    renderer_->attachToDirector();
}

void HostSurface::created() {
    ++created_;
    surface_ = true;
    clock_.restart();
#if defined(GAME_WITH_WINDOW)
    // A kept GL renderer is told its context is new, then reattached because destroyed() detached
    // it; a missing or headless one is replaced.
    if (GLRenderer::contextCurrent()) {
        if (auto* gl = dynamic_cast<GLRenderer*>(renderer_.get())) {
            gl->contextRecreated();
            gl->attachToDirector();
        } else {
            attach(std::make_unique<GLRenderer>());
        }
        // Both branches above leave a GLRenderer, so the cast holds. A size stored earlier, say
        // 800x600, is replayed here.
        if (widthPx_ > 0) static_cast<GLRenderer*>(renderer_.get())->setWindowPixels(widthPx_, heightPx_);
        return;
    }
#endif
    if (isGpu()) logError("surface: the new surface has no GL context; drawing stops");
    // A GPU renderer gives way to a headless one; an existing headless one is only reattached.
    if (!renderer_ || renderer_->isGpu()) attach(std::make_unique<HeadlessRenderer>());
    else renderer_->attachToDirector();
}

void HostSurface::changed(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return;
    widthPx_ = widthPx;
    heightPx_ = heightPx;
#if defined(GAME_WITH_WINDOW)
    if (auto* gl = dynamic_cast<GLRenderer*>(renderer_.get())) gl->setWindowPixels(widthPx, heightPx);
#endif
}

void HostSurface::destroyed() {
    // A repeated call stops here, so contextLost() runs at most once per created().
    if (!surface_) return;
    surface_ = false;
    if (!renderer_) return;
    renderer_->detachFromDirector();
#if defined(GAME_WITH_WINDOW)
    if (auto* gl = dynamic_cast<GLRenderer*>(renderer_.get())) gl->contextLost();
#endif
}

void HostSurface::drawFrame() {
    Director* d = Director::instance();
    const double dt = clock_.tick(d->getAnimationInterval());
    // Without a surface only beginFrame() is skipped; the main loop still steps.
    if (surface_ && renderer_) renderer_->beginFrame();
    d->mainLoopStep(float(dt));
}

void HostSurface::touch(int pointerId, TouchPhase phase, float xPx, float yPx) {
    // NaN or infinite positions are dropped before conversion, whatever the phase.
    if (!std::isfinite(xPx) || !std::isfinite(yPx)) return;
    Director* d = Director::instance();
    d->getEventDispatcher()->dispatchTouch(phase, pointerId, d->convertToGL(Vec2(xPx, yPx)));
}

} // namespace eng
