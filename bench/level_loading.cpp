// Level start cost against one raw parse of the level data file. A level
// start reads the file several times (the map's reset, the start itself, the
// boss stamp); the parsed document is reused while the file is unchanged, so
// a cold start should cost about one parse.

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "levels/levelLayer.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A campaign of `levels` entries with a realistic spread of cells, tasks,
// tray presets and bosses.
std::string generatedFile(int levels) {
    std::string s = "{\"Version\":4,\"levelData\":[";
    for (int i = 1; i <= levels; ++i) {
        if (i > 1) s += ",";
        s += "{\"levelName\":\"" + std::to_string(i) + "\",\"missionType\":\"" + std::to_string(i % 5 + 1) +
             "\",\"missionScore\":\"" + std::to_string(100 + i) + "\",\"specialShape\":" + std::to_string(i % 4) +
             ",\"levelInfo\":[";
        for (int c = 0; c < 18; ++c) {
            if (c) s += ",";
            s += "{\"pos\":{\"X\":" + std::to_string(c % 8) + ",\"Y\":" + std::to_string(c / 8) +
                 "},\"color\":" + std::to_string(1 + (i + c) % 30) + "}";
        }
        s += "],\"missionTask\":[{\"missionTaskType\":\"4\",\"missionTaskNum\":\"12\"}],"
             "\"baseRate\":{\"TC_ICE2\":80,\"TC_STAR1\":10},"
             "\"bossType\":[{\"missionBossType\":1,\"missionBossPos\":{\"X\":4,\"Y\":5}}],\"bossHp\":\"9\"}";
    }
    return s + "]}";
}

struct Sandbox {
    std::string root, text;
    explicit Sandbox(const std::string& fileText) : text(fileText) {
        char tmpl[] = "/tmp/level-bench-XXXXXX";
        root = mkdtemp(tmpl);
        eng::Files::createDirectories(root + "/res");
        eng::Files::writeFile(root + "/res/levelData.json", text);
        eng::Files::instance().setWritablePath(root + "/w");
        eng::Files::instance().setSearchPaths({root + "/res", root + "/w"});
        eng::Settings::release();
        eng::Settings::instance().setInt("levelBest", 1 << 20);
        LevelData::clearCache();
    }
    ~Sandbox() {
        eng::Settings::release();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void rawParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        benchmark::DoNotOptimize(d.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void jump(benchmark::State& state, bool cold) {
    int level = 7;
    for (auto _ : state) {
        if (cold) LevelData::clearCache(); // as after a new download or a restart
        levelLayer* map = levelLayer::create();
        map->jumpToLevelN(level);
        eng::AutoreleasePool::instance().drain();
    }
    benchmark::DoNotOptimize(GameState::instance()->nowLevel);
}

std::string shippedText() {
    bool ok = false;
    std::string t = eng::Files::instance().readText(std::string(GAME_SOURCE_DIR) + "/Resources/levelData.json", &ok);
    return ok ? t : std::string();
}

void BM_Generated3MB_RawParse(benchmark::State& s) {
    static std::string text = generatedFile(3600);
    rawParse(s, text);
}
void BM_Generated3MB_JumpToLevelCold(benchmark::State& s) {
    Sandbox box(generatedFile(3600));
    jump(s, true);
}
void BM_Generated3MB_JumpToLevelWarm(benchmark::State& s) {
    Sandbox box(generatedFile(3600));
    jump(s, false);
}
void BM_Shipped_RawParse(benchmark::State& s) {
    static std::string text = shippedText();
    if (text.empty()) return s.SkipWithError("Resources/levelData.json missing");
    rawParse(s, text);
}
void BM_Shipped_JumpToLevelCold(benchmark::State& s) {
    std::string text = shippedText();
    if (text.empty()) return s.SkipWithError("Resources/levelData.json missing");
    Sandbox box(text);
    jump(s, true);
}

BENCHMARK(BM_Generated3MB_RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generated3MB_JumpToLevelCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generated3MB_JumpToLevelWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shipped_RawParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shipped_JumpToLevelCold)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
