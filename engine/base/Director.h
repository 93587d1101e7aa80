#pragma once
// The director owns the frame loop, the running scene and the per-process
// services (scheduler, action manager, event dispatcher). Main thread only.
//
// One frame (`mainLoopStep(dt)`):
//   1. the main-thread queue is drained (worker results, posted calls);
//   2. the manual clock, if in use, advances by dt;
//   3. the scheduler ticks: per-frame updates, named callbacks, then actions;
//   4. a scene handed over with replaceScene during the frame is already
//      running (replacement happens at once, see below);
//   5. the running scene is drawn when a renderer is attached, and the
//      after-frame hook presents it;
//   6. the autorelease pool is drained.
// While paused (the application is in the background) only 1 and 6 run:
// time stands still and nothing is drawn or presented.
//
// Scene hand-over is immediate: replaceScene makes the new scene the running
// one in that call (old scene onExit + cleanup, new scene onEnter). The old
// scene is released at the end of the frame, so code still running inside one
// of its callbacks stays valid until it returns.

#include "engine/base/Object.h"
#include "engine/math/Geometry.h"
#include "engine/scene/Node.h" // Scene::Layout

#include <functional>

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;

enum class ResolutionPolicy {
    ExactFit,    // stretch the design size to the frame
    NoBorder,    // fill the frame, cropping one axis
    ShowAll,     // fit the whole design size, letterboxing one axis
    FixedHeight, // keep the design height; the width follows the frame's aspect (not rounded)
    FixedWidth,  // keep the design width; the height follows the frame's aspect (not rounded)
};

class Director {
public:
    static Director* instance();
    // The director if one exists, else nullptr (never creates one).
    static Director* instanceIfExists();
    // Ends the running scene, clears services and deletes the director (tests
    // call it in teardown so each test starts clean). Touches in progress are
    // dropped without callbacks; the main-thread queue is cleared.
    static void release();

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }

    // One frame of dt seconds.
    void mainLoopStep(float dt);
    // Fixed-step time for tests and headless runs: steps of the animation
    // interval (1/60 s by default) until `seconds` have passed; a remainder
    // shorter than one step is run as a final short frame.
    void advance(double seconds);
    // Runs n frames of the animation interval.
    void stepFrames(int n);
    // Both count the frame in progress: inside a callback of frame n,
    // frameCount() is n and totalTime() is the simulated time at its end.
    uint64_t frameCount() const { return frames_; }
    double totalTime() const { return totalTime_; }

    // The part of the frame that is running: Idle between frames (input and
    // host calls arrive there), Queue while the main-thread queue drains,
    // Scheduler during the scheduler's tick, Actions while the actions step,
    // Draw from the drawing to the frame's end. Work started in a phase
    // first runs in the later phases of that frame, so replaying input
    // exactly means starting it in the phase it came in.
    enum class Phase { Idle, Queue, Scheduler, Actions, Draw };
    Phase phase() const { return phase_; }

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // Frame size: pixels of the window (or of the simulated screen headless).
    void setFrameSize(float w, float h);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The design-space size of the screen after the policy (the "win size");
    // getDesignResolutionSize() keeps answering the size that was set.
    Size getWinSize() const { return winSize_; }
    // The part of the design space that is visible, and its origin.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per design point on each axis.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Converts a window pixel position (y down) into design points (y up).
    Vec2 convertToGL(const Vec2& pixel) const;
    Vec2 convertToUI(const Vec2& gl) const;

    // --- the running scene across frame changes ------------------------------
    // A scene is laid out for the visible area and safe area it finds when
    // it is built (Scene::layout()). After the frame or the insets changed,
    // relayoutRunningScene() asks the running scene to re-lay for the new
    // area (Scene::relayout()). One that cannot keeps its layout and is shown
    // letterboxed: its whole layout area scaled to fit the frame, centred,
    // with touches mapped into it, until it is replaced. While letterboxed,
    // everything the director answers (visible size and origin, win size,
    // safe area, conversions, the renderer's projection and viewport) is the
    // letterboxed area's, so nodes added to that scene fit it; a scene built
    // meanwhile gets the frame's (see beginSceneLayout). The check runs by
    // itself at every hand-over and before every frame is drawn, so a frame
    // change that nobody reports still ends up letterboxed.
    void relayoutRunningScene();
    bool isLetterboxed() const { return letterbox_.visible.width > 0; }
    // Called by Scene::init: the letterbox (if any) is dropped while the
    // new scene is built, so that it is laid out for the frame.
    void beginSceneLayout();
    // The layout a scene built now gets.
    Scene::Layout currentLayout() const { return {getVisibleSize(), getSafeArea()}; }
    // Called after the visible area that code lays out for changed (frame
    // size, policy, a letterbox set or dropped): the game updates the
    // values it derives from it (its content scale).
    void setVisibleAreaListener(std::function<void()> fn) { visibleListener_ = std::move(fn); }

    // Safe-area insets in frame pixels (notch, rounded corners, gesture
    // bar), as the host reports them; negative values count as 0.
    void setSafeAreaInsets(float left, float top, float right, float bottom);
    // The part of the visible area outside the insets, in design points
    // (a letterboxed scene's: the one it was laid out for).
    Rect getSafeArea() const;

    // Content scale: texture pixels per point for the chosen resource set.
    void setContentScaleFactor(float s) { contentScale_ = s; }
    float getContentScaleFactor() const { return contentScale_; }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actions_; }
    EventDispatcher* getEventDispatcher() const { return events_; }

    // Renderer of the window backend; nullptr runs headless (no drawing).
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }

    // Called when the app goes to the background / comes back. Paused, a
    // frame only drains the queue and the pool (see above).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // Hook run at the end of every frame that draws, before the pool drains
    // (window backends present the frame here); not run while paused.
    void setAfterFrameHook(std::function<void()> fn) { afterFrame_ = std::move(fn); }

private:
    Director();
    ~Director();
    void applyPolicy();
    // Letterbox the running scene when its layout is not the frame's, drop
    // the letterbox when it is.
    void updateLetterbox();
    // The running scene's layout shown letterboxed; an empty one: none.
    void setLetterbox(const Scene::Layout& laidFor);

    Scene* running_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    ActionManager* actions_ = nullptr;
    EventDispatcher* events_ = nullptr;
    Renderer* renderer_ = nullptr;
    std::function<void()> afterFrame_;
    double interval_ = 1.0 / 60.0;
    uint64_t frames_ = 0;
    double totalTime_ = 0;
    bool paused_ = false;
    Phase phase_ = Phase::Idle;

    Size frameSize_{720, 1280};
    Size designSize_{720, 1280};
    Size winSize_{720, 1280};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 viewportOrigin_; // pixels
    float contentScale_ = 1;
    Scene::Layout letterbox_; // layout of the letterboxed running scene; empty: none
    float insetL_ = 0, insetT_ = 0, insetR_ = 0, insetB_ = 0; // frame pixels
    std::function<void()> visibleListener_;
    // Bumped when the frame size or the design resolution changes: the next
    // frame's visit recomputes every world transform.
    uint64_t viewEpoch_ = 1, visitedEpoch_ = 0;
};

} // namespace eng
