// Action bases and the ActionManager.
//
// ActionManager layout (allocation-free in steady state; see ActionStore.h):
//  - one record per target node, by value in one vector iterated every frame
//    in the order the nodes got their first action; a record holds its
//    node's actions in run order, the first inline;
//  - a hash map node -> record id (and an id table to the record's position)
//    used only by add/remove/pause calls;
//  - actions of common shapes run as compiled tracks inside their slot.
// Removal only clears the slot (so the action is never stepped again) and
// defers the release to the end of the outermost manager call or tick. Empty
// records and cleared slots are compacted at the start of the next tick, only
// when something changed (so clearing a scene of n nodes stays O(n)).
// Records are addressed by position and found again after every call that
// may run outside code. Actions added during a tick carry the tick's stamp
// and are skipped until the next tick.

#include "engine/actions/Action.h"

#include "engine/actions/ActionStore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {

using actionstore::kTimeEpsilon;
using actionstore::Slot;
using actionstore::TargetRec;

// --- Action ------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

namespace {
ActionManager* runningManager() {
    Director* d = Director::instanceIfExists();
    return d ? d->getActionManager() : nullptr;
}
} // namespace

void Action::stop() {
    if (tracked_) {
        // Stopped directly while a track runs it: the track stops what the
        // objects would and writes back what it holds.
        ActionManager* m = runningManager();
        if (m && m->trackedActionStopped(this)) return;
        ENG_ASSERT(false, "Action::stop: no compiled track holds this action (one instance run in two places?)");
        tracked_ = false;
    }
    target_ = nullptr;
}

bool Action::trackedState(ActionRunState& out) const {
    ActionManager* m = runningManager();
    const bool found = m && m->trackedState(this, out);
    ENG_ASSERT(found, "Action: no compiled track holds this action (one instance run in two places?)");
    return found;
}

Node* Action::trackedTarget() const {
    ActionRunState s;
    return trackedState(s) ? s.target : target_;
}

bool Action::isDone() const { return true; }

// --- ActionInterval ------------------------------------------------------------

bool ActionInterval::initWithDuration(float d) {
    duration_ = d > 0 ? d : 0;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    firstTick_ = false;
    elapsed_ += dt;
    update(actionstore::intervalFraction(elapsed_, duration_));
}

bool ActionInterval::isDone() const {
    ActionRunState s;
    if (tracked_ && trackedState(s)) return !s.firstTick && s.elapsed + kTimeEpsilon >= duration_;
    return !firstTick_ && elapsed_ + kTimeEpsilon >= duration_;
}

double ActionInterval::getElapsed() const {
    ActionRunState s;
    return tracked_ && trackedState(s) ? s.elapsed : elapsed_;
}

// --- ActionInstant -------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}

// --- ActionManager ---------------------------------------------------------------

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    // Stop everything first (all targets are alive), then release.
    Impl* impl = impl_;
    ++impl->depth;
    std::vector<Action*> all;
    for (size_t i = 0; i < impl->records.size(); ++i)
        for (size_t j = 0; j < impl->records[i].count; ++j) {
            Slot& s = impl->records[i].slot(j);
            if (!s.action) continue;
            all.push_back(s.action);
            Action* a = s.action;
            s.action = nullptr;
            if (s.compiled()) actionstore::stop(s.track, impl->records[i].node);
            else if (a->getTarget()) a->stop();
        }
    std::vector<Action*> grave;
    grave.swap(impl->graveyard);
    impl_ = nullptr;
    for (Action* a : all) a->release();
    for (Action* a : grave) a->release();
    delete impl;
}

void ActionManager::setCompiledTracksEnabled(bool on) {
    if (impl_) impl_->compiledTracks = on;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENG_ASSERT(action && target, "addAction: null action or target");
    if (!action || !target || !impl_) return;
    ENG_ASSERT(action->getTarget() == nullptr, "addAction: action already running (use clone())");
    Impl& m = *impl_;
    const size_t i = m.findOrCreate(target, paused);
    action->retain();
    Slot& s = m.appendSlot(i);
    s.action = action;
    s.addedTick = m.ticking ? m.tick : 0;
    if (!m.compiledTracks || !actionstore::compile(action, s.track, m.leafSets)) {
        s.track.shape = actionstore::Shape::None;
        s.track.quick = actionstore::Kind::Object;
    }
    ++m.records[i].live;
    if (s.compiled()) actionstore::start(s.track, target);
    else action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !impl_) return;
    impl_->removeWhere(action->getOriginalTarget(), false, [action](Action* a) { return a == action; });
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!impl_ || impl_->byNode.empty()) return;
    impl_->removeWhere(target, true, [](Action*) { return true; });
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!impl_) return;
    impl_->removeWhere(target, false, [tag](Action* a) { return a->getTag() == tag; });
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (!impl_) return;
    impl_->removeWhere(target, true, [tag](Action* a) { return a->getTag() == tag; });
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!impl_) return nullptr;
    const size_t i = impl_->find(target);
    if (i == Impl::kNone) return nullptr;
    const TargetRec& r = impl_->records[i];
    for (size_t j = 0; j < r.count; ++j) {
        Action* a = r.slot(j).action;
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!impl_) return 0;
    const size_t i = impl_->find(target);
    return i == Impl::kNone ? 0 : impl_->records[i].live;
}

void ActionManager::pauseTarget(Node* target) {
    if (!impl_) return;
    const size_t i = impl_->find(target);
    if (i != Impl::kNone) impl_->records[i].paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!impl_) return;
    const size_t i = impl_->find(target);
    if (i != Impl::kNone) impl_->records[i].paused = false;
}

size_t ActionManager::totalActions() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (const TargetRec& r : impl_->records) n += r.live;
    return n;
}

size_t ActionManager::compiledActions() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (const TargetRec& r : impl_->records)
        for (size_t j = 0; j < r.count; ++j) n += r.slot(j).action && r.slot(j).compiled();
    return n;
}

bool ActionManager::trackedState(const Action* a, ActionRunState& out) const {
    if (!impl_ || !a) return false;
    const size_t i = impl_->find(a->getOriginalTarget());
    if (i == Impl::kNone) return false;
    const TargetRec& r = impl_->records[i];
    for (size_t j = 0; j < r.count; ++j) {
        const Slot& s = r.slot(j);
        if (s.action && s.compiled() && actionstore::stateOf(s.track, a, r.node, out)) return true;
    }
    return false;
}

bool ActionManager::trackedActionStopped(const Action* a) {
    if (!impl_ || !a) return false;
    Impl& m = *impl_;
    Impl::Call call(m);
    const size_t i = m.find(a->getOriginalTarget());
    if (i == Impl::kNone) return false;
    // (Stopping may run outside code, which may change the records: one
    // track at most holds the action, so the search ends there.)
    for (size_t j = 0; j < m.records[i].count; ++j) {
        Slot& s = m.records[i].slot(j);
        if (s.action && s.compiled() && actionstore::stoppedFromOutside(s.track, a, m.records[i].node)) return true;
    }
    return false;
}

} // namespace eng
