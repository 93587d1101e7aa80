// Action bases and the ActionManager.
//
// ActionManager layout (allocation-free in steady state):
//  - one record per target node, holding the node's actions in run order;
//  - a flat vector of records iterated every frame (no lookups per action);
//  - a hash map node -> record used only by add/remove/pause calls.
// Removal during a tick only clears the slot (so the action is never stepped
// again) and defers the release to the end of the tick; empty records and
// cleared slots are compacted after the tick, only when something changed.
// Actions added during a tick carry the tick's stamp and are skipped until
// the next tick.

#include "engine/actions/Action.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

// --- Action ------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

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
    float t = 1.0f;
    if (elapsed_ + kTimeEpsilon < duration_) {
        t = static_cast<float>(elapsed_ / duration_);
        if (t > 1.0f) t = 1.0f;
    }
    update(t);
}

bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ + kTimeEpsilon >= duration_; }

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

namespace {
struct Slot {
    Action* action; // nullptr once removed
    uint64_t addedTick; // tick during which it was added (0: outside a tick)
};
struct TargetRec {
    Node* node = nullptr;
    bool paused = false;
    size_t live = 0;
    std::vector<Slot> slots;
};
} // namespace

struct ActionManager::Impl {
    std::unordered_map<const Node*, TargetRec*> byNode;
    std::vector<TargetRec*> targets;
    std::vector<TargetRec*> spare; // recycled records (keep their capacity)
    std::vector<Action*> graveyard; // released after the tick / call
    uint64_t tick = 0;              // current tick id while ticking
    int ticking = 0;
    bool dirty = false;
    bool flushing = false;

    TargetRec* find(const Node* n) const {
        auto it = byNode.find(n);
        return it == byNode.end() ? nullptr : it->second;
    }

    TargetRec* findOrCreate(Node* n, bool paused) {
        auto it = byNode.find(n);
        if (it != byNode.end()) {
            TargetRec* r = it->second;
            if (r->live == 0) r->paused = paused;
            return r;
        }
        TargetRec* r;
        if (!spare.empty()) {
            r = spare.back();
            spare.pop_back();
        } else {
            r = new TargetRec();
        }
        r->node = n;
        r->paused = paused;
        r->live = 0;
        r->slots.clear();
        byNode.emplace(n, r);
        targets.push_back(r);
        return r;
    }

    void removeSlot(TargetRec* r, size_t j) {
        Action* a = r->slots[j].action;
        r->slots[j].action = nullptr;
        --r->live;
        dirty = true;
        graveyard.push_back(a);
        if (a->getTarget()) a->stop();
    }

    void compact() {
        if (!dirty) return;
        dirty = false;
        size_t w = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            TargetRec* r = targets[i];
            auto& s = r->slots;
            s.erase(std::remove_if(s.begin(), s.end(), [](const Slot& x) { return x.action == nullptr; }),
                    s.end());
            if (s.empty()) {
                byNode.erase(r->node);
                r->node = nullptr;
                spare.push_back(r);
            } else {
                targets[w++] = r;
            }
        }
        targets.resize(w);
    }

    // Releases what was removed; safe against releases that remove more.
    void flush() {
        if (ticking || flushing) return;
        flushing = true;
        while (!graveyard.empty()) {
            Action* a = graveyard.back();
            graveyard.pop_back();
            a->release();
        }
        flushing = false;
        compact();
    }
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    // Stop everything first (all targets are alive), then release.
    std::vector<Action*> all;
    for (TargetRec* r : impl_->targets)
        for (Slot& s : r->slots)
            if (s.action) {
                all.push_back(s.action);
                s.action = nullptr;
            }
    for (Action* a : all)
        if (a->getTarget()) a->stop();
    std::vector<Action*> grave;
    grave.swap(impl_->graveyard);
    for (TargetRec* r : impl_->targets) delete r;
    for (TargetRec* r : impl_->spare) delete r;
    impl_->targets.clear();
    impl_->spare.clear();
    impl_->byNode.clear();
    Impl* impl = impl_;
    impl_ = nullptr;
    for (Action* a : all) a->release();
    for (Action* a : grave) a->release();
    delete impl;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENG_ASSERT(action && target, "addAction: null action or target");
    if (!action || !target || !impl_) return;
    ENG_ASSERT(action->getTarget() == nullptr, "addAction: action already running (use clone())");
    TargetRec* r = impl_->findOrCreate(target, paused);
    action->retain();
    r->slots.push_back(Slot{action, impl_->ticking ? impl_->tick : 0});
    ++r->live;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !impl_) return;
    TargetRec* r = impl_->find(action->getOriginalTarget());
    if (!r) return;
    for (size_t j = 0; j < r->slots.size(); ++j)
        if (r->slots[j].action == action) {
            impl_->removeSlot(r, j);
            break;
        }
    impl_->flush();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!impl_) return;
    TargetRec* r = impl_->find(target);
    if (!r) return;
    for (size_t j = 0; j < r->slots.size(); ++j)
        if (r->slots[j].action) impl_->removeSlot(r, j);
    impl_->flush();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!impl_) return;
    TargetRec* r = impl_->find(target);
    if (!r) return;
    for (size_t j = 0; j < r->slots.size(); ++j) {
        Action* a = r->slots[j].action;
        if (a && a->getTag() == tag) {
            impl_->removeSlot(r, j);
            break;
        }
    }
    impl_->flush();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (!impl_) return;
    TargetRec* r = impl_->find(target);
    if (!r) return;
    for (size_t j = 0; j < r->slots.size(); ++j) {
        Action* a = r->slots[j].action;
        if (a && a->getTag() == tag) impl_->removeSlot(r, j);
    }
    impl_->flush();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!impl_) return nullptr;
    TargetRec* r = impl_->find(target);
    if (!r) return nullptr;
    for (const Slot& s : r->slots)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!impl_) return 0;
    TargetRec* r = impl_->find(target);
    return r ? r->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (!impl_) return;
    if (TargetRec* r = impl_->find(target)) r->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!impl_) return;
    if (TargetRec* r = impl_->find(target)) r->paused = false;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.ticking) return; // no re-entrant ticks
    ++m.tick;
    const uint64_t tick = m.tick;
    m.ticking = 1;
    const size_t nt = m.targets.size();
    for (size_t i = 0; i < nt; ++i) {
        TargetRec* r = m.targets[i];
        if (r->paused || r->live == 0) continue;
        const size_t na = r->slots.size();
        for (size_t j = 0; j < na; ++j) {
            Slot s = r->slots[j];
            if (!s.action || s.addedTick == tick) continue;
            if (r->paused) break; // paused by an earlier action's callback
            s.action->step(dt);
            if (r->slots[j].action == s.action && s.action->isDone()) m.removeSlot(r, j);
        }
    }
    m.ticking = 0;
    m.flush();
}

size_t ActionManager::totalActions() const {
    if (!impl_) return 0;
    size_t n = 0;
    for (TargetRec* r : impl_->targets) n += r->live;
    return n;
}

} // namespace eng
