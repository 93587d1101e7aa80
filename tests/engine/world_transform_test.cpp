// World transforms are recomputed only below a change. Seeded storms of
// every kind of change (each geometry setter, reparenting, hiding and
// showing, reordering, visits of subtrees with foreign transforms as render
// textures and zoomed buttons make, a changed frame size) must leave every
// drawn node with the world transform its parents give it.

#include "EngineFixture.h"

#include "engine/render/HeadlessRenderer.h"

#include <random>

using namespace eng;
using enginetest::EngineTest;

namespace {

// Records the transform each node is drawn with.
class Probe : public Node {
public:
    ENG_CREATE_FUNC(Probe)
    void draw(Renderer*, const Affine& world) override {
        drawn = world;
        ++draws;
    }
    Affine drawn;
    int draws = 0;
};

bool near(const Affine& a, const Affine& b) {
    const float x[] = {a.a, a.b, a.c, a.d, a.tx, a.ty}, y[] = {b.a, b.b, b.c, b.d, b.tx, b.ty};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(x[i] - y[i]) > 1e-3f * (1 + std::fabs(y[i]))) return false;
    return true;
}

bool shownInScene(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

class WorldTransforms : public EngineTest, public ::testing::WithParamInterface<unsigned> {
protected:
    std::mt19937 rng{GetParam()};
    std::vector<Probe*> all;
    HeadlessRenderer renderer;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    float value() { return float(pick(21) - 10) * 0.5f; }
    Probe* any() { return all[size_t(pick(int(all.size())))]; }

    // Any node except `n` and its descendants.
    Node* parentFor(Node* n) {
        for (int tries = 0; tries < 8; ++tries) {
            Node* p = pick(4) == 0 ? static_cast<Node*>(scene) : any();
            bool inside = false;
            for (Node* q = p; q; q = q->getParent()) inside = inside || q == n;
            if (!inside) return p;
        }
        return scene;
    }

    void change() {
        Probe* n = any();
        switch (pick(12)) {
        case 0: n->setPosition(value() * 10, value() * 10); break;
        case 1: n->setScale(1 + value() * 0.1f, 1 - value() * 0.05f); break;
        case 2: n->setRotation(value() * 15); break;
        case 3: pick(2) == 0 ? n->setSkewX(value()) : n->setSkewY(value()); break;
        case 4: n->setAnchorPoint(Vec2(0.5f + value() * 0.1f, 0.25f)); break;
        case 5: n->setContentSize(Size(10 + value(), 20 - value())); break;
        case 6: n->setIgnoreAnchorPointForPosition(!n->isIgnoreAnchorPointForPosition()); break;
        case 7: n->setVisible(!n->isVisible()); break;
        case 8: n->setLocalZOrder(pick(5) - 2); break;
        case 9: { // reparent
            RefPtr<Node> keep(n);
            Node* p = parentFor(n);
            n->removeFromParent(false);
            p->addChild(n, pick(3) - 1);
            break;
        }
        case 10: // a foreign visit of a subtree (a render texture drawing it)
            n->visit(&renderer, Affine{2, 0, 0, 2, 5, 7}, pick(2) == 0);
            break;
        case 11: n->setScaleX(-1); break;
        }
    }

    void check() {
        for (Probe* p : all) {
            if (!shownInScene(p) || p->draws == 0) continue;
            p->draws = 0;
            ASSERT_TRUE(near(p->drawn, p->getNodeToWorldTransform())) << "seed " << GetParam();
            ASSERT_TRUE(near(p->lastWorldTransform(), p->getNodeToWorldTransform())) << "seed " << GetParam();
        }
    }
};

TEST_P(WorldTransforms, AreRightAfterEveryKindOfChange) {
    renderer.attachToDirector();
    for (int i = 0; i < 30; ++i) {
        Probe* p = Probe::create();
        p->setContentSize(Size(8, 8));
        p->setPosition(float(i), float(-i));
        (all.empty() || pick(3) == 0 ? static_cast<Node*>(scene) : static_cast<Node*>(any()))->addChild(p);
        all.push_back(p);
    }
    for (int f = 0; f < 80; ++f) {
        const int changes = pick(4);
        for (int c = 0; c < changes; ++c) change();
        if (pick(30) == 0) director->setFrameSize(float(600 + pick(200)), float(1000 + pick(400)));
        frame();
        check();
        if (HasFatalFailure()) return;
    }
    renderer.detachFromDirector();
}

INSTANTIATE_TEST_SUITE_P(Seeds, WorldTransforms, ::testing::Range(1u, 61u));

// Two parents that changed as often as each other: a child moved from one to
// the other is placed by its new parent.
TEST_F(EngineTest, AChildMovedBetweenTwinParentsFollowsTheNewOne) {
    HeadlessRenderer renderer;
    renderer.attachToDirector();
    Node* a = addNode();
    Node* b = addNode();
    a->setPosition(10, 0);
    b->setPosition(500, 0);
    Probe* child = Probe::create();
    a->addChild(child);
    frame();
    EXPECT_EQ(child->drawn.apply(Vec2()), Vec2(10, 0));
    RefPtr<Node> keep(child);
    child->removeFromParent(false);
    b->addChild(child);
    frame();
    EXPECT_EQ(child->drawn.apply(Vec2()), Vec2(500, 0));
    renderer.detachFromDirector();
}

// Rotation and skews set and taken back in any order: each node is drawn as a
// node given only its non-zero ones from the start would be.
TEST_F(EngineTest, RotationAndSkewsTakenBackInAnyOrderLeaveTheOthersApplied) {
    HeadlessRenderer renderer;
    renderer.attachToDirector();
    auto place = [&](Probe* p) {
        p->setContentSize(Size(20, 10));
        p->setAnchorPoint(Vec2(0.25f, 0.5f));
        p->setPosition(40, 30);
        scene->addChild(p);
    };
    enum { Rotation, SkewX, SkewY };
    struct Step {
        int what;
        float degrees;
    };
    const Step steps[] = {{Rotation, 30}, {SkewX, 10}, {SkewY, 5},  {Rotation, 0}, {SkewX, 0}, {SkewY, 12},
                          {SkewY, 0},     {SkewX, -8}, {Rotation, 45}, {SkewX, 0}, {SkewY, 7}, {Rotation, 0},
                          {SkewY, 0}};
    Probe* moved = Probe::create();
    place(moved);
    float turn[3] = {0, 0, 0};
    for (const Step& s : steps) {
        turn[s.what] = s.degrees;
        s.what == Rotation ? moved->setRotation(s.degrees)
                           : s.what == SkewX ? moved->setSkewX(s.degrees) : moved->setSkewY(s.degrees);
        Probe* fresh = Probe::create();
        place(fresh);
        if (turn[Rotation] != 0) fresh->setRotation(turn[Rotation]);
        if (turn[SkewX] != 0) fresh->setSkewX(turn[SkewX]);
        if (turn[SkewY] != 0) fresh->setSkewY(turn[SkewY]);
        frame();
        EXPECT_TRUE(near(moved->drawn, fresh->drawn))
            << "after setting " << s.what << " to " << s.degrees << ": rotation " << turn[Rotation] << ", skew "
            << turn[SkewX] << ", " << turn[SkewY];
        EXPECT_TRUE(near(moved->getNodeToParentTransform(), fresh->getNodeToParentTransform()));
        fresh->removeFromParent();
    }
    renderer.detachFromDirector();
}

} // namespace
