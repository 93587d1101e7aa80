// Custom events and one-by-one touches.

#include "EngineFixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Fixture for the dispatcher tests. ev() asks the current director at each call instead of keeping
// a pointer, so it stays right within a test that replaces the director.
class Events : public EngineTest {
protected:
    EventDispatcher* ev() { return director->getEventDispatcher(); }
};

// --- custom events -------------------------------------------------------------

TEST_F(Events, CustomEventsInRegistrationOrderWithData) {
    std::vector<int> got;
    int payload = 42;
    // The dispatcher hands the payload pointer through untouched, so the listener must cast it
    // back to the type the sender used. Here it reads 42, while the second listener ignores the
    // pointer and pushes 2. The "other" listener would leave a -1 if names were not kept apart.
    ev()->addCustomEventListener("e", [&](void* d) { got.push_back(*static_cast<int*>(d)); });
    ev()->addCustomEventListener("e", [&](void*) { got.push_back(2); });
    ev()->addCustomEventListener("other", [&](void*) { got.push_back(-1); });
    ev()->dispatchCustomEvent("e", &payload);
    EXPECT_EQ(got, (std::vector<int>{42, 2}));
}

TEST_F(Events, ListenersChangedDuringADispatch) {
    std::vector<std::string> got;
    // Both pointers are declared before the lambdas because the first callback captures them by
    // reference. They are filled in by the registrations below, well before the dispatch reads
    // them.
    EventListenerCustom* b = nullptr;
    EventListenerCustom* a = nullptr;
    a = ev()->addCustomEventListener("e", [&](void*) {
        got.push_back("a");
        ev()->removeEventListener(b);  // later listener: not called afterwards
        // The callback goes on using its captures after removing its own listener, so the
        // dispatcher has to keep the running closure alive until it returns.
        ev()->removeEventListener(a);  // itself
        ev()->addCustomEventListener("e", [&](void*) { got.push_back("c"); });
    });
    b = ev()->addCustomEventListener("e", [&](void*) { got.push_back("b"); });
    ev()->addCustomEventListener("e", [&](void*) { got.push_back("d"); });
    ev()->dispatchCustomEvent("e");
    // The first dispatch skips "b", removed before its turn, and also "c", which was added while
    // the dispatch was running. "d" shows that the removals don't make the loop miss a listener
    // that stayed.
    EXPECT_EQ(got, (std::vector<std::string>{"a", "d"}));
    got.clear();
    ev()->dispatchCustomEvent("e");
    // Now "c" takes part, behind "d" because it registered later. Those two are also the whole
    // listener count, so the removed entries are really gone and not just muted.
    EXPECT_EQ(got, (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(ev()->listenerCount(), 2u);
}

TEST_F(Events, RemoveAllDuringADispatch) {
    int calls = 0;
    ev()->addCustomEventListener("e", [&](void*) {
        ++calls;
        // Clearing the list from inside a callback must end the running dispatch too: the second
        // listener is still due at this point. With the second dispatch finding nobody, calls
        // stays at 1.
        ev()->removeAllEventListeners();
    });
    ev()->addCustomEventListener("e", [&](void*) { ++calls; });
    ev()->dispatchCustomEvent("e");
    ev()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ev()->listenerCount(), 0u);
}

TEST_F(Events, NestedDispatch) {
    std::vector<std::string> got;
    ev()->addCustomEventListener("outer", [&](void*) {
        got.push_back("outer");
        // The inner event is delivered at once, within the outer callback, not queued until the
        // outer dispatch ends. The dispatcher therefore has to cope with being entered again while
        // it walks its listeners.
        ev()->dispatchCustomEvent("inner");
    });
    ev()->addCustomEventListener("inner", [&](void*) { got.push_back("inner"); });
    ev()->dispatchCustomEvent("outer");
    EXPECT_EQ(got, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(Events, SubscriptionUnsubscribesWhenDestroyed) {
    int calls = 0;
    {
        // The subscription lives only as long as this block. The dispatch inside counts 1, and the
        // one after the closing brace must add nothing.
        EventSubscription s("e", [&](void*) { ++calls; });
        ev()->dispatchCustomEvent("e");
    }
    ev()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, 1);
    EventSubscription moved;
    {
        EventSubscription s("e", [&](void*) { ++calls; });
        // Moving hands the registration over, so the destructor of the emptied s must not
        // unsubscribe. The dispatch after the block still reaches the callback and brings calls to
        // 2; reset() then ends it for good.
        moved = std::move(s);
    }
    ev()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, 2);
    moved.reset();
    ev()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, 2);
}

TEST_F(Events, SubscriptionOutlivesTheDirector) {
    int calls = 0;
    EventSubscription s("e", [&](void*) { ++calls; });
    // Replaces the director while the subscription is still held. The new director has its own
    // dispatcher, which never heard of "e", so the callback stays silent.
    Director::release();
    director = Director::instance();
    // The fixture's scene belonged to the released director, so the pointer is cleared rather than
    // left dangling.
    scene = nullptr;
    director->getEventDispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, 0);
    s.reset(); // no crash: its dispatcher is gone
}

TEST_F(Events, NodeBoundCustomListenerFollowsItsNode) {
    int calls = 0;
    Node* n = addNode();
    // Tying the listener to a node makes its delivery depend on the node's state. Of the four
    // dispatches below, the first and third count; the second finds the node paused and the fourth
    // finds it removed.
    ev()->addEventListenerWithSceneGraphPriority(EventListenerCustom::create("e", [&](void*) { ++calls; }), n);
    ev()->dispatchCustomEvent("e");
    n->pause();
    ev()->dispatchCustomEvent("e");
    n->resume();
    ev()->dispatchCustomEvent("e");
    n->removeFromParent();
    ev()->dispatchCustomEvent("e");
    EXPECT_EQ(calls, 2);
    // Removal from the parent unregisters the listener, whereas a pause only skips it.
    EXPECT_EQ(ev()->listenerCount(), 0u);
}

// --- touches ------------------------------------------------------------------------

struct Probe {
    std::vector<std::string>* log;
    // Kept so that a test can disable the listener or swap a callback after the probe is built.
    EventListenerTouchOneByOne* l;
};

// Builds a listener that writes each phase to the log as name.phase. The log is captured by
// reference and must outlive the listener, while the name is copied because callers pass
// temporaries. The value of claim is what onTouchBegan returns, which decides whether the later
// phases of that touch arrive.
Probe probe(std::vector<std::string>& log, const std::string& name, bool claim, bool swallow) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [&log, name, claim](Touch*) {
        log.push_back(name + ".began");
        return claim;
    };
    l->onTouchMoved = [&log, name](Touch*) { log.push_back(name + ".moved"); };
    l->onTouchEnded = [&log, name](Touch*) { log.push_back(name + ".ended"); };
    l->onTouchCancelled = [&log, name](Touch*) { log.push_back(name + ".cancelled"); };
    return Probe{&log, l};
}

TEST_F(Events, TouchOrderFixedThenSceneGraphTopFirstThenFixed) {
    std::vector<std::string> log;
    // Drawing goes bottom (z 0), then under, parent and over (z 1 with its children), then top (z
    // 5). Touches are offered in the reverse of that, so the node seen on top is asked first.
    Node* bottom = addNode(scene, 0, "bottom");
    Node* top = addNode(scene, 5, "top");
    Node* parent = addNode(scene, 1, "parent");
    Node* under = addNode(parent, -1, "under"); // drawn before its parent
    Node* over = addNode(parent, 0, "over");
    // Registered out of order on purpose: +2 before +1, and the negative ones last of all. Only
    // sorting by priority gives the expected log.
    ev()->addEventListenerWithFixedPriority(probe(log, "fixed+2", false, false).l, 2);
    ev()->addEventListenerWithFixedPriority(probe(log, "fixed+1", false, false).l, 1);
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "bottom", false, false).l, bottom);
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "under", false, false).l, under);
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "parent", false, false).l, parent);
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "over", false, false).l, over);
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "top", false, false).l, top);
    ev()->addEventListenerWithFixedPriority(probe(log, "fixed-1", false, false).l, -1);
    ev()->addEventListenerWithFixedPriority(probe(log, "fixed-5", false, false).l, -5);
    ev()->dispatchTouch(TouchPhase::Began, 1, Vec2(10, 10));
    // Negative priorities come first in ascending order, then the scene graph from top to bottom,
    // then positive priorities in ascending order. All nine are asked because none claims the
    // touch.
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-5.began", "fixed-1.began", "top.began", "over.began",
                                             "parent.began", "under.began", "bottom.began", "fixed+1.began",
                                             "fixed+2.began"}));
    // Nobody claimed: nothing gets the rest of the touch.
    log.clear();
    ev()->dispatchTouch(TouchPhase::Moved, 1, Vec2(11, 11));
    ev()->dispatchTouch(TouchPhase::Ended, 1, Vec2(11, 11));
    EXPECT_TRUE(log.empty());
}

TEST_F(Events, ClaimingAndSwallowing) {
    std::vector<std::string> log;
    Node* a = addNode(scene, 3, "a");
    Node* b = addNode(scene, 2, "b");
    Node* c = addNode(scene, 1, "c");
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "a", true, false).l, a);   // claims, passes on
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "b", true, true).l, b);    // claims, swallows
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "c", true, false).l, c);   // never asked
    ev()->addEventListenerWithFixedPriority(probe(log, "late", true, false).l, 10);    // never asked
    // The touch reaches a, which claims it without swallowing, and then b, which claims and
    // swallows, so the search ends there. Moved and Ended go straight to the two claimants in the
    // same order, with no new search.
    ev()->dispatchTouch(TouchPhase::Began, 7, Vec2(1, 1));
    ev()->dispatchTouch(TouchPhase::Moved, 7, Vec2(2, 2));
    ev()->dispatchTouch(TouchPhase::Ended, 7, Vec2(3, 3));
    ev()->dispatchTouch(TouchPhase::Moved, 7, Vec2(4, 4)); // touch over: nobody
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "b.began", "a.moved", "b.moved", "a.ended", "b.ended"}));
}

TEST_F(Events, NonClaimingSwallowerDoesNotStopOthers) {
    std::vector<std::string> log;
    Node* a = addNode(scene, 2, "a");
    Node* b = addNode(scene, 1, "b");
    // Swallowing takes effect only together with a claim. Since a returns false, its swallow flag
    // is ignored and b is still asked.
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "a", false, true).l, a);
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "b", true, true).l, b);
    ev()->dispatchTouch(TouchPhase::Began, 1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "b.began"}));
}

TEST_F(Events, TouchLocations) {
    Node* n = addNode();
    Vec2 start, prev, loc, delta;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*) { return true; };
    // Each move overwrites the four values, so the checks below see the second move only.
    l->onTouchMoved = [&](Touch* t) {
        start = t->getStartLocation();
        prev = t->getPreviousLocation();
        loc = t->getLocation();
        delta = t->getDelta();
    };
    ev()->addEventListenerWithSceneGraphPriority(l, n);
    ev()->dispatchTouch(TouchPhase::Began, 1, Vec2(1, 1));
    ev()->dispatchTouch(TouchPhase::Moved, 1, Vec2(3, 4));
    ev()->dispatchTouch(TouchPhase::Moved, 1, Vec2(6, 8));
    // The start stays at the Began point, while the previous location advances with each move. The
    // delta is (6, 8) - (3, 4) = (3, 4), which happens to equal the previous location.
    EXPECT_EQ(start, Vec2(1, 1));
    EXPECT_EQ(prev, Vec2(3, 4));
    EXPECT_EQ(loc, Vec2(6, 8));
    EXPECT_EQ(delta, Vec2(3, 4));
}

TEST_F(Events, PausedExitedAndDisabledListenersSkip) {
    std::vector<std::string> log;
    Node* a = addNode(scene, 0, "a");
    Node* loose = Node::create();
    // Without a parent nothing else holds this node, so the reference keeps it alive until it
    // joins the scene.
    RefPtr<Node> keep(loose);
    auto p = probe(log, "a", true, false);
    ev()->addEventListenerWithSceneGraphPriority(p.l, a);
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "loose", true, false).l, loose);
    a->pause();
    // Touch 1 finds a paused and loose outside the scene. Touch 2 finds a running again but its
    // listener disabled. Neither touch may leave an entry in the log.
    ev()->dispatchTouch(TouchPhase::Began, 1, Vec2());
    ev()->dispatchTouch(TouchPhase::Ended, 1, Vec2());
    a->resume();
    p.l->setEnabled(false);
    ev()->dispatchTouch(TouchPhase::Began, 2, Vec2());
    ev()->dispatchTouch(TouchPhase::Ended, 2, Vec2());
    EXPECT_TRUE(log.empty());
    p.l->setEnabled(true);
    ev()->dispatchTouch(TouchPhase::Began, 3, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"a.began"}));
    scene->addChild(loose);
    ev()->dispatchTouch(TouchPhase::Began, 4, Vec2());
    // Joining the scene is enough to wake the listener registered earlier. Both nodes have z 0,
    // but loose arrived later and is drawn over a, so it is asked first.
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "loose.began", "a.began"}));
}

TEST_F(Events, ListenerRemovingItselfDuringBegan) {
    std::vector<std::string> log;
    Node* a = addNode(scene, 2, "a");
    Node* b = addNode(scene, 1, "b");
    auto pa = probe(log, "a", true, false);
    // Replaces the probe's own callback. The listener pointer is captured by value under the name
    // l, so the closure does not depend on the local pa.
    pa.l->onTouchBegan = [&, l = pa.l](Touch*) {
        log.push_back("a.began");
        ev()->removeEventListener(l);
        // The claim comes from a listener that is already removed, so it must not be recorded.
        // Only b gets the Ended, and only b is left in the count.
        return true;
    };
    ev()->addEventListenerWithSceneGraphPriority(pa.l, a);
    auto pb = probe(log, "b", true, false);
    ev()->addEventListenerWithSceneGraphPriority(pb.l, b);
    ev()->dispatchTouch(TouchPhase::Began, 1, Vec2());
    ev()->dispatchTouch(TouchPhase::Ended, 1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "b.began", "b.ended"}));
    EXPECT_EQ(ev()->listenerCount(), 1u);
}

TEST_F(Events, CancelAllTouchesAndSceneReplacement) {
    std::vector<std::string> log;
    Node* a = addNode();
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "a", true, false).l, a);
    ev()->addEventListenerWithFixedPriority(probe(log, "f", true, false).l, -1);
    ev()->dispatchTouch(TouchPhase::Began, 1, Vec2());
    ev()->dispatchTouch(TouchPhase::Began, 2, Vec2());
    // Each of the two touches has two claimants, so four cancellations follow, with the fixed
    // priority -1 ahead of the node. The touches are then forgotten, and the Ended for touch 1
    // reaches nobody.
    ev()->cancelAllTouches();
    ev()->dispatchTouch(TouchPhase::Ended, 1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"f.began", "a.began", "f.began", "a.began", "f.cancelled",
                                             "a.cancelled", "f.cancelled", "a.cancelled"}));
    log.clear();
    ev()->dispatchTouch(TouchPhase::Began, 3, Vec2());
    director->replaceScene(Scene::create()); // cancels, then the old scene's listener goes
    // The old scene has been replaced, so the fixture's pointer must follow.
    scene = director->getRunningScene();
    ev()->dispatchTouch(TouchPhase::Began, 4, Vec2());
    // A fixed-priority listener is tied to no node and survives the change of scene, so it alone
    // hears touch 4.
    EXPECT_EQ(log, (std::vector<std::string>{"f.began", "a.began", "f.cancelled", "a.cancelled", "f.began"}));
}

TEST_F(Events, RemovingAClaimantMidTouch) {
    std::vector<std::string> log;
    Node* a = addNode();
    ev()->addEventListenerWithSceneGraphPriority(probe(log, "a", true, false).l, a);
    ev()->dispatchTouch(TouchPhase::Began, 1, Vec2());
    // Taking the node out drops its listener in the middle of the touch it claimed. The rest of
    // the touch is lost without a word: not even a cancelled callback is logged.
    a->removeFromParent();
    ev()->dispatchTouch(TouchPhase::Moved, 1, Vec2());
    ev()->dispatchTouch(TouchPhase::Ended, 1, Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"a.began"}));
    EXPECT_EQ(ev()->listenerCount(), 0u);
}

} // namespace
