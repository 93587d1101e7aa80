// One director frame with N nodes, each running
// RepeatForever(Sequence(MoveBy, ScaleTo, MoveBy, ScaleTo)), against a flat
// array-of-structs loop doing the same arithmetic in the same process:
//   - "actions": the action tick alone (the director without a renderer);
//   - "actions+visit": plus the scene visit that computes every node's world
//     transform (a headless renderer attached; plain nodes draw nothing).
// The two sides run in alternating rounds; each round's time is the main
// thread's CPU time, and the table shows medians and the median of the
// rounds' ratios (aim: <= 3; a shared machine slows both sides of a round
// alike). The engine's steady frames must make no heap allocations, and
// both sides must end with the same node positions and scales (the flat loop
// really does the engine's work).
//
// Then the scheduler side of a frame as a Google Benchmark.

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

namespace {
std::atomic<long> gAllocs{0};
}

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations of the whole program (read as differences across
// timed frames).
void* operator new(std::size_t n) {
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kMembers = 4;
constexpr double kEps = 1e-6; // the engine's tolerance on interval ends

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Staggered member durations so members end on different frames.
float memberDuration(int i) { return 0.2f + 0.01f * float(i % 17); }
Vec2 startPosition(int i) { return Vec2(float(i % 50) * 10, float(i / 50) * 10); }

// --- the flat loop ---------------------------------------------------------------
// One struct per node: its geometry, the sequence's and the current member's
// clocks, the member's start values, and the world transform.
struct FlatNode {
    float x, y, sx, sy;
    float ax, ay, w, h; // anchor and content size
    bool visible;
    float duration;
    int member;
    double seqElapsed, memElapsed;
    float startX, startY, prevX, prevY;   // MoveBy
    float startSx, startSy, endS;         // ScaleTo
    Affine world;
};

struct Flat {
    std::vector<FlatNode> nodes;

    explicit Flat(int n) : nodes(size_t(n)) {
        for (int i = 0; i < n; ++i) {
            FlatNode& f = nodes[size_t(i)];
            Vec2 p = startPosition(i);
            f = FlatNode{};
            f.x = p.x;
            f.y = p.y;
            f.sx = f.sy = 1;
            f.visible = true;
            f.duration = memberDuration(i);
            begin(f, 0);
            f.seqElapsed = 0;
        }
    }

    static void begin(FlatNode& f, int member) {
        f.member = member;
        f.memElapsed = 0;
        if (member % 2 == 0) {
            f.startX = f.prevX = f.x;
            f.startY = f.prevY = f.y;
        } else {
            f.startSx = f.sx;
            f.startSy = f.sy;
            f.endS = member == 1 ? 1.5f : 1.0f;
        }
    }

    static void apply(FlatNode& f, float t) {
        if (f.member % 2 == 0) {
            f.startX += f.x - f.prevX;
            f.startY += f.y - f.prevY;
            const float dx = f.member == 0 ? 20.0f : -20.0f;
            f.x = f.startX + dx * t;
            f.y = f.startY;
            f.prevX = f.x;
            f.prevY = f.y;
        } else if (t == 1.0f) {
            f.sx = f.sy = f.endS;
        } else {
            f.sx = f.startSx + (f.endS - f.startSx) * t;
            f.sy = f.startSy + (f.endS - f.startSy) * t;
        }
    }

    // The member's own step: elapsed, fraction, update.
    static void stepMember(FlatNode& f, float dt) {
        f.memElapsed += dt;
        float t = 1.0f;
        if (f.memElapsed + kEps < f.duration) t = std::min(1.0f, float(f.memElapsed / f.duration));
        apply(f, t);
    }

    // The sequence inside the repeat: a member that ends hands the frame's
    // leftover to the next; the end of the last one restarts the sequence.
    static void stepNode(FlatNode& f, float dt) {
        f.seqElapsed += dt;
        float stepDt = dt;
        for (;;) {
            stepMember(f, stepDt);
            if (f.memElapsed + kEps < f.duration) return;
            const double end = double(f.duration) * double(f.member + 1);
            if (f.member + 1 == kMembers) {
                const double left = f.seqElapsed - double(f.duration) * kMembers;
                f.seqElapsed = 0;
                begin(f, 0);
                stepDt = left > 0 ? float(left) : 0.0f;
                f.seqElapsed += stepDt;
                continue;
            }
            const double left = f.seqElapsed - end;
            begin(f, f.member + 1);
            stepDt = left > 0 ? float(left) : 0.0f;
        }
    }

    void actions(float dt) {
        for (FlatNode& f : nodes) stepNode(f, dt);
    }

    // What a visit must do for each node: skip the hidden, make the local
    // transform from position, scale, anchor and size, multiply.
    void visit(const Affine& parent) {
        for (FlatNode& f : nodes) {
            if (!f.visible) continue;
            const float ax = f.ax * f.w, ay = f.ay * f.h;
            const Affine local{f.sx, 0, 0, f.sy, f.x - f.sx * ax, f.y - f.sy * ay};
            f.world = parent * local;
        }
    }
};

// --- the engine --------------------------------------------------------------------

struct Engine {
    Scene* scene = nullptr;
    std::vector<Node*> nodes;
    HeadlessRenderer renderer;

    Engine(int n, bool visit) {
        Director* d = Director::instance();
        scene = Scene::create();
        d->runWithScene(scene);
        for (int i = 0; i < n; ++i) {
            Node* node = Node::create();
            node->setPosition(startPosition(i));
            scene->addChild(node);
            nodes.push_back(node);
            const float t = memberDuration(i);
            node->runAction(RepeatForever::create(Sequence::create({
                MoveBy::create(t, Vec2(20, 0)),
                ScaleTo::create(t, 1.5f),
                MoveBy::create(t, Vec2(-20, 0)),
                ScaleTo::create(t, 1.0f),
            })));
        }
        if (visit) renderer.attachToDirector();
        d->stepFrames(1); // the actions' first step
    }
    ~Engine() {
        renderer.detachFromDirector();
        Director::release();
    }
    void frame() { Director::instance()->mainLoopStep(kDt); }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

struct Row {
    int nodes;
    bool visit;
    double flatNs, engineNs;
    double ratio; // median of the rounds' ratios
    double allocsPerFrame;
    bool same;
};

Row measure(int n, bool visit, int rounds) {
    const int frames = std::max(20, 400000 / n); // about the same work per round
    Flat flat(n);
    Engine engine(n, visit);
    // The flat side's first frame, like the engine's above.
    flat.actions(kDt);
    // The scene's transform, opaque to the optimiser as the engine's is.
    Affine parent = Affine::identity();
    benchmark::DoNotOptimize(&parent);
    benchmark::ClobberMemory();
    if (visit) flat.visit(parent);

    auto runFlat = [&] {
        const double t0 = threadSeconds();
        for (int f = 0; f < frames; ++f) {
            flat.actions(kDt);
            if (visit) flat.visit(parent);
        }
        return threadSeconds() - t0;
    };
    long allocs = 0;
    int engineFrames = 0;
    auto runEngine = [&] {
        const long a0 = gAllocs.load();
        const double t0 = threadSeconds();
        for (int f = 0; f < frames; ++f) engine.frame();
        const double s = threadSeconds() - t0;
        allocs += gAllocs.load() - a0;
        engineFrames += frames;
        return s;
    };
    // Warm-up round for both (capacities reached, caches warm); not counted.
    runFlat();
    runEngine();
    allocs = 0;
    engineFrames = 0;

    std::vector<double> fl, en, ratios;
    for (int r = 0; r < rounds; ++r) {
        const double perNode = 1e9 / (double(frames) * double(n));
        if (r % 2 == 0) {
            fl.push_back(runFlat() * perNode);
            en.push_back(runEngine() * perNode);
        } else {
            en.push_back(runEngine() * perNode);
            fl.push_back(runFlat() * perNode);
        }
        ratios.push_back(en.back() / fl.back());
    }

    bool same = true;
    for (int i = 0; i < n && same; ++i) {
        const Node* e = engine.nodes[size_t(i)];
        const FlatNode& f = flat.nodes[size_t(i)];
        same = std::fabs(e->getPositionX() - f.x) < 1e-2f && std::fabs(e->getPositionY() - f.y) < 1e-2f &&
               std::fabs(e->getScaleX() - f.sx) < 1e-3f && std::fabs(e->getScaleY() - f.sy) < 1e-3f;
    }
    return Row{n, visit, median(fl), median(en), median(ratios), engineFrames ? double(allocs) / engineFrames : 0.0,
               same};
}

void printTable(int rounds) {
    std::printf("action ticking against a flat loop: RepeatForever(Sequence(MoveBy, ScaleTo, MoveBy, ScaleTo))\n");
    std::printf("per node per frame, main-thread CPU, medians of %d alternating rounds;\n"
                "ratio: median of the rounds' engine / flat\n", rounds);
    std::printf("%7s  %-14s %12s %14s %8s %14s %s\n", "nodes", "pass", "flat ns", "engine ns", "ratio",
                "allocs/frame", "same result");
    for (int n : {2000, 10000}) {
        for (bool visit : {false, true}) {
            Row r = measure(n, visit, rounds);
            std::printf("%7d  %-14s %12.2f %14.2f %8.2f %14.2f %s\n", r.nodes, visit ? "actions+visit" : "actions",
                        r.flatNs, r.engineNs, r.ratio, r.allocsPerFrame,
                        r.same ? "yes" : "NO");
        }
    }
    std::printf("aim: ratio <= 3, 0 allocations per frame\n\n");
    std::fflush(stdout);
}

// The scheduler side of a frame: N nodes with a per-frame update and a
// named callback every frame (bound through Node::schedule).
class Ticker : public Node {
public:
    ENG_CREATE_FUNC(Ticker)
    void update(float dt) override { acc += dt; }
    float acc = 0;
};

void BM_SchedulerFrame(benchmark::State& state) {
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
        d->mainLoopStep(kDt);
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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int rounds = 31;
    if (const char* r = std::getenv("BENCH_ROUNDS")) rounds = std::max(1, std::atoi(r));
    printTable(rounds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
