// Layout files: parse-and-validate, building the node tree headless, and a
// frame of a looped timeline over many tracks. Screens load a layout on
// every open (the play screen once per level), so a whole load should stay
// well under a frame.

#include "engine/base/Director.h"
#include "engine/layout/LayoutDocument.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Node.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A screen-sized layout: `groups` groups of a sprite, a label, a bitmap label
// and a button (pictures absent, as when the sheet is not loaded), and one
// looped animation moving every sprite.
std::string screen(int groups) {
    std::string s = R"({"layout":1,"designSize":[720,1280],"root":{"type":"Node","name":"root","size":[720,1280],"children":[)";
    std::string tracks;
    for (int i = 0; i < groups; ++i) {
        std::string n = std::to_string(i);
        if (i) s += ",";
        s += R"({"type":"Node","name":"g)" + n + R"(","position":[)" + std::to_string(i % 7 * 100) + "," +
             std::to_string(i / 7 * 100) + R"(],"children":[)" +
             R"({"type":"Sprite","name":"s)" + n + R"(","position":[0,0],"scale":1.1,"opacity":200},)" +
             R"({"type":"Label","name":"t)" + n + R"(","text":"GOAL: 10","fontSize":24,"hAlign":"left"},)" +
             R"({"type":"Node","name":"x)" + n + R"(","visible":false},)" +
             R"({"type":"Button","name":"b)" + n + R"(","normal":{"frame":"c_checkpoint1.png"},"pressedAction":true}]})";
        if (i) tracks += ",";
        tracks += R"({"node":"s)" + n +
                  R"(","property":"position","keys":[{"t":0,"value":[0,0],"ease":"sineInOut"},{"t":0.5,"value":[0,20],"ease":"sineInOut"},{"t":1,"value":[0,0]}]})";
    }
    s += R"(]},"animations":[{"name":"idle","duration":1,"loop":true,"tracks":[)" + tracks + "]}]}";
    return s;
}

void BM_ParseLayout(benchmark::State& state) {
    std::string text = screen(int(state.range(0)));
    for (auto _ : state) {
        eng::LayoutDocument doc;
        std::string error;
        benchmark::DoNotOptimize(eng::parseLayoutDocument(text, doc, error));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseLayout)->Arg(10)->Arg(60);

void BM_BuildTree(benchmark::State& state) {
    std::string text = screen(int(state.range(0)));
    eng::Director::instance();
    for (auto _ : state) {
        eng::Node* root = eng::LayoutReader::createNodeFromText(text, "bench.csb");
        benchmark::DoNotOptimize(root);
        eng::AutoreleasePool::instance().drain();
    }
    eng::Director::release();
}
BENCHMARK(BM_BuildTree)->Arg(10)->Arg(60);

void BM_TimelineFrame(benchmark::State& state) {
    std::string text = screen(int(state.range(0)));
    eng::Director* d = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    d->runWithScene(scene);
    eng::Node* root = eng::LayoutReader::createNodeFromText(text, "bench.csb");
    scene->addChild(root);
    eng::ActionTimeline* tl = eng::LayoutReader::createTimelineFromText(text, "bench.csb");
    root->runAction(tl);
    tl->play("idle", true);
    for (auto _ : state) d->mainLoopStep(1.0f / 60.0f);
    eng::Director::release();
}
BENCHMARK(BM_TimelineFrame)->Arg(60);

} // namespace

BENCHMARK_MAIN();
