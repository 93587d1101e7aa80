// Play from the home screen to the first frame of level 1, against one raw
// parse of the level data file, in the same process and in alternating
// rounds. The game is set up as after its loading screen: the shipped
// resources on the search paths, the shared sheet and every preloaded
// picture in the texture cache, the home scene running, a (headless) renderer
// drawing each frame. One start is what the play button does after its
// delay: a level map that is never shown, jumpToLevelN, then the frame.
//
// Cases: the shipped levelData.json and a generated 3 MB one; best level 7
// and every level unlocked; the parsed level data kept from the home screen
// (as in play) or thrown away before each start (as after a download). The
// table prints medians and the ratio of the start to one raw parse
// (aim: <= 1.5).
//
//   bench_level_loading [rounds]     (BENCH_CASE=n runs the n-th row only, for
//                                     profiling)

#include "app/GameApp.h"
#include "app/LoadingLayer.h"
#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Settings.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SpriteFrame.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "levels/chooseScene.h"
#include "levels/levelLayer.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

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

const std::string kResources = GAME_SOURCE_DIR "/Resources";

// The game as after its loading screen, with `levelText` as the packaged
// level data (in a folder searched before the resources when it is not the
// shipped file).
class Game {
public:
    Game(const std::string& levelText, bool shipped) {
        char tmpl[] = "/tmp/level-bench-XXXXXX";
        root_ = mkdtemp(tmpl);
        std::vector<std::string> paths;
        if (!shipped) {
            eng::Files::createDirectories(root_ + "/levels");
            eng::Files::writeFile(root_ + "/levels/levelData.json", levelText);
            paths.push_back(root_ + "/levels");
        }
        for (const std::string& p : GameApp::resourceSearchPaths(kResources)) paths.push_back(p);
        eng::Files& files = eng::Files::instance();
        files.setWritablePath(root_ + "/w");
        files.setSearchPaths(paths);
        files.addSearchPath(files.writablePath());
        eng::Settings::release();
        LevelData::clearCache();

        eng::Director* d = eng::Director::instance();
        d->setFrameSize(720, 1280);
        GameApp::applyDesignResolution();
        renderer_.attachToDirector();
        // What the loading screen leaves behind.
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile("images.plist");
        for (const std::string& name : LoadingLayer::imageList()) eng::TextureCache::instance().addImage(name + ".png");
        eng::Settings& s = eng::Settings::instance();
        s.setInt("Vu_new", 4); // the guidance is over
        s.setInt("nowLevel", 1);
        d->runWithScene(chooseScene::create());
        d->stepFrames(2);
    }
    ~Game() {
        eng::Director::release();
        renderer_.detachFromDirector();
        eng::MainThreadQueue::instance().clear();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::Settings::release();
        GameState::release();
        TerisBoardModel::release();
        TerisChoiceModel::release();
        LevelData::clearCache();
        eng::Files::instance().setSearchPaths({});
        eng::Files::removeDirectory(root_);
    }

    void setBest(int best) { eng::Settings::instance().setInt("levelBest", best); }

    // The play button's start (after its delay) and the level's first frame;
    // main-thread CPU seconds. Back to the home screen afterwards, untimed.
    double start(bool cold) {
        if (cold) LevelData::clearCache();
        eng::Director* d = eng::Director::instance();
        const double t0 = threadSeconds();
        if (levelLayer* map = levelLayer::create()) map->jumpToLevelN(1);
        d->mainLoopStep(1.0f / 60.0f);
        const double t = threadSeconds() - t0;
        started_ = d->getRunningScene() && !dynamic_cast<chooseScene*>(d->getRunningScene());
        d->replaceScene(chooseScene::create());
        d->stepFrames(1);
        return t;
    }
    bool started() const { return started_; }

private:
    std::string root_;
    eng::HeadlessRenderer renderer_;
    bool started_ = false;
};

double rawParse(const std::string& text) {
    const double t0 = threadSeconds();
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    const double t = threadSeconds() - t0;
    if (!d.IsObject()) std::fprintf(stderr, "the level data does not parse\n");
    return t;
}

struct Row {
    const char* file;
    const char* best;
    const char* data;
    double parseMs, startMs, ratio;
    bool started;
};

Row measure(const char* fileName, const std::string& text, bool shipped, const char* bestName, int best, bool cold,
            int rounds) {
    Game game(text, shipped);
    game.setBest(best);
    std::vector<double> parse, start, ratio;
    game.start(cold); // warm-up: caches filled, capacities reached
    rawParse(text);
    for (int r = 0; r < rounds; ++r) {
        double p, s;
        if (r % 2 == 0) {
            p = rawParse(text);
            s = game.start(cold);
        } else {
            s = game.start(cold);
            p = rawParse(text);
        }
        parse.push_back(p * 1e3);
        start.push_back(s * 1e3);
        ratio.push_back(s / p);
    }
    return Row{fileName, bestName, cold ? "parsed again" : "kept", median(parse), median(start), median(ratio),
               game.started()};
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    bool ok = false;
    const std::string shipped = eng::Files::instance().readText(kResources + "/levelData.json", &ok);
    if (!ok) {
        std::fprintf(stderr, "no %s/levelData.json\n", kResources.c_str());
        return 1;
    }
    const std::string big = generatedFile(3600);
    eng::Audio::setBackend(std::make_unique<eng::SilentAudioBackend>());

    std::printf("play from home to the first frame of level 1, against one raw parse of the level data\n");
    std::printf("main-thread CPU, medians of %d alternating rounds; ratio: median of the rounds' start / parse\n",
                rounds);
    std::printf("%-10s %-9s %-13s %10s %10s %7s %s\n", "file", "best", "level data", "parse ms", "start ms", "ratio",
                "started");
    struct File {
        const char* name;
        const std::string* text;
        bool shipped;
    };
    const char* only = std::getenv("BENCH_CASE");
    int row = 0;
    for (const File& f : {File{"shipped", &shipped, true}, File{"3 MB", &big, false}}) {
        for (int b = 0; b < 2; ++b) {
            for (bool cold : {false, true}) {
                if (only && std::atoi(only) != row++) continue;
                const Row r = measure(f.name, *f.text, f.shipped, b == 0 ? "7" : "all", b == 0 ? 7 : 1 << 20, cold,
                                      rounds);
                std::printf("%-10s %-9s %-13s %10.3f %10.3f %7.2f %s\n", r.file, r.best, r.data, r.parseMs, r.startMs,
                            r.ratio, r.started ? "yes" : "NO");
                std::fflush(stdout);
            }
        }
    }
    std::printf("aim: ratio <= 1.5\n");
    return 0;
}
