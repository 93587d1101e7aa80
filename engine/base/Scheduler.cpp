/*
 * Runs per-frame and named callbacks from tick(), which walks two vectors that own the entries,
 * while two maps find them by target or by target and key. Cancelling takes an entry out of its
 * map at once but, during a tick, only flags it in the vector; compact() deletes flagged entries
 * when the outermost tick ends. So the vectors only grow while callbacks run, which keeps indices
 * and entry pointers valid. Pausing is kept per target as well as per entry, so it also reaches
 * entries scheduled later.
 */
#include "engine/base/Scheduler.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace eng {

namespace {

constexpr double kEpsilon = 1e-6;
// A frame this long is a stall (debugger, suspended process); past this many
// catch-up calls the rest of the elapsed time is dropped rather than spun on.
constexpr unsigned kMaxCatchUpCalls = 10000;

// The standard library has no hash for pairs, so timerByKey needs this one. Collisions only cost
// time, since the map still compares the pairs.
struct KeyHash {
    size_t operator()(const std::pair<void*, std::string>& k) const {
        return std::hash<void*>()(k.first) ^ (std::hash<std::string>()(k.second) * 31u);
    }
};

} // namespace

struct Scheduler::Impl {
    struct Update {
        void* target;
        int priority;
        uint64_t order;
        Callback cb;
        bool paused;
        bool removed = false;
    };
    struct Timer {
        void* target;
        std::string key;
        Callback cb;
        double interval;
        unsigned repeat;
        double delay;
        double elapsed = 0;
        unsigned calls = 0;
        bool paused;
        bool removed = false;
    };

    std::vector<std::unique_ptr<Update>> updates;        // sorted by (priority, order)
    std::unordered_map<void*, Update*> updateByTarget;
    std::vector<std::unique_ptr<Timer>> timers;          // in scheduling order
    std::unordered_map<std::pair<void*, std::string>, Timer*, KeyHash> timerByKey;
    std::unordered_set<void*> pausedTargets;
    uint64_t nextOrder = 0;
    bool ticking = false;
    bool needsCompact = false;
    bool needsSort = false;

    void removeUpdate(void* target) {
        auto it = updateByTarget.find(target);
        if (it == updateByTarget.end()) return;
        it->second->removed = true;
        // Drop captures at once, unless a tick runs: the entry (and a callback
        // that may be executing) stays alive until the tick's compact.
        if (!ticking) it->second->cb = nullptr;
        updateByTarget.erase(it);
        needsCompact = true;
        if (!ticking) compact();
    }

    // Leaves the entry in `timers` and does not compact: unscheduleAllForTarget() loops over that
    // vector, and tickTimer() still uses the timer afterwards. Callers outside a tick have to
    // compact.
    void removeTimer(Timer* t) {
        t->removed = true;
        timerByKey.erase({t->target, t->key});
        needsCompact = true;
    }

    void compact() {
        if (!needsCompact) return;
        updates.erase(std::remove_if(updates.begin(), updates.end(),
                                     [](const std::unique_ptr<Update>& u) { return u->removed; }),
                      updates.end());
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const std::unique_ptr<Timer>& t) { return t->removed; }),
                     timers.end());
        // Needed only after scheduleUpdate() appended during a tick; comparing `order` puts equal
        // priorities back in registration order.
        if (needsSort)
            std::stable_sort(updates.begin(), updates.end(),
                             [](const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b) {
                                 return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
                             });
        needsCompact = false;
        needsSort = false;
    }

    // Runs the due calls of one timer; answers false once it is finished.
    void tickTimer(Timer& t, double dt) {
        // Example with interval 0.1, no delay and a frame of 0.25: elapsed goes 0.25, 0.15, 0.05,
        // giving two calls with dt 0.1, and the 0.05 left counts towards the next frame.
        t.elapsed += dt;
        unsigned guard = 0;
        while (!t.removed) {
            double threshold;
            float callDt;
            // The delay replaces the interval for the first call only. With delay 0.5, interval
            // 0.2 and a frame of 0.8, the calls get 0.5 and then 0.2, and 0.1 stays in elapsed.
            if (t.calls == 0 && t.delay > 0) {
                threshold = t.delay;
                callDt = static_cast<float>(t.delay);
            } else if (t.interval > 0) {
                threshold = t.interval;
                callDt = static_cast<float>(t.interval);
            } else {
                // Every frame: one call with the time since the last call.
                threshold = 0;
                callDt = static_cast<float>(t.elapsed);
            }
            if (t.elapsed + kEpsilon < threshold) break;
            // The tolerance can let a call through slightly early; the clamp then keeps elapsed
            // from going negative.
            t.elapsed = threshold > 0 ? std::max(0.0, t.elapsed - threshold) : 0.0;
            ++t.calls;
            // With repeat 2 the third call is the last, as 3 > 2. The timer is unscheduled before
            // that call, so the callback finds its key free and can schedule it again.
            bool last = t.repeat != kRepeatForever && t.calls > t.repeat;
            // No copy (that would allocate per call): rescheduling the key makes
            // a new entry, and removed entries live until the tick's compact.
            if (last) removeTimer(&t);
            if (t.cb) t.cb(callDt);
            // An every-frame timer is always due, so without this break it would be called again
            // until the catch-up limit.
            if (threshold == 0) break;
            if (++guard >= kMaxCatchUpCalls) {
                t.elapsed = 0;
                break;
            }
        }
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}
Scheduler::~Scheduler() { delete impl_; }

void Scheduler::tick(float frameDt) {
    if (frameDt < 0) frameDt = 0;
    double dt = static_cast<double>(frameDt) * timeScale_;
    Impl& m = *impl_;
    // If a callback calls tick() again, only the outermost call clears the flag and compacts, so
    // the inner one deletes nothing the outer loop still uses.
    bool outer = !m.ticking;
    m.ticking = true;

    // Entries added during this tick start with the next one.
    size_t nUpdates = m.updates.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        Impl::Update* u = m.updates[i].get();
        if (u->removed || u->paused || !u->cb) continue;
        u->cb(static_cast<float>(dt)); // entries outlive the tick (see removeUpdate)
    }
    size_t nTimers = m.timers.size();
    for (size_t i = 0; i < nTimers; ++i) {
        Impl::Timer* t = m.timers[i].get();
        if (t->removed || t->paused) continue;
        m.tickTimer(*t, dt);
    }

    if (outer) {
        m.ticking = false;
        m.compact();
    }
}

void Scheduler::scheduleUpdate(void* target, int priority, Callback cb, bool paused) {
    ENG_ASSERT(target != nullptr, "scheduleUpdate needs a target");
    Impl& m = *impl_;
    m.removeUpdate(target);
    auto u = std::make_unique<Impl::Update>();
    u->target = target;
    u->priority = priority;
    u->order = m.nextOrder++;
    u->cb = std::move(cb);
    u->paused = paused || m.pausedTargets.count(target) > 0;
    Impl::Update* raw = u.get();
    // The place found is after equal priorities: with -1, 0, 0, 5 in the list, a new 0 goes in
    // just before the 5.
    auto pos = std::upper_bound(m.updates.begin(), m.updates.end(), priority,
                                [](int p, const std::unique_ptr<Impl::Update>& e) { return p < e->priority; });
    if (m.ticking) {
        // Inserting in the middle would shift indices under the running loop;
        // append instead and let the next compact restore the order.
        m.updates.push_back(std::move(u));
        m.needsCompact = true;
        m.needsSort = true;
    } else {
        m.updates.insert(pos, std::move(u));
    }
    m.updateByTarget[target] = raw;
}

void Scheduler::unscheduleUpdate(void* target) { impl_->removeUpdate(target); }

void Scheduler::schedule(void* target, const std::string& key, Callback cb, float interval,
                         unsigned repeat, float delay, bool paused) {
    ENG_ASSERT(target != nullptr, "schedule needs a target");
    ENG_ASSERT(!key.empty(), "schedule needs a key");
    Impl& m = *impl_;
    // Cancel first: the map holds one timer per key, so an old one left running could no longer be
    // found by its key. The new timer starts with zero elapsed time.
    unschedule(target, key);
    auto t = std::make_unique<Impl::Timer>();
    t->target = target;
    t->key = key;
    t->cb = std::move(cb);
    // Zero, negative and NaN intervals all mean every frame.
    t->interval = interval > 0 ? interval : 0;
    t->repeat = repeat;
    t->delay = delay > 0 ? delay : 0;
    t->paused = paused || m.pausedTargets.count(target) > 0;
    m.timerByKey[{target, key}] = t.get();
    m.timers.push_back(std::move(t));
}

void Scheduler::unschedule(void* target, const std::string& key) {
    Impl& m = *impl_;
    auto it = m.timerByKey.find({target, key});
    if (it == m.timerByKey.end()) return;
    Impl::Timer* t = it->second;
    m.removeTimer(t);
    if (!m.ticking) m.compact();
}

bool Scheduler::isScheduled(void* target, const std::string& key) const {
    return impl_->timerByKey.count({target, key}) > 0;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    Impl& m = *impl_;
    m.removeUpdate(target);
    for (auto& t : m.timers)
        if (!t->removed && t->target == target) m.removeTimer(t.get());
    // Forgets the pause too, so a new object at the same address does not start paused.
    m.pausedTargets.erase(target);
    if (!m.ticking) m.compact();
}

void Scheduler::unscheduleAll() {
    Impl& m = *impl_;
    // Entries are flagged as well as dropped from the maps, so a running tick skips those it has
    // not reached.
    for (auto& u : m.updates) u->removed = true;
    for (auto& t : m.timers) t->removed = true;
    m.updateByTarget.clear();
    m.timerByKey.clear();
    m.pausedTargets.clear();
    m.needsCompact = true;
    if (!m.ticking) m.compact();
}

void Scheduler::pauseTarget(void* target) {
    Impl& m = *impl_;
    m.pausedTargets.insert(target);
    auto it = m.updateByTarget.find(target);
    if (it != m.updateByTarget.end()) it->second->paused = true;
    for (auto& t : m.timers)
        if (t->target == target) t->paused = true;
}

// Clears the flag on all of the target's entries, including those scheduled with `paused` set and
// never paused through pauseTarget().
void Scheduler::resumeTarget(void* target) {
    Impl& m = *impl_;
    m.pausedTargets.erase(target);
    auto it = m.updateByTarget.find(target);
    if (it != m.updateByTarget.end()) it->second->paused = false;
    for (auto& t : m.timers)
        if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const { return impl_->pausedTargets.count(target) > 0; }

// Counts the maps, not the vectors, so entries cancelled during a tick drop out at once.
size_t Scheduler::entryCount() const { return impl_->updateByTarget.size() + impl_->timerByKey.size(); }

} // namespace eng
