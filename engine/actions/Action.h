#pragma once
// Actions: behaviour over time attached to a node. Main thread only.
//
// An action is started on a target by Node::runAction and stepped once per
// frame by the ActionManager with the frame delta. Timing rules the game
// relies on:
//  - the first step happens in the first frame after runAction: the next
//    ActionManager tick that starts after the call (so runAction from a
//    scheduled callback or update() is stepped in that same frame, since
//    actions tick after the callbacks, while actions run from inside an
//    action's callback start in the next frame);
//  - an interval action of duration D is done in the frame where its elapsed
//    time reaches D (tolerance 1e-6 s); its last update is update(1);
//  - in a Sequence the next member starts in the same frame the previous one
//    finishes, and is given the time left over from that frame; so an instant
//    action (call-back, show, hide, remove-self) runs in the frame its turn
//    comes, and Sequence(Delay(0.5), CallFunc) calls at the frame where 0.5 s
//    has elapsed;
//  - a Spawn lasts as long as its longest member;
//  - an action whose target was removed with cleanup, or that was stopped,
//    never runs again (a CallFunc in it is not called).
//
// Actions are reference-counted; `create` returns them autoreleased and the
// node retains what it runs. Composite actions retain their members. An
// action instance runs on one target at a time; use clone() to run a copy.
// A running action is stepped and stopped by the ActionManager (through its
// node: stopAction, stopAllActions, cleanup); code does not call step() on
// it. The manager runs common action trees from compiled run state (see
// ActionStore.h) with the same results.

#include "engine/base/Object.h"

namespace eng {

class Node;
struct ActionStoreAccess;

// What a running action shows of its run: the target it runs on (null once
// stopped), and for an interval its elapsed time, whether it has not stepped
// yet, and (a sequence) whether it has run every member.
struct ActionRunState {
    Node* target = nullptr;
    double elapsed = 0;
    bool firstTick = true;
    bool done = false;
};

class Action : public Object {
public:
    virtual Action* clone() const = 0;
    // Called when the action starts on a target (the target is not retained).
    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is stopped.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Moves the action to time fraction t in [0, 1].
    virtual void update(float t) {}

    Node* getTarget() const { return tracked_ ? trackedTarget() : target_; }
    // Node the action was started on, kept after stop() for bookkeeping.
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    friend struct ActionStoreAccess;
    // The run state as the action manager's compiled track holds it, for an
    // action marked tracked_ (false, a programmer error, when no track
    // holds it: the fields are then used).
    bool trackedState(ActionRunState& out) const;
    Node* trackedTarget() const;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
    // Set while a compiled track of the action manager runs this action (see
    // ActionStore.h): the track's record then holds its run state, and
    // target_ here, an interval's elapsed_ and firstTick_ and a sequence's
    // done mark are stale. Moving a track to its next member thus writes
    // only the record, not these objects, which lie apart in memory (their
    // stores, missing the cache, held up the whole tick). Whatever shows the
    // run state asks the manager while this is set; when the track stops
    // running the action (stopped, removed, the node gone, the manager
    // destroyed) it writes the fields back once and clears the mark.
    // originalTarget_ is kept here all along (it finds the track).
    bool tracked_ = false;
};

// An action with a duration (instant actions have duration 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    // The reverse action, or nullptr when it has none.
    virtual FiniteTimeAction* reverse() const { return nullptr; }

protected:
    float duration_ = 0;
};

// Base of actions with a duration: step() accumulates elapsed time and calls
// update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const;
    ActionInterval* clone() const override = 0;

protected:
    friend struct ActionStoreAccess;
    double elapsed_ = 0;
    bool firstTick_ = true;
};

// Base of instant actions: done after their one step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

// Runs actions of every node. Owned by the director; ticked once per frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    size_t totalActions() const;

    // Compiled tracks on (the default) or off: off, every action runs as an
    // object (tests compare the two; benchmarks measure both). Affects
    // actions started afterwards.
    void setCompiledTracksEnabled(bool on);
    // Running actions that run as compiled tracks.
    size_t compiledActions() const;
    // The run state a compiled track holds for `a` (an action marked
    // tracked_); false when no track runs it.
    bool trackedState(const Action* a, ActionRunState& out) const;
    // A tracked action was stopped directly (not through the manager): its
    // track stops it as the objects would stop. False when no track holds it.
    bool trackedActionStopped(const Action* a);

private:
    struct Impl;
    Impl* impl_;
};

} // namespace eng
