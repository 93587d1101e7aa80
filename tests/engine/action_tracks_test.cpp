// Compiled tracks against the object path: the same seeded scenarios (action
// trees of every shape, callbacks that stop, move, remove, pause and start
// things mid-frame, actions stopped directly, long and empty frames) run once
// with compiled tracks and once without, and every frame's node state and
// every value the callbacks read must be identical to the bit. So must what
// every action object shows (target, original target, done, elapsed time)
// wherever a caller can ask: in callbacks, in the node setters the actions
// call, between frames, after its node left or lost its actions, and after
// the action manager is gone (a track holds that state in its record while
// it runs and writes it back when it stops).

#include "EngineFixture.h"

#include "engine/actions/ActionStore.h"

#include <cmath>
#include <random>

using namespace eng;

namespace {

constexpr int kNodes = 10;
const float kDurations[] = {0.0f, 0.01f, 1.0f / 60.0f, 0.05f, 0.1f, 0.25f, 0.4f};

// An action tree as data, so that both runs build the same one.
struct ActionShape {
    enum Kind {
        Delay, MoveBy, MoveTo, ScaleTo, ScaleBy, RotateTo, RotateBy, FadeTo, FadeIn, FadeOut, // leaves
        Call, Eased, Spawned, Blinking,                                                      // run as objects
        Seq, Forever, Repeated,
    } kind = Delay;
    float d = 0, a = 0, b = 0;
    int op = 0, target = 0, extra = 0; // Call
    std::vector<ActionShape> kids;
};

struct Plan {
    std::vector<std::vector<ActionShape>> perNode; // actions run at the start
    std::vector<ActionShape> extras;               // actions callbacks start
    std::vector<float> frames;              // frame deltas
};

class Run;

// A node whose setters (the ones actions call) report to the run.
class Observed : public Node {
public:
    static Observed* create(Run* run, int index) {
        auto* n = new Observed(run, index);
        n->autorelease();
        return n;
    }
    void setPosition(const Vec2& p) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setRotation(float degrees) override;
    void setOpacity(uint8_t o) override;
    Run* run;

private:
    Observed(Run* r, int index) : run(r), index_(index) {}
    void observe();
    int index_;
};

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    Plan plan() {
        Plan p;
        for (int i = 0; i < 6; ++i) p.extras.push_back(root());
        p.perNode.resize(kNodes);
        for (auto& list : p.perNode) {
            const int n = 1 + pick(3);
            for (int k = 0; k < n; ++k) list.push_back(root());
        }
        for (int f = 0; f < 70; ++f) {
            const int r = pick(20);
            p.frames.push_back(r == 0 ? 0.5f : r == 1 ? 0.0f : r == 2 ? 0.1f : 1.0f / 60.0f);
        }
        return p;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float duration() { return kDurations[pick(7)]; }
    float value() { return float(pick(41) - 20) * 0.75f; }

    ActionShape leaf() {
        ActionShape s;
        s.kind = ActionShape::Kind(pick(10));
        s.d = duration();
        s.a = value();
        s.b = value();
        if (s.kind == ActionShape::ScaleTo || s.kind == ActionShape::ScaleBy) {
            s.a = 0.5f + float(pick(5)) * 0.25f;
            s.b = 0.5f + float(pick(5)) * 0.25f;
        }
        if (s.kind == ActionShape::FadeTo) s.a = float(pick(256));
        return s;
    }

    ActionShape member() {
        const int r = pick(12);
        if (r < 7) return leaf();
        ActionShape s;
        s.d = duration();
        s.a = value();
        if (r < 10) {
            s.kind = ActionShape::Call;
            s.op = pick(11);
            s.target = pick(kNodes);
            s.extra = pick(6);
        } else if (r == 10) {
            s.kind = pick(3) == 0 ? ActionShape::Blinking : pick(2) ? ActionShape::Eased : ActionShape::Spawned;
        } else {
            s.kind = ActionShape::Seq; // a nested sequence: the whole tree runs as objects
            s.kids = {leaf(), leaf()};
        }
        return s;
    }

    ActionShape sequence(int maxMembers) {
        ActionShape s;
        s.kind = ActionShape::Seq;
        const int n = 1 + pick(maxMembers);
        for (int i = 0; i < n; ++i) s.kids.push_back(member());
        return s;
    }

    ActionShape root() {
        const int r = pick(10);
        ActionShape s;
        if (r < 4) {
            s.kind = ActionShape::Forever;
            s.kids.push_back(pick(4) ? sequence(5) : leaf());
            // A forever of nothing but instants would spin: give it time.
            if (s.kids[0].kind == ActionShape::Seq) {
                ActionShape pause;
                pause.d = 1.0f / 60.0f;
                s.kids[0].kids.push_back(pause);
            }
        } else if (r < 8) {
            s = sequence(8); // more than a track holds, sometimes
        } else if (r < 9) {
            s = leaf();
        } else {
            s.kind = ActionShape::Repeated;
            s.op = 1 + pick(3);
            s.kids.push_back(sequence(3));
        }
        return s;
    }

    std::mt19937 rng_;
};

// One run of a plan in the running director, recording everything.
class Run {
public:
    Run(const Plan& plan, Scene* scene) : plan_(plan), scene_(scene) {
        for (int i = 0; i < kNodes; ++i) {
            RefPtr<Node> n(Observed::create(nullptr, i));
            n->setPosition(float(i) * 3, float(i) * -2);
            scene->addChild(n.get());
            nodes_.push_back(n);
        }
        for (auto& n : nodes_) static_cast<Observed*>(n.get())->run = this;
        for (int i = 0; i < kNodes; ++i)
            for (const ActionShape& s : plan_.perNode[size_t(i)]) {
                Action* a = make(s, i);
                if (!held_[i]) held_[i] = a;
                nodes_[size_t(i)]->runAction(a);
            }
    }
    ~Run() {
        for (auto& n : nodes_) static_cast<Observed*>(n.get())->run = nullptr;
    }

    // What every action made for node `owner` shows now (with the values the
    // node's own state gives, as a caller in a setter sees it).
    void show(int owner) {
        const Node* n = nodes_[size_t(owner)].get();
        out_.insert(out_.end(), {-3.0, double(owner), n->getPositionX(), n->getPositionY(), n->getScaleX(),
                                 n->getScaleY(), n->getRotation(), double(n->getOpacity())});
        for (const RefPtr<Action>& a : watched_[owner]) {
            out_.push_back(indexOf(a->getTarget()));
            out_.push_back(indexOf(a->getOriginalTarget()));
            out_.push_back(a->isDone());
            if (auto* i = dynamic_cast<ActionInterval*>(a.get())) out_.push_back(i->getElapsed());
        }
    }
    void showAll() {
        for (int i = 0; i < kNodes; ++i) show(i);
    }
    // Recorded so far (what showAll adds after the manager is gone, too).
    const std::vector<double>& recorded() const { return out_; }

    std::vector<double> trace() {
        Director* d = Director::instance();
        for (float dt : plan_.frames) {
            d->mainLoopStep(dt);
            for (auto& n : nodes_) {
                const Vec2& p = n->getPosition();
                out_.insert(out_.end(), {p.x, p.y, n->getScaleX(), n->getScaleY(), n->getRotation(),
                                         double(n->getOpacity()), double(n->isVisible()),
                                         double(n->getNumberOfRunningActions())});
            }
            out_.push_back(double(d->getActionManager()->totalActions()));
            showAll();
            out_.push_back(-1); // end of frame
        }
        return out_;
    }

private:
    // (Not -1, which marks a frame's end.)
    double indexOf(const Node* n) const {
        if (!n) return -5;
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].get() == n) return double(i);
        return -6;
    }

    Action* make(const ActionShape& s, int owner) {
        Action* a = makeTree(s, owner);
        if (a && watched_[owner].size() < kWatched) watched_[owner].emplace_back(a);
        return a;
    }

    Action* makeTree(const ActionShape& s, int owner) {
        switch (s.kind) {
        case ActionShape::Delay: return DelayTime::create(s.d);
        case ActionShape::MoveBy: return eng::MoveBy::create(s.d, Vec2(s.a, s.b));
        case ActionShape::MoveTo: return eng::MoveTo::create(s.d, Vec2(s.a, s.b));
        case ActionShape::ScaleTo: return eng::ScaleTo::create(s.d, s.a, s.b);
        case ActionShape::ScaleBy: return eng::ScaleBy::create(s.d, s.a, s.b);
        case ActionShape::RotateTo: return eng::RotateTo::create(s.d, s.a * 40);
        case ActionShape::RotateBy: return eng::RotateBy::create(s.d, s.a * 10);
        case ActionShape::FadeTo: return eng::FadeTo::create(s.d, uint8_t(s.a));
        case ActionShape::FadeIn: return eng::FadeIn::create(s.d);
        case ActionShape::FadeOut: return eng::FadeOut::create(s.d);
        case ActionShape::Eased: return EaseSineOut::create(eng::MoveBy::create(s.d, Vec2(s.a, 1)));
        case ActionShape::Spawned:
            return Spawn::create({eng::MoveBy::create(s.d, Vec2(1, s.a)), eng::FadeTo::create(s.d * 2, 90)});
        case ActionShape::Blinking: return Blink::create(s.d, 2);
        case ActionShape::Call: return CallFunc::create([this, s, owner] { call(s, owner); });
        case ActionShape::Seq: {
            std::vector<FiniteTimeAction*> kids;
            for (const ActionShape& k : s.kids) {
                Action* a = make(k, owner);
                kids.push_back(static_cast<FiniteTimeAction*>(a));
                if (!member_[owner] && k.kind <= ActionShape::FadeOut) member_[owner] = a;
            }
            return Sequence::create(kids);
        }
        case ActionShape::Forever:
            return RepeatForever::create(static_cast<ActionInterval*>(make(s.kids[0], owner)));
        case ActionShape::Repeated:
            return Repeat::create(static_cast<FiniteTimeAction*>(make(s.kids[0], owner)), unsigned(s.op));
        }
        return nullptr;
    }

    // What a callback does, decided by the plan.
    void call(const ActionShape& s, int owner) {
        Node* t = nodes_[size_t(s.target)].get();
        out_.push_back(1000 + s.op);
        out_.push_back(owner);
        switch (s.op) {
        case 0: break;
        case 1: t->stopAllActions(); break;
        case 2:
            if (held_[s.target]) t->stopAction(held_[s.target].get());
            break;
        case 3: t->setPosition(t->getPosition() + Vec2(5, -3)); break;
        case 4: t->removeFromParent(); break;
        case 5: t->isPaused() ? t->resume() : t->pause(); break;
        case 6: // bounded: callbacks starting actions that start more would grow without end
            if (started_ < kMaxStarted) {
                ++started_;
                t->runAction(make(plan_.extras[size_t(s.extra)], s.target));
            }
            break;
        case 7: // a member stopped directly: it acts no more, its sequence goes on
            if (member_[s.target] && member_[s.target]->getTarget()) member_[s.target]->stop();
            break;
        case 8: // a root stopped directly: nothing of it runs again
            if (held_[s.target] && held_[s.target]->getTarget()) held_[s.target]->stop();
            break;
        case 9: // the node leaves without cleanup (its actions pause) or comes back
            if (t->getParent()) t->removeFromParent(false);
            else scene_->addChild(t);
            break;
        default: break;
        }
        // What the API shows of the held actions, whatever the op.
        for (Action* a : {held_[s.target].get(), member_[s.target].get()}) {
            if (!a) {
                out_.push_back(-2);
                continue;
            }
            out_.push_back(a->getTarget() != nullptr);
            out_.push_back(a->getOriginalTarget() != nullptr);
            out_.push_back(a->isDone());
            if (auto* i = dynamic_cast<ActionInterval*>(a)) out_.push_back(i->getElapsed());
        }
        show(owner);
        if (s.target != owner) show(s.target);
    }

    const Plan& plan_;
    Scene* scene_;
    std::vector<RefPtr<Node>> nodes_;
    RefPtr<Action> held_[kNodes];   // each node's first action
    RefPtr<Action> member_[kNodes]; // a leaf inside one of its sequences
    std::vector<double> out_;
    static constexpr int kMaxStarted = 2000;
    int started_ = 0;
    // Every action made for a node (members too; the first ones, bounded by
    // the cost of showing them everywhere), kept alive past its run.
    static constexpr size_t kWatched = 24;
    std::vector<RefPtr<Action>> watched_[kNodes];
};

void Observed::observe() {
    if (run) run->show(index_);
}
void Observed::setPosition(const Vec2& p) {
    Node::setPosition(p);
    observe();
}
void Observed::setScaleX(float s) {
    Node::setScaleX(s);
    observe();
}
void Observed::setScaleY(float s) {
    Node::setScaleY(s);
    observe();
}
void Observed::setRotation(float degrees) {
    Node::setRotation(degrees);
    observe();
}
void Observed::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    observe();
}

std::vector<double> runPlan(const Plan& plan, bool compiled, size_t* compiledAtStart) {
    Director* d = Director::instance();
    d->getActionManager()->setCompiledTracksEnabled(compiled);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Run run(plan, scene);
    *compiledAtStart = d->getActionManager()->compiledActions();
    run.trace();
    // The manager stops what still runs (tracks write their objects back).
    Director::release();
    MainThreadQueue::instance().clear();
    run.showAll();
    return run.recorded();
}

class CompiledTracks : public ::testing::TestWithParam<unsigned> {};

TEST_P(CompiledTracks, GiveTheObjectPathsResultsFrameByFrame) {
    const Plan plan = Generator(GetParam()).plan();
    size_t none = 0, some = 0;
    const std::vector<double> objects = runPlan(plan, false, &none);
    const std::vector<double> tracks = runPlan(plan, true, &some);
    EXPECT_EQ(none, 0u);
    EXPECT_GT(some, 0u) << "the plan has shapes that compile";
    ASSERT_EQ(objects.size(), tracks.size());
    size_t frame = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] == -1) ++frame;
        const bool same = objects[i] == tracks[i] || (std::isnan(objects[i]) && std::isnan(tracks[i]));
        ASSERT_TRUE(same) << "first difference at value " << i << " (" << objects[i] << " against " << tracks[i]
                          << "), frame " << frame + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CompiledTracks, ::testing::Range(1u, 301u));

// A scene of thousands of animated nodes (records and objects well past the
// caches): compiled and not, the same node states and member states every
// frame while nodes leave, stop and get new actions between frames.
std::vector<double> runMany(bool compiled) {
    Director* d = Director::instance();
    d->getActionManager()->setCompiledTracksEnabled(compiled);
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<double> out;
    {
        constexpr int kMany = 5000;
        std::vector<RefPtr<Node>> nodes;
        std::vector<RefPtr<Action>> firsts;
        for (int i = 0; i < kMany; ++i) {
            Node* n = Node::create();
            scene->addChild(n);
            nodes.emplace_back(n);
            const float t = 0.05f + 0.01f * float(i % 13);
            auto* first = eng::MoveBy::create(t, Vec2(3, float(i % 5)));
            firsts.emplace_back(first);
            n->runAction(RepeatForever::create(Sequence::create(
                {first, eng::ScaleTo::create(t * 0.5f, 1.5f), DelayTime::create(t), eng::RotateBy::create(t, 30)})));
        }
        std::mt19937 rng(7);
        for (int f = 0; f < 40; ++f) {
            for (int k = 0; k < 20; ++k) {
                Node* n = nodes[size_t(rng() % kMany)].get();
                switch (rng() % 3) {
                case 0: n->stopAllActions(); break;
                case 1: n->removeFromParent(); break;
                default: n->runAction(eng::FadeTo::create(0.1f, uint8_t(rng() % 255))); break;
                }
            }
            d->stepFrames(1);
            for (size_t i = 0; i < nodes.size(); i += 7) {
                const Node* n = nodes[i].get();
                out.insert(out.end(), {n->getPositionX(), n->getPositionY(), n->getScaleX(), n->getRotation(),
                                       double(n->getOpacity())});
                const auto* first = static_cast<ActionInterval*>(firsts[i].get());
                out.insert(out.end(), {double(first->getTarget() != nullptr), double(first->isDone()), first->getElapsed()});
            }
        }
    }
    Director::release();
    MainThreadQueue::instance().clear();
    return out;
}

TEST(CompiledTracksApi, GiveTheObjectPathsResultsWithThousandsOfNodes) {
    const std::vector<double> objects = runMany(false);
    const std::vector<double> tracks = runMany(true);
    ASSERT_EQ(objects.size(), tracks.size());
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(objects[i], tracks[i]) << "first difference at value " << i;
    // Something moved and turned (values 0 and 3 of each sampled node).
    size_t moved = 0, turned = 0;
    for (size_t i = 0; i + 8 <= tracks.size(); i += 8) {
        moved += tracks[i] != 0;
        turned += tracks[i + 3] != 0;
    }
    EXPECT_GT(moved, tracks.size() / 8 / 2);
    EXPECT_GT(turned, 0u);
}

// The shapes the tracks take run compiled (the differential test above would
// pass trivially if nothing compiled); getElapsed answers mid-run.
TEST(CompiledTracksApi, ShowElapsedTargetAndDoneAsObjectsDo) {
    Director* d = Director::instance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    auto* move = eng::MoveBy::create(0.1f, Vec2(6, 0));
    auto* seq = Sequence::create({DelayTime::create(0.05f), move});
    RefPtr<Action> keep(seq);
    n->runAction(seq);
    EXPECT_EQ(d->getActionManager()->compiledActions(), 1u);
    d->stepFrames(4); // 4/60: the delay is over, the move has run 1/60
    EXPECT_NEAR(seq->getElapsed(), 4.0 / 60, 1e-6);
    EXPECT_NEAR(move->getElapsed(), 1.0 / 60, 1e-6);
    EXPECT_EQ(move->getTarget(), n);
    EXPECT_FALSE(seq->isDone());
    EXPECT_NEAR(n->getPositionX(), 1.0f, 1e-4f);
    d->stepFrames(6);
    EXPECT_TRUE(seq->isDone());
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(seq->getTarget(), nullptr);
    EXPECT_EQ(n->getPositionX(), 6.0f);
    EXPECT_EQ(d->getActionManager()->totalActions(), 0u);
    Director::release();
}

// A track holds one run state per leaf object: a sequence that runs the same
// leaf object twice runs as objects, with the objects' results.
TEST(CompiledTracksApi, RunASequenceWithALeafObjectTwiceAsObjects) {
    Director* d = Director::instance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    auto* move = eng::MoveBy::create(0.05f, Vec2(4, 0));
    auto* delay = DelayTime::create(0.05f);
    n->runAction(Sequence::create({move, delay, move}));
    n->runAction(Sequence::create({eng::ScaleTo::create(0.05f, 2.0f), delay->clone()}));
    EXPECT_EQ(d->getActionManager()->compiledActions(), 1u); // the second one
    d->stepFrames(3);
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_TRUE(move->isDone());
    d->stepFrames(3);
    EXPECT_EQ(move->getTarget(), n);
    d->stepFrames(4);
    EXPECT_FLOAT_EQ(n->getPositionX(), 8.0f);
    EXPECT_EQ(d->getActionManager()->totalActions(), 0u);
    Director::release();
}

// Tracks share their members' parameters only when every bit is the same,
// and a set lives while a track uses it.
TEST(CompiledTracksApi, ShareMemberParametersOnlyWhenEqualToTheBit) {
    using actionstore::Kind;
    using actionstore::Leaf;
    actionstore::LeafSets sets;
    const Leaf base[] = {{0.25f, Kind::MoveBy, 20, 0}, {0.25f, Kind::ScaleTo, 1.5f, 1.5f}};
    const Leaf* a = sets.acquire(base, 2);
    EXPECT_NE(a, base);
    EXPECT_EQ(a[1].p0, 1.5f);
    EXPECT_EQ(sets.acquire(base, 2), a);

    struct Case {
        const char* what;
        Leaf second;
        int count;
    };
    const Case differ[] = {
        {"one member fewer", base[1], 1},
        {"another duration", {0.26f, Kind::ScaleTo, 1.5f, 1.5f}, 2},
        {"another kind", {0.25f, Kind::ScaleBy, 1.5f, 1.5f}, 2},
        {"another value", {0.25f, Kind::ScaleTo, 1.5f, 1.25f}, 2},
        {"-0 for +0", {0.25f, Kind::ScaleTo, 1.5f, 1.5f}, 2},
    };
    for (const Case& c : differ) {
        Leaf leaves[] = {base[0], c.second};
        if (std::string(c.what) == "-0 for +0") leaves[0].p1 = -0.0f;
        const Leaf* o = sets.acquire(leaves, c.count);
        EXPECT_NE(o, a) << c.what;
        sets.release(o, c.count);
    }
    EXPECT_EQ(sets.size(), 1u);
    sets.release(a, 2);
    EXPECT_EQ(sets.size(), 1u); // still used once
    sets.release(a, 2);
    EXPECT_EQ(sets.size(), 0u);
}

} // namespace
