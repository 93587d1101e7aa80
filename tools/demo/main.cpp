// engine_demo: the headless engine core at work. A scene whose nodes run
// sequences, spawns, eased moves, repeats and scheduled callbacks for N
// simulated seconds (first argument, default 5), printing each event with
// its simulated timestamp and frame number.

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Node.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace eng;

namespace {

// fmt must hold exactly one %s. The text goes in as its argument, so percent signs inside the text
// print as they are.
void say(const char* fmt, const std::string& what) {
    Director* d = Director::instance();
    std::printf("[t=%6.3fs frame %4llu] ", d->totalTime(), static_cast<unsigned long long>(d->frameCount()));
    std::printf(fmt, what.c_str());
    std::printf("\n");
}

std::string pos(const Node* n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s at (%.1f, %.1f) scale %.2f rot %.1f opacity %u", n->getName().c_str(),
                  n->getPositionX(), n->getPositionY(), n->getScaleX(), n->getRotation(),
                  unsigned(n->getOpacity()));
    return buf;
}

// The anchor is the middle of the 40x40 box, so p places its centre: the block at x = -50 reaches
// only to x = -30 and starts off screen.
Node* makeNode(Node* parent, const std::string& name, Vec2 p) {
    Node* n = Node::create();
    n->setName(name);
    n->setContentSize(Size(40, 40));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(p);
    parent->addChild(n);
    return n;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    // Text that is not a number reads as 0 and falls back to 5 s; the negated test also catches
    // NaN, which "<= 0" would let through.
    if (!(seconds > 0)) seconds = 5.0;

    Director* d = Director::instance();
    d->setFrameSize(1080, 1920);
    // 1080x1920 and 720x1280 are both 9:16, so fixing the width scales by 1.5 and keeps the full
    // design height of 1280.
    d->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
    std::printf("engine_demo: %.2f simulated seconds at %.0f fps, win size %.0fx%.0f\n", seconds,
                1.0 / d->getAnimationInterval(), d->getWinSize().width, d->getWinSize().height);

    Scene* scene = Scene::create();
    d->runWithScene(scene);

    // A block that slides in (eased), bounces on a repeat, then reports.
    Node* block = makeNode(scene, "block", Vec2(-50, 640));
    // Steps run one after another: 0.5 s slide, three jumps of 0.4 s, then the spawn, which lasts
    // as long as its 0.6 s rotation. The last report therefore comes about 2.3 s in, and a shorter
    // run ends before it.
    block->runAction(Sequence::create({
        CallFuncN::create([](Node* n) { say("slide in starts: %s", pos(n)); }),
        EaseCubicOut::create(MoveTo::create(0.5f, Vec2(360, 640))),
        CallFuncN::create([](Node* n) { say("slide in done: %s", pos(n)); }),
        Repeat::create(Sequence::create({JumpBy::create(0.4f, Vec2(0, 0), 60, 1),
                                         CallFuncN::create([](Node* n) { say("bounce: %s", pos(n)); })}),
                       3),
        Spawn::create({ScaleTo::create(0.3f, 1.5f), RotateBy::create(0.6f, 90), FadeTo::create(0.45f, 128)}),
        CallFuncN::create([](Node* n) { say("spawn done (0.6 s, its longest member): %s", pos(n)); }),
    }));

    // A pulsing star that runs forever.
    Node* star = makeNode(scene, "star", Vec2(100, 1000));
    // One cycle takes 1 s and ends back at scale 1.0. It has no end of its own, so it still counts
    // among the running actions reported at the end.
    star->runAction(RepeatForever::create(Sequence::create({
        EaseSineInOut::create(ScaleTo::create(0.5f, 1.25f)),
        EaseSineInOut::create(ScaleTo::create(0.5f, 1.0f)),
        CallFuncN::create([](Node* n) { say("star pulse: %s", pos(n)); }),
    })));

    // A popup that appears, blinks, and removes itself.
    Node* popup = makeNode(scene, "popup", Vec2(360, 300));
    popup->setVisible(false);
    // The popup lasts about 1.8 s: 1.0 waiting, 0.3 moving, 0.5 blinking. Its last report must
    // stay ahead of RemoveSelf, since the callback reads the node.
    popup->runAction(Sequence::create({
        DelayTime::create(1.0f),
        Show::create(),
        CallFuncN::create([](Node* n) { say("popup shown: %s", pos(n)); }),
        EaseBackOut::create(MoveBy::create(0.3f, Vec2(0, 100))),
        Blink::create(0.5f, 3),
        CallFuncN::create([](Node* n) { say("popup removes itself: %s", pos(n)); }),
        RemoveSelf::create(),
    }));

    // Scheduled callbacks: a once-only timer, a repeating timer and a per-second counter.
    int ticks = 0;
    scene->scheduleOnce([](float) { say("%s", std::string("scheduleOnce after 0.25 s")); }, 0.25f, "once");
    // ticks is captured by reference, which holds because the callbacks run inside advance(),
    // while main's locals are alive.
    scene->schedule(
        [&ticks, scene](float) {
            ++ticks;
            say("%s", "1 s timer #" + std::to_string(ticks) + ", nodes in scene: " +
                          std::to_string(scene->getChildrenCount()));
        },
        1.0f, "second");
    // A repeat of 2 means two calls after the first: about 0.7, 1.4 and 2.1 s.
    scene->schedule([](float) { say("%s", std::string("3 x 0.7 s repeat (repeat=2)")); }, 0.7f, 2, 0.0f, "triple");

    // A custom event sent from a callback.
    EventSubscription sub("demo.halfway", [](void*) { say("%s", std::string("custom event demo.halfway received")); });
    scene->scheduleOnce([](float) { Director::instance()->getEventDispatcher()->dispatchCustomEvent("demo.halfway"); },
                        static_cast<float>(seconds / 2), "halfway");

    // The calls above only set work up; simulated time passes here, so actions, timers and the
    // event subscription must be in place before it.
    d->advance(seconds);
    say("%s", "end: " + std::to_string(d->frameCount()) + " frames, " +
                  std::to_string(d->getActionManager()->totalActions()) + " running actions");
    // Unsubscribes while the Director still exists; left to its destructor, sub would do so after
    // the release below.
    sub.reset();
    Director::release();
    return 0;
}
