// One director frame with N nodes, each running
// RepeatForever(Sequence(MoveBy, ScaleTo, MoveBy, ScaleTo)). Reports the time
// per animated node per frame ("per_node", aim: < 100 ns) and checks that
// steady-state frames make no heap allocations ("allocs_per_frame", aim: 0).

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocs{0};
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations of the whole program (the benchmark reads the
// difference across the timed frames).
void* operator new(std::size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace eng;

static void BM_DirectorFrame(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    Director* d = Director::instance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        n->setPosition(float(i % 50) * 10, float(i / 50) * 10);
        scene->addChild(n);
        // Staggered durations so members finish on different frames.
        float t = 0.2f + 0.01f * float(i % 17);
        n->runAction(RepeatForever::create(Sequence::create({
            MoveBy::create(t, Vec2(20, 0)),
            ScaleTo::create(t, 1.5f),
            MoveBy::create(t, Vec2(-20, 0)),
            ScaleTo::create(t, 1.0f),
        })));
    }
    d->stepFrames(120); // warm up: every vector has its capacity
    long allocs0 = gAllocs.load();
    int64_t frames = 0;
    for (auto _ : state) {
        d->mainLoopStep(1.0f / 60.0f);
        ++frames;
    }
    long allocs = gAllocs.load() - allocs0;
    state.counters["per_node"] =
        benchmark::Counter(double(frames) * nodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["nodes"] = nodes;
    Director::release();
}
BENCHMARK(BM_DirectorFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The scheduler side of a frame: N nodes with a per-frame update and a
// named callback every frame (bound through Node::schedule).
class Ticker : public Node {
public:
    ENG_CREATE_FUNC(Ticker)
    void update(float dt) override { acc += dt; }
    float acc = 0;
};

static void BM_SchedulerFrame(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    Director* d = Director::instance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    float sum = 0;
    for (int i = 0; i < nodes; ++i) {
        Ticker* n = Ticker::create();
        scene->addChild(n);
        n->scheduleUpdate();
        n->schedule([&sum](float dt) { sum += dt; }, 0, "tick");
    }
    d->stepFrames(120);
    long allocs0 = gAllocs.load();
    int64_t frames = 0;
    for (auto _ : state) {
        d->mainLoopStep(1.0f / 60.0f);
        ++frames;
    }
    long allocs = gAllocs.load() - allocs0;
    benchmark::DoNotOptimize(sum);
    state.counters["per_node"] =
        benchmark::Counter(double(frames) * nodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    Director::release();
}
BENCHMARK(BM_SchedulerFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
