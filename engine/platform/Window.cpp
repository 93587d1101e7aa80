/*
 * Opens an SDL window with a GL ES context and runs the frame loop on it. Each turn drains the SDL
 * events, then either sleeps in the background or steps the director by one fixed interval; the
 * hook given to the renderer calls swap(), so presenting is part of that step. Pixel sizes flow
 * through handleResize() to the renderer and then to onResize or the director. Without
 * GAME_WITH_WINDOW, the second half supplies stubs whose open() fails and whose loop ends at once.
 */
#if defined(GAME_WITH_WINDOW)

#include "engine/platform/Window.h"

#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/platform/GlesContextAttributes.h"
#include "engine/render/GLRenderer.h"

#include <SDL.h>

#include <cstdlib>

namespace eng {

namespace {
SDL_Window* sdlWindow(void* w) { return static_cast<SDL_Window*>(w); }
} // namespace

bool Window::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wl && *wl);
}

bool Window::open(const Options& opt) {
    // A second open() keeps the existing window and ignores the new options.
    if (window_) return true;
    if (!displayAvailable()) {
        logError("window: no display");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("window: video unavailable (%s)", SDL_GetError());
        return false;
    }
    // SDL reads the GL attributes when it creates the window and context, so they must be
    // requested before both.
    requestGlesContextAttributes();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (opt.hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* w = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     opt.width, opt.height, flags);
    if (!w) {
        logError("window: cannot create (%s)", SDL_GetError());
        // Each failure path undoes the earlier steps itself: window_ is still null, so close()
        // would return without doing anything.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        logError("window: no GL ES 2 context (%s)", SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(w, ctx);
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(opt.vsync ? 1 : 0);
    window_ = w;
    context_ = ctx;
    quit_ = false;
    minimised_ = false;
    backgroundWaitMs_ = opt.backgroundWaitMs;
    pacer_.restart();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    // onResize already fires here, before the renderer exists. An owner that wants the first size
    // must set the callback before open(), and the callback must cope with a null renderer().
    handleResize(dw, dh);
    renderer_ = new GLRenderer();
    // handleResize() ran while renderer_ was null and could not pass the size on, so it is handed
    // over here.
    renderer_->setWindowPixels(pixW_, pixH_);
    renderer_->attachToDirector([this] { swap(); });
    return true;
}

void Window::close() {
    if (!window_) return;
    // The renderer goes first, while the context its GL objects live in still exists; the context
    // then goes before its window.
    if (renderer_) {
        renderer_->detachFromDirector();
        delete renderer_;
        renderer_ = nullptr;
    }
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(sdlWindow(window_));
    context_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::~Window() { close(); }

void Window::handleResize(int w, int h) {
    // An empty size is ignored and the last usable one stays, so pixW_ and pixH_ never return to
    // zero and the mouse scaling keeps working.
    if (w <= 0 || h <= 0) return;
    pixW_ = w;
    pixH_ = h;
    if (renderer_) renderer_->setWindowPixels(w, h);
    if (onResize) onResize(w, h);
    else Director::instance()->setFrameSize(float(w), float(h));
}

bool Window::pollEvents() {
    if (!window_) return false;
    Director* d = Director::instance();
    EventDispatcher* ev = d->getEventDispatcher();
    // Mouse positions come in window units; the frame is in drawable pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(sdlWindow(window_), &ww, &wh);
    // With a window 720 units wide and 1440 drawable pixels, kx is 2 and a click at x = 100 lands
    // on pixel 200.
    const float kx = ww > 0 ? float(pixW_) / float(ww) : 1.0f;
    const float ky = wh > 0 ? float(pixH_) / float(wh) : 1.0f;
    // Also stores the point in lastMouse_, because a focus loss carries no position and the
    // cancelled touch needs one.
    auto toDesign = [&](int x, int y) { return lastMouse_ = d->convertToGL(Vec2(float(x) * kx, float(y) * ky)); };
    auto touch = [&](TouchPhase phase, const Vec2& at) {
        if (onTouch) onTouch(phase, 0, at);
        else ev->dispatchTouch(phase, 0, at);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_MOUSEBUTTONDOWN:
            // mouseDown_ pairs each Began with one Ended or Cancelled: a repeated press is
            // dropped, and so is a release without a press.
            if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                touch(TouchPhase::Began, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) touch(TouchPhase::Moved, toDesign(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                touch(TouchPhase::Ended, toDesign(e.button.x, e.button.y));
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int dw = 0, dh = 0;
                // The size in the event is in window units, which differ from pixels on a high-DPI
                // display, so the drawable size is queried.
                SDL_GL_GetDrawableSize(sdlWindow(window_), &dw, &dh);
                handleResize(dw, dh);
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (mouseDown_) {
                    // Cleared before the cancel is sent, so a button release arriving later does
                    // not also end the same touch.
                    mouseDown_ = false;
                    touch(TouchPhase::Cancelled, lastMouse_);
                }
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                if (onBackground) onBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
                minimised_ = false;
                if (onForeground) onForeground();
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
    // quit_ stays set until the next successful open(), so later polls keep answering false.
    return !quit_;
}

void Window::swap() {
    if (!window_) return;
    SDL_GL_SwapWindow(sdlWindow(window_));
    ++presented_;
}

bool Window::inBackground() const {
    // Only looks for a director, so asking about the background does not create one.
    const Director* d = Director::instanceIfExists();
    return minimised_ || (d && d->isPaused());
}

bool Window::runOnce(bool* drew) {
    if (drew) *drew = false;
    if (!window_ || !pollEvents()) return false;
    if (inBackground()) {
        // Nothing to show: wait for the event that brings the window back
        // (or asks to quit) instead of spinning, and draw in this same turn
        // when it did.
        SDL_WaitEventTimeout(nullptr, backgroundWaitMs_);
        pacer_.restart();
        // The wait was given no event to fill, so whatever woke it is still queued and is handled
        // by this poll.
        if (!pollEvents()) return false;
        if (inBackground()) return true;
    }
    Director* d = Director::instance();
    // A zero or negative animation interval falls back to 1/60 s, so the step is always positive.
    const double interval = d->getAnimationInterval() > 0 ? d->getAnimationInterval() : 1.0 / 60.0;
    pacer_.setInterval(interval);
    pacer_.frameStarted();
    renderer_->beginFrame();
    // Draws, then the after-frame hook presents.
    if (onStep) onStep(float(interval));
    else d->mainLoopStep(float(interval));
    pacer_.framePresented();
    if (drew) *drew = true;
    return true;
}

void Window::runLoop(unsigned maxFrames) {
    unsigned frames = 0;
    bool drew = false;
    while (runOnce(&drew)) {
        // Background turns leave drew false and do not use up the cap. With maxFrames 3 the loop
        // breaks after the third drawn frame; with 0 the counter is never advanced.
        if (drew && maxFrames && ++frames >= maxFrames) break;
    }
}

} // namespace eng

#else // !GAME_WITH_WINDOW

// Built without the window backend: the same interface, never a window, so
// code and tests that open one build in both configurations and skip.

#include "engine/platform/Window.h"

#include "engine/base/Log.h"

namespace eng {

bool Window::displayAvailable() { return false; }

bool Window::open(const Options&) {
    logError("window: built without the window backend");
    return false;
}

void Window::close() {}
Window::~Window() {}
bool Window::pollEvents() { return false; }
void Window::swap() {}
bool Window::inBackground() const { return false; }
// Still writes the flag, so a caller reading it after a false answer finds a defined value.
bool Window::runOnce(bool* drew) {
    if (drew) *drew = false;
    return false;
}
void Window::runLoop(unsigned) {}
void Window::handleResize(int, int) {}

} // namespace eng

#endif // GAME_WITH_WINDOW
