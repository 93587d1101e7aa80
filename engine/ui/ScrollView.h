#pragma once
// A clipped viewport over a larger inner container that the player drags.
// Main thread only.
//
// Geometry: the view's content size is the viewport; children added to the
// view go into the inner container (anchor 0,0) and are positioned in its
// space. The inner container is at least as large as the viewport; its
// position is its lower-left corner in the view's space, so the valid range
// is [view - inner, 0] on each axis. A new view shows the top-left corner.
//
// Motion is driven by the view's per-frame update, so Director::advance makes
// it exact in tests:
//  - dragging moves the content with the finger once the touch has moved
//    kDragThreshold points (from the touch's start, so nothing is lost);
//    past an edge it follows at half speed when bounce is on, and stops at the
//    edge when it is off;
//  - after a flick (speed over the last 0.1 s of moves) with inertia on, the
//    content glides on, its speed decaying by exp(-kFriction * t);
//  - content left past an edge springs back (bounce on), reaching the edge
//    exactly within about 0.6 s;
//  - scrollTo* moves there over the given time (cubic ease-out); jumpTo* at once.

#include "engine/ui/Widget.h"

#include <deque>

namespace eng {

class ScrollView : public Widget {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class Event { Scrolling, ScrollEnded };
    using EventCallback = std::function<void(ScrollView* sender, Event e)>;

    static constexpr float kDragThreshold = 12.0f; // points
    static constexpr float kFriction = 3.0f;       // 1/s
    static constexpr float kMinFlickSpeed = 40.0f; // points per second

    ENG_CREATE_FUNC(ScrollView)
    bool init() override;

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    // Keeps the content's top edge in place, then clamps the position.
    void setInnerContainerSize(const Size& s);
    Size getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_; }
    void setInnerContainerPosition(const Vec2& p);
    Vec2 getInnerContainerPosition() const;

    void setBounceEnabled(bool b) { bounce_ = b; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool b) { inertia_ = b; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool b) { scrollBar_ = b; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void setClippingEnabled(bool c) { clip_ = c; }
    bool isClippingEnabled() const { return clip_; }

    // Solid background of the viewport (off until a colour is set).
    void setBackGroundColor(const Color3B& c) { bgColor_ = c; bgEnabled_ = true; }
    void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    void setBackGroundColorEnabled(bool e) { bgEnabled_ = e; }
    bool isBackGroundColorEnabled() const { return bgEnabled_; }
    const Color3B& getBackGroundColor() const { return bgColor_; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }

    // Animated (time > 0) or immediate moves to an edge or a point.
    void scrollToTop(float time);
    void scrollToBottom(float time);
    void scrollToLeft(float time);
    void scrollToRight(float time);
    // Percent 0..100: horizontal 0 = left edge, vertical 0 = top edge.
    void scrollToPercentHorizontal(float percent, float time);
    void scrollToPercentVertical(float percent, float time);
    void jumpToTop() { scrollToTop(0); }
    void jumpToBottom() { scrollToBottom(0); }
    void jumpToLeft() { scrollToLeft(0); }
    void jumpToRight() { scrollToRight(0); }
    void jumpToPercentHorizontal(float p) { scrollToPercentHorizontal(p, 0); }
    void jumpToPercentVertical(float p) { scrollToPercentVertical(p, 0); }
    // Moves the inner container's position to `p` (clamped to the range).
    void scrollToPosition(const Vec2& p, float time);
    void stopScrolling();

    bool isDragging() const { return dragging_; }
    // Dragging, gliding, springing back or auto-scrolling.
    bool isMoving() const;
    const Vec2& getScrollVelocity() const { return velocity_; }

    void addEventListener(EventCallback cb) { onEvent_ = std::move(cb); }

    // Content goes into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;
    // The inner container's children (hides Node's, which would see only the
    // container itself).
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const;
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);

    void setContentSize(const Size& s) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* r, const Affine& world) override;
    void visit(Renderer* r, const Affine& parentWorld, bool parentDirty) override;

protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void interceptTouch(WidgetTouch phase, Widget* sender, Touch* touch) override;

    // Hooks for PageView.
    virtual void onDragStarted() {}
    virtual void onReleased(const Vec2& velocity);
    virtual void onAutoScrollFinished() {}
    // Lowest and highest inner positions.
    Vec2 minPosition() const;
    Vec2 maxPosition() const { return Vec2(0, 0); }
    Vec2 clampPosition(const Vec2& p) const;
    void startAutoScroll(const Vec2& target, float time);
    bool canScrollX() const { return direction_ == Direction::Horizontal || direction_ == Direction::Both; }
    bool canScrollY() const { return direction_ == Direction::Vertical || direction_ == Direction::Both; }
    void notify(Event e);

    Node* inner_ = nullptr;
    Vec2 dragStartInner_; // inner position when the drag started

private:
    void beginTrack(Touch* touch, Widget* sender);
    void trackMove(Touch* touch);
    void endTrack(Touch* touch, bool cancelled);
    void dragBy(Vec2 delta);
    Vec2 localOf(const Vec2& world) const { return convertToNodeSpace(world); }
    void drawScrollBars(Renderer* r, const Affine& world);

    Direction direction_ = Direction::Vertical;
    bool bounce_ = true, inertia_ = true, scrollBar_ = true, clip_ = true;
    bool bgEnabled_ = false;
    Color3B bgColor_;
    uint8_t bgOpacity_ = 255;

    int trackId_ = -1;
    Weak<Widget> trackSender_;
    bool viaChild_ = false;
    bool dragging_ = false;
    Vec2 touchStartLocal_, lastLocal_;
    struct Sample { double time; double span; Vec2 delta; };
    double lastMoveTime_ = 0;
    std::deque<Sample> samples_;

    Vec2 velocity_;
    bool gliding_ = false;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0, autoElapsed_ = 0;
    bool wasMoving_ = false;
    float barAlpha_ = 0; // 0..1, fades out when the view rests
    EventCallback onEvent_;
};

} // namespace eng
