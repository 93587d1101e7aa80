#pragma once
// Base of the touchable UI nodes (Button, ScrollView, PageView). Main thread
// only.
//
// Touch handling: a widget with touch enabled registers a one-by-one touch
// listener with scene-graph priority while it is in the running scene (the
// widget drawn on top is asked first). It claims a touch that begins inside
// its content rectangle when it is enabled, visible along its whole parent
// chain, and the point is not clipped away by an enclosing scroll view.
// A claiming widget that swallows (the default) keeps the touch from the
// listeners below it.
//
// Events reported to the touch callback, in order: Began; Moved for each move
// (the widget is "highlighted" while the finger is inside); then Ended when
// the finger lifts inside the widget, or Canceled when it lifts outside, the
// touch is cancelled, or an enclosing scroll view took the touch over as a
// drag. The click callback runs after Ended.
//
// Widgets inside a ScrollView/PageView forward their touches to it (see
// setPropagateTouchEvents), so dragging on a button scrolls the view; once the
// drag passes the view's threshold the button's press is cancelled.
//
// Callbacks may remove the widget, replace the scene or delete anything; the
// widget keeps itself alive until its handler returns.

#include "engine/base/Events.h"
#include "engine/scene/Node.h"

#include <functional>

namespace eng {

enum class WidgetTouch { Began, Moved, Ended, Canceled };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Node* sender, WidgetTouch event)>;
    using ClickCallback = std::function<void(Node* sender)>;

    ENG_CREATE_FUNC(Widget)
    ~Widget() override;
    bool init() override;

    // Disabled widgets ignore touches (and buttons show their disabled look).
    virtual void setEnabled(bool e);
    bool isEnabled() const { return enabled_; }
    // Not bright = dimmed look; touches are still taken while enabled.
    virtual void setBright(bool b);
    bool isBright() const { return bright_; }
    // Off: no listener at all, touches pass through. Off for a plain Widget,
    // on for buttons and scroll / page views.
    void setTouchEnabled(bool e);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool s);
    bool isSwallowTouches() const { return swallow_; }
    // On by default: touches are also reported to the nearest enclosing
    // ScrollView/PageView so it can scroll.
    void setPropagateTouchEvents(bool p) { propagate_ = p; }
    bool isPropagateTouchEvents() const { return propagate_; }

    // The finger is down on the widget and inside it.
    bool isHighlighted() const { return highlighted_; }

    void addTouchEventListener(TouchCallback cb) { onTouch_ = std::move(cb); }
    void addClickEventListener(ClickCallback cb) { onClick_ = std::move(cb); }

    // The world point lies inside the content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // No enclosing clipping scroll view hides the world point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Visible, and every ancestor visible.
    bool isVisibleInTree() const;

    // Ends the press in progress without a click (Canceled is reported).
    void cancelPress();

    void onEnter() override;
    void onExit() override;

protected:
    friend class ScrollView;

    // The look depends on enabled / bright / highlighted; called on changes.
    virtual void onStateChanged() {}
    // Containers see touches of their descendants here (phase, the widget
    // the touch belongs to).
    virtual void interceptTouch(WidgetTouch phase, Widget* sender, Touch* touch) {}
    // Touch handlers of the widget's own listener; containers override them.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // True when the widget claims a touch beginning at `worldPoint`.
    bool acceptsTouchAt(const Vec2& worldPoint) const;

    void setHighlighted(bool h);
    void report(WidgetTouch event);
    Widget* enclosingContainer() const;
    void propagate(WidgetTouch phase, Touch* touch);

    int touchId_ = -1; // the touch this widget claimed, -1 none

private:
    void registerListener();
    void unregisterListener();

    EventListenerTouchOneByOne* listener_ = nullptr; // retained while set
    bool enabled_ = true, bright_ = true, touchEnabled_ = false, swallow_ = true;
    bool propagate_ = true, highlighted_ = false, pressCancelled_ = false;
    TouchCallback onTouch_;
    ClickCallback onClick_;
};

} // namespace eng
