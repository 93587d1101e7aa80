/*
 * Follows one touch at a time from claim to release and turns it into highlight changes, touch
 * events and clicks. A listener is held while the widget runs with touch enabled; the began
 * handler claims a touch by storing its id, and the later handlers ignore other ids. Each handler
 * passes its phase to the nearest enclosing scroll view before reporting to the widget's own
 * callback. A cancelPress made during that call sets pressCancelled_, which silences the rest of
 * the touch.
 */
#include "engine/ui/Widget.h"

#include "engine/base/Director.h"
#include "engine/ui/ScrollView.h"

namespace eng {

Widget::~Widget() { unregisterListener(); }

bool Widget::init() { return Node::init(); }

void Widget::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // enabled_ is already false here, so cancelPress also gives up the touch id at once.
    if (!e && touchId_ >= 0) cancelPress();
    onStateChanged();
}

void Widget::setBright(bool b) {
    if (bright_ == b) return;
    bright_ = b;
    onStateChanged();
}

void Widget::setTouchEnabled(bool e) {
    if (touchEnabled_ == e) return;
    touchEnabled_ = e;
    if (!e) {
        if (touchId_ >= 0) cancelPress();
        unregisterListener();
    } else if (isRunning()) {
        registerListener();
    }
}

void Widget::setSwallowTouches(bool s) {
    swallow_ = s;
    if (listener_) listener_->setSwallowTouches(s);
}

void Widget::onEnter() {
    Node::onEnter();
    if (touchEnabled_) registerListener();
}

void Widget::onExit() {
    if (touchId_ >= 0) {
        // The enclosing view hears no more of this touch through us: end it there.
        Touch t;
        t.id = touchId_;
        t.location = t.previous = t.start = convertToWorldSpace(Vec2(size_.width * 0.5f, size_.height * 0.5f));
        // cancelPress tells just the widget's own callback, so the container needs this separate
        // call, made while the parent chain is still intact.
        propagate(WidgetTouch::Canceled, &t);
        cancelPress();
    }
    unregisterListener();
    Node::onExit();
}

// A fresh listener per stay in the running scene: the dispatcher drops
// scene-graph listeners of nodes that are cleaned up, and a listener is
// registered only once.
void Widget::registerListener() {
    if (listener_) return;
    auto* l = EventListenerTouchOneByOne::create();
    if (!l) return;
    // This reference belongs to the widget until unregisterListener releases it.
    l->retain();
    listener_ = l;
    l->setSwallowTouches(swallow_);
    l->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    l->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    l->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    l->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
}

void Widget::unregisterListener() {
    if (!listener_) return;
    EventListenerTouchOneByOne* l = listener_;
    listener_ = nullptr;
    // The lambdas capture `this`; clear them so a dispatch in progress that
    // still holds the listener cannot reach a destroyed widget.
    l->onTouchBegan = [](Touch*) { return false; };
    l->onTouchMoved = nullptr;
    l->onTouchEnded = nullptr;
    l->onTouchCancelled = nullptr;
    // During the director's teardown there is no dispatcher left to tell.
    if (Director* d = Director::instanceIfExists()) d->getEventDispatcher()->removeEventListener(l);
    l->release();
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in node space makes rotation and scale count: with a size of 100 x 40, a point that
    // converts to (120, 10) misses.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(0, 0, size_.width, size_.height).containsPoint(p);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = parent_; n; n = n->getParent()) {
        auto* sv = dynamic_cast<ScrollView*>(n);
        // Every clipping ancestor must contain the point, not just the nearest. The qualified call
        // tests the plain viewport rectangle even if a subclass overrides hitTest.
        if (sv && sv->isClippingEnabled() && !sv->Widget::hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::acceptsTouchAt(const Vec2& worldPoint) const {
    return enabled_ && touchEnabled_ && isRunning() && isVisibleInTree() && hitTest(worldPoint) &&
           isClippingParentContainsPoint(worldPoint);
}

Widget* Widget::enclosingContainer() const {
    // The search starts at the parent, so a nested scroll view finds the outer one and not itself.
    for (Node* n = parent_; n; n = n->getParent())
        if (auto* sv = dynamic_cast<ScrollView*>(n)) return sv;
    return nullptr;
}

void Widget::propagate(WidgetTouch phase, Touch* touch) {
    if (!propagate_) return;
    if (Widget* c = enclosingContainer()) {
        RefPtr<Widget> keep(c);
        c->interceptTouch(phase, this, touch);
    }
}

void Widget::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    onStateChanged();
}

void Widget::report(WidgetTouch event) {
    if (onTouch_) {
        auto cb = onTouch_; // the handler may replace itself
        cb(this, event);
    }
}

bool Widget::onTouchBegan(Touch* touch) {
    // While touch 3 is held, a touch 4 is refused, even after the press was cancelled, until touch
    // 3 ends.
    if (touchId_ >= 0 || !acceptsTouchAt(touch->getLocation())) return false;
    RefPtr<Widget> keep(this);
    touchId_ = touch->id;
    // Must be reset before propagate, which may lead to cancelPress setting it again; Began is
    // then not reported.
    pressCancelled_ = false;
    setHighlighted(true);
    propagate(WidgetTouch::Began, touch);
    if (!pressCancelled_) report(WidgetTouch::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (touch->id != touchId_) return;
    RefPtr<Widget> keep(this);
    propagate(WidgetTouch::Moved, touch);
    // The id is tested too because cancelPress on a disabled or stopped widget clears both the id
    // and the flag.
    if (pressCancelled_ || touchId_ < 0) return;
    setHighlighted(hitTest(touch->getLocation()) && isClippingParentContainsPoint(touch->getLocation()));
    report(WidgetTouch::Moved);
}

void Widget::onTouchEnded(Touch* touch) {
    if (touch->id != touchId_) return;
    RefPtr<Widget> keep(this);
    propagate(WidgetTouch::Ended, touch);
    bool cancelled = pressCancelled_;
    // State is cleared before any callback runs, so a handler sees the widget free for a new
    // touch.
    touchId_ = -1;
    pressCancelled_ = false;
    if (cancelled) return; // Canceled was reported when the press was taken over
    // The finger must have been inside both at the last move and at the lift; highlighted_ is read
    // before it is cleared below.
    bool inside = highlighted_ && hitTest(touch->getLocation()) &&
                  isClippingParentContainsPoint(touch->getLocation());
    setHighlighted(false);
    if (!inside) {
        report(WidgetTouch::Canceled);
        return;
    }
    report(WidgetTouch::Ended);
    // The Ended handler may have disabled the widget, in which case no click follows.
    if (onClick_ && enabled_) {
        auto cb = onClick_;
        cb(this);
    }
}

void Widget::onTouchCancelled(Touch* touch) {
    if (touch->id != touchId_) return;
    RefPtr<Widget> keep(this);
    propagate(WidgetTouch::Canceled, touch);
    bool cancelled = pressCancelled_;
    touchId_ = -1;
    pressCancelled_ = false;
    setHighlighted(false);
    if (!cancelled) report(WidgetTouch::Canceled);
}

void Widget::cancelPress() {
    // A repeated call does nothing, so one press gives one Canceled from here.
    if (touchId_ < 0 || pressCancelled_) return;
    RefPtr<Widget> keep(this);
    pressCancelled_ = true;
    setHighlighted(false);
    report(WidgetTouch::Canceled);
    // The listener still receives the rest of this touch; it is ignored.
    if (!isRunning() || !enabled_) {
        touchId_ = -1;
        pressCancelled_ = false;
    }
}

} // namespace eng
