#pragma once
// Internal to engine/actions: how the ActionManager keeps running actions.
//
// Records, one per target node, live by value in one vector in the order the
// nodes got their first action; each holds its node's actions in run order,
// the first one inline. An action whose tree has a common shape runs as a
// compiled track inside its slot: the run state of the whole tree (sequence
// clock, current member, the member's start values) is kept there, so a
// frame steps it without visiting the action objects or calling them
// virtually. Shapes compiled:
//   leaf                         one of the interval actions below
//   Sequence(member, ...)        up to kMaxLeaves members
//   RepeatForever(leaf | Sequence(member, ...))
// where a leaf is DelayTime, MoveBy, MoveTo, ScaleTo, ScaleBy, RotateTo,
// RotateBy, FadeTo, FadeIn or FadeOut (exactly those classes), and a member
// of a sequence is a leaf or any other finite action, which the track then
// runs through its own methods. Everything else runs as an object.
//
// A compiled track gives exactly the object path's results (the same
// arithmetic in the same order, node setters called virtually). While it
// runs, the record holds the run state of the objects it runs itself (the
// root, the repeated body, the leaves; each from its first start on) and
// those objects are marked tracked_ (see Action.h): what they show
// (getTarget, isDone, getElapsed) is answered from the record, and a
// member's end touches no object. Members run as objects keep their own
// state. When the track stops running them, the objects' fields are written
// back once.

#include "engine/actions/Action.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class FiniteTimeAction;
class ActionInterval;
class Node;

namespace actionstore {

constexpr double kTimeEpsilon = 1e-6;
constexpr int kMaxLeaves = 6;

// Arithmetic shared by the action objects and the tracks, so both give the
// same values to the last bit.
inline uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = std::round(a + (float(b) - float(a)) * t);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<uint8_t>(v);
}
// RotateTo turns the short way round: the signed difference in (-180, 180].
inline float shortTurn(float from, float to) {
    float diff = std::fmod(to - from, 360.0f);
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
    return diff;
}
// The fraction an interval of `duration` shows after `elapsed` seconds.
inline float intervalFraction(double elapsed, float duration) {
    float t = 1.0f;
    if (elapsed + kTimeEpsilon < duration) {
        t = static_cast<float>(elapsed / duration);
        if (t > 1.0f) t = 1.0f;
    }
    return t;
}

enum class Kind : uint8_t { Delay, MoveBy, MoveTo, ScaleTo, ScaleBy, RotateTo, RotateBy, FadeTo, Object };
enum class Shape : uint8_t { Leaf, Sequence, ForeverLeaf, ForeverSequence, None /* not compiled */ };

struct Leaf {
    float duration;
    Kind kind;
    float p0, p1; // the leaf's parameters (delta, destination, end scale, degrees, opacity)
};

// The members' parameters of a track, kept once for every track with the
// same ones (a scene's animations mostly repeat a few): a record holds a
// pointer, and a member change reads them from a few sets that stay in
// cache. Compared and hashed bit by bit, so tracks share only parameters
// that give the same results.
class LeafSets {
public:
    // The stored copy of `leaves[0..count)`, counted as one more user.
    const Leaf* acquire(const Leaf* leaves, int count);
    // One user fewer of what acquire returned for the same leaves.
    void release(const Leaf* leaves, int count);
    size_t size() const { return sets_.size(); }

private:
    struct Key {
        uint32_t bits[kMaxLeaves * 4] = {};
        int words = 0;
        Key(const Leaf* leaves, int count);
        bool operator==(const Key& o) const;
    };
    struct Hash {
        size_t operator()(const Key& k) const;
    };
    struct Set {
        Leaf leaves[kMaxLeaves];
        uint32_t users;
    };
    std::unordered_map<Key, Set, Hash> sets_;
};

// What a frame reads comes first; the objects (needed at starts and stops,
// and to answer what they show) and the ended members' clocks last.
struct Track {
    Shape shape;
    uint8_t count;   // leaves
    uint8_t current; // the member running
    bool seqStarted, seqDone, seqFirstTick;
    bool memFirstTick, memRunning;
    bool memMuted; // the running member was stopped from outside: time goes on, it acts no more
    bool inert;    // the root or body was stopped from outside: nothing runs again
    uint8_t shown; // objects whose run state the record holds (bits: see ActionStore.cpp)
    // The kind of the running member when a frame in which it goes on can be
    // stepped straight from the record (a leaf the track runs itself, in a
    // started, unfinished body that was not stopped); Kind::Object when not.
    // Set after every start, full step and stop from outside; Kind::Object
    // in a slot that is not compiled.
    Kind quick;
    float bodyDuration;
    double seqElapsed, memElapsed;
    float s[4]; // the running member's start values
    Leaf cur;            // leaves[current], kept beside the clocks
    const Leaf* leaves;  // count of them, in the manager's LeafSets
    Action* root;
    ActionInterval* body; // the repeated part (the root itself unless RepeatForever)
    double seqEnd;        // the sum of the durations of the members before the running one
    // Each shown member's elapsed time at its last end (what it shows while
    // another member runs, in this cycle or from the previous one).
    double finals[kMaxLeaves];
};

struct Slot {
    Action* action;     // nullptr once removed
    uint64_t addedTick; // tick during which it was added (0: outside a tick)
    Track track;        // shape None: runs as an object
    bool compiled() const { return track.shape != Shape::None; }
};

struct TargetRec {
    Node* node;
    uint32_t live;  // slots holding an action
    uint32_t count; // slots in use (first + more)
    bool paused;
    uint32_t id; // stable while the record lives (index into the id table)
    Slot first;
    // The node's other actions (rare; apart, so that a record is three cache
    // lines: the tick streams every byte of it).
    std::unique_ptr<std::vector<Slot>> more;
    Slot& slot(size_t j) { return j == 0 ? first : (*more)[j - 1]; }
    const Slot& slot(size_t j) const { return j == 0 ? first : (*more)[j - 1]; }
};

// A track addressed by position, found again after every call that may have
// changed the records (node setters, members run as objects): null once the
// slot no longer holds the root.
struct Handle {
    std::vector<TargetRec>* records;
    size_t i, j;
    Action* root;
    Track* get() const {
        Slot& s = (*records)[i].slot(j);
        return s.action == root ? &s.track : nullptr;
    }
};

// Fills `out` when the tree of `root` has a compiled shape; its leaves are
// then a user of `sets` until released (see Impl::removeSlot).
bool compile(Action* root, Track& out, LeafSets& sets);
// The root's start on `node` (what startWithTarget does): reads the node,
// calls nothing outside.
void start(Track& t, Node* node);
// One frame of dt; true when the root is done.
bool step(const Handle& h, Node* node, float dt);
// The track on `node` leaves the manager: the objects' fields are written
// back, then the root's stop() when it still runs. It works on a copy of `t`
// (members run as objects may change the records while they stop).
void stop(const Track& t, Node* node);
// The tracked action `what` was stopped by a direct stop() call; the track
// copes as the objects would (the member running acts no more, the root or
// body stops everything; any other member is stopped already). Works on a
// copy too, after marking `t`. False when the track does not hold `what`.
bool stoppedFromOutside(Track& t, const Action* what, Node* node);
// The run state the track on `node` holds for `what`; false when it holds
// none for it.
bool stateOf(const Track& t, const Action* what, Node* node, ActionRunState& out);

} // namespace actionstore

struct ActionManager::Impl {
    std::vector<actionstore::TargetRec> records;
    std::vector<uint32_t> position;    // record id -> index in records
    std::vector<uint32_t> freeIds;
    std::unordered_map<const Node*, uint32_t> byNode; // node -> record id
    std::vector<Action*> graveyard; // released after the outermost call
    uint64_t tick = 0;              // current tick id while ticking
    bool ticking = false;
    int depth = 0; // manager calls in progress (outside code may nest more)
    bool dirty = false;
    bool flushing = false;
    bool compiledTracks = true;
    actionstore::LeafSets leafSets;

    static constexpr size_t kNone = ~size_t(0);

    size_t find(const Node* n) const {
        auto it = byNode.find(n);
        return it == byNode.end() ? kNone : position[it->second];
    }

    size_t findOrCreate(Node* n, bool paused) {
        auto it = byNode.find(n);
        if (it != byNode.end()) {
            const size_t i = position[it->second];
            actionstore::TargetRec& r = records[i];
            if (r.live == 0) r.paused = paused;
            return i;
        }
        uint32_t id;
        if (!freeIds.empty()) {
            id = freeIds.back();
            freeIds.pop_back();
        } else {
            id = uint32_t(position.size());
            position.push_back(0);
        }
        records.emplace_back();
        actionstore::TargetRec& r = records.back();
        r.node = n;
        r.id = id;
        r.paused = paused;
        r.live = 0;
        r.count = 0;
        r.first.action = nullptr;
        position[id] = uint32_t(records.size() - 1);
        byNode.emplace(n, id);
        return records.size() - 1;
    }

    actionstore::Slot& appendSlot(size_t i) {
        actionstore::TargetRec& r = records[i];
        if (r.count++ == 0) return r.first;
        if (!r.more) r.more = std::make_unique<std::vector<actionstore::Slot>>();
        r.more->emplace_back();
        return r.more->back();
    }

    // Clears slot j of record i and stops its action (which may run outside
    // code: nothing is held across the call).
    void removeSlot(size_t i, size_t j) {
        actionstore::TargetRec& r = records[i];
        actionstore::Slot& s = r.slot(j);
        Action* a = s.action;
        s.action = nullptr;
        --r.live;
        dirty = true;
        graveyard.push_back(a);
        if (s.compiled()) {
            // Stopping may run outside code that changes the records: the
            // leaves are let go of from what was read before.
            const actionstore::Leaf* leaves = s.track.leaves;
            const int n = s.track.count;
            actionstore::stop(s.track, r.node);
            leafSets.release(leaves, n);
        } else if (a->getTarget()) {
            a->stop();
        }
    }

    void compact() {
        if (!dirty) return;
        dirty = false;
        size_t w = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            actionstore::TargetRec& r = records[i];
            size_t k = 0;
            for (size_t j = 0; j < r.count; ++j) {
                if (!r.slot(j).action) continue;
                if (k != j) r.slot(k) = r.slot(j);
                ++k;
            }
            r.count = uint32_t(k);
            if (r.more) r.more->resize(k > 0 ? k - 1 : 0);
            if (k == 0) {
                byNode.erase(r.node);
                freeIds.push_back(r.id);
                continue;
            }
            if (w != i) records[w] = std::move(r);
            position[records[w].id] = uint32_t(w);
            ++w;
        }
        records.resize(w);
    }

    // Releases what was removed; safe against releases that remove more.
    void flush() {
        if (depth > 0 || flushing) return;
        flushing = true;
        while (!graveyard.empty()) {
            Action* a = graveyard.back();
            graveyard.pop_back();
            a->release();
        }
        flushing = false;
    }

    // Removes the target's actions that `match` (the first only, unless `all`).
    template <class Match>
    void removeWhere(const Node* target, bool all, Match match);

    // Marks a manager call; the outermost one releases what was removed at its end.
    struct Call {
        Impl& m;
        explicit Call(Impl& m) : m(m) { ++m.depth; }
        ~Call() {
            if (--m.depth == 0) m.flush();
        }
    };
};

template <class Match>
void ActionManager::Impl::removeWhere(const Node* target, bool all, Match match) {
    Call call(*this);
    const size_t i = find(target);
    if (i == kNone) return;
    for (size_t j = 0; j < records[i].count; ++j) {
        Action* a = records[i].slot(j).action;
        if (!a || !match(a)) continue;
        removeSlot(i, j);
        if (!all) return;
    }
}

} // namespace eng
