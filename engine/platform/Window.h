#pragma once
// The desktop window: SDL2 with an OpenGL ES 2.0 context (8 bits per colour
// channel and alpha, 24-bit depth, 8-bit stencil, no multisampling), the GL
// renderer attached to the director, and the mouse fed in as one touch
// (id 0) in design points. Main thread only. Without GAME_WITH_WINDOW the
// class still links but never opens (displayAvailable() is false).
//
// Resizing the window calls onResize with the new drawable size (the game
// routes it to its surface-changed handler); without one it sets the
// director's frame size, which reapplies the design-resolution policy. The
// renderer's viewport follows either way.
//
// open() attaches the renderer to the director and takes the director's
// after-frame hook to end the frame and swap; a host that needs the hook
// must chain: end the renderer's frame, then swap().

#include "engine/base/Events.h"
#include "engine/base/FramePacer.h"
#include "engine/math/Geometry.h"

#include <cstdint>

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
        // Longest sleep of one background turn of the loop, milliseconds:
        // an event wakes the loop at once; the time-out only bounds how
        // stale the quit check gets.
        int backgroundWaitMs = 250;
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
    // runOnce() until quit or until `maxFrames` frames have been drawn
    // (0 = no cap).
    void runLoop(unsigned maxFrames = 0);
    // One turn of the loop: polls, then either runs one frame, a fixed step
    // of the director's animation interval, and presents it, paced to the
    // director's frame rate when the display gives no vsync (FramePacer);
    // or, in the background (minimised, or the director paused), draws
    // nothing and sleeps until an event or a short time-out. False once the
    // user asked to quit. `drew` tells which of the two happened.
    //
    // Every frame is as long as every other, so that what happens in a frame
    // depends only on its number and its input (a recorded attempt replays
    // exactly); a machine too slow for the frame rate plays slower instead
    // of in longer steps.
    bool runOnce(bool* drew = nullptr);
    // Frames presented since the window opened.
    uint64_t presentedFrames() const { return presented_; }
    // Minimised, or the director paused: the loop draws nothing.
    bool inBackground() const;

    GLRenderer* renderer() const { return renderer_; }
    // Called when the window is minimised / restored (the application's
    // background and foreground hooks hang here).
    std::function<void()> onBackground, onForeground;
    // Called when the drawable size changed (pixels), after the window's own
    // size and the renderer's are updated.
    std::function<void(int, int)> onResize;
    // The mouse as a touch (id 0, design points). When set, it receives the
    // touches instead of the director's dispatcher (a host that records its
    // input dispatches them itself). Losing the focus mid-drag cancels the
    // touch through it too.
    std::function<void(TouchPhase, int id, const Vec2& location)> onTouch;
    // When set, runs each frame instead of the director's mainLoopStep (a
    // host that looks at the end of every frame).
    std::function<void(float dt)> onStep;
    int pixelWidth() const { return pixW_; }
    int pixelHeight() const { return pixH_; }

    // True when a display is reachable (DISPLAY or WAYLAND_DISPLAY set).
    static bool displayAvailable();

private:
    void handleResize(int w, int h);
    FramePacer pacer_;
    uint64_t presented_ = 0;
    bool minimised_ = false;
    int backgroundWaitMs_ = 250;
    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    GLRenderer* renderer_ = nullptr;
    int pixW_ = 0, pixH_ = 0;
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    bool quit_ = false;
};

} // namespace eng
