// Action timing at frame boundaries (1/60 s frames), composition, easing
// and the stop/cleanup guarantees.

#include "EngineFixture.h"

#include <cmath>
#include <functional>

using namespace eng;
using enginetest::EngineTest;

namespace {

// Builds an action whose CallFuncs call `mark()`.
using Factory = std::function<Action*(std::function<void()> mark)>;

// Only the builder is stored, not a finished action, so each action is created inside the test
// body, after the fixture has been set up, and not while the parameter table is being registered.
struct TimingCase {
    const char* what;
    Factory make;
    int frames;
    std::vector<int> expected; // frames in which mark() ran, in order
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.what; }

CallFunc* call(const std::function<void()>& m) { return CallFunc::create(m); }

class ActionTiming : public EngineTest, public ::testing::WithParamInterface<TimingCase> {};

// The factory's mark() records now() by reference into a local vector, so the comparison checks
// the frame, the order and the number of the calls all at once.
TEST_P(ActionTiming, CallsLandOnTheExpectedFrames) {
    const TimingCase& c = GetParam();
    std::vector<int> got;
    Node* n = addNode();
    n->runAction(c.make([&] { got.push_back(now()); }));
    // Running past the last expected frame matters: a call that came late or came twice would
    // still land in the vector and fail the comparison.
    frames(c.frames);
    EXPECT_EQ(got, c.expected) << c.what;
}

// The expected frame is the elapsed duration times 60, because the first frame already advances an
// action by a full step: 0.05 s ends in frame 3 and 0.5 s in frame 30. Instant actions take no
// time and run in the frame in which they are reached.
INSTANTIATE_TEST_SUITE_P(
    Frames, ActionTiming,
    ::testing::Values(
        TimingCase{"CallFunc alone runs in the first frame",
                   [](auto m) { return call(m); }, 5, {1}},
        TimingCase{"Sequence(Delay 0.05, CallFunc) fires in frame 3",
                   [](auto m) { return Sequence::create({DelayTime::create(0.05f), call(m)}); }, 10, {3}},
        TimingCase{"Sequence(Delay 0.1, CallFunc) fires in frame 6",
                   [](auto m) { return Sequence::create({DelayTime::create(0.1f), call(m)}); }, 10, {6}},
        TimingCase{"Sequence(Delay 0.5, CallFunc) fires in frame 30",
                   [](auto m) { return Sequence::create({DelayTime::create(0.5f), call(m)}); }, 40, {30}},
        TimingCase{"a leading CallFunc runs in frame 1, the one after 0.1 s in frame 6",
                   [](auto m) { return Sequence::create({call(m), DelayTime::create(0.1f), call(m)}); }, 10, {1, 6}},
        TimingCase{"leftover time passes on: 0.025 + 0.025 ends in frame 3, not 4",
                   [](auto m) {
                       // 0.025 s is one and a half frames. The first delay ends in frame 2 (0.0333
                       // s) with 0.0083 s to spare, and with that credit the second one ends at
                       // 0.05 s, in frame 3. If each member started from zero at a frame boundary,
                       // the last call would come in frame 4.
                       return Sequence::create({DelayTime::create(0.025f), call(m), DelayTime::create(0.025f), call(m)});
                   },
                   10, {2, 3}},
        TimingCase{"two MoveBy of 0.05 then CallFunc: frame 6",
                   [](auto m) {
                       // The two moves take 0.05 + 0.05 = 0.1 s without a gap, which is 6 frames.
                       return Sequence::create({MoveBy::create(0.05f, Vec2(1, 0)), MoveBy::create(0.05f, Vec2(1, 0)), call(m)});
                   },
                   10, {6}},
        TimingCase{"Repeat(Sequence(Delay 0.1, CallFunc), 3): frames 6, 12, 18",
                   [](auto m) { return Repeat::create(Sequence::create({DelayTime::create(0.1f), call(m)}), 3); }, 30,
                   {6, 12, 18}},
        TimingCase{"Repeat(CallFunc, 3) runs three times in frame 1",
                   [](auto m) { return Repeat::create(call(m), 3); }, 5, {1, 1, 1}},
        TimingCase{"Sequence(Repeat(Delay 0.05, 2), CallFunc): frame 6",
                   [](auto m) { return Sequence::create({Repeat::create(DelayTime::create(0.05f), 2), call(m)}); }, 10,
                   {6}},
        TimingCase{"Spawn lasts as long as its longest member: frame 12",
                   [](auto m) {
                       // The delay is over after 3 frames, but the sequence may go on only when
                       // the 0.2 s move ends, after 12.
                       return Sequence::create({Spawn::create({DelayTime::create(0.05f), MoveBy::create(0.2f, Vec2(5, 5))}),
                                                call(m)});
                   },
                   20, {12}},
        TimingCase{"Spawn members end on their own: CallFunc inside a Spawn runs in frame 1",
                   [](auto m) { return Spawn::create({DelayTime::create(0.1f), call(m)}); }, 10, {1}},
        TimingCase{"RepeatForever(Sequence(Delay 0.25, CallFunc)): frames 15, 30, 45, 60",
                   [](auto m) { return RepeatForever::create(Sequence::create({DelayTime::create(0.25f), call(m)})); },
                   60, {15, 30, 45, 60}},
        TimingCase{"an eased interval keeps its duration: frame 6",
                   [](auto m) {
                       // The ease bends the progress handed to the move, not the clock, so 0.1 s
                       // is still 6 frames.
                       return Sequence::create({EaseBounceOut::create(MoveBy::create(0.1f, Vec2(10, 0))), call(m)});
                   },
                   10, {6}},
        TimingCase{"nested sequences: frames 3 and 6",
                   [](auto m) {
                       // The second inner sequence takes over in the frame in which the first one
                       // ends, so its delay covers frames 4 to 6.
                       return Sequence::create({Sequence::create({DelayTime::create(0.05f), call(m)}),
                                                Sequence::create({DelayTime::create(0.05f), call(m)})});
                   },
                   10, {3, 6}}), enginetest::ByWhat());

class Actions : public EngineTest {};

// Six values for 0.1 s mean one update per frame: no extra update with 0 at the start and no
// second one with 1 at the end.
TEST_F(Actions, IntervalEndsWithUpdateOne) {
    Node* n = addNode();
    std::vector<float> values;
    n->runAction(ActionTween::create(0.1f, 0, 1, [&](float v) { values.push_back(v); }));
    frames(10);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_NEAR(values[0], 1.0f / 6, 1e-5);
    // Compared exactly, since the last update has to be 1 itself and not a sum of six rounded
    // steps.
    EXPECT_EQ(values.back(), 1.0f);
    // A finished action is taken off its node without any call from the test.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// The end values are compared with EXPECT_EQ on purpose. Numbers like 0.1 and 0.3 have no exact
// float form, so adding up start and scaled difference could miss the target by a rounding step;
// the last update has to give the target itself.
TEST_F(Actions, AbsoluteActionsEndExactly) {
    Node* n = addNode();
    n->setPosition(0.1f, 0.7f);
    n->runAction(Spawn::create({MoveTo::create(0.3f, Vec2(0.3f, 123.4f)), ScaleTo::create(0.2f, 0.3f, 1.7f),
                                RotateTo::create(0.1f, 370.0f), FadeTo::create(0.1f, 7),
                                TintTo::create(0.1f, 1, 2, 3)}));
    // The longest member takes 0.3 s, or 18 frames, so everything has ended well before the
    // checks.
    frames(30);
    EXPECT_EQ(n->getPosition(), Vec2(0.3f, 123.4f));
    EXPECT_EQ(n->getScaleX(), 0.3f);
    EXPECT_EQ(n->getScaleY(), 1.7f);
    // 370 is the same direction as 10, yet the getter must return the 370 that was asked for: the
    // end angle is not folded into one turn.
    EXPECT_EQ(n->getRotation(), 370.0f);
    EXPECT_EQ(n->getOpacity(), 7);
    EXPECT_EQ(n->getColor(), Color3B(1, 2, 3));
}

// From 350 to 10 the plain difference is -340, but the short way is +20. Half of that after 3 of 6
// frames gives 360, a value the long way round would not reach.
TEST_F(Actions, RotateToTakesTheShortWay) {
    Node* n = addNode();
    n->setRotation(350);
    n->runAction(RotateTo::create(0.1f, 10));
    frames(3);
    EXPECT_NEAR(n->getRotation(), 360.0f, 1e-3); // half way: 350 -> 370
    frames(3);
    // The turn itself runs towards 370, but the final angle is the requested 10, again compared
    // exactly.
    EXPECT_EQ(n->getRotation(), 10.0f);
}

// Both moves run on one node at the same time, so each must add its own share to the current
// position. If each wrote its start position plus its own progress, the later one would wipe out
// the other's axis.
TEST_F(Actions, RelativeMovesAddUp) {
    Node* n = addNode();
    n->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    n->runAction(MoveBy::create(0.1f, Vec2(0, 20)));
    // Three of six frames are half of each move: 5 of 10 across and 10 of 20 up.
    frames(3);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 10, 1e-4);
    frames(5);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 20, 1e-4);
}

TEST_F(Actions, ReverseUndoes) {
    Node* n = addNode();
    n->setPosition(5, 5);
    auto* go = Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), ScaleBy::create(0.1f, 2),
                                 BezierBy::create(0.1f, BezierConfig{Vec2(0, 10), Vec2(10, 10), Vec2(10, 0)}),
                                 RotateBy::create(0.1f, 45)});
    // The reverse is taken before the forward sequence has run, so it has to be built from the
    // relative amounts alone, not from a recorded start state.
    auto* back = go->reverse();
    // This is an assert because a null member must not reach the sequence built next.
    ASSERT_NE(back, nullptr);
    n->runAction(Sequence::create({go, back}));
    // Four steps of 0.1 s out and four back make 0.8 s, or 48 frames, which leaves 12 to spare.
    frames(60);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 5, 1e-3);
    EXPECT_NEAR(n->getScale(), 1, 1e-5);
    EXPECT_NEAR(n->getRotation(), 0, 1e-3);
}

// One round takes 1/30 s, or 2 frames, so seven rounds are over after 14. The other 86 frames
// would expose an eighth round, both in the counter and in the position.
TEST_F(Actions, RepeatRunsExactlyNTimes) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(Sequence::create({MoveBy::create(1.0f / 30, Vec2(1, 0)), CallFunc::create([&] { ++calls; })}), 7));
    frames(100);
    EXPECT_EQ(calls, 7);
    EXPECT_NEAR(n->getPositionX(), 7, 1e-4);
}

// A step of 0.35 s holds three whole rounds of 0.1 s, and all three must run within that one step.
// The remaining 0.05 s counts towards the fourth round, which the next step of 0.05 s completes;
// if it were dropped, the count would stay at 3.
TEST_F(Actions, RepeatForeverSurvivesLongFrames) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    director->mainLoopStep(0.35f);
    EXPECT_EQ(calls, 3);
    director->mainLoopStep(0.05f);
    EXPECT_EQ(calls, 4);
}

// The 30 single frames cover exactly the 0.5 s of the action, so the last check looks at the node
// in the frame in which the blinking ends.
TEST_F(Actions, BlinkRestoresVisibility) {
    Node* n = addNode();
    int hidden = 0;
    n->runAction(Blink::create(0.5f, 5));
    for (int i = 0; i < 30; ++i) {
        frame();
        hidden += !n->isVisible();
    }
    // More than 5 hidden frames over 5 blinks; the bound is loose so that the test does not fix
    // the exact pattern within a blink.
    EXPECT_GT(hidden, 5);
    EXPECT_TRUE(n->isVisible());
}

TEST_F(Actions, ShowHidePlaceAndJump) {
    Node* n = addNode();
    // Both members are instant, so a single frame is enough for the sequence to run them one after
    // the other.
    n->runAction(Sequence::create({Hide::create(), Place::create(Vec2(3, 4))}));
    frame();
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));
    // Show takes no time, so the jump gets the whole first frame. Its 0.2 s are 12 frames, or 6
    // for each of the two jumps.
    n->runAction(Sequence::create({Show::create(), JumpBy::create(0.2f, Vec2(10, 0), 50, 2)}));
    frames(3); // a quarter of the way: top of the first jump
    EXPECT_TRUE(n->isVisible());
    EXPECT_NEAR(n->getPositionY(), 4 + 50, 1e-3);
    frames(20);
    // The start is x = 3 from Place, so the relative jump ends at 13, with the height back at 4.
    EXPECT_NEAR(n->getPositionX(), 13, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 4, 1e-4);
}

// --- easing curves ---------------------------------------------------------------

struct EaseCase {
    // Names the case in printed parameters and in failure messages.
    const char* what;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    // The curve's value at progress 0.5, which the test reads from the 30th of 60 updates.
    float atHalf;
};
void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.what; }

class Easing : public EngineTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(Easing, CurveValuesAndExactEnds) {
    const EaseCase& c = GetParam();
    Node* n = addNode();
    std::vector<float> v;
    n->runAction(c.wrap(ActionTween::create(1.0f, 0, 1, [&](float x) { v.push_back(x); })));
    // The tween lasts 60 frames; ten more prove that no update follows the last one.
    frames(70);
    ASSERT_EQ(v.size(), 60u) << c.what;
    // Index 29 is the 30th update, at progress 30/60 = 0.5.
    EXPECT_NEAR(v[29], c.atHalf, 2e-4) << c.what;
    // The end must be exactly 1 for each curve. A formula such as 1 - 2^(-10t) gives only about
    // 0.999 at t = 1, so the end cannot be left to it.
    EXPECT_EQ(v.back(), 1.0f) << c.what;
}

const float kPiF = 3.14159265f;

INSTANTIATE_TEST_SUITE_P(
    Curves, Easing,
    ::testing::Values(
        EaseCase{"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }, 1 - std::cos(kPiF / 4)},
        EaseCase{"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }, std::sin(kPiF / 4)},
        EaseCase{"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.5f},
        EaseCase{"cubic in", [](ActionInterval* a) { return EaseCubicIn::create(a); }, 0.125f},
        EaseCase{"cubic out", [](ActionInterval* a) { return EaseCubicOut::create(a); }, 0.875f},
        EaseCase{"cubic in-out", [](ActionInterval* a) { return EaseCubicInOut::create(a); }, 0.5f},
        EaseCase{"exponential in", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, 1.0f / 32},
        EaseCase{"exponential out", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, 1 - 1.0f / 32},
        EaseCase{"exponential in-out", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, 0.5f},
        EaseCase{"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }, 1.0876975f},
        EaseCase{"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.765625f},
        EaseCase{"elastic out", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 1.015625f},
        EaseCase{"rate in 3", [](ActionInterval* a) { return EaseIn::create(a, 3); }, 0.125f},
        EaseCase{"rate out 3", [](ActionInterval* a) { return EaseOut::create(a, 3); }, 0.875f},
        EaseCase{"rate in-out 3", [](ActionInterval* a) { return EaseInOut::create(a, 3); }, 0.5f}), enginetest::ByWhat());

TEST_F(Actions, ReversedEaseMirrorsTheCurve) {
    // EaseBackOut(MoveBy +100).reverse() is MoveBy -100 on the mirrored
    // curve g(t) = 1 - backOut(1 - t): at half time g = 1 - backOut(0.5) < 0,
    // so the node first swings the other way.
    Node* n = addNode();
    auto* fwd = EaseBackOut::create(MoveBy::create(1.0f, Vec2(100, 0)));
    // The cast narrows the type returned by reverse(); the check after it catches a null as well
    // as a wrong type.
    auto* back = dynamic_cast<ActionInterval*>(fwd->reverse());
    ASSERT_NE(back, nullptr);
    n->runAction(back);
    frames(30);
    // This comes to about +8.77, on the positive side although the move ends at -100.
    EXPECT_NEAR(n->getPositionX(), -100 * (1 - 1.0876975f), 2e-2);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), -100, 1e-3);
    // Mirroring turns the sine-in curve into 1 - (1 - cos(pi/2 * (1 - t))) = sin(pi/2 * t), which
    // is sine out, so the reverse has to be of that class.
    auto* sine = dynamic_cast<EaseSineOut*>(EaseSineIn::create(MoveBy::create(1, Vec2(1, 0)))->reverse());
    EXPECT_NE(sine, nullptr);
}

// --- stop / cleanup guarantees ------------------------------------------------------------

TEST_F(Actions, ActionOfARemovedNodeNeverRuns) {
    Node* n = addNode();
    bool called = false;
    n->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { called = true; })}));
    // One frame gets the action started, so the removal hits it in mid-delay, two frames before
    // its call is due.
    frame();
    n->removeFromParent();
    frames(10);
    EXPECT_FALSE(called);
    // The action has to be gone from the manager as well, not merely skipped while its node is
    // away.
    EXPECT_EQ(director->getActionManager()->totalActions(), 0u);
}

TEST_F(Actions, RemovedByAnotherActionInTheSameFrame) {
    Node* a = addNode();
    Node* b = addNode();
    bool bCalled = false;
    // Both calls are due in frame 3 and this action is started first, so it removes b before b's
    // own action gets its turn in that tick. The tick must notice that and leave b's action alone.
    a->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { b->removeFromParent(); })}));
    b->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { bCalled = true; })}));
    frames(10);
    EXPECT_FALSE(bCalled);
}

TEST_F(Actions, StoppedByAnotherActionInTheSameFrame) {
    Node* a = addNode();
    bool called = false;
    // Created first because the stopping action needs the pointer, but started second, so that the
    // stopper is stepped before it in frame 3.
    Action* victim = Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { called = true; })});
    a->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&, victim] { a->stopAction(victim); })}));
    a->runAction(victim);
    frames(10);
    EXPECT_FALSE(called);
}

TEST_F(Actions, SequenceStopsAfterRemovingItsOwnNode) {
    Node* n = addNode();
    bool after = false;
    // The first member ends the very sequence that is running it. The sequence must outlive that
    // call and then not go on to its next member.
    n->runAction(Sequence::create({RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    frames(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(Actions, CallbackRemovingItsNodeAndSiblings) {
    Node* a = addNode();
    Node* b = addNode();
    int after = 0;
    // The callback takes away both nodes while the tick is under way, its own included. Two calls
    // would still be due in this frame, a's second member and b's action, and the counter covers
    // both.
    a->runAction(Sequence::create({CallFunc::create([&] {
                                       b->removeFromParent();
                                       a->removeFromParent();
                                   }),
                                   CallFunc::create([&] { ++after; })}));
    b->runAction(CallFunc::create([&] { ++after; }));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// An action added in the middle of the tick waits for the next one, whether its node is the one
// being stepped or another. Otherwise the new calls could run in frame 1 too, and a callback that
// starts a further instant action each time could keep a tick from ending.
TEST_F(Actions, ActionsAddedDuringTheTickStartNextFrame) {
    Node* a = addNode();
    Node* b = addNode();
    std::vector<int> got;
    a->runAction(CallFunc::create([&] {
        got.push_back(now());
        b->runAction(CallFunc::create([&] { got.push_back(now()); }));
        a->runAction(CallFunc::create([&] { got.push_back(now()); }));
    }));
    frames(3);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 2}));
}

TEST_F(Actions, OnlyRunningUnpausedNodesAdvance) {
    Node* loose = Node::create();
    // The node has no parent for ten frames, so this reference is what keeps it from being deleted
    // when the autorelease pool drains.
    RefPtr<Node> keep(loose);
    int calls = 0;
    loose->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++calls; })}));
    frames(10);
    EXPECT_EQ(calls, 0); // not in the running scene
    scene->addChild(loose);
    // Two of the three frames the delay needs; the pause then has to hold that state for the five
    // frames that follow.
    frames(2);
    loose->pause();
    frames(5);
    EXPECT_EQ(calls, 0);
    loose->resume();
    frame();
    EXPECT_EQ(calls, 1); // resumed where it stopped: frame 3 of its own time
}

// No frame runs in this test: starting, finding and stopping actions must show up in the queries
// at once.
TEST_F(Actions, StopByTagAndQueries) {
    Node* n = addNode();
    auto* a = MoveBy::create(1, Vec2(1, 1));
    a->setTag(7);
    n->runAction(a);
    n->runAction(DelayTime::create(1));
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(n->getActionByTag(7), a);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, InvalidCompositesAreNull) {
    // The typed empty vector leaves no doubt about which argument is meant, where a bare {} could
    // be read in more than one way.
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    // Zero rounds count as invalid, so the result is null and not an action that ends at once.
    EXPECT_EQ(Repeat::create(DelayTime::create(1), 0), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(Actions, CloneRunsIndependently) {
    Node* a = addNode();
    Node* b = addNode();
    auto* m = MoveBy::create(0.1f, Vec2(10, 0));
    a->runAction(m);
    // The clone is taken from an action that already has a target. It must keep its own target and
    // progress, or both moves would end up on one node.
    b->runAction(m->clone());
    frames(6);
    EXPECT_NEAR(a->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(b->getPositionX(), 10, 1e-4);
}

} // namespace

namespace {

class EasedComposites : public EngineTest {};

// An ease drives the sequence by progress, not by time steps, and back out runs above 1 and then
// returns. The callback in the middle must still run once, and both moves must end where they
// would without the ease.
TEST_F(EasedComposites, EasedSequenceRunsEveryMemberOnce) {
    for (int overshoot = 0; overshoot < 2; ++overshoot) {
        Node* n = addNode();
        int calls = 0;
        auto* seq = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { ++calls; }),
                                      MoveBy::create(0.5f, Vec2(0, 10))});
        // The two ease classes are different pointer types, so one branch is cast to the common
        // base for the conditional to compile.
        n->runAction(overshoot ? static_cast<Action*>(EaseBackOut::create(seq)) : EaseSineInOut::create(seq));
        frames(29);
        // After 29 of 60 frames sine in-out is at about 0.47, short of the callback at 0.5, while
        // back out is already at about 1.08.
        EXPECT_EQ(calls, overshoot ? 1 : 0); // back-out passes the middle before half time
        frames(41);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
        EXPECT_NEAR(n->getPositionY(), 10, 1e-3);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

// The cubic curve must still bring the shorter spawn member to its end. The exponential one rushes
// through the repeat, passing 0.25 in frame 3 and 0.5 in frame 6, and may neither skip nor double
// the call at the end of a round.
TEST_F(EasedComposites, EasedSpawnAndRepeat) {
    Node* n = addNode();
    n->runAction(EaseCubicIn::create(Spawn::create({MoveBy::create(1, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10))})));
    Node* m = addNode();
    int calls = 0;
    m->runAction(EaseExponentialOut::create(
        Repeat::create(Sequence::create({MoveBy::create(0.25f, Vec2(1, 0)), CallFunc::create([&] { ++calls; })}), 4)));
    frames(70);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 10, 1e-3);
    EXPECT_NEAR(m->getPositionX(), 4, 1e-3);
    EXPECT_EQ(calls, 4);
}

} // namespace

namespace {

class ActionStart : public EngineTest {};

// Scheduled callbacks come before the action tick of a frame, so actions started there get their
// first step in the same frame, unlike those started during the tick. The callback fires in frame
// 3; the instant call follows in that frame, and the 0.05 s delay uses frames 3, 4 and 5.
TEST_F(ActionStart, RunFromACallbackStepsInThatFramesActionTick) {
    Node* n = addNode();
    std::vector<int> got;
    n->scheduleOnce(
        [&](float) {
            got.push_back(now());
            n->runAction(CallFunc::create([&] { got.push_back(now()); }));
            n->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { got.push_back(now()); })}));
        },
        0.05f, "later");
    frames(10);
    EXPECT_EQ(got, (std::vector<int>{3, 3, 5}));
}

} // namespace
