#pragma once
// The desktop window: SDL2 with an OpenGL ES 2.0 context (8 bits per colour
// channel and alpha, 24-bit depth, 8-bit stencil, no multisampling), the GL
// renderer attached to the director, and the mouse fed in as one touch
// (id 0) in design points. Main thread only. Without GAME_WITH_WINDOW the
// class still links but never opens (displayAvailable() is false).
//
// Resizing the window sets the director's frame size, which reapplies the
// design-resolution policy; the renderer's viewport follows.
//
// open() attaches the renderer to the director and takes the director's
// after-frame hook to end the frame and swap; a host that needs the hook
// must chain: end the renderer's frame, then swap().

#include "engine/base/Events.h"
#include "engine/math/Geometry.h"

#include <functional>
#include <string>

namespace eng {

class GLRenderer;

class Window {
public:
    struct Options {
        std::string title = "game";
        int width = 720;   // window pixels
        int height = 1280;
        bool resizable = true;
        bool hidden = false;   // tests: render without showing
        bool vsync = true;
    };

    // False (one log line) when there is no display or no GL ES 2 context.
    bool open(const Options& opt);
    void close();
    ~Window();
    bool isOpen() const { return window_ != nullptr; }

    // Handles pending events (mouse, resize, quit, app background and
    // foreground). Returns false once the user asked to quit.
    bool pollEvents();
    // Presents the frame drawn by the director.
    void swap();
    // Polls and runs frames until quit or until `maxFrames` frames have run
    // (0 = no cap). Frames are fixed steps of the director's animation
    // interval paced to the real clock, so that every frame of the game is
    // as long as every other and what happens in it depends only on its
    // number and its input. Behind the clock, up to kMaxCatchUp frames run
    // before the next poll; time beyond that is dropped. `step` runs one
    // frame (default: the director's mainLoopStep); each frame draws and
    // presents.
    void runLoop(unsigned maxFrames = 0, std::function<void(float dt)> step = {});
    static constexpr int kMaxCatchUp = 4;

    GLRenderer* renderer() const { return renderer_; }
    // Called when the window is minimised / restored (the application's
    // background and foreground hooks hang here).
    std::function<void()> onBackground, onForeground;
    // The mouse as a touch (id 0, design points). When set, it receives the
    // touches instead of the director's dispatcher (a host that records its
    // input dispatches them itself). Losing the focus mid-drag cancels the
    // touch through it too.
    std::function<void(TouchPhase, int id, const Vec2& location)> onTouch;
    int pixelWidth() const { return pixW_; }
    int pixelHeight() const { return pixH_; }

    // True when a display is reachable (DISPLAY or WAYLAND_DISPLAY set).
    static bool displayAvailable();

private:
    void handleResize(int w, int h);
    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    GLRenderer* renderer_ = nullptr;
    int pixW_ = 0, pixH_ = 0;
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    bool quit_ = false;
};

} // namespace eng
