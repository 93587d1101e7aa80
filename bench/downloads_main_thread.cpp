// What a download costs the main thread, that is the frame it lands in: the
// handing over of a level-server reply or a creative to the background
// worker, and taking back the result. The worker's own time is not counted
// (it is waited for outside the measurement). Cases of the issue's
// reproducers: 8 MB of '[', an 8 MB level file, a 6.4 MB creative, a
// catalogue of 5,000 entries.

#include "app/HostClasses.h"
#include "app/PlatformBridge.h"
#include "engine/base/Background.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/JavaBridge.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "promo/InterInstance.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Gives one benchmark its own resource and writable directories, fresh settings and an empty level
// cache, and removes them when it goes out of scope. Declare it before touching any game class,
// since those work on global state that this constructor resets.
struct Sandbox {
    std::string root;
    Sandbox() {
        char tmpl[] = "/tmp/download-bench-XXXXXX";
        root = mkdtemp(tmpl);
        eng::Files::createDirectories(root + "/res");
        // A small local level file: version 3 with levels "1" to "40", below the version 9 that
        // levelFileOf() writes.
        std::string levels = "{\"Version\":3,\"levelData\":[";
        for (int i = 1; i <= 40; ++i) levels += (i > 1 ? "," : "") + std::string("{\"levelName\":\"") + std::to_string(i) + "\"}";
        eng::Files::writeFile(root + "/res/levelData.json", levels + "]}");
        eng::Files::instance().setWritablePath(root + "/w");
        eng::Files::instance().setSearchPaths({root + "/res", root + "/w"});
        // Dropped only after the writable path has changed, so the next instance is created with
        // the new path in force.
        eng::Settings::release();
        eng::Settings::instance().setInt("levelBest", 30);
        LevelData::clearCache();
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
        // Answers the game's Java call with true whatever the two string arguments are, so no Java
        // side is needed.
        eng::JavaBridge::registry()->registerMethod(game::kInitDataUtilClass, "getZipIsComplete",
                                                    "(Ljava/lang/String;Ljava/lang/String;)Z",
                                                    [](const eng::JavaArgs&) { return true; });
    }
    ~Sandbox() {
        // The objects go before the directory they worked in. The error_code form of remove_all()
        // reports failure without throwing, which matters in a destructor.
        InterInstance::clearInstance();
        eng::Settings::release();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// The worker finishes, unmeasured; then the continuation runs, measured.
double settle() {
    while (eng::Background::pending() > 0) std::this_thread::yield();
    // The clock starts only once no background work is pending. The result is in seconds, the unit
    // SetIterationTime() takes, and callers add it to their own hand-over time.
    const auto t = Clock::now();
    eng::MainThreadQueue::instance().drain();
    return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string levelFileOf(size_t bytes) {
    std::string s = "{\"Version\":9,\"levelData\":[";
    // The size is checked before each level, so the text overshoots the target by up to one level
    // and the closing brackets. A level with its 30 cells takes about 1 KB, so 8 MB holds roughly
    // eight thousand.
    for (int i = 1; s.size() < bytes; ++i) {
        s += (i > 1 ? "," : "") + std::string("{\"levelName\":\"") + std::to_string(i) +
             "\",\"missionType\":\"1\",\"levelInfo\":[";
        for (int c = 0; c < 30; ++c) s += (c ? "," : "") + std::string("{\"pos\":{\"X\":3,\"Y\":4},\"color\":5}");
        s += "]}";
    }
    return s + "]}";
}

void levelReply(benchmark::State& state, const std::string& body) {
    Sandbox box;
    eng::HttpResponse reply;
    reply.ok = true;
    reply.status = 200;
    reply.body = body;
    for (auto _ : state) {
        // Both values are put back before the clock starts, so each pass meets the same state
        // whatever the previous reply left behind.
        eng::Settings::instance().setInt("jsonVersion", 0);
        GameState::instance()->levelRequestIdle = false;
        const auto t = Clock::now();
        GameState::levelReplyArrived(reply);
        // The hand-over is timed here and the continuation in settle(); the wait between them
        // belongs to neither.
        double main = std::chrono::duration<double>(Clock::now() - t).count();
        main += settle();
        state.SetIterationTime(main);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_LevelReplyOfEightMegabytesOfBrackets(benchmark::State& state) {
    // 8,388,608 opening brackets and no closing one: never valid JSON, and as deeply nested as its
    // size allows.
    levelReply(state, std::string(8u << 20, '['));
}
void BM_LevelReplyOfAnEightMegabyteLevelFile(benchmark::State& state) { levelReply(state, levelFileOf(8u << 20)); }

// A creative of about 6.4 MB: layouts and incompressible pictures.
std::string creativeArchive() {
    // A fixed seed makes the archive's pictures the same bytes on every run.
    std::mt19937 rng(3);
    std::vector<std::pair<std::string, std::string>> entries = {{"VuIconAd_b.ccbi", "{}"},
                                                                {"VuInterstitialAd_b.ccbi", "{}"}};
    for (int i = 0; i < 16; ++i) {
        std::string data(400u << 10, '\0');
        // Random bytes hardly compress, so the archive stays near 16 x 400 KB.
        for (char& c : data) c = char(rng());
        entries.push_back({"b_" + std::to_string(i) + ".png", std::move(data)});
    }
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &ze);
    // zip_close() gives up the archive's reference to the source. This extra one keeps the buffer
    // readable afterwards, until zip_source_free() below.
    zip_source_keep(mem);
    zip_t* z = zip_open_from_source(mem, ZIP_TRUNCATE, &ze);
    for (auto& [name, data] : entries) {
        // The final 0 leaves ownership with us, and libzip reads the data only in zip_close(), so
        // entries must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    zip_close(z);
    std::string out;
    zip_source_open(mem);
    // Seeking to the end tells the size; the second seek goes back to the start for reading.
    zip_source_seek(mem, 0, SEEK_END);
    out.resize(size_t(zip_source_tell(mem)));
    zip_source_seek(mem, 0, SEEK_SET);
    zip_source_read(mem, out.data(), out.size());
    zip_source_close(mem);
    zip_source_free(mem);
    return out;
}

void BM_CreativeOfSixMegabytes(benchmark::State& state) {
    Sandbox box;
    const char* urls[] = {"nofetch:b.zip"};
    const char* checks[] = {"any"};
    const char* names[] = {"b"};
    const char* ids[] = {"1"};
    // The catalogue must be in place before a creative is delivered for it. Draining the queue
    // runs what this call posted, outside the measurement.
    nativebackToc(urls, 1, checks, 1, names, 1, ids, 1, 300, 50, 10);
    eng::MainThreadQueue::instance().drain();
    eng::HttpResponse reply;
    reply.ok = true;
    reply.status = 200;
    // Built once before the loop, so making the archive is not timed.
    reply.body = creativeArchive();
    for (auto _ : state) {
        const auto t = Clock::now();
        InterInstance::getInstance()->onCreative(0, reply);
        double main = std::chrono::duration<double>(Clock::now() - t).count();
        main += settle();
        state.SetIterationTime(main);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.body.size()));
}

void BM_CatalogueOfFiveThousandEntries(benchmark::State& state) {
    Sandbox box;
    std::vector<std::string> urls, names;
    for (int i = 0; i < 5000; ++i) {
        urls.push_back("nofetch:" + std::to_string(i) + ".zip");
        names.push_back("n" + std::to_string(i));
    }
    // Pointers are taken in a second pass, after both string vectors are complete: a push_back()
    // that reallocates would move the strings and leave earlier c_str() pointers dangling.
    std::vector<const char*> u, k, n;
    for (int i = 0; i < 5000; ++i) {
        u.push_back(urls[size_t(i)].c_str());
        k.push_back("check");
        n.push_back(names[size_t(i)].c_str());
    }
    for (auto _ : state) {
        // Dropped before the clock starts, so each pass fills a new instance instead of updating
        // the last one.
        InterInstance::clearInstance();
        const auto t = Clock::now();
        // The names serve as ids too, which keeps all 5,000 distinct.
        nativebackToc(u.data(), 5000, k.data(), 5000, n.data(), 5000, n.data(), 5000, 300, 50, 10);
        eng::MainThreadQueue::instance().drain();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t).count());
    }
}

} // namespace

// Manual time reports only what SetIterationTime() was given. The count is fixed because the
// library would otherwise repeat until enough measured time added up, and with little measured per
// pass that could mean many passes, each with its full unmeasured worker time.
BENCHMARK(BM_LevelReplyOfEightMegabytesOfBrackets)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelReplyOfAnEightMegabyteLevelFile)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreativeOfSixMegabytes)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueOfFiveThousandEntries)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
