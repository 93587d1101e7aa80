#pragma once
// The scene-graph node. Main thread only.
//
// Children are kept ordered by local z-order, then by the order they were
// added (stable). A parent retains its children. Positions are in the
// parent's space; the anchor point is a fraction of the content size and is
// the point that sits at `position` and around which scale, rotation and skew
// apply. Rotation is in degrees, clockwise positive (y points up).
//
// Lifecycle: a node is "running" between onEnter and onExit, i.e. while it is
// in the running scene. Actions and scheduled callbacks only advance while
// the node is running and not paused. Removing a node with cleanup (the
// default) stops its actions, cancels its scheduled callbacks and removes its
// touch listeners, recursively, so nothing bound to it fires again.

#include "engine/base/Object.h"
#include "engine/base/Scheduler.h"
#include "engine/math/Geometry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Object {
public:
    ENG_CREATE_FUNC(Node)
    virtual bool init() { return true; }
    ~Node() override;

    // Nodes of every class come from the node store (NodeStore.h): packed
    // together and cache-line aligned, so a frame walks them in few lines.
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, std::size_t bytes) noexcept;

    // --- hierarchy ---------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);

    Node* getParent() const { return parent_; }
    // Sorted by z-order, then insertion order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    // First child with the tag / name (direct children only). A node with
    // many children keeps them by tag once one is looked up that way.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T> T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Depth-first search of the whole subtree (self excluded).
    Node* findDescendantByName(const std::string& name) const;
    Scene* getScene() const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int tag);
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Free integer for views that mark nodes (not used by the engine).
    void setUserInt(int v) { userInt_ = v; }
    int getUserInt() const { return userInt_; }

    // --- geometry ----------------------------------------------------------
    // The setters animations call every frame are inline, so that a call on
    // a node whose class keeps them can be devirtualised.
    virtual void setPosition(const Vec2& p) {
        // Field by field: the caller has often just stored p's halves one by
        // one, and a load of both at once would wait for them.
        position_.x = p.x;
        position_.y = p.y;
        markTransformDirty();
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Position as a fraction of the parent's content size (applied now).
    void setNormalizedPosition(const Vec2& p);

    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return anchorInPoints_; }
    // When set, the node's origin (not its anchor) sits at `position`
    // (scale and rotation still pivot around the anchor).
    void setIgnoreAnchorPointForPosition(bool v);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return size_; }

    virtual void setScale(float s);
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s) {
        scaleX_ = s;
        markTransformDirty();
    }
    virtual void setScaleY(float s) {
        scaleY_ = s;
        markTransformDirty();
    }
    float getScale() const { return scaleX_; } // meaningful when uniform
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    virtual void setRotation(float degrees) {
        rotation_ = degrees;
        turned_ = uint8_t((turned_ & ~1u) | (degrees != 0 ? 1u : 0u));
        markTransformDirty();
    }
    float getRotation() const { return rotation_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool v);
    bool isVisible() const { return visible_; }

    // Opacity 0..255. With cascading on (the default), the displayed opacity
    // is own opacity times the parent's displayed opacity / 255, so fading a
    // panel fades everything on it. Colour does not cascade unless enabled.
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool e);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool e);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Node space -> parent space.
    const Affine& getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    // The content rectangle (0,0,w,h) transformed into the parent's space.
    Rect getBoundingBox() const;

    // --- actions -----------------------------------------------------------
    // The node runs the action (retained until done or stopped) and returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling --------------------------------------------------------
    // Per-frame `update(dt)` while running.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // Named callbacks, bound to this node (see Scheduler for timing). The key
    // is replaced if already scheduled.
    void schedule(std::function<void(float)> cb, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> cb, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses / resumes this node's actions, callbacks and touch listeners.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // --- lifecycle ---------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExit();
    // Stops actions, callbacks and listeners of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing -----------------------------------------------------------
    // Walks the subtree: children with z < 0, then this node's draw, then the
    // rest. `parentWorld` is the parent's node-to-world transform. The world
    // transform is recomputed only below a change: when a setter of this node
    // changed it, when `parentWorld` is not the parent's own world transform
    // as it was when this one was last computed (a visit with any other
    // transform recomputes, so drawing a node into a render texture or with a
    // zoom stays right), and in the whole subtree when `parentDirty` is set.
    virtual void visit(Renderer* r, const Affine& parentWorld, bool parentDirty);
    virtual void draw(Renderer* r, const Affine& world) {}
    // The node's world transform as computed in the last visit.
    const Affine& lastWorldTransform() const { return world_; }

protected:
    void sortChildren() const;
    void markTransformDirty() { transformDirty_ = worldDirty_ = true; }
    Affine updateTransform() const;
    Affine localTransform() const;
    void visitChildren(Renderer* r, bool parentDirty);
    void updateTurnedTransform() const;
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);
    void unindexTag(Node* child) const;

    // What an animation touches shares the cache line of the object's
    // vtable pointer (nodes are 64-byte aligned, see NodeStore.h): position,
    // scale and the dirty marks. The next line holds the rest of what a
    // visit reads and writes (parent, children, the anchor in points, the
    // world transform); the rest comes after.
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    mutable bool transformDirty_ = true; // transform_ must be recomputed
    bool worldDirty_ = true;             // world_ must be recomputed at the next visit
    bool visible_ = true;
    mutable bool childrenDirty_ = false;
    bool ignoreAnchor_ = false;
    uint8_t turned_ = 0; // bits: rotation, skew x, skew y are not 0
    // world_ is parent world * transform_; worldStamp_ counts its changes
    // (never 0), parentStamp_ is the parent's count it was computed from (0:
    // not from the parent's world). A new parent or being shown again marks
    // a node dirty, so a count is only ever compared with its own parent's.
    uint32_t worldStamp_ = 1, parentStamp_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    Vec2 anchorInPoints_; // anchor_ times size_
    Affine world_;

    mutable Affine transform_;
    Vec2 anchor_;
    Size size_;
    float rotation_ = 0, skewX_ = 0, skewY_ = 0;
    int z_ = 0;
    uint64_t orderOfArrival_ = 0;
    // Children by tag (see getChildByTag); null until wanted.
    mutable std::unique_ptr<std::unordered_multimap<int, Node*>> tagIndex_;
    int tag_ = -1;
    int userInt_ = 0;
    std::string name_;

    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_, displayedColor_;
    bool cascadeOpacity_ = true, cascadeColor_ = false;

    bool running_ = false;
    bool paused_ = false;
    bool detachPending_ = false; // removeAllChildren's mark
};

// The root of a screen. Its content size is the director's visible size
// when created; its anchor is (0, 0) like every node's.
class Scene : public Node {
public:
    ENG_CREATE_FUNC(Scene)
    // Takes the director's visible area as the scene's layout (see
    // Director::relayoutRunningScene) and as its content size.
    bool init() override;

    // What the scene's nodes are placed for: the director's visible size and
    // safe area when it was built or last re-laid.
    struct Layout {
        Size visible;
        Rect safe;
        bool operator==(const Layout& o) const { return visible == o.visible && safe == o.safe; }
        bool operator!=(const Layout& o) const { return !(*this == o); }
    };
    const Layout& layout() const { return layout_; }

    // Re-lays the scene's nodes for the director's current visible area and
    // safe area, while the scene runs. True when it did; false (the default)
    // keeps the layout, and the director shows the scene letterboxed.
    virtual bool relayout() { return false; }

private:
    friend class Director;
    Layout layout_;
};

// Tag value meaning "no tag".
constexpr int kInvalidTag = -1;

} // namespace eng
