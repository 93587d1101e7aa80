// Scene graph: order, lookups, coordinates, opacity/colour, lifecycle,
// drawing order, scheduling bound to nodes.

#include "EngineFixture.h"

#include <cmath>
#include <random>

using namespace eng;
using enginetest::EngineTest;

namespace {

// Names in the order the nodes were drawn. The list grows from frame to frame, so a test clears it
// before the frame it wants to look at.
std::vector<std::string> gDrawn;

// A node that records its drawing, entering, leaving and updates, so that tests can check how
// often and in what order the engine calls it.
class RecNode : public Node {
public:
    ENG_CREATE_FUNC(RecNode)
    void draw(Renderer*, const Affine&) override { gDrawn.push_back(getName()); }
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    void update(float dt) override {
        // Counted before onUpdate runs, because that callback may remove the node. Nothing of the
        // node is touched after it.
        ++updates;
        if (onUpdate) onUpdate();
    }
    int enters = 0, exits = 0, updates = 0;
    std::function<void()> onUpdate;
};

// Creates a named RecNode under the parent. The result is a plain pointer: once the autorelease
// pool has drained, the parent's reference is what keeps the node alive, unless the test holds one
// of its own.
RecNode* rec(Node* parent, const std::string& name, int z = 0) {
    RecNode* n = RecNode::create();
    n->setName(name);
    parent->addChild(n, z);
    return n;
}

std::vector<std::string> names(const std::vector<Node*>& v) {
    std::vector<std::string> out;
    for (Node* n : v) out.push_back(n->getName());
    return out;
}

class Nodes : public EngineTest {};

// --- hierarchy ------------------------------------------------------------------

TEST_F(Nodes, ChildrenSortByZThenInsertion) {
    addNode(scene, 0, "a");
    addNode(scene, -1, "b");
    Node* c = addNode(scene, 1, "c");
    addNode(scene, 0, "d");
    addNode(scene, -1, "e");
    EXPECT_EQ(names(scene->getChildren()), (std::vector<std::string>{"b", "e", "a", "d", "c"}));
    // Among equal z, the original arrival decides and not the moment of the change. c was added
    // before d, so it lands between a and d instead of at the end.
    c->setLocalZOrder(0);
    EXPECT_EQ(names(scene->getChildren()), (std::vector<std::string>{"b", "e", "a", "c", "d"}));
}

TEST_F(Nodes, LookupsAndRemoval) {
    Node* a = Node::create();
    scene->addChild(a, 0, 5);
    Node* b = Node::create();
    scene->addChild(b, 0, std::string("bee"));
    Node* deep = addNode(b, 0, "deep");
    EXPECT_EQ(scene->getChildByTag(5), a);
    EXPECT_EQ(scene->getChildByName("bee"), b);
    // The plain lookup covers direct children only. "deep" is a grandchild, which takes
    // findDescendantByName.
    EXPECT_EQ(scene->getChildByName("deep"), nullptr);
    EXPECT_EQ(scene->findDescendantByName("deep"), deep);
    EXPECT_EQ(deep->getScene(), scene);
    // A scene counts as its own scene, while a node with no scene above it gets null, as the last
    // check shows.
    EXPECT_EQ(scene->getScene(), scene);
    EXPECT_EQ(deep->getParent(), b);
    scene->removeChildByTag(5);
    scene->removeChildByName("bee");
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    Node* loose = Node::create();
    EXPECT_EQ(loose->getScene(), nullptr);
}

// A node with many children finds them by tag through its index; the answer
// must stay the first child in order (z, then arrival) with that tag after
// adds, removals, re-tagging, reordering and clearing.
TEST_F(Nodes, TagLookupsAmongManyChildrenMatchAScan) {
    // A fixed seed repeats the same run, so the step number in a failure message can be
    // reproduced.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    std::vector<Node*> kids;
    // The reference answer: a plain walk over the ordered children, returning the first with the
    // tag, or null.
    auto scan = [&](int tag) -> Node* {
        for (Node* c : scene->getChildren())
            if (c->getTag() == tag) return c;
        return nullptr;
    };
    for (int step = 0; step < 2000; ++step) {
        // Of ten draws, four add, two remove, two change a tag and one changes the z order. The
        // last clears everything, but only one time in twenty. Adds outnumber removals two to one,
        // so the list grows between clears.
        const int op = pick(10);
        if (op < 4 || kids.empty()) {
            Node* n = Node::create();
            // With z from -1 to 1 and only 40 tags, duplicates of a tag are common, and the lookup
            // has to pick the right one among them.
            scene->addChild(n, pick(3) - 1, pick(40));
            kids.push_back(n);
        } else if (op < 6) {
            const size_t i = size_t(pick(int(kids.size())));
            scene->removeChild(kids[i]);
            // kids must mirror the scene's children exactly. A removed node left in it could later
            // be re-tagged or removed again.
            kids.erase(kids.begin() + std::ptrdiff_t(i));
        } else if (op < 8) {
            kids[size_t(pick(int(kids.size())))]->setTag(pick(40));
        } else if (op < 9) {
            kids[size_t(pick(int(kids.size())))]->setLocalZOrder(pick(3) - 1);
        } else if (pick(20) == 0) {
            scene->removeAllChildren();
            kids.clear();
        }
        const int tag = pick(40);
        // Stops at the first mismatch, since later steps would build on a state that is already
        // wrong. A tag that no child has must give null on both sides.
        ASSERT_EQ(scene->getChildByTag(tag), scan(tag)) << "step " << step;
    }
}

TEST_F(Nodes, RemovingAllChildrenExitsEachOnceAndKeepsLateArrivals) {
    // These references keep the children alive after the removal, so that their exit counts and
    // parents can still be read.
    std::vector<RefPtr<RecNode>> kids;
    for (int i = 0; i < 40; ++i) kids.emplace_back(rec(scene, "k" + std::to_string(i)));
    Node* late = nullptr;
    // A child leaving adds a sibling: that one stays.
    struct Adder : RecNode {
        // Points at the test's late variable, which also serves as the flag that the sibling has
        // been made.
        Node** out = nullptr;
        void onExit() override {
            RecNode::onExit();
            if (!*out) {
                *out = Node::create();
                // This needs the parent link to be intact while onExit runs, so the removal may
                // clear it only afterwards. The new child arrives while the parent is still taking
                // its children out.
                getParent()->addChild(*out);
            }
        }
    };
    // Made by hand because the inherited create() would build a plain RecNode. The steps are
    // construction, init and autorelease, and out has to be set before the node can leave the
    // scene.
    auto* adder = new Adder();
    adder->init();
    adder->autorelease();
    adder->out = &late;
    scene->addChild(adder);
    scene->removeAllChildren();
    for (auto& k : kids) {
        EXPECT_EQ(k->exits, 1);
        EXPECT_EQ(k->getParent(), nullptr);
    }
    ASSERT_NE(late, nullptr);
    // The removal covers the 41 children present when it began and no more. Looping until the list
    // was empty would have taken the newcomer as well.
    EXPECT_EQ(scene->getChildren(), std::vector<Node*>{late});
    EXPECT_EQ(late->getParent(), scene);
}

TEST_F(Nodes, ParentRetainsChildren) {
    // A weak reference doesn't keep the node alive and turns false once the node is destroyed,
    // which makes its lifetime visible here.
    Weak<Node> w;
    {
        Node* n = Node::create();
        w = Weak<Node>(n);
        scene->addChild(n);
    }
    frame(); // the pool drains: only the parent holds it now
    ASSERT_TRUE(w);
    // The parent's reference was the last one, so the node dies at once. Without the frame above,
    // the pool would still hold it and the next check would fail.
    w->removeFromParent();
    EXPECT_FALSE(w);
}

// --- coordinates --------------------------------------------------------------------

struct XformCase {
    // One placement of a node with a pair of matching points. It also labels the failure messages.
    const char* what;
    Vec2 anchor;
    Size size;
    Vec2 pos;
    // Rotation and skew are in degrees, and a positive rotation turns clockwise.
    float sx, sy, rotation, skewX;
    bool ignoreAnchor;
    // The same point twice: in the node's own space, measured from the origin of its content and
    // not from the anchor, and in the world.
    Vec2 local, world;
};
// GoogleTest finds this overload by argument type and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const XformCase& c, std::ostream* os) { *os << c.what; }

class Coordinates : public EngineTest, public ::testing::WithParamInterface<XformCase> {};

TEST_P(Coordinates, NodeToWorldAndBack) {
    const XformCase& c = GetParam();
    Node* n = addNode();
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setPosition(c.pos);
    n->setScaleX(c.sx);
    n->setScaleY(c.sy);
    n->setRotation(c.rotation);
    n->setSkewX(c.skewX);
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    Vec2 w = n->convertToWorldSpace(c.local);
    EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.what;
    EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.what;
    // Starts from the expected world point, not from the computed w, so an error in the forward
    // direction can't cancel out here.
    Vec2 back = n->convertToNodeSpace(c.world);
    EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.what;
    EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.what;
    // The AR variants measure from the anchor. For the centre anchor case the anchor lies at (50,
    // 25), so local (0, 0) becomes (-50, -25) and must still land on (150, 275).
    Vec2 ar = n->convertToWorldSpaceAR(c.local - n->getAnchorPointInPoints());
    EXPECT_NEAR(ar.x, c.world.x, 1e-3) << c.what;
    EXPECT_NEAR(ar.y, c.world.y, 1e-3) << c.what;
    Vec2 backAr = n->convertToNodeSpaceAR(c.world) + n->getAnchorPointInPoints();
    EXPECT_NEAR(backAr.x, c.local.x, 1e-3) << c.what;
    EXPECT_NEAR(backAr.y, c.local.y, 1e-3) << c.what;
}

// Worked example for the 90 degree case: local (0, 0) lies at (-50, -25) from the anchor, scaled
// by 2 it is (-100, -50), turned clockwise (-50, 100), and the position (200, 300) brings it to
// (150, 400). With the anchor ignored, the node's origin itself sits at the position.
INSTANTIATE_TEST_SUITE_P(
    Cases, Coordinates,
    ::testing::Values(
        XformCase{"plain offset", {0, 0}, {100, 50}, {10, 20}, 1, 1, 0, 0, false, {5, 5}, {15, 25}},
        XformCase{"centre anchor", {0.5f, 0.5f}, {100, 50}, {200, 300}, 1, 1, 0, 0, false, {0, 0}, {150, 275}},
        XformCase{"anchor and scale 2", {0.5f, 0.5f}, {100, 50}, {200, 300}, 2, 2, 0, 0, false, {0, 0}, {100, 250}},
        XformCase{"anchor, scale 2, rotation 90 clockwise", {0.5f, 0.5f}, {100, 50}, {200, 300}, 2, 2, 90, 0, false,
                  {0, 0}, {150, 400}},
        XformCase{"non-uniform scale", {0, 0}, {10, 10}, {0, 0}, 2, 3, 0, 0, false, {1, 1}, {2, 3}},
        XformCase{"rotation 180 around the top-right anchor", {1, 1}, {10, 10}, {0, 0}, 1, 1, 180, 0, false, {0, 0},
                  {10, 10}},
        XformCase{"rotation -90 is counter-clockwise", {0, 0}, {10, 10}, {0, 0}, 1, 1, -90, 0, false, {1, 0}, {0, 1}},
        XformCase{"ignore anchor: origin at position", {0.5f, 0.5f}, {100, 50}, {10, 20}, 1, 1, 0, 0, true, {0, 0},
                  {10, 20}},
        XformCase{"skew x 45", {0, 0}, {10, 10}, {0, 0}, 1, 1, 0, 45, false, {0, 1}, {1, 1}}), enginetest::ByWhat());

TEST_F(Nodes, ConversionThroughParents) {
    Node* p = addNode();
    p->setPosition(100, 100);
    p->setScale(0.5f);
    Node* c = addNode(p);
    c->setPosition(20, 0);
    c->setRotation(90);
    // Inside out: (10, 0) turned clockwise by 90 is (0, -10), the child's position makes it (20,
    // -10), the parent's scale (10, -5), and its position (110, 95). Applying the parent before
    // the child would give another point.
    Vec2 w = c->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(w.x, 110, 1e-4);
    EXPECT_NEAR(w.y, 95, 1e-4);
    Vec2 l = c->convertToNodeSpace(Vec2(110, 95));
    EXPECT_NEAR(l.x, 10, 1e-4);
    EXPECT_NEAR(l.y, 0, 1e-4);
}

TEST_F(Nodes, BoundingBoxInParentSpace) {
    Node* n = addNode();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 300);
    n->setRotation(90);
    // The quarter turn around the centre swaps the sides: 50 wide and 100 high around (200, 300),
    // hence a lower left corner of (175, 250). Unrotated at scale 2 the box is 200 by 100, from x
    // 100 up to y 350.
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.minX(), 175, 1e-3);
    EXPECT_NEAR(r.minY(), 250, 1e-3);
    EXPECT_NEAR(r.size.width, 50, 1e-3);
    EXPECT_NEAR(r.size.height, 100, 1e-3);
    n->setRotation(0);
    n->setScale(2);
    r = n->getBoundingBox();
    EXPECT_NEAR(r.minX(), 100, 1e-3);
    EXPECT_NEAR(r.maxY(), 350, 1e-3);
}

TEST_F(Nodes, NormalizedPosition) {
    Node* p = addNode();
    p->setContentSize(Size(200, 100));
    Node* c = addNode(p);
    // The fractions are of the parent's content size: 0.5 * 200 = 100 and 0.25 * 100 = 25. The
    // result can be read without running a frame.
    c->setNormalizedPosition(Vec2(0.5f, 0.25f));
    EXPECT_EQ(c->getPosition(), Vec2(100, 25));
}

// --- opacity and colour ------------------------------------------------------------------

TEST_F(Nodes, OpacityCascadesByDefault) {
    Node* p = addNode();
    Node* c = addNode(p);
    Node* g = addNode(c);
    p->setOpacity(128);
    c->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is 64 after rounding. The
    // grandchild's own opacity is full, so it shows the same 64.
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    EXPECT_EQ(g->getDisplayedOpacity(), 64);
    Node* late = addNode(c);
    // A child added later takes over the current value at once, without another setOpacity.
    EXPECT_EQ(late->getDisplayedOpacity(), 64);
    // Switching the cascade off frees c from p, but c still passes its own 128 on to its children.
    p->setCascadeOpacityEnabled(false);
    EXPECT_EQ(c->getDisplayedOpacity(), 128);
    EXPECT_EQ(g->getDisplayedOpacity(), 128);
    late->removeFromParent();
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
}

TEST_F(Nodes, ColourCascadesOnlyWhenEnabled) {
    Node* p = addNode();
    Node* c = addNode(p);
    p->setColor(Color3B(100, 200, 50));
    EXPECT_EQ(c->getDisplayedColor(), Color3B::white());
    // Enabling the cascade also applies the colour that was set before it.
    p->setCascadeColorEnabled(true);
    EXPECT_EQ(c->getDisplayedColor(), Color3B(100, 200, 50));
    c->setColor(Color3B(255, 0, 51));
    // Channels multiply like opacity: 255 * 100 / 255 = 100, 0 * 200 / 255 = 0 and 51 * 50 / 255 =
    // 10.
    EXPECT_EQ(c->getDisplayedColor(), Color3B(100, 0, 10));
}

// --- lifecycle ------------------------------------------------------------------------

TEST_F(Nodes, EnterAndExitRecurse) {
    Node* loose = Node::create();
    RefPtr<Node> keep(loose);
    RecNode* a = rec(loose, "a");
    RecNode* b = rec(a, "b");
    EXPECT_FALSE(a->isRunning());
    // The subtree was built outside the scene, so nothing in it ran until now. Adding its root has
    // to enter each node below exactly once.
    scene->addChild(loose);
    EXPECT_TRUE(b->isRunning());
    EXPECT_EQ(a->enters, 1);
    EXPECT_EQ(b->enters, 1);
    // Passing false skips the cleanup, but the nodes still exit all the way down.
    loose->removeFromParent(false);
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(b->exits, 1);
}

TEST_F(Nodes, CleanupStopsTheWholeSubtree) {
    Node* p = addNode();
    RefPtr<Node> keep(p); // alive after removal: cleanup, not destruction, stops the work
    Node* c = addNode(p);
    int calls = 0;
    // Three kinds of work feed the same counter: a callback for each frame, an endless action and
    // a touch listener. If any one of them survived the removal, the count would move.
    c->schedule([&](float) { ++calls; }, 0, "tick");
    c->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.01f), CallFunc::create([&] { ++calls; })})));
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) { return ++calls > 0; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, c);
    frame();
    EXPECT_GT(calls, 0);
    // Compared as a difference, so that the check doesn't depend on what else is registered.
    size_t listeners = director->getEventDispatcher()->listenerCount();
    p->removeFromParent();
    int before = calls;
    frames(5);
    // Frames alone would not exercise the listener, so a touch is sent as well.
    director->getEventDispatcher()->dispatchTouch(TouchPhase::Began, 1, Vec2(1, 1));
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(c->isScheduled("tick"));
    EXPECT_EQ(director->getEventDispatcher()->listenerCount(), listeners - 1);
    EXPECT_EQ(director->getActionManager()->totalActions(), 0u);
}

TEST_F(Nodes, RemovalWithoutCleanupKeepsWork) {
    Node* n = addNode();
    RefPtr<Node> keep(n);
    int calls = 0;
    n->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++calls; })}));
    frame();
    // Without cleanup the action is kept but stands still. Its 0.05 s are three frames of 1/60 s:
    // one has passed, the five frames outside the scene don't count, and the two after the return
    // complete it.
    n->removeFromParent(false);
    frames(5);
    EXPECT_EQ(calls, 0); // not running: paused
    scene->addChild(n);
    frames(2);
    EXPECT_EQ(calls, 1);
}

// --- drawing --------------------------------------------------------------------------

TEST_F(Nodes, VisitOrderAndVisibility) {
    int fake = 0;
    // The director draws only when it has a renderer. RecNode::draw ignores the pointer, so here
    // it just has to be non-null; a node that really used it can't be part of this scene.
    director->setRenderer(reinterpret_cast<Renderer*>(&fake));
    rec(scene, "a", 0);
    RecNode* b = rec(scene, "b", -1);
    rec(scene, "c", 1);
    RecNode* d = rec(scene, "d", 0);
    rec(b, "b1", -1);
    rec(b, "b2", 1);
    rec(d, "d1", 0);
    gDrawn.clear();
    frame();
    // Children with negative z are drawn before their parent and the rest after it, at each level.
    // b (z -1) therefore comes first as b1, b, b2, followed by a, d with its child d1, and c.
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"b1", "b", "b2", "a", "d", "d1", "c"}));
    // Hiding d takes d1 with it, since the visit doesn't go below an invisible node.
    d->setVisible(false);
    gDrawn.clear();
    frame();
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"b1", "b", "b2", "a", "c"}));
    director->setRenderer(nullptr);
    gDrawn.clear();
    frame();
    EXPECT_TRUE(gDrawn.empty()); // headless: no visit at all
}

TEST_F(Nodes, VisitComputesWorldTransforms) {
    int fake = 0;
    director->setRenderer(reinterpret_cast<Renderer*>(&fake));
    Node* p = addNode();
    p->setPosition(10, 20);
    Node* c = addNode(p);
    c->setPosition(1, 2);
    // The visit during this frame is what fills in the stored world transform: (10, 20) + (1, 2)
    // gives (11, 22) for the child's origin.
    frame();
    EXPECT_EQ(c->lastWorldTransform().apply(Vec2()), Vec2(11, 22));
}

// --- scheduling ----------------------------------------------------------------------

TEST_F(Nodes, NamedCallbacksCancelAndReschedule) {
    Node* n = addNode();
    std::vector<int> got;
    // now() counts in frames of 1/60 s, so an interval of 0.1 s first fires at frame 6. The next
    // call would be due at frame 12, but the callback is cancelled after frame 8.
    n->schedule([&](float) { got.push_back(now()); }, 0.1f, "k");
    frames(8);
    EXPECT_TRUE(n->isScheduled("k"));
    n->unschedule("k");
    EXPECT_FALSE(n->isScheduled("k"));
    frames(10);
    EXPECT_EQ(got, (std::vector<int>{6}));
    // Same key again replaces: only the newest callback runs.
    n->schedule([&](float) { got.push_back(-1); }, 0.05f, "k");
    n->schedule([&](float) { got.push_back(now()); }, 0.05f, "k");
    // The replacement starts at frame 18 and fires 0.05 s, or 3 frames, later at 21. A -1 in the
    // list would mean that the older callback had survived.
    frames(3);
    EXPECT_EQ(got, (std::vector<int>{6, 21}));
}

TEST_F(Nodes, ScheduleOnceAndRepeatCounts) {
    Node* n = addNode();
    std::vector<int> once, rep;
    n->scheduleOnce([&](float) { once.push_back(now()); }, 0.5f, "once");
    // The arguments are interval, repeat count, delay and key. The delay of 0.05 s puts the first
    // call at frame 3, and two repeats at 6 frames each follow at 9 and 15: three calls in all.
    // The remaining frames show that nothing comes after them.
    n->schedule([&](float) { rep.push_back(now()); }, 0.1f, 2, 0.05f, "rep");
    frames(60);
    EXPECT_EQ(once, (std::vector<int>{30}));
    EXPECT_EQ(rep, (std::vector<int>{3, 9, 15}));
}

TEST_F(Nodes, UpdateRunsWhileRunningAndNotPaused) {
    RecNode* n = rec(scene, "n");
    n->scheduleUpdate();
    frames(3);
    EXPECT_EQ(n->updates, 3);
    n->pause();
    frames(3);
    EXPECT_EQ(n->updates, 3);
    n->resume();
    frame();
    // Exactly one more: updates missed during the pause are not made up.
    EXPECT_EQ(n->updates, 4);
    n->unscheduleUpdate();
    frame();
    EXPECT_EQ(n->updates, 4);

    RecNode* loose = RecNode::create();
    RefPtr<Node> keep(loose);
    // Scheduling outside the scene is allowed, but a node that isn't running gets no updates.
    loose->scheduleUpdate();
    frames(2);
    EXPECT_EQ(loose->updates, 0);
}

TEST_F(Nodes, NodeRemovingItselfInItsCallbacks) {
    RecNode* a = rec(scene, "a");
    RecNode* b = rec(scene, "b");
    int calls = 0;
    a->schedule(
        [&](float) {
            ++calls;
            // b's callback is due later in the same frame, so removing b here must stop it before
            // its turn. The callback touches neither node after the removals, which leaves calls
            // at 1 even after five frames.
            b->removeFromParent();
            a->removeFromParent();
        },
        0, "bye");
    b->schedule([&](float) { ++calls; }, 0, "b");
    frames(5);
    EXPECT_EQ(calls, 1);
    RecNode* c = rec(scene, "c");
    // The same again through scheduleUpdate: the node leaves during its first update, so only one
    // more call is counted.
    c->onUpdate = [&] {
        ++calls;
        c->removeFromParent();
    };
    c->scheduleUpdate();
    frames(3);
    EXPECT_EQ(calls, 2);
    // Entries removed while the scheduler was running through them must be dropped from it, not
    // merely skipped.
    EXPECT_EQ(director->getScheduler()->entryCount(), 0u);
}

} // namespace
