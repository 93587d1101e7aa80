// Custom events and one-by-one touches (see Events.h).
//
// Listeners removed while a dispatch runs are only marked; they are erased
// and released once the outermost dispatch returns, so a callback that
// removes itself (or others) never runs on a destroyed listener. Listeners
// bound to a node (scene-graph priority) take part only while the node is
// running and not paused; this applies to custom listeners bound to a node
// too.

#include "engine/base/Events.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

// --- listeners -----------------------------------------------------------------

EventListenerCustom* EventListenerCustom::create(const std::string& name, Callback cb) {
    // The caller gets an autoreleased listener and must retain it to keep it beyond that; add()
    // takes the dispatcher's own reference when the listener is registered.
    auto* l = new EventListenerCustom();
    l->init(name, std::move(cb));
    l->autorelease();
    return l;
}

// Set the name before registering: add() files the listener under the name it has at that moment,
// and a later change would not move it to another list.
bool EventListenerCustom::init(const std::string& name, Callback cb) {
    name_ = name;
    cb_ = std::move(cb);
    return true;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createObject<EventListenerTouchOneByOne>();
}

// --- dispatcher -------------------------------------------------------------------

struct EventDispatcher::Impl {
    // One touch in progress that at least one listener claimed on began. Each entry in claimants
    // holds one reference, separate from the one held for the registration, so a claimant outlives
    // its removal until the claim is given back.
    struct ActiveTouch {
        Touch touch;
        std::vector<EventListenerTouchOneByOne*> claimants; // retained, in dispatch order
    };

    // Removed listeners stay in custom and touch, marked by removed_, until flush() erases them,
    // so a running loop over these lists keeps its indices.
    std::unordered_map<std::string, std::vector<EventListenerCustom*>> custom;
    std::vector<EventListenerTouchOneByOne*> touch; // registration order
    // Lookup from a node to the live listeners bound to it. Unlike custom and touch, remove()
    // takes a listener out of here at once, so entries here are not marked as removed.
    std::unordered_map<Node*, std::vector<EventListener*>> byNode;
    std::vector<ActiveTouch> active;
    uint64_t nextOrder = 0;
    // Nesting depth of dispatches and batches. While it is above zero flush() returns at once, and
    // nothing is erased or released.
    int dispatching = 0;
    bool dirty = false;
    // References waiting to be released by flush(). A listener may appear several times, and each
    // entry stands for exactly one release().
    std::vector<EventListener*> graveyard;

    // The removed_ test must come first: a removed listener keeps its node_ until flush(), and the
    // node, which is not retained, may be destroyed by then. For a fixed-priority listener node is
    // null and only the flags count.
    static bool participates(const EventListener* l, Node* node) {
        if (l->removed_ || !l->enabled_) return false;
        if (node && (!node->isRunning() || node->isPaused())) return false;
        return true;
    }

    // Drops the map entry along with its last listener, so byNode holds no empty lists and no keys
    // for nodes without listeners.
    void unlinkNode(EventListener* l) {
        if (!l->node_) return;
        auto it = byNode.find(l->node_);
        if (it == byNode.end()) return;
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), l), v.end());
        if (v.empty()) byNode.erase(it);
    }

    // Takes the listener out of every touch in progress without calling onTouchCancelled. The
    // claim's reference moves to graveyard rather than being released here, because the listener
    // may be the one whose callback is running. A touch left without claimants stays in active
    // until it ends or is cancelled.
    void dropClaims(EventListenerTouchOneByOne* t) {
        t->claimed_.clear();
        for (auto& a : active) {
            auto it = std::find(a.claimants.begin(), a.claimants.end(), t);
            if (it != a.claimants.end()) {
                a.claimants.erase(it);
                graveyard.push_back(t);
            }
        }
    }

    // Marks the listener removed; erases it now or after the dispatch.
    void remove(EventListener* l) {
        // Null, unregistered and already removed listeners are ignored, so removing twice does no
        // harm and the registration's reference is released once.
        if (!l || !l->registered_ || l->removed_) return;
        l->removed_ = true;
        unlinkNode(l);
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) dropClaims(t);
        dirty = true;
        flush();
    }

    // Raising the depth holds back flush() until the whole batch is marked. Otherwise the first
    // removal could release a listener and destroy others that v still points to. Callers pass a
    // copy, since remove() edits the byNode list they read from.
    void removeBatch(const std::vector<EventListener*>& v) {
        ++dispatching;
        for (auto* l : v) remove(l);
        --dispatching;
        flush();
    }

    // Erases marked listeners and pays back owed references, but only at depth zero. The lists are
    // cleaned before any release, so code that runs from a destructor and calls back in finds them
    // consistent.
    void flush() {
        if (dispatching) return;
        ++dispatching; // releases below may call back into the dispatcher
        // A release below can remove further listeners, which sets dirty again; the loop then
        // makes another pass instead of recursing.
        while (dirty) {
            dirty = false;
            std::vector<EventListener*> gone;
            for (auto it = custom.begin(); it != custom.end();) {
                auto& v = it->second;
                for (auto* l : v)
                    if (l->removed_) gone.push_back(l);
                v.erase(std::remove_if(v.begin(), v.end(), [](EventListener* l) { return l->removed_; }), v.end());
                it = v.empty() ? custom.erase(it) : std::next(it);
            }
            for (auto* l : touch)
                if (l->removed_) gone.push_back(l);
            touch.erase(std::remove_if(touch.begin(), touch.end(), [](EventListener* l) { return l->removed_; }),
                        touch.end());
            // Clearing registered_ before the release lets a listener that someone else still
            // holds be registered again.
            for (auto* l : gone) {
                l->registered_ = false;
                l->node_ = nullptr;
                l->release();
            }
        }
        // The swap keeps the loop on a private list, as a release may push new entries onto
        // graveyard.
        std::vector<EventListener*> grave;
        grave.swap(graveyard);
        for (auto* l : grave) l->release();
        --dispatching;
        // Releasing the graveyard may itself have marked listeners or added references, so go
        // round again until both are used up.
        if (dirty || !graveyard.empty()) flush();
    }

    // Registers a listener in the list for its kind and takes one reference, which flush() or the
    // dispatcher's destructor gives back. A listener marked removed during a dispatch still counts
    // as registered until flush(), so it cannot be added again before then.
    void add(EventListener* l, Node* node, int priority) {
        ENG_ASSERT(l, "addEventListener: null listener");
        if (!l) return;
        ENG_ASSERT(!l->registered_, "addEventListener: listener already registered");
        if (l->registered_) return;
        l->retain();
        l->registered_ = true;
        l->removed_ = false;
        l->node_ = node;
        l->fixedPriority_ = priority;
        // Numbers only grow, so among listeners of equal priority or of the same node the one
        // registered earlier has the lower number and sorts first.
        l->order_ = ++nextOrder;
        if (node) byNode[node].push_back(l);
        if (auto* c = dynamic_cast<EventListenerCustom*>(l)) {
            custom[c->name_].push_back(c);
        } else if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) {
            t->claimed_.clear();
            touch.push_back(t);
        } else {
            ENG_ASSERT(false, "addEventListener: unknown listener kind");
        }
    }

    // Scene-graph order: index of each node in visit order (children with
    // z < 0, the node, the rest).
    void visitOrder(Node* n, std::unordered_map<Node*, size_t>& out, size_t& counter) {
        // Relies on children being sorted by ascending z, as the first loop stops at the first z
        // that is not negative. For a node with children at z -1, 0 and 2 and counter at 1, the
        // child at -1 gets 1, the node 2, and the others 3 and 4. Nodes absent from out use up a
        // number but are not stored.
        const auto& kids = n->getChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) visitOrder(kids[i], out, counter);
        auto it = out.find(n);
        if (it != out.end()) it->second = counter;
        ++counter;
        for (; i < kids.size(); ++i) visitOrder(kids[i], out, counter);
    }

    // The listeners a began is offered to, in delivery order.
    std::vector<EventListenerTouchOneByOne*> touchOrder() {
        // Builds a fresh list for each began from the listeners that may take part right now:
        // negative priorities, then node-bound, then positive. The result holds plain pointers, so
        // the caller retains them before running callbacks.
        std::vector<EventListenerTouchOneByOne*> neg, graph, pos;
        for (auto* l : touch) {
            if (!participates(l, l->node_)) continue;
            if (l->node_)
                graph.push_back(l);
            else if (l->fixedPriority_ < 0)
                neg.push_back(l);
            else
                pos.push_back(l);
        }
        auto byPriority = [](const EventListener* a, const EventListener* b) {
            if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
            return a->order_ < b->order_;
        };
        std::sort(neg.begin(), neg.end(), byPriority);
        std::sort(pos.begin(), pos.end(), byPriority);
        // The walk over the whole scene is needed only to compare nodes, so it is skipped for zero
        // or one node-bound listener.
        if (graph.size() > 1) {
            std::unordered_map<Node*, size_t> order;
            for (auto* l : graph) order.emplace(l->node_, 0);
            // Counting starts at 1, so a node the walk did not reach keeps 0 and its listeners
            // come last in this group.
            size_t counter = 1;
            Director* d = Director::instanceIfExists();
            if (d && d->getRunningScene()) visitOrder(d->getRunningScene(), order, counter);
            // Drawn last = on top = asked first; same node: registration order.
            std::sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
                size_t oa = order[a->node_], ob = order[b->node_];
                if (oa != ob) return oa > ob;
                return a->order_ < b->order_;
            });
        }
        std::vector<EventListenerTouchOneByOne*> out;
        out.reserve(neg.size() + graph.size() + pos.size());
        out.insert(out.end(), neg.begin(), neg.end());
        out.insert(out.end(), graph.begin(), graph.end());
        out.insert(out.end(), pos.begin(), pos.end());
        return out;
    }

    ActiveTouch* findTouch(int id) {
        for (auto& a : active)
            if (a.touch.id == id) return &a;
        return nullptr;
    }
};

EventDispatcher::EventDispatcher() : impl_(new Impl) {}

EventDispatcher::~EventDispatcher() {
    // Clearing impl_ first turns every call that comes back in from a listener's destructor into a
    // no-op, since the public methods that use impl_ test it.
    Impl* impl = impl_;
    impl_ = nullptr;
    std::vector<EventListener*> all;
    for (auto& kv : impl->custom)
        for (auto* l : kv.second) all.push_back(l);
    for (auto* l : impl->touch) all.push_back(l);
    // Claims and graveyard entries are references of their own, so a listener that is registered
    // and holds one touch is released twice in all. Everything is collected before impl is
    // deleted, and releases come last.
    std::vector<EventListener*> claims;
    for (auto& a : impl->active)
        for (auto* l : a.claimants) claims.push_back(l);
    std::vector<EventListener*> grave;
    grave.swap(impl->graveyard);
    delete impl;
    for (auto* l : all) {
        l->registered_ = false;
        l->node_ = nullptr;
    }
    for (auto* l : all) l->release();
    for (auto* l : claims) l->release();
    for (auto* l : grave) l->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    ENG_ASSERT(node, "addEventListenerWithSceneGraphPriority: null node");
    if (!impl_ || !node) return;
    impl_->add(l, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
    ENG_ASSERT(priority != 0, "addEventListenerWithFixedPriority: priority 0 is reserved");
    if (!impl_) return;
    // Zero is stored as 1, which puts the listener in the group asked after the node-bound ones.
    impl_->add(l, nullptr, priority == 0 ? 1 : priority);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             EventListenerCustom::Callback cb) {
    // The returned pointer is not owned by the caller; the dispatcher's reference keeps it alive
    // until removal. Custom events go out in registration order, so the priority of 1 has no
    // effect on them.
    auto* l = EventListenerCustom::create(name, std::move(cb));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* l) {
    if (impl_) impl_->remove(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!impl_ || !node) return;
    if (!recursive) {
        auto it = impl_->byNode.find(node);
        if (it == impl_->byNode.end()) return;
        std::vector<EventListener*> v = it->second;
        impl_->removeBatch(v);
        return;
    }
    std::vector<EventListener*> v;
    // Starts from the nodes that have listeners and climbs their parents, so the subtree itself
    // need not be walked. Nothing is removed during this loop, because remove() erases from
    // byNode.
    for (auto& kv : impl_->byNode) {
        for (const Node* n = kv.first; n; n = n->getParent())
            if (n == node) {
                v.insert(v.end(), kv.second.begin(), kv.second.end());
                break;
            }
    }
    impl_->removeBatch(v);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    if (!impl_) return;
    auto it = impl_->custom.find(name);
    if (it == impl_->custom.end()) return;
    // Copied because the final flush() may erase this very list from the map.
    std::vector<EventListener*> v(it->second.begin(), it->second.end());
    impl_->removeBatch(v);
}

void EventDispatcher::removeAllEventListeners() {
    if (!impl_) return;
    std::vector<EventListener*> v;
    for (auto& kv : impl_->custom)
        for (auto* l : kv.second) v.push_back(l);
    for (auto* l : impl_->touch) v.push_back(l);
    impl_->removeBatch(v);
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    if (!impl_) return;
    auto it = impl_->custom.find(name);
    if (it == impl_->custom.end()) return;
    // Map nodes are stable: the vector stays put while listeners are added.
    std::vector<EventListenerCustom*>& v = it->second;
    // The count is taken up front, so a listener added by a callback waits for the next dispatch.
    // With 2 listeners, one added by the first lands at index 2 and is not reached.
    const size_t n = v.size();
    ++impl_->dispatching;
    for (size_t i = 0; i < n && i < v.size(); ++i) {
        EventListenerCustom* l = v[i];
        // Tested just before each call, since an earlier callback may have removed or disabled
        // this listener or paused its node.
        if (!Impl::participates(l, l->node_) || !l->cb_) continue;
        l->cb_(userData);
    }
    --impl_->dispatching;
    impl_->flush();
}

// A began is offered to listeners in touchOrder() and records who claimed it; later phases go only
// to those claimants. For an id without a claimed touch they do nothing.
void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    if (!impl_) return;
    Impl& m = *impl_;
    if (phase == TouchPhase::Began) {
        if (Impl::ActiveTouch* old = m.findTouch(id)) {
            // A began for a touch still in progress: cancel the old one first.
            (void)old;
            // The nested call erases from active, so the pointer found above must not be used
            // after it.
            dispatchTouch(TouchPhase::Cancelled, id, location);
        }
        Impl::ActiveTouch at;
        at.touch.id = id;
        at.touch.location = at.touch.previous = at.touch.start = location;
        std::vector<EventListenerTouchOneByOne*> order = m.touchOrder();
        // Each listener on the list is held through the loop; the matching release is queued on
        // graveyard afterwards.
        for (auto* l : order) l->retain();
        ++m.dispatching;
        Touch t = at.touch;
        for (auto* l : order) {
            if (!Impl::participates(l, l->node_) || !l->onTouchBegan) continue;
            if (l->onTouchBegan(&t)) {
                // A listener that removed itself while answering gets no claim, but its answer
                // still counts for swallowing below.
                if (!l->removed_) {
                    l->retain();
                    at.claimants.push_back(l);
                    l->claimed_.push_back(id);
                }
                if (l->swallow_) break;
            }
        }
        --m.dispatching;
        // A touch nobody claimed is not kept, so its later events end at the findTouch() check.
        if (!at.claimants.empty()) m.active.push_back(std::move(at));
        for (auto* l : order) m.graveyard.push_back(l);
        m.flush();
        return;
    }

    Impl::ActiveTouch* at = m.findTouch(id);
    if (!at) return;
    at->touch.previous = at->touch.location;
    at->touch.location = location;
    // Callbacks work with copies of the touch and its claimants, because they may start or end
    // touches and so move or erase the entries of active. The Touch pointer they receive is valid
    // only during the call.
    Touch t = at->touch;
    std::vector<EventListenerTouchOneByOne*> claimants = at->claimants;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // The touch is over: forget it before the callbacks run.
        for (size_t i = 0; i < m.active.size(); ++i)
            if (m.active[i].touch.id == id) {
                // With the entry gone, a callback that begins a touch with the same id starts a
                // new one instead of cancelling this one again.
                m.active.erase(m.active.begin() + static_cast<long>(i));
                break;
            }
        for (auto* l : claimants) {
            auto& c = l->claimed_;
            c.erase(std::remove(c.begin(), c.end(), id), c.end());
            m.graveyard.push_back(l); // the claim's reference, released after
        }
    } else {
        // The touch goes on and keeps its claim references, so this event takes its own in case a
        // callback drops the claim.
        for (auto* l : claimants) l->retain();
        for (auto* l : claimants) m.graveyard.push_back(l);
    }
    ++m.dispatching;
    for (auto* l : claimants) {
        if (!Impl::participates(l, l->node_)) continue;
        switch (phase) {
        case TouchPhase::Moved:
            if (l->onTouchMoved) l->onTouchMoved(&t);
            break;
        case TouchPhase::Ended:
            if (l->onTouchEnded) l->onTouchEnded(&t);
            break;
        case TouchPhase::Cancelled:
            if (l->onTouchCancelled) l->onTouchCancelled(&t);
            break;
        case TouchPhase::Began: break;
        }
    }
    --m.dispatching;
    m.flush();
}

void EventDispatcher::cancelAllTouches() {
    if (!impl_) return;
    // Each cancel erases from active, so the ids are copied first and looked up again, as a
    // callback may have ended another touch. Passing the last known location gives the cancelled
    // event a delta of zero.
    std::vector<int> ids;
    for (auto& a : impl_->active) ids.push_back(a.touch.id);
    for (int id : ids) {
        Impl::ActiveTouch* a = impl_->findTouch(id);
        if (a) dispatchTouch(TouchPhase::Cancelled, id, a->touch.location);
    }
}

size_t EventDispatcher::listenerCount() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (auto& kv : impl_->custom)
        for (auto* l : kv.second) n += !l->removed_;
    for (auto* l : impl_->touch) n += !l->removed_;
    return n;
}

void EventDispatcher::onNodeEnter(Node*) {
    // Participation is read from the node's state at dispatch time.
}

void EventDispatcher::onNodeExit(Node* node) {
    if (!impl_) return;
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) return;
    // A node that leaves the scene gives up the touches it claimed.
    std::vector<EventListener*> v = it->second;
    for (auto* l : v)
        if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) impl_->dropClaims(t);
    impl_->flush();
}

void EventDispatcher::onNodePause(Node*, bool) {
    // Paused nodes are skipped at dispatch time (claims are kept).
}

// --- EventSubscription ---------------------------------------------------------------

EventSubscription::EventSubscription(const std::string& name, EventListenerCustom::Callback cb) {
    listener_ = Director::instance()->getEventDispatcher()->addCustomEventListener(name, std::move(cb));
    // A reference of its own keeps listener_ valid even after the dispatcher has removed and
    // released the listener.
    listener_->retain();
}

EventSubscription::~EventSubscription() { reset(); }

EventSubscription::EventSubscription(EventSubscription&& o) noexcept : listener_(o.listener_) {
    o.listener_ = nullptr;
}

EventSubscription& EventSubscription::operator=(EventSubscription&& o) noexcept {
    if (this != &o) {
        // Unsubscribes from the current event before taking over the other subscription; the
        // source is left empty, so its destructor does nothing.
        reset();
        listener_ = o.listener_;
        o.listener_ = nullptr;
    }
    return *this;
}

void EventSubscription::reset() {
    if (!listener_) return;
    // listener_ is cleared before anything is released, so a second reset() triggered on the way
    // returns at once and cannot release twice.
    EventListenerCustom* l = listener_;
    listener_ = nullptr;
    // Safe when the listener was already removed or its dispatcher is gone.
    if (Director* d = Director::instanceIfExists()) d->getEventDispatcher()->removeEventListener(l);
    l->release();
}

} // namespace eng
