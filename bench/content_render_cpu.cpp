// CPU side of drawing, without a GPU: visiting a scene of N moving, rotating
// atlas sprites and batching their quads (the work our renderer adds on top
// of the driver), and the same for bitmap-font labels and particles.

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace eng;

// Writes a 4-frame atlas, a font and a particle file once per process.
const std::string& fixtureDir() {
    // The lambda runs on the first call only; later calls return the stored path. Besides writing
    // files it sets the search path and loads the sprite frames, which is why each benchmark calls
    // fixtureDir() before creating any node.
    static std::string dir = [] {
        char tmpl[] = "/tmp/bench-content-XXXXXX";
        std::string d = mkdtemp(tmpl);
        Image atlas(128, 32);
        atlas.fill(255, 255, 255, 255);
        atlas.saveToPng(d + "/atlas.png");
        std::string frames;
        // The frames sit side by side in the 128 x 32 image, so f2.png starts at x = 64.
        for (int i = 0; i < 4; ++i)
            frames += "<key>f" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                      std::to_string(i * 32) + ",0},{32,32}}</string></dict>";
        Files::writeFile(d + "/atlas.plist", "<plist><dict><key>frames</key><dict>" + frames +
                                                 "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                                 "<key>textureFileName</key><string>atlas.png</string></dict></dict></plist>");
        // The font draws from the same atlas.png, hence the matching scaleW and scaleH.
        std::string fnt = "common lineHeight=20 base=16 scaleW=128 scaleH=32 pages=1\npage id=0 file=\"atlas.png\"\n";
        // Covers printable ASCII, 32 to 126. The column wraps at 12 to stay inside the image: 'A'
        // (65) gives 65 % 12 = 5, so x = 50, and the last column ends at 110 + 9 = 119 of 128.
        for (int c = 32; c < 127; ++c)
            fnt += "char id=" + std::to_string(c) + " x=" + std::to_string((c % 12) * 10) +
                   " y=0 width=9 height=14 xoffset=0 yoffset=2 xadvance=10 page=0\n";
        Files::writeFile(d + "/font.fnt", fnt);
        Files::writeFile(d + "/fx.plist", "<plist><dict><key>maxParticles</key><integer>1000</integer>"
                                          "<key>particleLifespan</key><real>1</real><key>speed</key><real>100</real>"
                                          "<key>angleVariance</key><real>180</real><key>startParticleSize</key><real>8</real>"
                                          "<key>textureFileName</key><string>atlas.png</string></dict></plist>");
        // Must come before the plist is loaded, since that and the benchmarks use bare file names.
        Files::instance().setSearchPaths({d});
        SpriteFrameCache::instance().addSpriteFramesWithFile("atlas.plist");
        return d;
    }();
    return dir;
}

void BM_SpritesVisitAndBatch(benchmark::State& state) {
    fixtureDir();
    const int n = int(state.range(0));
    Scene* scene = Scene::create();
    // Holds a reference of our own for the whole loop; the release() at the end gives it back
    // before the pool is drained.
    scene->retain();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("f" + std::to_string(i % 4) + ".png");
        // Wraps positions into a 720 x 1280 area: sprite 1000 lands at (280, 600).
        s->setPosition(float(i % 720), float((i * 7) % 1280));
        scene->addChild(s);
        sprites.push_back(s);
    }
    HeadlessRenderer r;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        // Every sprite turns on every pass, 1.5 degrees further each time, so no transform stays
        // the same from one frame to the next. The setRotation() calls are part of the measured
        // time.
        for (int i = 0; i < n; ++i) sprites[size_t(i)]->setRotation(t * 90 + float(i));
        r.renderScene(scene);
        benchmark::DoNotOptimize(r.lastFrameStats().drawCalls);
    }
    // Counts sprites rather than frames, so the rates for 1000 and 10000 can be compared directly.
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["draw_calls"] = double(r.lastFrameStats().drawCalls);
    scene->release();
    AutoreleasePool::instance().drain();
}
BENCHMARK(BM_SpritesVisitAndBatch)->Arg(1000)->Arg(10000);

void BM_BitmapLabelRelayout(benchmark::State& state) {
    fixtureDir();
    Label* l = Label::createWithBMFont("font.fnt", "");
    l->retain();
    int i = 0;
    for (auto _ : state) {
        // The number makes each string differ from the last, so the label cannot keep its old
        // text. Building the string is timed too.
        l->setString("Score " + std::to_string(i++) + " / 12000");
        benchmark::DoNotOptimize(l->getContentSize());
    }
    l->release();
    AutoreleasePool::instance().drain();
}
BENCHMARK(BM_BitmapLabelRelayout);

void BM_ParticlesStep(benchmark::State& state) {
    fixtureDir();
    ParticleSystem* p = ParticleSystem::create("fx.plist");
    p->retain();
    // 120 steps are two seconds against a particle lifespan of one, so births and deaths have
    // settled before timing begins.
    for (int i = 0; i < 120; ++i) p->update(1.0f / 60); // fill the pool
    HeadlessRenderer r;
    Scene* scene = Scene::create();
    scene->retain();
    scene->addChild(p);
    for (auto _ : state) {
        // Stepped by hand because no director loop runs here; the figure covers simulation and
        // drawing together.
        p->update(1.0f / 60);
        r.renderScene(scene);
    }
    state.counters["particles"] = p->getParticleCount();
    scene->release();
    p->release();
    AutoreleasePool::instance().drain();
}
BENCHMARK(BM_ParticlesStep);

} // namespace

int main(int argc, char** argv) {
    // Lets only errors through, to stderr, so that other log lines do not mix with the benchmark
    // report.
    setLogSink([](LogLevel l, const std::string& line) {
        if (l == LogLevel::Error) std::fprintf(stderr, "%s\n", line.c_str());
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after the benchmarks because they read these files. If none of them called
    // fixtureDir(), this call creates the directory just to remove it. A failed removal does not
    // change the exit code.
    std::string cleanup = "rm -rf '" + fixtureDir() + "'";
    if (std::system(cleanup.c_str()) != 0) {}
    return 0;
}
