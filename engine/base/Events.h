#pragma once
// Custom events and touch input. Main thread only.
//
// Custom events are named, carry an optional opaque pointer and are
// dispatched synchronously to every listener of that name in registration
// order. Listeners may add or remove listeners (themselves included) during a
// dispatch: a removed listener is not called afterwards, an added one is first
// called by the next dispatch.
//
// Touches are delivered to one-by-one touch listeners:
//  - order: fixed-priority listeners with priority < 0 (lowest first), then
//    listeners bound to a node by scene-graph priority (the node drawn on top
//    is asked first), then fixed priority > 0 (lowest first);
//  - a listener claims a touch by answering true on began; only claimants get
//    moved/ended/cancelled for it;
//  - a claiming listener that swallows stops the began from reaching the
//    listeners after it;
//  - scene-graph listeners take part only while their node is running (in the
//    running scene) and not paused; they are removed when the node is cleaned up.
//    A node that leaves the scene gives up the touches it claimed. Custom
//    listeners bound to a node follow the same rule.

#include "engine/base/Object.h"
#include "engine/math/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;      // current position, design points (GL orientation)
    Vec2 previous;      // position at the previous event of this touch
    Vec2 start;         // position at began
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return start; }
    Vec2 getDelta() const { return location - previous; }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventListener : public Object {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

protected:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    bool removed_ = false;
    Node* node_ = nullptr;     // scene-graph priority target (not retained)
    int fixedPriority_ = 0;    // used when node_ is null
    uint64_t order_ = 0;       // registration order
};

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(void* userData)>;
    static EventListenerCustom* create(const std::string& name, Callback cb);
    bool init(const std::string& name, Callback cb);
    const std::string& eventName() const { return name_; }

private:
    friend class EventDispatcher;
    std::string name_;
    Callback cb_;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_; // touch ids this listener claimed
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The listener is retained until removed. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* l, Node* node);
    void addEventListenerWithFixedPriority(EventListener* l, int priority); // priority != 0
    EventListenerCustom* addCustomEventListener(const std::string& name, EventListenerCustom::Callback cb);
    void removeEventListener(EventListener* l);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();

    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // Called by the window or by tests with design-space points.
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);

    // Cancels every touch in progress (scene replaced, app to background).
    void cancelAllTouches();

    size_t listenerCount() const;

    // Node lifecycle hooks (called by Node).
    void onNodeEnter(Node* node);
    void onNodeExit(Node* node);
    void onNodePause(Node* node, bool paused);

private:
    struct Impl;
    Impl* impl_;
};

// RAII subscription to a custom event: unsubscribes when destroyed. Use it in
// objects that are not nodes (singletons, services) so a dispatch can never
// reach a destroyed subscriber.
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(const std::string& name, EventListenerCustom::Callback cb);
    ~EventSubscription();
    EventSubscription(EventSubscription&& o) noexcept;
    EventSubscription& operator=(EventSubscription&& o) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    void reset();

private:
    EventListenerCustom* listener_ = nullptr;
};

} // namespace eng
