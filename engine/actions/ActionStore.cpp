// Compiled tracks (see ActionStore.h). Every step below mirrors the object
// code it stands for (Sequence::step, RepeatForever::step, ActionInterval::step
// and the leaves' startWithTarget/update in Actions.cpp) statement by
// statement; tests run both and compare.

#include "engine/actions/ActionStore.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>

// The per-frame leaf update inlines into the tick whatever the node
// setters' sizes.
#if defined(__GNUC__)
#define ENG_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define ENG_ALWAYS_INLINE inline
#endif

namespace eng {

using namespace actionstore;

// The action classes befriend this to let the tracks read their parameters
// and keep their visible state.
struct ActionStoreAccess {
    static Kind kindOf(const Action* a) {
        const std::type_info& t = typeid(*a);
        if (t == typeid(DelayTime)) return Kind::Delay;
        if (t == typeid(MoveBy)) return Kind::MoveBy;
        if (t == typeid(MoveTo)) return Kind::MoveTo;
        if (t == typeid(ScaleTo)) return Kind::ScaleTo;
        if (t == typeid(ScaleBy)) return Kind::ScaleBy;
        if (t == typeid(RotateTo)) return Kind::RotateTo;
        if (t == typeid(RotateBy)) return Kind::RotateBy;
        if (t == typeid(FadeTo) || t == typeid(FadeIn) || t == typeid(FadeOut)) return Kind::FadeTo;
        return Kind::Object;
    }

    static Leaf leafOf(FiniteTimeAction* a) {
        Leaf l{a->getDuration(), kindOf(a), 0, 0};
        switch (l.kind) {
        case Kind::MoveBy: {
            auto* m = static_cast<MoveBy*>(a);
            l.p0 = m->delta_.x;
            l.p1 = m->delta_.y;
            break;
        }
        case Kind::MoveTo: {
            auto* m = static_cast<MoveTo*>(a);
            l.p0 = m->to_.x;
            l.p1 = m->to_.y;
            break;
        }
        case Kind::ScaleTo: {
            auto* m = static_cast<ScaleTo*>(a);
            l.p0 = m->endX_;
            l.p1 = m->endY_;
            break;
        }
        case Kind::ScaleBy: {
            auto* m = static_cast<ScaleBy*>(a);
            l.p0 = m->factorX_;
            l.p1 = m->factorY_;
            break;
        }
        case Kind::RotateTo: l.p0 = static_cast<RotateTo*>(a)->to_; break;
        case Kind::RotateBy: l.p0 = static_cast<RotateBy*>(a)->delta_; break;
        case Kind::FadeTo: l.p0 = static_cast<FadeTo*>(a)->to_; break;
        case Kind::Delay:
        case Kind::Object: break;
        }
        return l;
    }

    static bool sequenceOf(Sequence* seq, Track& t, Leaf* leaves) {
        const auto& members = seq->actions_;
        if (members.empty() || members.size() > size_t(kMaxLeaves)) return false;
        t.count = uint8_t(members.size());
        for (size_t k = 0; k < members.size(); ++k) {
            leaves[k] = leafOf(members[k]);
            // The record holds one run state per leaf object: a leaf that
            // comes twice runs as objects.
            if (leaves[k].kind != Kind::Object && std::find(members.begin(), members.begin() + k, members[k]) !=
                                                      members.begin() + k)
                return false;
        }
        return true;
    }

    static bool compile(Action* root, Track& t, LeafSets& sets) {
        Leaf leaves[kMaxLeaves];
        if (!compileShape(root, t, leaves)) return false;
        t.leaves = sets.acquire(leaves, t.count);
        return true;
    }

    static bool compileShape(Action* root, Track& t, Leaf* leaves) {
        t = Track{};
        t.root = root;
        const std::type_info& type = typeid(*root);
        if (type == typeid(RepeatForever)) {
            ActionInterval* inner = static_cast<RepeatForever*>(root)->inner_;
            if (typeid(*inner) == typeid(Sequence)) {
                if (!sequenceOf(static_cast<Sequence*>(inner), t, leaves)) return false;
                t.shape = Shape::ForeverSequence;
            } else {
                if (kindOf(inner) == Kind::Object) return false;
                leaves[0] = leafOf(inner);
                t.count = 1;
                t.shape = Shape::ForeverLeaf;
            }
            t.body = inner;
        } else if (type == typeid(Sequence)) {
            if (!sequenceOf(static_cast<Sequence*>(root), t, leaves)) return false;
            t.shape = Shape::Sequence;
            t.body = static_cast<ActionInterval*>(root);
        } else {
            if (kindOf(root) == Kind::Object) return false;
            leaves[0] = leafOf(static_cast<FiniteTimeAction*>(root));
            t.count = 1;
            t.shape = Shape::Leaf;
            t.body = static_cast<ActionInterval*>(root);
        }
        t.bodyDuration = t.body->getDuration();
        return true;
    }

    static bool isSequence(const Track& t) { return t.shape == Shape::Sequence || t.shape == Shape::ForeverSequence; }
    static bool isForever(const Track& t) { return t.shape == Shape::ForeverLeaf || t.shape == Shape::ForeverSequence; }

    // Member k's object (a leaf shape's is the body).
    static FiniteTimeAction* member(const Track& t, int k) {
        return isSequence(t) ? static_cast<Sequence*>(t.body)->actions_[size_t(k)] : t.body;
    }

    // --- the run state the record holds for the objects -------------------------

    // Track::shown: bit k for member k (a leaf the track runs itself, from its
    // first start on), and these two.
    static constexpr uint8_t kShowsBody = 0x40; // a sequence body (root or repeated)
    static constexpr uint8_t kShowsRoot = 0x80; // a RepeatForever root

    // An object's first start on the track: from now on the record holds its
    // run state (a member starting again later touches nothing, not even the
    // sequence's list of members).
    static void show(Track& t, Action* a, uint8_t bit, Node* node) {
        t.shown |= bit;
        a->originalTarget_ = node;
        a->tracked_ = true;
    }

    static bool runsMember(const Track& t, int k) { return k == t.current && (t.memRunning || t.memMuted); }

    static bool stateOf(const Track& t, const Action* a, Node* node, ActionRunState& out) {
        if ((t.shown & kShowsBody) && a == t.body) {
            out = {node, t.seqElapsed, t.seqFirstTick, t.seqDone};
            return true;
        }
        if ((t.shown & kShowsRoot) && a == t.root) {
            out = {node, 0, false, false};
            return true;
        }
        for (int k = 0; k < t.count; ++k) {
            if (!(t.shown & (1u << k)) || member(t, k) != a) continue;
            // The member running (a muted one has lost its target), or one that
            // ended, in this cycle or the one before.
            if (runsMember(t, k)) out = {t.memRunning ? node : nullptr, t.memElapsed, t.memFirstTick, false};
            else out = {nullptr, t.finals[k], false, false};
            return true;
        }
        return false;
    }

    // The track stops running the objects: what it holds is written to their
    // fields, once; from here on the objects answer for themselves.
    static void writeBack(Track& t, Node* node) {
        ActionRunState st;
        auto write = [&](Action* a) {
            if (!stateOf(t, a, node, st)) return;
            a->target_ = st.target;
            a->tracked_ = false;
            if (a == t.root && isForever(t)) return;
            auto* i = static_cast<ActionInterval*>(a);
            i->elapsed_ = st.elapsed;
            i->firstTick_ = st.firstTick;
            if (a == t.body && isSequence(t)) static_cast<Sequence*>(a)->done_ = st.done;
        };
        if (!t.shown) return;
        if (t.shown & kShowsRoot) write(t.root);
        if (t.shown & kShowsBody) write(t.body);
        for (int k = 0; k < t.count; ++k)
            if (t.shown & (1u << k)) write(member(t, k));
        t.shown = 0;
    }

    // --- one leaf -----------------------------------------------------------------

    // startWithTarget; a member run as an object may call anything.
    static void leafStart(Track& t, int k, Node* node) {
        const Leaf& l = t.leaves[k];
        t.cur = l;
        if (l.kind == Kind::Object) {
            member(t, k)->startWithTarget(node);
            return;
        }
        t.memElapsed = 0;
        t.memFirstTick = true;
        t.memRunning = true;
        t.memMuted = false;
        const uint8_t bit = uint8_t(1u << k);
        if (!(t.shown & bit)) show(t, member(t, k), bit, node);
        float* s = t.s;
        switch (l.kind) {
        case Kind::MoveBy: { // start_, previous_
            const Vec2& p = node->getPosition();
            s[0] = s[2] = p.x;
            s[1] = s[3] = p.y;
            break;
        }
        case Kind::MoveTo: { // start_, delta_
            const Vec2& p = node->getPosition();
            s[0] = p.x;
            s[1] = p.y;
            const Vec2 d = Vec2(l.p0, l.p1) - p;
            s[2] = d.x;
            s[3] = d.y;
            break;
        }
        case Kind::ScaleTo: // startX_, startY_, deltaX_, deltaY_
            s[0] = node->getScaleX();
            s[1] = node->getScaleY();
            s[2] = l.p0 - s[0];
            s[3] = l.p1 - s[1];
            break;
        case Kind::ScaleBy: { // as ScaleTo, with the ends (made again at t = 1) computed here
            s[0] = node->getScaleX();
            s[1] = node->getScaleY();
            const float endX = s[0] * l.p0, endY = s[1] * l.p1;
            s[2] = endX - s[0];
            s[3] = endY - s[1];
            break;
        }
        case Kind::RotateTo:
            s[0] = node->getRotation();
            s[1] = shortTurn(s[0], l.p0);
            break;
        case Kind::RotateBy: s[0] = node->getRotation(); break;
        case Kind::FadeTo: s[0] = node->getOpacity(); break;
        case Kind::Delay:
        case Kind::Object: break;
        }
    }

    // update(t) of a leaf: the node's setters, called virtually.
    ENG_ALWAYS_INLINE static void leafUpdate(Track& tr, const Leaf& l, Node* node, float t) {
        float* s = tr.s;
        switch (l.kind) {
        case Kind::MoveBy: {
            // Additive, as MoveBy::update: moves made by others since the last
            // update shift the start.
            Vec2 start(s[0], s[1]);
            const Vec2 previous(s[2], s[3]);
            start += node->getPosition() - previous;
            const Vec2 p = start + Vec2(l.p0, l.p1) * t;
            // The state is written before the call: the setter may reach the
            // records.
            s[0] = start.x;
            s[1] = start.y;
            s[2] = p.x;
            s[3] = p.y;
            node->setPosition(p);
            break;
        }
        case Kind::MoveTo:
            node->setPosition(t == 1.0f ? Vec2(l.p0, l.p1) : Vec2(s[0], s[1]) + Vec2(s[2], s[3]) * t);
            break;
        case Kind::ScaleTo:
            if (t == 1.0f) node->setScale(l.p0, l.p1);
            else node->setScale(s[0] + s[2] * t, s[1] + s[3] * t);
            break;
        case Kind::ScaleBy:
            if (t == 1.0f) node->setScale(s[0] * l.p0, s[1] * l.p1);
            else node->setScale(s[0] + s[2] * t, s[1] + s[3] * t);
            break;
        case Kind::RotateTo: node->setRotation(t == 1.0f ? l.p0 : s[0] + s[1] * t); break;
        case Kind::RotateBy: node->setRotation(s[0] + l.p0 * t); break;
        case Kind::FadeTo: {
            const uint8_t to = uint8_t(l.p0);
            node->setOpacity(t == 1.0f ? to : lerpByte(uint8_t(s[0]), to, t));
            break;
        }
        case Kind::Delay:
        case Kind::Object: break;
        }
    }

    static void leafStep(Track& t, int k, Node* node, float dt) {
        const Leaf& l = t.leaves[k];
        if (l.kind == Kind::Object) {
            member(t, k)->step(dt);
            return;
        }
        t.memFirstTick = false;
        t.memElapsed += dt;
        if (!t.memMuted) leafUpdate(t, l, node, intervalFraction(t.memElapsed, l.duration));
    }

    static bool leafDone(const Track& t, int k) {
        const Leaf& l = t.leaves[k];
        if (l.kind == Kind::Object) return member(t, k)->isDone();
        return !t.memFirstTick && t.memElapsed + kTimeEpsilon >= l.duration;
    }

    // A finished member (Sequence::step's "if (a->getTarget()) a->stop()"):
    // a leaf the track runs keeps its clock in the record, muted or not.
    static void leafFinish(Track& t, int k) {
        if (t.leaves[k].kind == Kind::Object) {
            FiniteTimeAction* a = member(t, k);
            if (a->getTarget()) a->stop();
            return;
        }
        t.finals[k] = t.memElapsed;
        t.memRunning = t.memMuted = false;
    }

    // --- the body: a leaf or a sequence -------------------------------------------

    static void seqStart(Track& t, Node* node) {
        t.seqElapsed = 0;
        t.seqFirstTick = true;
        t.seqStarted = false;
        t.seqDone = false;
        t.current = 0;
        t.seqEnd = 0;
        if (!(t.shown & kShowsBody)) show(t, t.body, kShowsBody, node);
    }

    // Sequence::step. Returns the track, or null once it must not be touched.
    static Track* seqStep(const Handle& h, Track* t, Node* node, float dt) {
        if (t->seqDone) return t;
        t->seqFirstTick = false;
        t->seqElapsed += dt;
        // Starting or finishing a leaf the track runs itself calls nothing
        // outside, so the track is looked for again only after members run
        // as objects (and after every step, which calls node setters).
        if (!t->seqStarted) {
            t->seqStarted = true;
            t->current = 0;
            t->seqEnd = 0;
            const bool object = t->leaves[0].kind == Kind::Object;
            leafStart(*t, 0, node);
            if (object && !(t = live(h))) return nullptr;
        }
        float stepDt = dt;
        for (;;) {
            const int k = t->current;
            leafStep(*t, k, node, stepDt);
            if (!(t = live(h))) return nullptr;
            if (!leafDone(*t, k)) return t;
            const bool object = t->leaves[k].kind == Kind::Object;
            leafFinish(*t, k);
            if (object && !(t = live(h))) return nullptr;
            // Time left over in this frame after the member's end (the
            // members' durations summed in order, as Sequence::step does).
            const double end = t->seqEnd + t->leaves[k].duration;
            t->seqEnd = end;
            t->current = uint8_t(k + 1);
            if (t->current >= t->count) {
                t->seqDone = true;
                return t;
            }
            const double left = t->seqElapsed - end;
            stepDt = left > 0 ? static_cast<float>(left) : 0.0f;
            const bool nextObject = t->leaves[t->current].kind == Kind::Object;
            leafStart(*t, t->current, node);
            if (nextObject && !(t = live(h))) return nullptr;
        }
    }

    // The end of a cycle (the members have ended) or of the run.
    static void seqStop(Track& t) {
        if (t.seqStarted && !t.seqDone && t.current < t.count) leafFinish(t, t.current);
    }

    static Track* live(const Handle& h) {
        Track* t = h.get();
        return t && !t->inert ? t : nullptr;
    }

    static void bodyStart(Track& t, Node* node) {
        if (isSequence(t)) seqStart(t, node);
        else leafStart(t, 0, node);
    }
    static Track* bodyStep(const Handle& h, Track* t, Node* node, float dt) {
        if (isSequence(*t)) return seqStep(h, t, node, dt);
        leafStep(*t, 0, node, dt);
        return live(h);
    }
    static bool bodyDone(const Track& t) { return isSequence(t) ? t.seqDone : leafDone(t, 0); }
    static double bodyElapsed(const Track& t) { return isSequence(t) ? t.seqElapsed : t.memElapsed; }
    static void bodyStop(Track& t) {
        if (isSequence(t)) seqStop(t);
        else leafFinish(t, 0);
    }

    // The frame of a track whose running member is a leaf it runs itself and
    // does not end in this frame: the clocks advance and the node takes its
    // new value (the same statements as the full way below, which takes
    // everything else: starts, ends, members run as objects). Nothing is
    // touched after the node's setter.
    static Kind quickKind(const Track& t) {
        if (t.inert || t.cur.kind == Kind::Object) return Kind::Object;
        if (isSequence(t) && (!t.seqStarted || t.seqDone)) return Kind::Object;
        return t.cur.kind;
    }

    // (dt is the frame's float delta, widened once for the whole pass.)
    ENG_ALWAYS_INLINE static bool quickStep(Track& t, Node* node, double dt) {
        if (t.quick == Kind::Object) return false; // also when not compiled
        const Leaf& l = t.cur;
        const double elapsed = t.memElapsed + dt;
        if (!(elapsed + kTimeEpsilon < l.duration)) return false;
        // (A leaf body never reads the sequence clock: kept without a test.)
        t.seqFirstTick = false;
        t.seqElapsed += dt;
        t.memFirstTick = false;
        t.memElapsed = elapsed;
        if (!t.memMuted) leafUpdate(t, l, node, intervalFraction(elapsed, l.duration));
        return true;
    }

    // --- the root -----------------------------------------------------------------

    static void start(Track& t, Node* node) {
        t.inert = false;
        t.shown = 0;
        if (isForever(t)) show(t, t.root, kShowsRoot, node);
        bodyStart(t, node);
        t.quick = quickKind(t);
    }

    // The full way, then whether the next frame can take the quick one.
    static bool step(const Handle& h, Node* node, float dt) {
        const bool done = fullStep(h, node, dt);
        if (Track* t = h.get()) t->quick = quickKind(*t);
        return done;
    }

    static bool fullStep(const Handle& h, Node* node, float dt) {
        Track* t = live(h);
        if (!t) return false;
        if (!isForever(*t)) {
            if (!(t = bodyStep(h, t, node, dt))) return false;
            return bodyDone(*t);
        }
        // RepeatForever::step: a frame longer than a cycle runs every cycle
        // it spans (bounded).
        if (!(t = bodyStep(h, t, node, dt))) return false;
        for (int guard = 0; bodyDone(*t) && guard < 10000; ++guard) {
            const double left = bodyElapsed(*t) - double(t->bodyDuration);
            // (Ending a cycle calls nothing outside: the members have ended,
            // a repeated leaf is one the track runs.)
            bodyStop(*t);
            bodyStart(*t, node);
            if (t->bodyDuration <= 0) return false; // one cycle per frame
            if (!(t = bodyStep(h, t, node, left > 0 ? static_cast<float>(left) : 0.0f))) return false;
        }
        return false;
    }

    // The root's stop(), on a copy of the track, after the fields are written
    // back: the member running stops, then the body and the root (members run
    // as objects stop through their own stop(), which may run outside code).
    // A leaf root stopped directly before has only its clock written back.
    static void stop(Track t, Node* node) {
        ActionRunState st;
        const bool rootRuns = stateOf(t, t.root, node, st) ? st.target != nullptr : t.root->target_ != nullptr;
        writeBack(t, node);
        if (!rootRuns) return;
        if (!isSequence(t)) {
            t.body->target_ = nullptr;
        } else {
            if (t.seqStarted && !t.seqDone && t.current < t.count) {
                FiniteTimeAction* a = member(t, t.current);
                if (t.leaves[t.current].kind != Kind::Object) a->target_ = nullptr;
                else if (a->getTarget()) a->stop();
            }
            t.body->target_ = nullptr;
        }
        t.root->target_ = nullptr;
    }

    // The member running, a leaf the track runs itself.
    static bool isRunningMember(const Track& t, const Action* a) {
        return t.current < t.count && t.leaves[t.current].kind != Kind::Object && runsMember(t, t.current) &&
               member(t, t.current) == a;
    }

    static bool holds(const Track& t, const Action* a, Node* node) {
        ActionRunState st;
        return stateOf(t, a, node, st);
    }
};

namespace actionstore {

bool compile(Action* root, Track& out, LeafSets& sets) { return ActionStoreAccess::compile(root, out, sets); }

LeafSets::Key::Key(const Leaf* leaves, int count) {
    for (int k = 0; k < count; ++k) {
        const Leaf& l = leaves[k];
        std::memcpy(&bits[words++], &l.duration, 4);
        bits[words++] = uint32_t(l.kind);
        std::memcpy(&bits[words++], &l.p0, 4);
        std::memcpy(&bits[words++], &l.p1, 4);
    }
}

bool LeafSets::Key::operator==(const Key& o) const {
    return words == o.words && std::equal(bits, bits + words, o.bits);
}

size_t LeafSets::Hash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull; // FNV-1a over the words
    for (int i = 0; i < k.words; ++i) h = (h ^ k.bits[i]) * 1099511628211ull;
    return size_t(h);
}

const Leaf* LeafSets::acquire(const Leaf* leaves, int count) {
    auto it = sets_.try_emplace(Key(leaves, count)).first;
    Set& set = it->second;
    if (set.users++ == 0) std::copy(leaves, leaves + count, set.leaves);
    return set.leaves;
}

void LeafSets::release(const Leaf* leaves, int count) {
    auto it = sets_.find(Key(leaves, count));
    ENG_ASSERT(it != sets_.end() && it->second.leaves == leaves, "LeafSets::release: not acquired");
    if (it == sets_.end() || it->second.leaves != leaves) return;
    if (--it->second.users == 0) sets_.erase(it);
}

void start(Track& t, Node* node) { ActionStoreAccess::start(t, node); }

bool step(const Handle& h, Node* node, float dt) { return ActionStoreAccess::step(h, node, dt); }

void stop(const Track& t, Node* node) { ActionStoreAccess::stop(t, node); }

bool stoppedFromOutside(Track& t, const Action* what, Node* node) {
    if (t.inert || !ActionStoreAccess::holds(t, what, node)) return false;
    // A leaf the track runs (the root, the repeated leaf or the member
    // running): its clock goes on, as ActionInterval::step does not look at
    // the target, but it acts no more, as update does.
    if (ActionStoreAccess::isRunningMember(t, what)) {
        t.memMuted = true;
        t.memRunning = false;
        return true;
    }
    // A sequence (the root or the repeated body) or the RepeatForever: it
    // steps no more, and stops as its own stop() would have. Any other
    // member has ended already: nothing changes.
    if (what == t.root || what == t.body) {
        const Track copy = t;
        t.inert = true;
        t.quick = Kind::Object;
        t.shown = 0;
        ActionStoreAccess::stop(copy, node);
    }
    return true;
}

bool stateOf(const Track& t, const Action* what, Node* node, ActionRunState& out) {
    return ActionStoreAccess::stateOf(t, what, node, out);
}

} // namespace actionstore

// The per-frame pass lives with the tracks so that stepping them inlines.
void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.ticking) return; // no re-entrant ticks
    Impl::Call call(m);
    m.compact();
    ++m.tick;
    m.ticking = true;
    const uint64_t tick = m.tick;
    const double wideDt = dt;
    const size_t nt = m.records.size();
    // One pass over the records, the actions stepped in run order.
    for (size_t i = 0; i < nt; ++i) {
        TargetRec& rec = m.records[i];
        if (rec.paused) continue;
        // The common case first: a node with one action, compiled, in a
        // frame where its running member goes on. Nothing is touched after
        // the node's setter, so the records may change under it.
        if (rec.live == 1 && rec.count == 1) { // the first slot holds it
            if (rec.first.track.quick != Kind::Object && rec.first.addedTick != tick &&
                ActionStoreAccess::quickStep(rec.first.track, rec.node, wideDt))
                continue;
        } else if (rec.live == 0) {
            continue;
        }
        const size_t na = m.records[i].count;
        for (size_t j = 0; j < na; ++j) {
            TargetRec& r = m.records[i];
            Slot& s = r.slot(j);
            Action* a = s.action;
            if (!a || s.addedTick == tick) continue;
            if (r.paused) break; // paused by an earlier action's callback
            bool done;
            if (s.compiled()) {
                if ((na > 1 || j > 0) && ActionStoreAccess::quickStep(s.track, r.node, wideDt)) continue;
                done = ActionStoreAccess::step(Handle{&m.records, i, j, a}, r.node, dt);
            } else {
                a->step(dt);
                done = m.records[i].slot(j).action == a && a->isDone();
            }
            if (done && m.records[i].slot(j).action == a) m.removeSlot(i, j);
        }
    }
    m.ticking = false;
}

} // namespace eng
