/*
 * Shows a window onto inner_, a container node that holds the children added to the view, and
 * scrolls by moving it. Its position runs from minPosition, where the right and top edges show, up
 * to 0, where the left and bottom edges show. Touches come in directly or from a child widget
 * through interceptTouch; both ways lead to beginTrack, trackMove and endTrack, which hands the
 * release speed to onReleased. update then runs auto scroll, glide or spring-back, in that order
 * of preference, and visit clips, draws the content and adds the bars.
 */
#include "engine/ui/ScrollView.h"

#include "engine/base/Director.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr double kVelocityWindow = 0.1;  // seconds of moves a flick is measured over
constexpr float kSpringRate = 10.0f;     // 1/s, spring-back of content past an edge
constexpr float kSnapDistance = 0.5f;    // points: closer than this lands exactly
constexpr float kOutsideBrake = 60.0f;   // 1/s, extra braking of a glide past an edge
constexpr float kBarFade = 4.0f;         // 1/s
constexpr float kBarWidth = 4.0f;        // points

// Fast at first and slow at the end: t = 0.5 gives -0.125 + 1 = 0.875 of the way.
float cubicOut(float t) {
    float u = t - 1;
    return u * u * u + 1;
}
} // namespace

bool ScrollView::init() {
    if (!Widget::init()) return false;
    inner_ = Node::create();
    if (!inner_) return false;
    inner_->setAnchorPoint(Vec2(0, 0));
    // The base method must be named here, since this class's addChild would put the container into
    // itself.
    Node::addChild(inner_, 0);
    setTouchEnabled(true);
    return true;
}

void ScrollView::onEnter() {
    Widget::onEnter();
    // Glide, spring-back and the fading of the bars all depend on update running while the view is
    // in the scene.
    scheduleUpdate();
}

void ScrollView::onExit() {
    // A drag cut short by leaving the scene is over.
    trackId_ = -1;
    trackSender_ = Weak<Widget>();
    dragging_ = false;
    samples_.clear();
    Widget::onExit();
}

// --- children go to the inner container -------------------------------------------

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
void ScrollView::addChild(Node* child, int z) { inner_->addChild(child, z); }
void ScrollView::addChild(Node* child, int z, int tag) { inner_->addChild(child, z, tag); }
void ScrollView::addChild(Node* child, int z, const std::string& name) { inner_->addChild(child, z, name); }

void ScrollView::removeChild(Node* child, bool cleanup) {
    // A child of the container is removed there and a direct child of the view from the view. The
    // container itself is refused, because the other methods use inner_ without a check.
    if (child && child->getParent() == inner_) inner_->removeChild(child, cleanup);
    else if (child != inner_) Node::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren(bool cleanup) { inner_->removeAllChildren(cleanup); }
Node* ScrollView::getChildByName(const std::string& name) const { return inner_->getChildByName(name); }
Node* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
const std::vector<Node*>& ScrollView::getChildren() const { return inner_->getChildren(); }
size_t ScrollView::getChildrenCount() const { return inner_->getChildrenCount(); }
void ScrollView::removeChildByName(const std::string& name, bool cleanup) { inner_->removeChildByName(name, cleanup); }
void ScrollView::removeChildByTag(int tag, bool cleanup) { inner_->removeChildByTag(tag, cleanup); }

// --- geometry ------------------------------------------------------------------------

void ScrollView::setContentSize(const Size& s) {
    // The old size and top edge are read before the resize, so the content can stay fixed by its
    // top, not its bottom.
    Size inner = inner_ ? inner_->getContentSize() : Size();
    float oldTop = inner_ ? inner_->getPositionY() + inner.height : 0;
    Widget::setContentSize(s);
    if (!inner_) return;
    // The container is kept at least as large as the view on both axes.
    Size fixed(std::max(inner.width, s.width), std::max(inner.height, s.height));
    inner_->setContentSize(fixed);
    // A fresh view (never sized) shows the top-left corner.
    if (inner.width == 0 && inner.height == 0) inner_->setPosition(0, s.height - fixed.height);
    else inner_->setPosition(inner_->getPositionX(), oldTop - fixed.height);
    // The kept top edge may lie outside the new range, for instance when the view has grown.
    inner_->setPosition(clampPosition(inner_->getPosition()));
}

void ScrollView::setInnerContainerSize(const Size& s) {
    Size fixed(std::max(s.width, size_.width), std::max(s.height, size_.height));
    // Keeps the content's top edge in place. In a view 100 high, a container 300 high at y = -200
    // has its top at 100; grown to 500 it moves to 100 - 500 = -400 and still shows the top.
    float oldTop = inner_->getPositionY() + inner_->getContentSize().height;
    inner_->setContentSize(fixed);
    inner_->setPosition(clampPosition(Vec2(inner_->getPositionX(), oldTop - fixed.height)));
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }
// Not clamped: with no drag, glide or scroll running, a position out of range is pulled back by
// the spring in update.
void ScrollView::setInnerContainerPosition(const Vec2& p) { inner_->setPosition(p); }
Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

Vec2 ScrollView::minPosition() const {
    Size in = inner_->getContentSize();
    // A view 200 high over a container 500 high gives -300. The upper bound of 0 stops the range
    // from turning over, as clampPosition needs lower limits that are not above 0.
    return Vec2(std::min(0.0f, size_.width - in.width), std::min(0.0f, size_.height - in.height));
}

Vec2 ScrollView::clampPosition(const Vec2& p) const {
    Vec2 lo = minPosition();
    return Vec2(std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f));
}

// --- programmatic scrolling ------------------------------------------------------------

void ScrollView::startAutoScroll(const Vec2& target, float time) {
    gliding_ = false;
    velocity_ = Vec2();
    // Without a duration the move, the event and onAutoScrollFinished all happen inside this call.
    if (time <= 0) {
        autoScrolling_ = false;
        inner_->setPosition(target);
        notify(Event::Scrolling);
        onAutoScrollFinished();
        return;
    }
    autoScrolling_ = true;
    // The start is fixed here and update interpolates from it, so rounding does not add up over
    // the frames.
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoTime_ = time;
    autoElapsed_ = 0;
}

// The clamping is done here; startAutoScroll takes its target as given.
void ScrollView::scrollToPosition(const Vec2& p, float time) { startAutoScroll(clampPosition(p), time); }
void ScrollView::scrollToTop(float t) { scrollToPosition(Vec2(inner_->getPositionX(), minPosition().y), t); }
void ScrollView::scrollToBottom(float t) { scrollToPosition(Vec2(inner_->getPositionX(), 0), t); }
void ScrollView::scrollToLeft(float t) { scrollToPosition(Vec2(0, inner_->getPositionY()), t); }
void ScrollView::scrollToRight(float t) { scrollToPosition(Vec2(minPosition().x, inner_->getPositionY()), t); }

void ScrollView::scrollToPercentHorizontal(float percent, float t) {
    float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // 0 percent is the left edge. With a range of -300, 25 percent gives x = -75.
    scrollToPosition(Vec2(minPosition().x * f, inner_->getPositionY()), t);
}

void ScrollView::scrollToPercentVertical(float percent, float t) {
    float f = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // 0 percent is the top, where y is lowest, hence 1 - f. With a range of -300, 25 percent gives
    // y = -225.
    scrollToPosition(Vec2(inner_->getPositionX(), minPosition().y * (1 - f)), t);
}

void ScrollView::stopScrolling() {
    autoScrolling_ = gliding_ = false;
    velocity_ = Vec2();
}

bool ScrollView::isMoving() const {
    // Content past an edge counts as moving, because the spring-back is still to come.
    return dragging_ || gliding_ || autoScrolling_ || clampPosition(inner_->getPosition()) != inner_->getPosition();
}

void ScrollView::notify(Event e) {
    if (onEvent_) {
        // Calling a copy lets the handler replace onEvent_ while it runs.
        auto cb = onEvent_;
        cb(this, e);
    }
}

// --- touches ------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch) {
    // A touch already tracked through a child (see interceptTouch) is not
    // claimed twice.
    // A touch tracked for a child that has gone away since is over.
    if (trackId_ >= 0 && viaChild_ && !trackSender_.get()) trackId_ = -1;
    // One finger is tracked at a time; a second one is turned down while trackId_ is set.
    if (trackId_ >= 0 || direction_ == Direction::None || !acceptsTouchAt(touch->getLocation())) return false;
    beginTrack(touch, nullptr);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    // A touch tracked through a child reaches trackMove from interceptTouch, so taking it here too
    // would handle it twice.
    if (touch->id == trackId_ && !viaChild_) trackMove(touch);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (touch->id == trackId_ && !viaChild_) endTrack(touch, false);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (touch->id == trackId_ && !viaChild_) endTrack(touch, true);
}

void ScrollView::interceptTouch(WidgetTouch phase, Widget* sender, Touch* touch) {
    if (phase == WidgetTouch::Began) {
        if (trackId_ < 0 && direction_ != Direction::None && acceptsTouchAt(touch->getLocation()))
            beginTrack(touch, sender);
        return;
    }
    // Later phases count only from the widget that started the track and for the same finger.
    if (touch->id != trackId_ || trackSender_.get() != sender) return;
    if (phase == WidgetTouch::Moved) trackMove(touch);
    else endTrack(touch, phase == WidgetTouch::Canceled);
}

void ScrollView::beginTrack(Touch* touch, Widget* sender) {
    trackId_ = touch->id;
    // Held weakly, because the child may be destroyed while the finger is still down.
    trackSender_ = Weak<Widget>(sender);
    viaChild_ = sender != nullptr;
    dragging_ = false;
    touchStartLocal_ = lastLocal_ = localOf(touch->getLocation());
    samples_.clear();
    // Gives the first sample a starting time to measure its span from.
    lastMoveTime_ = Director::instance()->totalTime();
    // A finger on the content stops any glide or programmatic scroll.
    gliding_ = autoScrolling_ = false;
    velocity_ = Vec2();
}

void ScrollView::trackMove(Touch* touch) {
    Vec2 local = localOf(touch->getLocation());
    if (!dragging_) {
        Vec2 d = local - touchStartLocal_;
        // Only travel along the scroll direction counts towards the threshold, so a sideways slip
        // on a vertical list does not start a drag.
        float along = direction_ == Direction::Horizontal ? std::fabs(d.x)
                      : direction_ == Direction::Vertical ? std::fabs(d.y)
                                                          : d.length();
        if (along < kDragThreshold) return;
        dragging_ = true;
        dragStartInner_ = inner_->getPosition();
        // The first delta covers the whole way from the touch point, so the content catches up
        // with the finger.
        lastLocal_ = touchStartLocal_;
        // The touch is now a scroll, so the widget under the finger gives up its press.
        if (Widget* s = trackSender_.get()) s->cancelPress();
        onDragStarted();
    }
    Vec2 delta = local - lastLocal_;
    lastLocal_ = local;
    double now = Director::instance()->totalTime();
    // Each sample keeps its distance and the time since the previous move; endTrack needs both for
    // the speed.
    samples_.push_back({now, now - lastMoveTime_, delta});
    lastMoveTime_ = now;
    while (!samples_.empty() && samples_.front().time < now - kVelocityWindow - 1e-9) samples_.pop_front();
    dragBy(delta);
}

void ScrollView::dragBy(Vec2 delta) {
    if (!canScrollX()) delta.x = 0;
    if (!canScrollY()) delta.y = 0;
    Vec2 p = inner_->getPosition();
    Vec2 lo = minPosition();
    auto axis = [&](float pos, float d, float min, float viewLen) {
        float next = pos + d;
        // Without bounce the content stops dead at the edge.
        if (!bounce_) return std::clamp(next, min, 0.0f);
        // Past an edge the content follows at half speed, at most half a
        // view beyond it.
        bool outside = next > 0 || next < min;
        // The whole step is halved if it would end outside: from 0 a move of 10 gives 5, and from
        // -4 it gives 1.
        if (outside) next = pos + d * 0.5f;
        float limit = viewLen * 0.5f;
        return std::clamp(next, min - limit, limit);
    };
    p.x = axis(p.x, delta.x, lo.x, size_.width);
    p.y = axis(p.y, delta.y, lo.y, size_.height);
    inner_->setPosition(p);
    barAlpha_ = 1;
    notify(Event::Scrolling);
}

void ScrollView::endTrack(Touch* touch, bool cancelled) {
    trackId_ = -1;
    trackSender_ = Weak<Widget>();
    // Saved before the reset. A touch that never became a drag ends here without onReleased, while
    // a cancelled drag still reaches it with zero speed.
    bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging) return;
    Vec2 v;
    double now = Director::instance()->totalTime();
    // A finger that rested longer than the window before lifting leaves no speed. The tiny slack
    // absorbs rounding in the times.
    if (!cancelled && !samples_.empty() && samples_.back().time >= now - kVelocityWindow - 1e-9) {
        // Distance over the time it took, from the move before the first
        // sample kept; moves within one frame count as one frame.
        Vec2 sum;
        double span = 0;
        for (const Sample& s : samples_) {
            sum += s.delta;
            span += s.span;
        }
        // Three moves of 10 points, each 1/60 s apart, give 30 / 0.05 = 600 points per second. The
        // frame interval as a lower bound keeps moves with almost no time between them from giving
        // a huge speed.
        double interval = Director::instance()->getAnimationInterval();
        v = sum / float(std::max(span, interval));
    }
    samples_.clear();
    onReleased(v);
}

void ScrollView::onReleased(const Vec2& velocity) {
    Vec2 v = velocity;
    if (!canScrollX()) v.x = 0;
    if (!canScrollY()) v.y = 0;
    // A slower release starts no glide; if the content is past an edge, the spring in update takes
    // over.
    if (inertia_ && v.length() >= kMinFlickSpeed) {
        velocity_ = v;
        gliding_ = true;
    }
}

// --- motion -------------------------------------------------------------------------------

void ScrollView::update(float dt) {
    bool moving = false;
    if (autoScrolling_) {
        autoElapsed_ += dt;
        float t = autoTime_ > 0 ? std::min(1.0f, autoElapsed_ / autoTime_) : 1.0f;
        if (t >= 1.0f - 1e-6f) {
            // Cleared before the calls below, so that a handler can start a new scroll without
            // having it switched off again.
            autoScrolling_ = false;
            inner_->setPosition(autoTo_);
            notify(Event::Scrolling);
            onAutoScrollFinished();
        } else {
            inner_->setPosition(autoFrom_ + (autoTo_ - autoFrom_) * cubicOut(t));
            notify(Event::Scrolling);
        }
        moving = true;
    } else if (gliding_ && !dragging_) {
        Vec2 p = inner_->getPosition() + velocity_ * dt;
        Vec2 lo = minPosition();
        // Exponential decay over dt gives the same loss of speed per second at different frame
        // rates.
        float decay = std::exp(-kFriction * dt);
        auto axis = [&](float& pos, float& v, float min) {
            if (pos > 0 || pos < min) {
                if (!bounce_) {
                    pos = std::clamp(pos, min, 0.0f);
                    v = 0;
                } else {
                    // On top of the friction: over 1/60 s this factor is e to the -1, so about 37
                    // percent of the speed is left.
                    v *= std::exp(-kOutsideBrake * dt);
                    // The lambda tells the axis by the address of pos, so it must be passed p.x or
                    // p.y themselves and not copies.
                    float limit = (&pos == &p.x ? size_.width : size_.height) * 0.5f;
                    if (pos > limit || pos < min - limit) {
                        pos = std::clamp(pos, min - limit, limit);
                        v = 0;
                    }
                }
            }
            v *= decay;
        };
        axis(p.x, velocity_.x, lo.x);
        axis(p.y, velocity_.y, lo.y);
        inner_->setPosition(p);
        // Decay alone never reaches zero, so a slow glide is ended here; later updates spring back
        // whatever lies outside.
        if (velocity_.length() < 5.0f) {
            gliding_ = false;
            velocity_ = Vec2();
        }
        notify(Event::Scrolling);
        moving = true;
    } else if (!dragging_) {
        Vec2 p = inner_->getPosition();
        Vec2 target = clampPosition(p);
        if (target != p) {
            // The share of the remaining way covered in this frame, about 15 percent at 1/60 s.
            float k = 1 - std::exp(-kSpringRate * dt);
            Vec2 next = p + (target - p) * k;
            // Without the snap the content would creep towards the edge, and ScrollEnded would be
            // held up.
            if ((target - next).length() < kSnapDistance) next = target;
            inner_->setPosition(next);
            notify(Event::Scrolling);
            moving = true;
        }
    }
    // A finger holding the content still counts as moving, which keeps the bars up and holds back
    // ScrollEnded.
    if (dragging_) moving = true;
    // The bars are solid during movement and then fade from 1 to 0 in a quarter of a second.
    if (moving) barAlpha_ = 1;
    else barAlpha_ = std::max(0.0f, barAlpha_ - kBarFade * dt);
    // Sent once, on the first update at rest after movement.
    if (wasMoving_ && !moving) notify(Event::ScrollEnded);
    wasMoving_ = moving;
}

// --- drawing ------------------------------------------------------------------------------

void ScrollView::draw(Renderer* r, const Affine& world) {
    if (!bgEnabled_) return;
    // The background's own opacity is scaled by the displayed one: 128 under a displayed 127 gives
    // 63.
    uint8_t a = uint8_t(unsigned(bgOpacity_) * getDisplayedOpacity() / 255);
    drawSolidRect(r, world, Rect(0, 0, size_.width, size_.height), Color4B(bgColor_.r, bgColor_.g, bgColor_.b, a));
}

void ScrollView::visit(Renderer* r, const Affine& parentWorld, bool parentDirty) {
    if (!visible_ || !r) {
        Node::visit(r, parentWorld, parentDirty);
        return;
    }
    Affine world = parentWorld * getNodeToParentTransform();
    // With 8 masks already stacked the content is drawn unclipped. The result is kept so that
    // popStencil matches the mask pushed here.
    bool clipping = clip_ && r->stencilDepth() < 8;
    if (clipping) {
        r->beginStencil(false, 1);
        // This rectangle is drawn between beginStencil and endStencil to shape the mask, in the
        // view's own transform.
        drawSolidRect(r, world, Rect(0, 0, size_.width, size_.height), Color4B(255, 255, 255, 255));
        r->endStencil();
    }
    Node::visit(r, parentWorld, parentDirty);
    // Drawn after the content so that the bars lie over it, and before the pop so that they are
    // clipped too.
    if (scrollBar_ && barAlpha_ > 0) drawScrollBars(r, world);
    if (clipping) r->popStencil();
}

void ScrollView::drawScrollBars(Renderer* r, const Affine& world) {
    Size in = inner_->getContentSize();
    Vec2 p = inner_->getPosition();
    uint8_t a = uint8_t(150 * barAlpha_ * getDisplayedOpacity() / 255);
    Color4B c(90, 90, 90, a);
    // The size test also keeps range above zero for the division below.
    if (canScrollY() && in.height > size_.height) {
        // The bar's share of the view equals the view's share of the content, but at least 12
        // points. A view of 200 over 500 gives 80; at y = -300 f is 1 and the bar sits at 120, its
        // top at the view's top.
        float len = std::max(12.0f, size_.height * size_.height / in.height);
        float range = in.height - size_.height;
        float f = std::clamp(-p.y / range, 0.0f, 1.0f); // 0 = bottom shown
        float y = f * (size_.height - len);
        drawSolidRect(r, world, Rect(size_.width - kBarWidth - 2, y, kBarWidth, len), c);
    }
    if (canScrollX() && in.width > size_.width) {
        float len = std::max(12.0f, size_.width * size_.width / in.width);
        float range = in.width - size_.width;
        // Here 0 means that the left edge is shown and 1 the right; the clamp holds the bar inside
        // the view while the content is pulled past an edge.
        float f = std::clamp(-p.x / range, 0.0f, 1.0f);
        float x = f * (size_.width - len);
        drawSolidRect(r, world, Rect(x, 2, len, kBarWidth), c);
    }
}

} // namespace eng
