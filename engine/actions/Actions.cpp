// The catalogue of actions (see Actions.h and the timing rules in Action.h).

#include "engine/actions/Actions.h"

#include "engine/actions/ActionStore.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

// Gives null both for a null input and for an action that is not an interval, so one null test
// after it covers both cases.
ActionInterval* asInterval(FiniteTimeAction* a) { return dynamic_cast<ActionInterval*>(a); }

// In float arithmetic a + (b - a) can miss b by a rounding error, which is why ActionTween passes
// its end value directly at t == 1. A t outside 0..1 is not clamped and extrapolates.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

using actionstore::lerpByte;

// Each member is cloned instead of shared, because a member carries its own run state (target,
// elapsed time) and two composites could not run the same object independently.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& v) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(v.size());
    for (auto* a : v) out.push_back(a->clone());
    return out;
}

// A composite takes its members only when there are some and none is null;
// it then holds a reference to each.
bool retainMembers(const std::vector<FiniteTimeAction*>& v) {
    if (v.empty()) return false;
    // The whole list is checked before the first retain, so a rejected list leaves no references
    // to undo.
    for (auto* a : v)
        if (!a) return false;
    for (auto* a : v) a->retain();
    return true;
}

// Reverses every member; returns false when one has no reverse.
bool reverseAll(const std::vector<FiniteTimeAction*>& v, std::vector<FiniteTimeAction*>& out) {
    // On failure the output may already hold some reversed members. The callers drop that list and
    // return null.
    out.reserve(v.size());
    for (auto* a : v) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return false;
        out.push_back(r);
    }
    return true;
}

} // namespace

// --- Sequence ----------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Sequence>(actions); }

// The duration is the sum of the members: 1, 0 and 2 seconds give 3. On failure actions_ stays
// empty, so the destructor releases nothing that was not retained. An action listed twice is
// retained twice and released twice.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!retainMembers(actions)) return false;
    float d = 0;
    for (auto* a : actions) d += a->getDuration();
    actions_ = actions;
    initWithDuration(d);
    return true;
}

Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}

Sequence* Sequence::clone() const { return create(cloneAll(actions_)); }

// Reversing a sequence takes two steps: each member is reversed, then their order. A, B becomes
// reversed B, reversed A. One member without a reverse makes the whole result null.
FiniteTimeAction* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> r;
    if (!reverseAll(actions_, r)) return nullptr;
    std::reverse(r.begin(), r.end());
    return create(r);
}

// The first member is not started here but at the first step or update, so it reads the node's
// state at that moment. Resetting the three fields lets the same sequence be run again.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    started_ = false;
    done_ = false;
}

// Drives the members by elapsed time, and is the path used when the sequence is run directly. When
// something else sets its progress, such as an ease, update does the work instead. Both share
// current_ and started_.
void Sequence::step(float dt) {
    if (done_ || !target_) return;
    firstTick_ = false;
    elapsed_ += dt;
    if (!started_) {
        started_ = true;
        current_ = 0;
        actions_[0]->startWithTarget(target_);
        if (!target_) return;
    }
    float stepDt = dt;
    // Each pass steps the current member and, if it has ended, moves on to the next in the same
    // frame. Several short or instant members can therefore finish within one call.
    for (;;) {
        FiniteTimeAction* a = actions_[current_];
        a->step(stepDt);
        if (!target_) return; // stopped from inside the member
        if (!a->isDone()) return;
        // A member may have lost its target while it was stepped, so it is stopped only if it
        // still has one.
        if (a->getTarget()) a->stop();
        if (!target_) return;
        // Time left over in this frame after the member's end.
        double end = 0;
        // The end is measured from the start of the sequence and compared with the total elapsed
        // time, so carrying time from member to member does not pile up error. With members of 1
        // and 2 seconds and elapsed_ at 1.2, end is 1, and the second member starts with a step of
        // 0.2.
        for (size_t k = 0; k <= current_; ++k) end += actions_[k]->getDuration();
        ++current_;
        if (current_ >= actions_.size()) {
            done_ = true;
            return;
        }
        double left = elapsed_ - end;
        // The clamp keeps a member that reports its end slightly early through rounding from
        // giving the next one a negative step.
        stepDt = left > 0 ? static_cast<float>(left) : 0.0f;
        actions_[current_]->startWithTarget(target_);
        if (!target_) return;
    }
}

void Sequence::stop() {
    // Run by a track, its run state is the track's: the track stops it.
    if (tracked_) return ActionInterval::stop();
    // At most one member is running at a time, so only the current one can need stopping. After
    // done_ is set, current_ is past the end and must not be used as an index.
    if (started_ && !done_ && current_ < actions_.size() && actions_[current_]->getTarget())
        actions_[current_]->stop();
    ActionInterval::stop();
}

// A tracked sequence takes the answer from its track. Without a track, or when trackedState gives
// no state, its own done_ flag answers.
bool Sequence::isDone() const {
    ActionRunState s;
    return tracked_ && trackedState(s) ? s.done : done_;
}

// Places the sequence at a fraction t of its total duration. With members of 1 and 3 seconds, t =
// 0.5 gives T = 2: the first member is finished and stopped, and the second gets (2 - 1) / 3,
// about 0.33. done_ is not set here, so a last member with a duration keeps running until stop.
void Sequence::update(float t) {
    if (!target_ || done_) return;
    const size_t n = actions_.size();
    if (!started_) {
        started_ = true;
        current_ = 0;
        actions_[0]->startWithTarget(target_);
        if (!target_) return;
    }
    const double T = double(t) * double(duration_);
    double start = 0;
    // start is the time at which the current member begins, which is the sum of the durations
    // before it.
    for (size_t k = 0; k < current_; ++k) start += actions_[k]->getDuration();
    for (;;) {
        FiniteTimeAction* a = actions_[current_];
        const double d = a->getDuration();
        const bool last = current_ + 1 >= n;
        // The small tolerance lets a member end when T falls just short of its end through
        // rounding. The last member is excluded because there is no next one to start.
        if (!last && T + 1e-6 >= start + d) {
            // Passed this member's end: finish it once, start the next.
            if (a->getTarget()) {
                // The member gets exactly 1 before it is stopped, so it reaches its end state even
                // when a long frame jumps over its final part.
                a->update(1.0f);
                if (!target_) return;
                if (a->getTarget()) a->stop();
                if (!target_) return;
            }
            start += d;
            ++current_;
            actions_[current_]->startWithTarget(target_);
            if (!target_) return;
            continue;
        }
        if (!a->getTarget()) return; // a finished instant at the end
        if (d <= 0) {
            // An instant in last place fires only once T reaches its start, then is stopped. Its
            // missing target is what keeps later updates from firing it again.
            if (T + 1e-6 >= start) {
                a->update(1.0f);
                if (target_ && a->getTarget()) a->stop();
            }
            return;
        }
        // The first member may receive a value below 0 and the last one a value above 1, so an
        // ease that overshoots either end of the sequence still shows.
        float local = static_cast<float>((T - start) / d);
        if (current_ > 0 && local < 0) local = 0; // eases that swing back stay in this member
        a->update(local);
        return;
    }
}

// --- Spawn -------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Spawn>(actions); }

// The members run side by side, so the longest one sets the duration: 1 and 3 seconds give 3.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!retainMembers(actions)) return false;
    float d = 0;
    for (auto* a : actions) d = std::max(d, a->getDuration());
    actions_ = actions;
    initWithDuration(d);
    return true;
}

Spawn::~Spawn() {
    for (auto* a : actions_) a->release();
}

Spawn* Spawn::clone() const { return create(cloneAll(actions_)); }

// The order of the members is kept, since they all start together.
FiniteTimeAction* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> r;
    if (!reverseAll(actions_, r)) return nullptr;
    return create(r);
}

// All members start at once, unlike a Sequence, which starts each one when its turn comes. The
// target is checked after each start because starting a member may end the whole spawn.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto* a : actions_) {
        a->startWithTarget(target);
        if (!target_) return;
    }
}

// Every running member receives the full dt. A finished member is stopped right away, and its
// cleared target is the mark that makes later steps skip it and isDone count it as ended.
void Spawn::step(float dt) {
    if (!target_) return;
    firstTick_ = false;
    elapsed_ += dt;
    for (auto* a : actions_) {
        if (!a->getTarget()) continue; // finished
        a->step(dt);
        if (!target_) return;
        if (a->isDone() && a->getTarget()) a->stop();
        if (!target_) return;
    }
}

void Spawn::stop() {
    for (auto* a : actions_)
        if (a->getTarget()) a->stop();
    ActionInterval::stop();
}

// Turns the shared progress into a local one for each member. With members of 1 and 4 seconds, t =
// 0.5 gives T = 2: the short one gets 2 / 1 clamped to 1, the long one gets 0.5.
void Spawn::update(float t) {
    if (!target_) return;
    const double T = double(t) * double(duration_);
    for (auto* a : actions_) {
        if (!a->getTarget()) continue;
        const double d = a->getDuration();
        if (d <= 0) {
            // An instant member fires at the first update whatever t is, and stopping it
            // afterwards keeps it from firing again.
            a->update(1.0f);
            if (!target_) return;
            if (a->getTarget()) a->stop();
        } else {
            float local = static_cast<float>(T / d);
            // Only members shorter than the spawn are clamped. One that lasts the full duration
            // lets a value above 1 through, so an overshooting ease still shows on it.
            if (d < duration_ && local > 1) local = 1;
            a->update(local);
        }
        if (!target_) return;
    }
}

bool Spawn::isDone() const {
    // Before the first step this reports not done, so members that have no target yet are not
    // mistaken for finished ones.
    if (firstTick_) return false;
    for (auto* a : actions_)
        if (a->getTarget()) return false;
    return true;
}

// --- Repeat ------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* inner, unsigned times) { return createObject<Repeat>(inner, times); }

// Zero repetitions and a null inner are refused before anything is retained. The duration is that
// of all cycles together: 0.5 seconds repeated 4 times gives 2.
bool Repeat::init(FiniteTimeAction* inner, unsigned times) {
    if (!inner || times < 1) return false;
    inner->retain();
    inner_ = inner;
    times_ = times;
    initWithDuration(inner->getDuration() * static_cast<float>(times));
    return true;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

// The copy starts with the full number of cycles. How many this one has already run is not carried
// over.
Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    finished_ = false;
    inner_->startWithTarget(target);
}

// Counts finished cycles in done_ and restarts the inner action with the time left over. With a
// cycle of 0.5 and elapsed_ at 0.6, the first cycle ends, left is 0.1 and the second cycle begins
// with that step.
void Repeat::step(float dt) {
    if (finished_ || !target_) return;
    firstTick_ = false;
    elapsed_ += dt;
    float stepDt = dt;
    for (;;) {
        inner_->step(stepDt);
        if (!target_) return;
        if (!inner_->isDone()) return;
        if (inner_->getTarget()) inner_->stop();
        if (!target_) return;
        ++done_;
        if (done_ >= times_) {
            // After the last cycle the inner action is left stopped, and finished_ makes later
            // steps and updates do nothing.
            finished_ = true;
            return;
        }
        // The leftover is taken from the total elapsed time and the number of finished cycles, so
        // it does not drift over many repeats.
        double left = elapsed_ - double(done_) * double(inner_->getDuration());
        stepDt = left > 0 ? static_cast<float>(left) : 0.0f;
        inner_->startWithTarget(target_);
        if (!target_) return;
    }
}

void Repeat::stop() {
    if (!finished_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const { return finished_; }

// Finds the cycle that t falls in and the place inside it. With a cycle of 0.5 and 4 repeats, t =
// 0.6 gives T = 1.2, so cycle is 2 and the inner action gets (1.2 - 1.0) / 0.5 = 0.4.
void Repeat::update(float t) {
    if (!target_ || finished_) return;
    const double d = inner_->getDuration();
    // A zero duration is handled apart because the code further down divides by d. Once done_ has
    // reached times_, later updates skip the loop, so the cycles do not run again.
    if (d <= 0) {
        // Instant inner: every cycle at the first update.
        while (done_ < times_ && target_) {
            if (!inner_->getTarget()) inner_->startWithTarget(target_);
            if (!target_) return;
            inner_->update(1.0f);
            if (!target_) return;
            if (inner_->getTarget()) inner_->stop();
            ++done_;
        }
        return;
    }
    const double T = double(t) * double(duration_);
    // A T at or below 0, which an ease can produce, must not reach the cast: converting a negative
    // value to unsigned is undefined unless it truncates to 0.
    unsigned cycle = T <= 0 ? 0u : static_cast<unsigned>((T + 1e-6) / d);
    // At t = 1 the division gives times_ itself. Stepping back to the last cycle makes its local
    // progress 1: with the numbers above, T = 2, cycle 4 becomes 3, and (2 - 1.5) / 0.5 = 1.
    if (cycle >= times_) cycle = times_ - 1;
    while (done_ < cycle) {
        // Finish the cycle in progress (and any skipped ones) exactly once.
        if (!inner_->getTarget()) inner_->startWithTarget(target_);
        if (!target_) return;
        inner_->update(1.0f);
        if (!target_) return;
        if (inner_->getTarget()) inner_->stop();
        ++done_;
        if (!target_) return;
        inner_->startWithTarget(target_);
        if (!target_) return;
    }
    inner_->update(static_cast<float>((T - double(cycle) * d) / d));
}

// --- RepeatForever -------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* inner) { return createObject<RepeatForever>(inner); }

// No duration is set, since this action has no end of its own. It lasts until it is stopped.
bool RepeatForever::init(ActionInterval* inner) {
    if (!inner) return false;
    inner->retain();
    inner_ = inner;
    return true;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // A frame longer than a cycle runs every cycle it spans (bounded).
    for (int guard = 0; target_ && inner_->isDone() && guard < 10000; ++guard) {
        // The time past the end has to be read before the inner action is stopped and started
        // again, because a restart begins a new count. With a cycle of 0.5 and an inner elapsed
        // time of 1.2, the leftover is 0.7, then 0.2, and the loop ends inside the third cycle.
        double left = inner_->getElapsed() - double(inner_->getDuration());
        if (inner_->getTarget()) inner_->stop();
        if (!target_) return;
        inner_->startWithTarget(target_);
        if (!target_) return;
        if (inner_->getDuration() <= 0) return; // one cycle per frame
        inner_->step(left > 0 ? static_cast<float>(left) : 0.0f);
    }
}

void RepeatForever::stop() {
    // Run by a track, its run state is the track's: the track stops it.
    if (tracked_) return Action::stop();
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}

// --- DelayTime -----------------------------------------------------------------

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return create(duration_); }

// --- instant -----------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->init(std::move(fn));
    return autoreleased(a);
}

bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}

// The stored function is copied, so anything it captured by value is duplicated, while captured
// pointers and references still lead to the same objects.
CallFunc* CallFunc::clone() const { return create(fn_); }

void CallFunc::update(float) {
    // Calling an empty std::function throws, so an action made without a function simply does
    // nothing. The call comes last, so nothing here depends on the action's state once the
    // callback has run.
    if (fn_ && target_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->init(std::move(fn));
    return autoreleased(a);
}

bool CallFuncN::init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
}

CallFuncN* CallFuncN::clone() const { return create(fn_); }

void CallFuncN::update(float) {
    if (fn_ && target_) fn_(target_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return autoreleased(a);
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

// The composites in this file test target_ again after each member's update, which covers the case
// where the removal ends the actions on this node.
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(cleanup_);
}

Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->pos_ = p;
    return autoreleased(a);
}
Place* Place::clone() const { return create(pos_); }
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

// --- MoveBy / MoveTo -----------------------------------------------------------------

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

// The offset is negated but not tied to a position, so the reverse starts from wherever the node
// is when it runs.
FiniteTimeAction* MoveBy::reverse() const { return create(duration_, -delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// Moves relative to the start, but first adds to start_ whatever shift others have given the node
// since the last update, so parallel moves add up. With a delta of (10, 0), t = 0.5 puts the node
// at (5, 0). If something then moves it to (5, 3), t = 0.6 gives (6, 3).
void MoveBy::update(float t) {
    if (!target_) return;
    // This may refer to the node's own stored position, so it has to be used before setPosition
    // changes that value.
    const Vec2& cur = target_->getPosition();
    start_ += cur - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(float d, const Vec2& to) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->to_ = to;
    return autoreleased(a);
}

MoveTo* MoveTo::clone() const { return create(duration_, to_); }

void MoveTo::startWithTarget(Node* target) {
    // The base call must come first, as it records the start_ that the delta is computed from.
    MoveBy::startWithTarget(target);
    delta_ = to_ - start_;
}

// Sets absolute positions and, unlike MoveBy, does not take in shifts made by others during the
// run. At t == 1 it uses to_ itself, so the node lands exactly on it.
void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.0f ? to_ : start_ + delta_ * t);
}

// --- ScaleTo / ScaleBy -----------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

// The start scale is read when the action starts and not when it is created, so one action can be
// reused on nodes of different scale.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->factorX_ = sx;
    a->factorY_ = sy;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, factorX_, factorY_); }

// The reverse multiplies by the reciprocal: a factor of 2 becomes 0.5. A factor of 0 has no
// reciprocal, and 0 is used to avoid the division.
FiniteTimeAction* ScaleBy::reverse() const {
    return create(duration_, factorX_ != 0 ? 1.0f / factorX_ : 0.0f, factorY_ != 0 ? 1.0f / factorY_ : 0.0f);
}

// The factors are turned into end values from the current scale at each start, so running the
// action again compounds. From a scale of 2, a factor of 1.5 ends at 3, and the next run ends at
// 4.5.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

// --- RotateTo / RotateBy -----------------------------------------------------------------

RotateTo* RotateTo::create(float d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->to_ = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const { return create(duration_, to_); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The amount to turn comes from shortTurn instead of a plain difference, so start_ + delta_
    // need not equal to_ as a number. update therefore sets to_ itself at the end.
    delta_ = actionstore::shortTurn(start_, to_);
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t == 1.0f ? to_ : start_ + delta_ * t);
}

RotateBy* RotateBy::create(float d, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->delta_ = degrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const { return create(duration_, delta_); }

FiniteTimeAction* RotateBy::reverse() const { return create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

// The angle is computed from the start angle alone, so a rotation applied by something else during
// the run is overwritten at the next update.
void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotation(start_ + delta_ * t);
}

// --- fades and tints ---------------------------------------------------------------------

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

// The fade begins at the node's current opacity. FadeIn and FadeOut set only the end value, so a
// FadeIn on a half-visible node continues from there.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    target_->setOpacity(t == 1.0f ? to_ : lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    a->to_ = 255;
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const { return create(duration_); }
// Both fades have a fixed end value, so each can serve as the other's reverse without knowing
// where the fade began.
FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->to_ = 0;
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const { return create(duration_); }
FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return autoreleased(a);
}

TintTo* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

// Each colour channel is blended separately. The end colour is set directly, so it does not depend
// on rounding.
void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f)
        target_->setColor(to_);
    else
        target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                                  lerpByte(from_.b, to_.b, t)));
}

// --- Bézier ------------------------------------------------------------------------------

namespace {
// The cubic Bézier polynomial for one coordinate. The four weights add up to 1; at t = 0.5 they
// are 1/8, 3/8, 3/8 and 1/8.
inline float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}
// The curve begins at 0, so the result is an offset from the start position and the control points
// must be relative to it as well.
inline Vec2 bezierPoint(const BezierConfig& c, float t) {
    return Vec2(bezierAt(0, c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t),
                bezierAt(0, c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t));
}
} // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->initWithDuration(d);
    a->config_ = c;
    return autoreleased(a);
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

// Runs the same curve backwards by swapping the control points and measuring everything from the
// old end. Points (1, 2), (3, 2) and end (4, 0) become (-1, 2), (-3, 2) and end (-4, 0).
FiniteTimeAction* BezierBy::reverse() const {
    BezierConfig r;
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const Vec2& cur = target_->getPosition();
    // As in MoveBy, shifts made by others since the last update are added to the start, so the
    // curve can be combined with other relative moves.
    start_ += cur - previous_;
    Vec2 p = start_ + bezierPoint(config_, t);
    target_->setPosition(p);
    previous_ = p;
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    auto* a = new BezierTo();
    a->initWithDuration(d);
    a->to_ = c;
    return autoreleased(a);
}

BezierTo* BezierTo::clone() const { return create(duration_, to_); }

// Turns the absolute points in to_ into offsets from the start position. to_ is left as it was, so
// a clone or another run from a different place works from the original points.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    config_.controlPoint1 = to_.controlPoint1 - start_;
    config_.controlPoint2 = to_.controlPoint2 - start_;
    config_.endPosition = to_.endPosition - start_;
}

void BezierTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1.0f ? to_.endPosition : start_ + bezierPoint(config_, t));
}

// --- JumpBy ------------------------------------------------------------------------------

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    // At least one jump is kept, so a count of zero or less still gives one arc.
    a->jumps_ = jumps > 0 ? jumps : 1;
    return autoreleased(a);
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // frac is the position within the current jump. The arc 4 * frac * (1 - frac) is 0 at both
    // ends and 1 in the middle: with 2 jumps, t = 0.25 gives frac = 0.5 and the full height. At t
    // = 1 frac is 0, so the node lands on the plain offset.
    float frac = std::fmod(t * float(jumps_), 1.0f);
    float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    float x = delta_.x * t;
    const Vec2& cur = target_->getPosition();
    start_ += cur - previous_;
    Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

// --- Blink -------------------------------------------------------------------------------

Blink* Blink::create(float d, int blinks) {
    auto* a = new Blink();
    a->initWithDuration(d);
    // A minimum of one blink keeps the division in update away from zero.
    a->blinks_ = blinks > 0 ? blinks : 1;
    return autoreleased(a);
}

Blink* Blink::clone() const { return create(duration_, blinks_); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink hides the node for the first half of its slice and shows it for the second. With
    // 2 blinks a slice is 0.5: t = 0.1 hides the node, and t = 0.3 leaves 0.3, above 0.25, and
    // shows it.
    float slice = 1.0f / float(blinks_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

// Restores the visibility seen at the start, so stopping in the middle of a blink does not leave
// the node hidden. This has to happen before the base stop, while target_ is still set.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// --- ActionTween -------------------------------------------------------------------------

ActionTween* ActionTween::create(float d, float from, float to, std::function<void(float)> fn) {
    auto* a = new ActionTween();
    a->initWithDuration(d);
    a->from_ = from;
    a->to_ = to;
    a->fn_ = std::move(fn);
    return autoreleased(a);
}

ActionTween* ActionTween::clone() const { return create(duration_, from_, to_, fn_); }

// The node is not touched, but a target is still required, so nothing is called after the action
// has been stopped.
void ActionTween::update(float t) {
    if (!target_ || !fn_) return;
    fn_(t == 1.0f ? to_ : lerp(from_, to_, t));
}

// --- easing ------------------------------------------------------------------------------

namespace curves {
inline float sineIn(float t) { return 1.0f - std::cos(t * kPi / 2); }
inline float sineOut(float t) { return std::sin(t * kPi / 2); }
inline float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }
inline float cubicIn(float t) { return t * t * t; }
inline float cubicOut(float t) {
    t -= 1;
    return t * t * t + 1;
}
// Two half-size cubics joined at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
inline float cubicInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t + 2);
}
// The power never reaches 0: at t = 0 it would still give 2^-10, about 0.001. The start is
// therefore returned as an exact 0, and expoOut treats its end the same way.
inline float expoIn(float t) { return t <= 0 ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }
inline float expoOut(float t) { return t >= 1 ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }
inline float expoInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
}
// Rises above 1 before it settles: t = 0.5 gives about 1.088. The eased action must accept
// progress outside 0..1.
inline float backOut(float t) {
    const float s = 1.70158f;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
// Four pieces of the same parabola, each shifted in time and raised so that they meet at 1. The
// first climbs from 0 to 1, and the others dip to 0.75, 0.9375 and 0.984375 and return to 1.
inline float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
// A sine wave that fades out around 1, so values go above and below the end. The shift s of a
// quarter period makes the curve begin at 0. The ends are returned directly because the wave has
// not fully faded at t = 1.
inline float elasticOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    const float period = 0.3f, s = period / 4;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2 * kPi / period) + 1.0f;
}
inline float rateIn(float t, float r) { return std::pow(t, r); }
inline float rateOut(float t, float r) { return 1.0f - std::pow(1.0f - t, r); }
// With a rate of 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875. Above the middle 2 - t is used,
// so the base of the power stays non-negative for t up to 1.
inline float rateInOut(float t, float r) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, r);
    return 1.0f - 0.5f * std::pow(2.0f - t, r);
}
} // namespace curves

// The ease lasts as long as its inner action and changes only the pace. It drives the inner
// through update and not step, so a composite inside an ease runs through its update method.
bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    inner->retain();
    inner_ = inner;
    initWithDuration(inner->getDuration());
    return true;
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The ends are exact whatever the curve's rounding.
    float e = t <= 0 ? 0.0f : (t >= 1 ? 1.0f : ease(t));
    inner_->update(e);
}

namespace {

template <class T>
T* makeEase(ActionInterval* inner) {
    if (!inner) return nullptr;
    auto* e = new T();
    // The object has not been autoreleased yet at this point, so a failed init has to delete it
    // directly.
    if (!e->init(inner)) {
        delete e;
        return nullptr;
    }
    return autoreleased(e);
}

// Null when the inner action has no reverse or when its reverse is not an interval, since an ease
// can wrap only an interval. The reverse methods of the eases pass that null on.
ActionInterval* reversedInner(const ActionInterval* inner) { return asInterval(inner->reverse()); }

// The time-reverse of an ease curve f is g(t) = 1 - f(1 - t); used for the
// reverse of curves that have no named counterpart.
class EaseMirror : public ActionEase {
public:
    using Curve = float (*)(float);
    static EaseMirror* create(ActionInterval* inner, Curve f) {
        EaseMirror* e = makeEase<EaseMirror>(inner);
        // The curve is set after makeEase, so create is the way to get a usable object: curve_ is
        // null until then.
        if (e) e->curve_ = f;
        return e;
    }
    EaseMirror* clone() const override { return create(inner_->clone(), curve_); }
    FiniteTimeAction* reverse() const override;

protected:
    // With backOut, t = 0.5 gives 1 - 1.088, about -0.088: the mirrored curve swings below 0 near
    // the start where the original overshoots near the end.
    float ease(float t) const override { return 1.0f - curve_(1.0f - t); }
    Curve curve_ = nullptr;
};

// A plain curve wrapper, the reverse of a mirror.
class EaseCurve : public ActionEase {
public:
    using Curve = float (*)(float);
    static EaseCurve* create(ActionInterval* inner, Curve f) {
        EaseCurve* e = makeEase<EaseCurve>(inner);
        if (e) e->curve_ = f;
        return e;
    }
    EaseCurve* clone() const override { return create(inner_->clone(), curve_); }
    // An eased action played backwards needs its inner reversed and its curve mirrored in time.
    // Doing only one of the two would change the pace of the motion.
    FiniteTimeAction* reverse() const override {
        ActionInterval* r = reversedInner(inner_);
        return r ? EaseMirror::create(r, curve_) : nullptr;
    }

protected:
    float ease(float t) const override { return curve_(t); }
    Curve curve_ = nullptr;
};

// Mirroring twice gives the original curve back, so the reverse is a plain EaseCurve and wrappers
// do not pile up. It is defined down here because EaseCurve must be complete first.
FiniteTimeAction* EaseMirror::reverse() const {
    ActionInterval* r = reversedInner(inner_);
    return r ? EaseCurve::create(r, curve_) : nullptr;
}

} // namespace

// ReverseExpr is pasted into reverse() and refers to its local r, the reversed inner action. It is
// evaluated only after r has been found non-null.
#define ENG_DEFINE_EASE(Name, curve, ReverseExpr)                              \
    Name* Name::create(ActionInterval* inner) { return makeEase<Name>(inner); } \
    Name* Name::clone() const { return create(inner_->clone()); }             \
    float Name::ease(float t) const { return curve(t); }                      \
    FiniteTimeAction* Name::reverse() const {                                 \
        ActionInterval* r = reversedInner(inner_);                            \
        if (!r) return nullptr;                                               \
        return ReverseExpr;                                                   \
    }

// The In and Out curves are each other's time mirror, for example 1 - sineIn(1 - t) = sineOut(t),
// so they reverse into one another. The InOut curves are their own mirror. The last three have no
// named counterpart and use EaseMirror.
ENG_DEFINE_EASE(EaseSineIn, curves::sineIn, EaseSineOut::create(r))
ENG_DEFINE_EASE(EaseSineOut, curves::sineOut, EaseSineIn::create(r))
ENG_DEFINE_EASE(EaseSineInOut, curves::sineInOut, EaseSineInOut::create(r))
ENG_DEFINE_EASE(EaseCubicIn, curves::cubicIn, EaseCubicOut::create(r))
ENG_DEFINE_EASE(EaseCubicOut, curves::cubicOut, EaseCubicIn::create(r))
ENG_DEFINE_EASE(EaseCubicInOut, curves::cubicInOut, EaseCubicInOut::create(r))
ENG_DEFINE_EASE(EaseExponentialIn, curves::expoIn, EaseExponentialOut::create(r))
ENG_DEFINE_EASE(EaseExponentialOut, curves::expoOut, EaseExponentialIn::create(r))
ENG_DEFINE_EASE(EaseExponentialInOut, curves::expoInOut, EaseExponentialInOut::create(r))
ENG_DEFINE_EASE(EaseBackOut, curves::backOut, EaseMirror::create(r, &curves::backOut))
ENG_DEFINE_EASE(EaseBounceOut, curves::bounceOut, EaseMirror::create(r, &curves::bounceOut))
ENG_DEFINE_EASE(EaseElasticOut, curves::elasticOut, EaseMirror::create(r, &curves::elasticOut))
#undef ENG_DEFINE_EASE

// The rate eases: the same shape each, with the ease they reverse into.
#define ENG_DEFINE_RATE_EASE(Name, curve, Reverse)                       \
    Name* Name::create(ActionInterval* inner, float rate) {               \
        Name* e = makeEase<Name>(inner);                                  \
        if (e) e->rate_ = rate;                                           \
        return e;                                                         \
    }                                                                     \
    Name* Name::clone() const { return create(inner_->clone(), rate_); }  \
    FiniteTimeAction* Name::reverse() const {                             \
        ActionInterval* r = reversedInner(inner_);                        \
        return r ? Reverse::create(r, rate_) : nullptr;                   \
    }                                                                     \
    float Name::ease(float t) const { return curve(t, rate_); }

ENG_DEFINE_RATE_EASE(EaseIn, curves::rateIn, EaseOut)
ENG_DEFINE_RATE_EASE(EaseOut, curves::rateOut, EaseIn)
ENG_DEFINE_RATE_EASE(EaseInOut, curves::rateInOut, EaseInOut)
#undef ENG_DEFINE_RATE_EASE

} // namespace eng
