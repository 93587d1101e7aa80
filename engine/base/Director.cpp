// The director: frame loop, running scene, services, design resolution.

#include "engine/base/Director.h"

#include "engine/actions/Action.h"
#include "engine/base/Clock.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
Director* gDirector = nullptr;
}

Director* Director::instance() {
    if (!gDirector) {
        gDirector = new Director();
    }
    return gDirector;
}

Director* Director::instanceIfExists() { return gDirector; }

void Director::release() {
    Director* d = gDirector;
    if (!d) return;
    if (d->running_) {
        Scene* s = d->running_;
        d->running_ = nullptr;
        // Touches in progress are dropped without callbacks: in teardown the
        // listeners' captures may already be gone.
        if (s->isRunning()) s->onExit();
        s->cleanup();
        s->release();
    }
    // Objects autoreleased during the test die while the services still exist.
    AutoreleasePool::instance().drain();
    MainThreadQueue::instance().clear();
    // From here on nodes destroyed by the teardown find no director.
    gDirector = nullptr;
    delete d;
    AutoreleasePool::instance().drain();
}

Director::Director() {
    scheduler_ = new Scheduler();
    actions_ = new ActionManager();
    events_ = new EventDispatcher();
    applyPolicy();
}

Director::~Director() {
    // Actions first: their callbacks' captures may own nodes.
    ActionManager* a = actions_;
    actions_ = nullptr;
    delete a;
    EventDispatcher* e = events_;
    events_ = nullptr;
    delete e;
    Scheduler* s = scheduler_;
    scheduler_ = nullptr;
    delete s;
}

// --- scenes --------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    ENG_ASSERT(scene, "runWithScene: null scene");
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    updateLetterbox();
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    ENG_ASSERT(scene, "replaceScene: null scene");
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    if (scene == running_) return;
    Scene* old = running_;
    scene->retain();
    events_->cancelAllTouches();
    running_ = scene;
    if (old->isRunning()) old->onExit();
    old->cleanup();
    // Released at the end of the frame: code inside the old scene's
    // callbacks stays valid until it returns.
    old->autorelease();
    updateLetterbox();
    if (running_ == scene && !scene->isRunning()) {
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }
}

// --- frames --------------------------------------------------------------------

void Director::mainLoopStep(float dt) {
    if (dt < 0) dt = 0;
    ++frames_;
    totalTime_ += dt;
    phase_ = Phase::Queue;
    MainThreadQueue::instance().drain();
    if (Clock::isManual()) Clock::advance(dt);
    if (!paused_) {
        phase_ = Phase::Scheduler;
        scheduler_->tick(dt);
        // The actions are the last part of the scheduler's tick.
        phase_ = Phase::Actions;
        actions_->update(dt * scheduler_->timeScale());
        // In the background nothing is drawn or presented: the surface may be
        // gone, and a hidden picture is power spent for nothing.
        // A scene built this frame and never shown dropped the letterbox of
        // the running one; it is back before anything is drawn.
        updateLetterbox();
        phase_ = Phase::Draw;
        if (renderer_ && running_) {
            const bool viewChanged = visitedEpoch_ != viewEpoch_;
            visitedEpoch_ = viewEpoch_;
            running_->visit(renderer_, Affine::identity(), viewChanged);
        }
        if (afterFrame_) afterFrame_();
    }
    AutoreleasePool::instance().drain();
    phase_ = Phase::Idle;
}

void Director::advance(double seconds) {
    if (seconds <= 0) return;
    double step = interval_ > 0 ? interval_ : 1.0 / 60.0;
    auto n = static_cast<long long>(std::floor(seconds / step + 1e-6));
    for (long long i = 0; i < n; ++i) mainLoopStep(static_cast<float>(step));
    double rest = seconds - double(n) * step;
    if (rest > 1e-7) mainLoopStep(static_cast<float>(rest));
}

void Director::stepFrames(int n) {
    float step = static_cast<float>(interval_ > 0 ? interval_ : 1.0 / 60.0);
    for (int i = 0; i < n; ++i) mainLoopStep(step);
}

void Director::pause() {
    if (paused_) return;
    paused_ = true;
    events_->cancelAllTouches();
}

void Director::resume() { paused_ = false; }

// --- resolution ------------------------------------------------------------------

void Director::setFrameSize(float w, float h) {
    frameSize_ = Size(w, h);
    // The new frame's own area first; relayoutRunningScene (or the next
    // frame) decides whether the running scene is letterboxed in it.
    letterbox_ = Scene::Layout();
    applyPolicy();
}

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
    ENG_ASSERT(w > 0 && h > 0, "setDesignResolutionSize: empty size");
    if (!(w > 0 && h > 0)) return;
    designSize_ = Size(w, h);
    policy_ = p;
    letterbox_ = Scene::Layout(); // as for a new frame size
    applyPolicy();
}

void Director::applyPolicy() {
    ++viewEpoch_;
    const float fw = frameSize_.width, fh = frameSize_.height;
    const bool boxed = isLetterboxed();
    float dw = boxed ? letterbox_.visible.width : designSize_.width;
    float dh = boxed ? letterbox_.visible.height : designSize_.height;
    if (fw <= 0 || fh <= 0 || dw <= 0 || dh <= 0) {
        scaleX_ = scaleY_ = 1;
        winSize_ = Size(dw, dh);
        viewportOrigin_ = Vec2();
        if (visibleListener_) visibleListener_();
        return;
    }
    float sx = fw / dw, sy = fh / dh;
    // A letterboxed scene is shown whole: its layout area fits the frame.
    switch (boxed ? ResolutionPolicy::ShowAll : policy_) {
    case ResolutionPolicy::ExactFit: break;
    case ResolutionPolicy::NoBorder: sx = sy = std::max(sx, sy); break;
    case ResolutionPolicy::ShowAll: sx = sy = std::min(sx, sy); break;
    case ResolutionPolicy::FixedHeight:
        sx = sy;
        dw = fw / sx;
        break;
    case ResolutionPolicy::FixedWidth:
        sy = sx;
        dh = fh / sy;
        break;
    }
    scaleX_ = sx;
    scaleY_ = sy;
    winSize_ = Size(dw, dh);
    viewportOrigin_ = Vec2((fw - dw * sx) / 2, (fh - dh * sy) / 2);
    if (visibleListener_) visibleListener_();
}

// --- the running scene across frame changes --------------------------------------

void Director::setLetterbox(const Scene::Layout& laidFor) {
    if (laidFor == letterbox_) return;
    letterbox_ = laidFor;
    applyPolicy();
}

void Director::beginSceneLayout() { setLetterbox(Scene::Layout()); }

void Director::updateLetterbox() {
    const Scene::Layout laidFor = running_ ? running_->layout() : Scene::Layout();
    if (isLetterboxed() && laidFor == letterbox_) return;
    setLetterbox(Scene::Layout());
    // The frame's own area now; a scene laid out for another size is
    // letterboxed (one that only misses new insets is left as it is).
    if (laidFor.visible != getVisibleSize() && laidFor.visible.width > 0 && laidFor.visible.height > 0)
        setLetterbox(laidFor);
}

void Director::relayoutRunningScene() {
    setLetterbox(Scene::Layout());
    if (!running_) return;
    const Scene::Layout now = currentLayout();
    if (running_->layout() == now) return;
    if (running_->relayout()) {
        running_->layout_ = now;
        running_->setContentSize(now.visible);
    }
    updateLetterbox();
}

void Director::setSafeAreaInsets(float left, float top, float right, float bottom) {
    auto clean = [](float v) { return v > 0 ? v : 0.0f; };
    insetL_ = clean(left);
    insetT_ = clean(top);
    insetR_ = clean(right);
    insetB_ = clean(bottom);
    if (visibleListener_) visibleListener_();
}

Rect Director::getSafeArea() const {
    if (isLetterboxed()) return letterbox_.safe;
    const Size vis = getVisibleSize();
    const Vec2 o = getVisibleOrigin();
    // Frame pixels (y down) to design points (y up), then kept within the
    // visible area (insets may lie in a letterbox band).
    const Vec2 topLeft = convertToGL(Vec2(insetL_, insetT_));
    const Vec2 bottomRight = convertToGL(Vec2(frameSize_.width - insetR_, frameSize_.height - insetB_));
    const float x0 = std::max(o.x, topLeft.x), x1 = std::min(o.x + vis.width, bottomRight.x);
    const float y0 = std::max(o.y, bottomRight.y), y1 = std::min(o.y + vis.height, topLeft.y);
    if (x1 <= x0 || y1 <= y0) return Rect(o, vis); // insets larger than the screen: ignored
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Size Director::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NoBorder && !isLetterboxed())
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return winSize_;
}

Vec2 Director::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NoBorder && !isLetterboxed()) {
        Size v = getVisibleSize();
        return Vec2((winSize_.width - v.width) / 2, (winSize_.height - v.height) / 2);
    }
    return Vec2();
}

Vec2 Director::convertToGL(const Vec2& pixel) const {
    float x = (pixel.x - viewportOrigin_.x) / scaleX_;
    float yDown = (pixel.y - viewportOrigin_.y) / scaleY_;
    return Vec2(x, winSize_.height - yDown);
}

Vec2 Director::convertToUI(const Vec2& gl) const {
    return Vec2(gl.x * scaleX_ + viewportOrigin_.x, (winSize_.height - gl.y) * scaleY_ + viewportOrigin_.y);
}

} // namespace eng
