// Node and Scene (see Node.h).

#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/scene/NodeStore.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Stamps every insertion, under whatever parent, with a rising number. It breaks ties between
// equal z values, which std::sort alone would leave in arbitrary order.
uint64_t gArrival = 0;

// Pauses or resumes the node's entries in every service, without touching
// the node's own paused flag (used by onEnter/onExit and pause/resume).
void setServicesPaused(Node* n, bool paused) {
    Director* d = Director::instanceIfExists();
    if (!d) return;
    if (paused) {
        d->getScheduler()->pauseTarget(n);
        d->getActionManager()->pauseTarget(n);
    } else {
        d->getScheduler()->resumeTarget(n);
        d->getActionManager()->resumeTarget(n);
    }
    d->getEventDispatcher()->onNodePause(n, paused);
}

// A snapshot of children kept alive while lifecycle callbacks run over them
// (a callback may remove or add children).
struct ChildSnapshot {
    std::vector<Node*> v;
    // Copies the pointers and takes a reference on each, so a child removed by a callback is still
    // valid memory. It may have left the parent by then, which is why the loops over a snapshot
    // test parent_ again.
    explicit ChildSnapshot(const std::vector<Node*>& c) : v(c) {
        for (Node* n : v) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : v) n->release();
    }
};

} // namespace

void* Node::operator new(std::size_t bytes) {
    if (void* p = nodestore::allocate(bytes)) return p;
    throw std::bad_alloc();
}

void* Node::operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return nodestore::allocate(bytes); }

// The destructor is virtual, so bytes is the size of the complete derived object, the same size
// that operator new passed to the store.
void Node::operator delete(void* p, std::size_t bytes) noexcept { nodestore::release(p, bytes); }

// Removes this node from the services, which are keyed by its address, then gives up the children.
// They get neither onExit nor cleanup here. parent_ is cleared before the release because a child
// that someone else retains outlives this node.
Node::~Node() {
    if (Director* d = Director::instanceIfExists()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    std::vector<Node*> kids;
    // Empties children_ first, so nothing that runs during the releases finds a half-released
    // list.
    kids.swap(children_);
    for (Node* c : kids) {
        c->parent_ = nullptr;
        c->release();
    }
}

// --- hierarchy ---------------------------------------------------------------

void Node::addChild(Node* child) {
    ENG_ASSERT(child, "addChild: null child");
    if (!child) return;
    addChild(child, child->z_);
}

// Where asserts are compiled out, a bad call is ignored without taking a reference. The parent's
// reference taken here is given back by detachChild, removeAllChildren or the destructor. The
// parent link and the displayed opacity and colour are set before onEnter, so the callback sees
// the child in its final place.
void Node::addChild(Node* child, int localZOrder) {
    ENG_ASSERT(child, "addChild: null child");
    ENG_ASSERT(!child || !child->parent_, "addChild: child already has a parent");
    ENG_ASSERT(child != this, "addChild: node added to itself");
    if (!child || child->parent_ || child == this) return;
    child->retain();
    insertChild(child, localZOrder);
    child->parent_ = this;
    child->worldDirty_ = true;
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    // Under a parent that is not running yet, the child is entered later by the parent's own
    // onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before insertion, so the tag is already there when onEnter runs.
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    child->z_ = z;
    child->orderOfArrival_ = ++gArrival;
    children_.push_back(child);
    // Sorting is put off until the order is needed, so adding many children in a row costs one
    // sort.
    childrenDirty_ = true;
    if (tagIndex_) tagIndex_->emplace(child->tag_, child);
}

// Looks under the child's current tag_, so it has to run before that tag changes. Several children
// may share a tag; only the entry for this one is erased.
void Node::unindexTag(Node* child) const {
    if (!tagIndex_) return;
    auto range = tagIndex_->equal_range(child->tag_);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == child) {
            tagIndex_->erase(it);
            return;
        }
}

void Node::setTag(int tag) {
    if (tag == tag_) return;
    // The order matters: unindexTag still needs the old tag_, and the new value is stored only
    // after the index has been updated.
    if (parent_ && parent_->tagIndex_) {
        parent_->unindexTag(this);
        parent_->tagIndex_->emplace(tag, this);
    }
    tag_ = tag;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

// Runs the callbacks while the child is still attached, then unlinks it. The unnamed index
// argument is not used, since a callback may have shifted the positions.
void Node::detachChild(Node* child, size_t, bool cleanup) {
    child->retain(); // stays alive while its callbacks run
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The callbacks may have changed the children: find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a callback has already removed the child, the nested call released the parent's
    // reference; releasing it again here would be one too many.
    if (it != children_.end() && child->parent_ == this) {
        children_.erase(it);
        unindexTag(child);
        child->parent_ = nullptr;
        child->worldDirty_ = true;
        // Without a parent nothing is inherited: 255 and white are the neutral factors.
        child->updateDisplayedOpacity(255);
        child->updateDisplayedColor(Color3B::white());
        child->release(); // the parent's reference
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    if (children_.empty()) return;
    ChildSnapshot snap(children_);
    // Every child exits (and is cleaned up) first, in order; then one pass
    // takes them all out, where removing them one by one would shift the
    // rest each time. Children added meanwhile stay.
    for (Node* c : snap.v) {
        // The callback of an earlier sibling may have removed this child already.
        if (c->parent_ != this) continue;
        if (c->running_) c->onExit();
        if (cleanup && c->parent_ == this) c->cleanup();
    }
    for (Node* c : snap.v)
        if (c->parent_ == this) c->detachPending_ = true;
    std::vector<Node*> gone;
    size_t w = 0;
    // Compacts in place and keeps the order of those that stay. No callback runs between the
    // marking and this pass, so the flags match the list.
    for (Node* c : children_) {
        if (c->detachPending_) gone.push_back(c);
        else children_[w++] = c;
    }
    children_.resize(w);
    // For a large batch, dropping the index is cheaper than erasing the entries one by one;
    // getChildByTag builds it again once there are enough children.
    if (gone.size() > 16 && tagIndex_) tagIndex_.reset(); // rebuilt when wanted
    // children_ no longer holds these nodes, so a destructor triggered by the release works on a
    // consistent list.
    for (Node* c : gone) {
        c->detachPending_ = false;
        unindexTag(c);
        c->parent_ = nullptr;
        c->worldDirty_ = true;
        c->updateDisplayedOpacity(255);
        c->updateDisplayedColor(Color3B::white());
        c->release(); // the parent's reference
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// Sorts first if needed, then returns the live vector, not a copy. Adding or removing children
// while iterating over it invalidates the iteration, hence the snapshots in the lifecycle methods.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    childrenDirty_ = false;
    // No two children share both keys, so the order is total. A child with z -1 that arrived
    // seventh comes before one with z 0 that arrived fifth.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
}

namespace {
// Children from which a node keeps its children by tag.
constexpr size_t kIndexedChildren = 16;
} // namespace

// Small families are searched in order. From the threshold on, the first lookup builds an index,
// which insertChild, unindexTag and setTag then keep current; it stays in use even if the count
// falls again.
Node* Node::getChildByTag(int tag) const {
    if (!tagIndex_ && children_.size() >= kIndexedChildren) {
        tagIndex_ = std::make_unique<std::unordered_multimap<int, Node*>>();
        tagIndex_->reserve(children_.size());
        for (Node* c : children_) tagIndex_->emplace(c->tag_, c);
    }
    if (tagIndex_) {
        // The first in the children's order: z-order, then arrival.
        Node* first = nullptr;
        // The entries of one tag come in no useful order, so the smallest z and arrival are picked
        // by hand. That gives the same child as the linear search below without sorting.
        auto range = tagIndex_->equal_range(tag);
        for (auto it = range.first; it != range.second; ++it) {
            Node* c = it->second;
            if (!first || c->z_ < first->z_ || (c->z_ == first->z_ && c->orderOfArrival_ < first->orderOfArrival_))
                first = c;
        }
        return first;
    }
    sortChildren();
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    sortChildren();
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Depth first: a match deep inside an earlier child wins over a direct child that comes later. The
// node itself is not tested.
Node* Node::findDescendantByName(const std::string& name) const {
    sortChildren();
    for (Node* c : children_) {
        if (c->name_ == name) return c;
        if (Node* d = c->findDescendantByName(name)) return d;
    }
    return nullptr;
}

// Climbs to the root, which may be this node. The result is null when the root is not a Scene, as
// in a detached tree.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// The arrival number is kept, so among children of equal z the node takes the place its original
// insertion gives it, not the last one.
void Node::setLocalZOrder(int z) {
    if (z == z_) return;
    z_ = z;
    worldDirty_ = true;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::setVisible(bool v) {
    // Hidden nodes are not visited: what moved meanwhile is caught up then.
    if (v && !visible_) worldDirty_ = true;
    visible_ = v;
}

// --- geometry ------------------------------------------------------------------

void Node::setNormalizedPosition(const Vec2& p) {
    if (!parent_) {
        ENG_ASSERT(false, "setNormalizedPosition: node has no parent");
        return;
    }
    const Size& s = parent_->getContentSize();
    setPosition(Vec2(p.x * s.width, p.y * s.height));
}

void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    anchorInPoints_ = Vec2(anchor_.x * size_.width, anchor_.y * size_.height);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool v) {
    ignoreAnchor_ = v;
    markTransformDirty();
}

void Node::setContentSize(const Size& s) {
    size_ = s;
    // The anchor in points depends on both the fraction and the size, so both setters refresh it:
    // a 40 by 20 node with anchor (0.5, 0.5) gets (20, 10).
    anchorInPoints_ = Vec2(anchor_.x * size_.width, anchor_.y * size_.height);
    markTransformDirty();
}

void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    skewX_ = degrees;
    // turned_ keeps a separate bit for each skew axis, and a zero angle clears just its own. With
    // skew on both axes the two bits make 6; setting X back to 0 leaves 4. localTransform takes
    // its short path only when the whole value is 0.
    turned_ = uint8_t((turned_ & ~2u) | (degrees != 0 ? 2u : 0u));
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    skewY_ = degrees;
    turned_ = uint8_t((turned_ & ~4u) | (degrees != 0 ? 4u : 0u));
    markTransformDirty();
}


// --- opacity and colour ---------------------------------------------------------------

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

// Multiplies as fractions of 255 and rounds down: 128 under a parent at 128 gives 64. The
// recursion stops at a node that does not cascade, because its children do not depend on its
// value.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<uint8_t>(unsigned(opacity_) * unsigned(parentOpacity) / 255u);
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool e) {
    if (cascadeOpacity_ == e) return;
    cascadeOpacity_ = e;
    // When cascading is turned off, the children are recomputed as if the parent were fully
    // opaque.
    for (Node* c : children_) c->updateDisplayedOpacity(e ? displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Each channel is scaled like the opacity: 200 under a parent channel of 100 gives 78, and
    // white leaves the colour unchanged.
    displayedColor_ = Color3B(static_cast<uint8_t>(unsigned(color_.r) * p.r / 255u),
                              static_cast<uint8_t>(unsigned(color_.g) * p.g / 255u),
                              static_cast<uint8_t>(unsigned(color_.b) * p.b / 255u));
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool e) {
    if (cascadeColor_ == e) return;
    cascadeColor_ = e;
    for (Node* c : children_) c->updateDisplayedColor(e ? displayedColor_ : Color3B::white());
}

// --- transforms ----------------------------------------------------------------------

const Affine& Node::getNodeToParentTransform() const {
    if (transformDirty_) updateTransform();
    return transform_;
}

// M = T(position) * R(-rotation) * S(scale) * K(skew) * T(-anchorInPoints);
// without rotation and skew (most nodes) that is a scale and a translation.
// Returned by value as well: a reader straight after would wait for the
// stores to transform_ to land.
inline Affine Node::updateTransform() const {
    const Affine m = localTransform();
    transform_ = m;
    transformDirty_ = false;
    return m;
}

// The same, keeping nothing when there is neither rotation nor skew (the
// visit's way: most nodes it recomputes move again before anyone asks, and
// transform_ is on a line the visit need not touch).
inline Affine Node::localTransform() const {
    if (!transformDirty_) return transform_;
    // Trigonometry is costly, so this result is cached. The short path below leaves
    // transformDirty_ set, and whoever asks next computes it again.
    if (turned_) {
        updateTurnedTransform();
        transformDirty_ = false;
        return transform_;
    }
    const float ax = anchorInPoints_.x, ay = anchorInPoints_.y;
    float x = position_.x, y = position_.y;
    // Position now places the content's origin instead of the anchor, while scaling still pivots
    // on the anchor. With x = 100 and ax = 20, tx is 100 at scale 1 and 80 at scale 2; without
    // this flag it would be 80 and 60.
    if (ignoreAnchor_) {
        x += ax;
        y += ay;
    }
    return Affine{scaleX_, 0, 0, scaleY_, x - scaleX_ * ax, y - scaleY_ * ay};
}

void Node::updateTurnedTransform() const {
    float c = 1, s = 0;
    if (rotation_ != 0) {
        // Negated so that positive degrees turn clockwise when the y axis points up.
        float rad = -degToRad(rotation_);
        c = std::cos(rad);
        s = std::sin(rad);
    }
    Affine m{c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, 0, 0};
    if (skewX_ != 0 || skewY_ != 0) {
        Affine k{1, std::tan(degToRad(skewY_)), std::tan(degToRad(skewX_)), 1, 0, 0};
        m = m * k;
    }
    Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    // Chooses the translation so that the anchor point, once rotated, scaled and skewed, lands
    // exactly on the position.
    m.tx = x - (m.a * ap.x + m.c * ap.y);
    m.ty = y - (m.b * ap.x + m.d * ap.y);
    transform_ = m;
}

// Multiplies up the parent chain instead of reading world_, which is only as fresh as the last
// visit. The answer is therefore right straight after a move, at a cost that grows with depth.
Affine Node::getNodeToWorldTransform() const {
    Affine m = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

// Takes a point relative to the anchor, so (0, 0) gives the anchor's place in the world;
// convertToNodeSpaceAR is the reverse.
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

// The result is in the parent's space.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, size_.width, size_.height));
}

// --- actions -------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    ENG_ASSERT(action, "runAction: null action");
    if (!action) return nullptr;
    // An action given to a node that is off stage or paused starts out paused; onEnter or resume
    // sets it going.
    Director::instance()->getActionManager()->addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAction(Action* action) {
    if (Director* d = Director::instanceIfExists()) d->getActionManager()->removeAction(action);
}

void Node::stopAllActions() {
    if (Director* d = Director::instanceIfExists()) d->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopActionByTag(int tag) {
    if (Director* d = Director::instanceIfExists()) d->getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (Director* d = Director::instanceIfExists()) d->getActionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    Director* d = Director::instanceIfExists();
    return d ? d->getActionManager()->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    Director* d = Director::instanceIfExists();
    return d ? d->getActionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ------------------------------------------------------------------------

void Node::scheduleUpdate(int priority) {
    // The node stays alive while its own update runs, even if it removes
    // itself from its parent there.
    Director::instance()->getScheduler()->scheduleUpdate(
        this, priority,
        [this](float dt) {
            retain();
            update(dt);
            release();
        },
        !running_ || paused_);
}

void Node::unscheduleUpdate() {
    if (Director* d = Director::instanceIfExists()) d->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    ENG_ASSERT(cb, "schedule: empty callback");
    if (!cb) return;
    Director::instance()->getScheduler()->schedule(
        this, key,
        [this, cb = std::move(cb)](float dt) {
            // The callback may drop the last outside reference to the node, for instance by
            // removing it from its parent.
            retain();
            cb(dt);
            release();
        },
        interval, repeat, delay, !running_ || paused_);
}

void Node::schedule(std::function<void(float)> cb, float interval, const std::string& key) {
    schedule(std::move(cb), interval, kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key) {
    // A repeat count of 0, unlike kRepeatForever, asks for no further calls after the first.
    schedule(std::move(cb), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (Director* d = Director::instanceIfExists()) d->getScheduler()->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    Director* d = Director::instanceIfExists();
    return d && d->getScheduler()->isScheduled(const_cast<Node*>(this), key);
}

void Node::unscheduleAllCallbacks() {
    if (Director* d = Director::instanceIfExists()) d->getScheduler()->unscheduleAllForTarget(this);
}

void Node::pause() {
    // The flag is stored apart from the state of the services, so a paused node that leaves and
    // enters again stays paused. Children are not affected.
    paused_ = true;
    setServicesPaused(this, true);
}

void Node::resume() {
    paused_ = false;
    // Off stage, clearing the flag is enough: onEnter will then resume the services.
    if (running_) setServicesPaused(this, false);
}

// --- lifecycle ----------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    if (Director* d = Director::instanceIfExists()) d->getEventDispatcher()->onNodeEnter(this);
    if (!paused_) setServicesPaused(this, false);
    if (children_.empty()) return;
    ChildSnapshot snap(getChildren());
    for (Node* c : snap.v)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

// Also goes from parent to children. running_ is cleared before the children exit, so a child
// added during their callbacks is not entered under a parent that is leaving.
void Node::onExit() {
    setServicesPaused(this, true);
    running_ = false;
    if (Director* d = Director::instanceIfExists()) d->getEventDispatcher()->onNodeExit(this);
    if (children_.empty()) return;
    ChildSnapshot snap(getChildren());
    for (Node* c : snap.v)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Drops actions, scheduled callbacks and listeners for the whole subtree. Unlike onExit, which
// only pauses them, this cannot be undone by entering again.
void Node::cleanup() {
    if (Director* d = Director::instanceIfExists()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    if (children_.empty()) return;
    ChildSnapshot snap(children_);
    for (Node* c : snap.v)
        if (c->parent_ == this) c->cleanup();
}

// --- drawing ---------------------------------------------------------------------------

// The children's visits inline into the loop over them (one level).
#if defined(__GNUC__)
#define ENG_FLATTEN __attribute__((flatten))
#else
#define ENG_FLATTEN
#endif

// Recomputes the world transform only when something it depends on has changed, then draws the
// subtree. A hidden node skips its whole subtree, and worldDirty_ stays set until a visit really
// happens.
void Node::visit(Renderer* r, const Affine& parentWorld, bool parentDirty) {
    if (!visible_) return;
    // Compares addresses, not values: only the parent's own world_ is covered by its stamp. Any
    // other matrix has no stamp, so it forces a recompute.
    const bool fromParent = parent_ && &parentWorld == &parent_->world_;
    // If a parent's stamp has gone from 7 to 8, a child that stored 7 recomputes and raises its
    // own stamp, so the change travels down one level at a time without marking descendants in
    // advance.
    if (parentDirty || worldDirty_ || !fromParent || parentStamp_ != parent_->worldStamp_) {
        const Affine w = parentWorld * localTransform();
        // From another transform (the scene's root, a render texture) the
        // result is often the same as last time: then the children keep theirs.
        if (fromParent || !(w == world_)) {
            world_ = w;
            // On wrap-around 0 is skipped, since parentStamp_ uses it for a transform that did not
            // come from the parent.
            if (++worldStamp_ == 0) worldStamp_ = 1;
        }
        parentStamp_ = fromParent ? parent_->worldStamp_ : 0;
        worldDirty_ = false;
    }
    if (children_.empty()) {
        draw(r, world_);
        return;
    }
    visitChildren(r, parentDirty);
}

// Draws in z order with the node itself in between: children at -1, 0 and 2 give -1, the node, 0,
// 2.
ENG_FLATTEN void Node::visitChildren(Renderer* r, bool parentDirty) {
    if (childrenDirty_) sortChildren();
    // Children get this node's own world_, so they can tell it from any
    // other transform (see visit in Node.h); a forced recompute goes down.
    const size_t n = children_.size();
    size_t i = 0;
    for (; i < n && children_[i]->z_ < 0; ++i) children_[i]->visit(r, world_, parentDirty);
    draw(r, world_);
    // Goes on where the first loop stopped, so children with z 0 or more are drawn over the node.
    for (; i < children_.size(); ++i) children_[i]->visit(r, world_, parentDirty);
}

// --- Scene -----------------------------------------------------------------------------

bool Scene::init() {
    Director* d = Director::instance();
    // A scene is built for the frame as it is now, even while the running
    // one is still shown letterboxed in it.
    d->beginSceneLayout();
    // Has to follow beginSceneLayout, which sets up the layout read here. The scene keeps its own
    // layout_ and takes the visible area as its content size.
    layout_ = d->currentLayout();
    setContentSize(layout_.visible);
    return true;
}

} // namespace eng
