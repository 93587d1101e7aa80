// A seeded storm of actions, callbacks and listeners that add, remove,
// stop and pause each other mid-frame. It checks the invariants that must
// hold whatever the interleaving (and, under sanitizers, memory safety).

#include "EngineFixture.h"

#include <random>

using namespace eng;
using enginetest::EngineTest;

namespace {

// Each seed gives one run. The lambdas in spawnNode lead into chaos, and chaos can call spawnNode
// again, so the storm feeds itself from inside the engine's own loops.
class Stress : public EngineTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // Seeded from the test parameter, so a failing seed replays the same choices.
    std::mt19937 rng{GetParam()};
    // Weak, so the test keeps no node alive. Entries are never erased: the size counts the nodes
    // ever spawned.
    std::vector<Weak<Node>> all;
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Tries up to 8 random entries and skips dead ones. It can return null while live nodes
    // remain, so callers must check.
    Node* randomLive() {
        for (int tries = 0; tries < 8 && !all.empty(); ++tries)
            if (Node* n = all[size_t(pick(int(all.size())))].get()) return n;
        return nullptr;
    }

    int chaosCalls = 0;
    // `pick(9)` gives 0 to 8, and 8 does nothing. Only case 4 is sure to hit the calling node; the
    // random picks may hit it too.
    void chaos(Node* self) {
        ++chaosCalls;
        switch (pick(9)) {
        case 0:
            if (Node* n = randomLive()) n->removeFromParent();
            break;
        case 1:
            if (Node* n = randomLive()) n->stopAllActions();
            break;
        case 2: spawnNode(randomLive()); break;
        case 3:
            if (Node* n = randomLive()) n->isPaused() ? n->resume() : n->pause();
            break;
        case 4: self->removeFromParent(); break;
        case 5:
            if (Node* n = randomLive()) n->unscheduleAllCallbacks();
            break;
        // Listeners may call chaos from here, so a dispatch can start inside another one.
        case 6: director->getEventDispatcher()->dispatchCustomEvent("storm"); break;
        case 7:
            if (Node* n = randomLive()) n->removeAllChildren();
            break;
        default: break;
        }
    }

    void spawnNode(Node* parent) {
        // A node already removed can stay alive until the drain. A child added to it would not
        // run, so the scene takes it instead.
        if (!parent || !parent->isRunning()) parent = scene;
        // Dead nodes count too: the 401st spawn is the last.
        if (all.size() > 400) return;
        Node* n = Node::create();
        parent->addChild(n, pick(5) - 2);
        all.emplace_back(n);
        float d = 0.01f * float(1 + pick(20));
        // Holds a raw pointer, so it relies on the engine dropping a node's actions before the
        // node dies.
        auto cf = [this, n] { chaos(n); };
        switch (pick(4)) {
        case 0:
            n->runAction(Sequence::create({DelayTime::create(d), CallFunc::create(cf), MoveBy::create(d, Vec2(1, 1)),
                                           CallFunc::create(cf)}));
            break;
        case 1:
            n->runAction(RepeatForever::create(Sequence::create({EaseSineIn::create(ScaleTo::create(d, 2)), CallFunc::create(cf)})));
            break;
        case 2:
            // The three repeats take 3d and the rotation 2d, so the last chaos call comes after
            // the rotation has ended.
            n->runAction(Spawn::create({Repeat::create(Sequence::create({DelayTime::create(d), CallFunc::create(cf)}), 3),
                                        RotateBy::create(d * 2, 90)}));
            break;
        default: n->runAction(Sequence::create({DelayTime::create(d), RemoveSelf::create()})); break;
        }
        if (pick(2)) n->schedule([this, n](float) { chaos(n); }, d, "chaos");
        if (pick(3) == 0) {
            auto* l = EventListenerCustom::create("storm", [this, n](void*) {
                if (pick(4) == 0) chaos(n);
            });
            director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        }
    }
};

TEST_P(Stress, NodesThatRemoveStopAndSpawnEachOtherMidFrame) {
    for (int i = 0; i < 100; ++i) spawnNode(scene);
    for (int f = 0; f < 600; ++f) {
        // 100 nodes plus ten every tenth frame reach the cap at frame 300; the later frames run
        // without new nodes.
        if (f % 10 == 0)
            for (int i = 0; i < 10; ++i) spawnNode(randomLive());
        frame();
    }
    EXPECT_GT(chaosCalls, 500); // the storm did happen
    // Nothing runs for a node outside the running scene.
    size_t actionsOfLive = 0;
    for (auto& w : all) {
        Node* n = w.get();
        if (!n) continue;
        EXPECT_TRUE(n->isRunning()) << "after the frame's drain only nodes in the scene are alive";
        actionsOfLive += n->getNumberOfRunningActions();
    }
    // A larger total would mean an action is still held for a node that is gone.
    EXPECT_EQ(director->getActionManager()->totalActions(), actionsOfLive);
    scene->removeAllChildren();
    frame();
    for (auto& w : all) EXPECT_FALSE(w) << "everything removed is gone after the frame";
    EXPECT_EQ(director->getActionManager()->totalActions(), 0u);
    EXPECT_EQ(director->getScheduler()->entryCount(), 0u);
    EXPECT_EQ(director->getEventDispatcher()->listenerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Stress, ::testing::Range(1u, 41u));

} // namespace
