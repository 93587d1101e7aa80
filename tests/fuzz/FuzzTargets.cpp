#include "FuzzTargets.h"

#include "FuzzDrivers.h"
#include "FuzzWorld.h"

#include "app/HostClasses.h"
#include "app/PlatformBridge.h"
#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/BuildConfig.h"
#include "engine/base/Files.h"
#include "engine/base/Json.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Object.h"
#include "engine/platform/JavaBridge.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "engine/net/Zip.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "levels/LevelReply.h"
#include "levels/levelLayer.h"
#include "promo/CreativeFiles.h"
#include "promo/InterInstance.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <climits>
#include <set>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fuzz {

namespace detail {

FailureHandler& handler() {
    static FailureHandler h;
    return h;
}

void fail(const std::string& what) {
    if (handler()) {
        handler()(what);
        return;
    }
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what.c_str());
    std::abort();
}

bool& knownChecks() {
    static bool on = [] {
        const char* e = std::getenv("FUZZ_KNOWN_ISSUES");
        return e && std::string(e) == "1";
    }();
    return on;
}

} // namespace detail

bool knownIssueChecks() { return detail::knownChecks(); }

bool setKnownIssueChecks(bool on) {
    const bool old = detail::knownChecks();
    detail::knownChecks() = on;
    return old;
}

World& world() {
    static World w;
    return w;
}

FailureHandler setFailureHandler(FailureHandler h) {
    FailureHandler old = std::move(detail::handler());
    detail::handler() = std::move(h);
    return old;
}

namespace {

using detail::fail;

// ---------------------------------------------------------------------------
// Level state: the board and tray after a load, used as play uses them.

void resetLevelSingletons() {
    GameState::release();
    TerisBoardModel::release();
    TerisChoiceModel::release();
    LevelData::clearCache();
}

// The board always holds rows x cols cells of the size level loading chose,
// and every preview or placement stays on it.
void checkBoard(const char* where) {
    TerisBoardModel* board = TerisBoardModel::boardModel();
    GameState* gs = GameState::instance();
    FUZZ_EXPECT(gs->boardSize == 8 || gs->boardSize == 9 || gs->boardSize == 10, where);
    FUZZ_EXPECT(board->rows >= 0 && board->rows <= TerisBoardModel::kMaxBoardSize, where);
    FUZZ_EXPECT(board->rows == board->cols, where);
    FUZZ_EXPECT(board->cells.size() == static_cast<size_t>(board->rows) * static_cast<size_t>(board->cols), where);
}

// What play does with a loaded level: tests every tray piece everywhere,
// previews and lays the first that fits, clears full lines, reads each cell.
void playLoadedLevel(const char* where) {
    TerisBoardModel* board = TerisBoardModel::boardModel();
    TerisChoiceModel* tray = TerisChoiceModel::choiceModel();
    board->getDim();
    checkBoard(where);
    for (int k = 0; k < tray->choiceCnt(); ++k) {
        TerisShapeDefine* piece = tray->choiceAt(k);
        if (!piece) continue;
        std::vector<std::pair<int, int>> origins;
        board->fitOrigins(piece->cells, origins);
        // The origin itself may lie off the board; every cell of the piece may not.
        for (const auto& o : origins)
            for (const eng::Vec2& p : piece->cells)
                FUZZ_EXPECT(board->onBoard(o.first + static_cast<int>(p.y), o.second + static_cast<int>(p.x)), where);
        board->setLayTip(0, 0, piece->tileDef, piece->cells);
        for (int r = 0; r < board->rows; ++r)
            for (int c = 0; c < board->cols; ++c) (void)board->tileDef(r, c);
        board->clearLayTip();
        int row = 0, col = 0;
        if (board->firstFit(piece->cells, row, col)) {
            board->layShape(nullptr, row, col, piece->tileDef, piece->cells, {}, 0);
            std::vector<int> rows, cols;
            int bossHits = 0;
            if (board->getFullRowAndColumns(rows, cols, bossHits)) board->removeTiles(rows, cols);
        }
    }
    (void)board->checkHasFour();
    checkBoard(where);
}

// Nesting depth of a value, without recursion.
size_t depthOf(const rapidjson::Value& v) {
    size_t deepest = 0;
    std::vector<std::pair<const rapidjson::Value*, size_t>> todo{{&v, 1}};
    while (!todo.empty()) {
        auto [x, d] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, d);
        if (x->IsArray())
            for (const auto& c : x->GetArray()) todo.emplace_back(&c, d + 1);
        else if (x->IsObject())
            for (const auto& m : x->GetObject()) todo.emplace_back(&m.value, d + 1);
    }
    return deepest;
}

// Starts a level the way the game does, without the screens it feeds: the
// per-attempt reset that creating a level map performs, then what
// jumpToLevelN does before it changes the scene. (The map and the play scene
// are fuzzed end to end by the endToEnd driver.)
void startLevel(int n) {
    levelLayer::resetAttempt();
    levelLayer::loadLevelN(n);
}

// A small valid level file: one plain level, one with tasks, rates, a preset
// tray and a 9 x 9 board, one boss level on 10 x 10, and a last one.
std::string fixtureLevelFile(int version) {
    return "{\"Version\":" + std::to_string(version) + ",\"levelData\":["
           "{\"levelName\":\"1\",\"missionType\":\"1\",\"missionScore\":\"100\","
           "\"levelInfo\":[{\"pos\":{\"X\":1,\"Y\":0},\"color\":1},{\"pos\":{\"X\":2,\"Y\":0},\"color\":4}]},"
           "{\"levelName\":\"2\",\"missionType\":\"2\",\"missionScore\":\"500\",\"specialShape\":2,"
           "\"missionTask\":[{\"missionTaskType\":\"4\",\"missionTaskNum\":\"6\"},{\"missionTaskType\":\"18\",\"missionTaskNum\":\"2\"}],"
           "\"baseRate\":{\"TC_STAR1\":5,\"TC_ICE2\":60},"
           "\"levelInfo\":[{\"pos\":{\"X\":0,\"Y\":0},\"color\":2},{\"pos\":{\"X\":8,\"Y\":8},\"color\":25}],"
           "\"levelChoice\":[{\"color\":1,\"state\":1,\"points\":[{\"x\":0,\"y\":0},{\"x\":1,\"y\":0}]},"
           "{\"color\":46,\"state\":1,\"points\":[{\"x\":0,\"y\":0}]}]},"
           "{\"levelName\":\"3\",\"missionType\":\"5\",\"missionScore\":\"0\",\"specialShape\":3,\"bossHp\":\"30\","
           "\"bossType\":[{\"missionBossType\":41,\"missionBossPos\":{\"X\":5,\"Y\":4}},"
           "{\"missionBossType\":49,\"missionBossPos\":{\"X\":9,\"Y\":9}}],"
           "\"levelInfo\":[{\"pos\":{\"X\":3,\"Y\":3},\"color\":10}]},"
           "{\"levelName\":\"4\",\"missionType\":\"1\",\"missionScore\":\"10\",\"levelInfo\":[]}"
           "]}";
}

// ---------------------------------------------------------------------------
// levelData: the packaged "levelData.json", every level started.

void levelDataDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    resetLevelSingletons();
    w.writeResource("levelData.json", std::string(reinterpret_cast<const char*>(data), size));
    eng::Settings::instance().setInt("levelBest", 1 << 30);

    levelLayer::resetAttempt();
    const int count = GameState::instance()->levelCount;
    FUZZ_EXPECT(count >= 0, "levelData: level count");
    // The first levels, one in the middle and the last that may be started.
    std::vector<int> levels = {1, 2, 3, count / 2, count - 1, count, 0, -1};
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelData::Doc doc = LevelData::parse(text);
    const rapidjson::Value* entries = LevelData::levels(doc);
    {
        for (int n : levels) {
            eng::Settings::instance().remove("game_state_json");
            startLevel(n);
            playLoadedLevel("levelData: after starting a level");
            const GameState* gs = GameState::instance();
            FUZZ_EXPECT(gs->nowLevel >= 0, "levelData: nowLevel");
            // A started level's board is kept in the settings as the compact
            // JSON of the entry's "levelInfo" (null when it has none), as
            // RapidJSON's own (recursive) writer spells it, but for a double
            // whose shortest text would read back as another: then the text
            // reads back as the same values, every number the same double.
            if (!entries || gs->nowLevel != n || n < 1 || n > static_cast<int>(entries->Size())) continue;
            const rapidjson::Value* info = leveljson::member((*entries)[static_cast<rapidjson::SizeType>(n - 1)], "levelInfo");
            rapidjson::Value null;
            const rapidjson::Value& board = info ? *info : null;
            if (depthOf(board) >= 1000) continue;
            rapidjson::StringBuffer buf;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buf);
            const std::string saved = eng::Settings::instance().getString("game_state_json", "<none>");
            // Accept fails on infinities (numbers beyond the double range), which
            // the game writes as the largest double: then the text must parse.
            if (board.Accept(writer)) {
                const std::string spelt(buf.GetString(), buf.GetSize());
                rapidjson::Document back;
                rapidjson::StringBuffer again;
                rapidjson::Writer<rapidjson::StringBuffer> rewriter(again);
                FUZZ_EXPECT(saved == spelt || (eng::parseJson(back, saved) && back.Accept(rewriter) &&
                                               spelt == std::string(again.GetString(), again.GetSize())),
                            "levelData: the saved board is not the compact JSON of levelInfo");
            } else
                FUZZ_EXPECT(LevelData::parse(saved) != nullptr, "levelData: the saved board is not JSON");
        }
    }
    resetLevelSingletons();
}

// Nesting far deeper than any recursive reader or writer survives.
std::string deepArray(size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

std::vector<std::string> levelDataSeeds() {
    // A level whose board and tray are nested 100000 deep (once crashed the
    // level start, which copies them into the settings as text).
    const std::string deep = "{\"Version\":1,\"levelData\":[{\"missionType\":\"1\",\"levelInfo\":" + deepArray(100000) +
                             ",\"levelChoice\":" + deepArray(100000) + "},{\"levelInfo\":[]}]}";
    // A board position beyond the double range (once saved as broken text,
    // so the level started with the previous level's board).
    const std::string huge = "{\"Version\":1,\"levelData\":[{\"missionType\":\"1\",\"levelInfo\":"
                             "[{\"pos\":{\"X\":31e308,\"Y\":-31e308},\"color\":1}]},{\"levelInfo\":[]}]}";
    std::vector<std::string> seeds = {fixtureLevelFile(3), deep, huge};
    // The shipped campaign is too large to mutate whole: one level of each
    // kind (mission type, board size, bosses) out of it, plus a last entry.
    bool ok = false;
    const std::string campaign =
        eng::Files::instance().readText(std::string(GAME_SOURCE_DIR) + "/Resources/levelData.json", &ok);
    LevelData::Doc doc = ok ? LevelData::parse(campaign) : nullptr;
    if (const rapidjson::Value* levels = LevelData::levels(doc)) {
        rapidjson::Document out;
        out.SetObject();
        auto& a = out.GetAllocator();
        out.AddMember("Version", LevelData::versionOf(*doc), a);
        rapidjson::Value picked(rapidjson::kArrayType);
        std::vector<std::string> kinds;
        for (const rapidjson::Value& e : levels->GetArray()) {
            const std::string kind = std::to_string(leveljson::textInt(e, "missionType")) + "/" +
                                     std::to_string(leveljson::intValue(e, "specialShape")) + "/" +
                                     (leveljson::member(e, "bossType") ? "b" : "") +
                                     (leveljson::member(e, "levelChoice") ? "c" : "");
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end() || kinds.size() >= 16) continue;
            kinds.push_back(kind);
            picked.PushBack(rapidjson::Value(e, a), a);
        }
        picked.PushBack(rapidjson::Value(levels->GetArray()[levels->Size() - 1], a), a);
        out.AddMember("levelData", picked, a);
        seeds.push_back(levelLayer::JsonToString(out));
    }
    return seeds;
}

// ---------------------------------------------------------------------------
// savedLayout: the current-level slot in the settings ("game_state_json",
// "levelChoice") read back by GameState::loadFromFile.
//
// Input: one byte of flags (board size, boss level), then the board text,
// a NUL, the tray text.

void savedLayoutDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    resetLevelSingletons();
    w.writeResource("levelData.json", fixtureLevelFile(3));
    if (size == 0) return;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = rest.find('\0');
    const std::string boardText = rest.substr(0, nul);
    const std::string trayText = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

    GameState* gs = GameState::instance();
    gs->boardSize = 8 + data[0] % 3;
    gs->missionType = (data[0] & 0x10) ? 5 : 1;
    gs->nowLevel = (data[0] >> 5) % 5; // 0..4: outside and inside the file
    TerisBoardModel::boardModel()->resetBoard();
    gs->saveLevelInfo(boardText.c_str(), trayText.c_str());
    gs->loadFromFile();
    FUZZ_EXPECT(TerisBoardModel::boardModel()->rows == gs->boardSize, "savedLayout: board size");
    playLoadedLevel("savedLayout: after loadFromFile");
    resetLevelSingletons();
}

std::vector<std::string> savedLayoutSeeds() {
    const std::string board = "[{\"pos\":{\"X\":1,\"Y\":0},\"color\":1},{\"pos\":{\"X\":7,\"Y\":7},\"color\":25},"
                              "{\"pos\":{\"X\":0,\"Y\":1},\"color\":4}]";
    const std::string tray = "[{\"color\":1,\"state\":1,\"points\":[{\"x\":0,\"y\":0},{\"x\":0,\"y\":1}]},"
                             "{\"color\":5,\"state\":0,\"points\":[]},{\"color\":46,\"state\":1,\"points\":[{\"x\":2,\"y\":2}]}]";
    return {std::string("\x00", 1) + board + std::string(1, '\0') + tray,
            std::string("\x71", 1) + board + std::string(1, '\0') + tray, // boss level 3 on 10 x 10
            std::string("\x01", 1) + board};
}

// ---------------------------------------------------------------------------
// levelReply: a reply of the level server as the game handles it (checked
// and stored on the background worker), then levels started from the data
// the game now chooses. The same over a loopback server and with the screens
// is the endToEnd driver.

// What the reply driver and the end-to-end driver check after a reply: the
// game still has level data, and the copy it chooses serves the player (the
// player has reached level 2), whatever the reply was.
void checkAfterReply(const char* where) {
    LevelData::Doc chosen = LevelData::choose();
    FUZZ_EXPECT(LevelData::levels(chosen) != nullptr, std::string(where) + ": no level data left");
    FUZZ_EXPECT(chosen && LevelData::startableLevels(*chosen) >= 2, std::string(where) + ": the copy chosen cannot serve");
    FUZZ_EXPECT(eng::Settings::instance().getInt("jsonVersion") != INT_MAX, std::string(where) + ": a version at the limit");
}

void prepareReplyWorld() {
    World& w = world();
    w.resetSettings();
    resetLevelSingletons();
    eng::Files::removeFile(LevelData::downloadedPath());
    w.writeResource("levelData.json", fixtureLevelFile(5));
    eng::Settings& s = eng::Settings::instance();
    // The trusted version is above the packaged one, so the game asks; the
    // player has reached level 2.
    s.setInt("jsonVersion", 6);
    s.setInt("levelBest", 2);
}

void levelReplyDriver(const uint8_t* data, size_t size) {
    World& w = world();
    prepareReplyWorld();
    eng::HttpResponse reply;
    reply.ok = true;
    reply.status = 200;
    reply.body.assign(reinterpret_cast<const char*>(data), size);
    GameState::instance()->levelRequestIdle = false;
    GameState::levelReplyArrived(reply);
    if (!w.settleWorker()) fail("levelReply: the worker did not finish");
    FUZZ_EXPECT(GameState::instance()->levelRequestIdle, "levelReply: the check never ended");
    checkAfterReply("levelReply");
    for (int n : {1, 2}) {
        startLevel(n);
        playLoadedLevel("levelReply: after starting a level");
    }
    resetLevelSingletons();
}

// ---------------------------------------------------------------------------
// endToEnd: the one slower driver, through everything a reply feeds. The
// reply comes from a loopback level server to the game's own request; then
// level maps are built and levels started as the player starts them, each
// building its play scene.

void endToEndDriver(const uint8_t* data, size_t size) {
    World& w = world();
    prepareReplyWorld();
    LevelServer& server = w.levelServer();
    server.answer(200, std::string(reinterpret_cast<const char*>(data), size));
    w.withLevelServerUrl([&] {
        GameState* gs = GameState::instance();
        gs->getLevelJsonFromSever();
        FUZZ_EXPECT(!gs->levelRequestIdle, "endToEnd: no request went out");
        if (!w.pumpUntil([] { return GameState::instance()->levelRequestIdle; }))
            fail("endToEnd: no answer within the time-out");
    });
    checkAfterReply("endToEnd");
    {
        // Later starts of the same input reuse the map after the reset alone:
        // building its screen is the costly part.
        eng::RefPtr<levelLayer> map(levelLayer::create());
        for (int n : {1, 2}) {
            if (!map) break;
            if (n > 1) levelLayer::resetAttempt();
            map->jumpToLevelN(n);
            playLoadedLevel("endToEnd: after starting a level");
        }
        map.reset();
        eng::AutoreleasePool::instance().drain();
    }
    resetLevelSingletons();
}

std::vector<std::string> levelReplySeeds() {
    // A reply nested 100000 deep beside its levels (once crashed the copy
    // written to the writable folder).
    const std::string deep = "{\"Version\":9,\"x\":" + deepArray(100000) + ",\"levelData\":[{\"levelInfo\":" +
                             deepArray(50000) + "},{}]}";
    // A reply holding a number beyond the double range (once stored as
    // broken text: the download was lost, though its version was trusted).
    const std::string huge = "{\"Version\":9,\"levelData\":[{\"levelInfo\":[{\"pos\":{\"X\":31e308,\"Y\":0},"
                             "\"color\":1}]},{}]}";
    return {fixtureLevelFile(7), fixtureLevelFile(2), "{\"Version\":9}", "{\"Version\":8,\"levelData\":[]}", deep, huge};
}

// ---------------------------------------------------------------------------
// buildConfig: "buildconfig.txt" in the writable directory.

void buildConfigDriver(const uint8_t* data, size_t size) {
    World& w = world();
    const char* const names[] = {"GAME_LEVEL_SERVER_URL", "GAME_SWITCH_BASE_URL", "GAME_REPORT_URL",
                                 "GAME_CRASH_APP_ID"};
    for (const char* n : names) ::unsetenv(n);
    w.writeWritable("buildconfig.txt", std::string(reinterpret_cast<const char*>(data), size));
    for (const char* n : names) {
        const std::string v = eng::buildSetting(n);
        FUZZ_EXPECT(!v.empty(), "buildConfig: empty setting");
        FUZZ_EXPECT(v.find('\n') == std::string::npos, "buildConfig: value spans lines");
        FUZZ_EXPECT(v.front() != ' ' && v.front() != '\t', "buildConfig: value not trimmed");
        if (std::string(n) != "GAME_CRASH_APP_ID") FUZZ_EXPECT(v.back() == '/', "buildConfig: base URL without '/'");
    }
    eng::Files::removeFile(w.writable + "buildconfig.txt");
}

std::vector<std::string> buildConfigSeeds() {
    return {"# QA build\nGAME_LEVEL_SERVER_URL = https://qa.example.test/levels/\r\n\n"
            "GAME_REPORT_URL=https://qa.example.test/report\nGAME_CRASH_APP_ID=qa-app\n"
            "SOMETHING_ELSE=http://ignored/\nnot a setting line\n",
            "GAME_SWITCH_BASE_URL=http://127.0.0.1:9000\nGAME_SWITCH_BASE_URL=\n"};
}

// ---------------------------------------------------------------------------
// zip: an archive unpacked with eng::unzipToDirectory. Nothing may land
// outside the target, no link is ever made, and a refused archive leaves
// the target as it was.

// Every path under dir, relative; links are reported as found.
void walk(const std::string& dir, std::vector<std::string>& out, bool& sawLink) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec)) sawLink = true;
        out.push_back(std::filesystem::relative(it->path(), dir, ec).string());
    }
}

void zipDriver(const uint8_t* data, size_t size) {
    World& w = world();
    const std::string box = w.freshScratch();
    const std::string archive = box + "a.zip";
    const std::string target = box + "target/";
    eng::Files::createDirectories(target);
    eng::Files::writeFile(target + "keep.txt", "kept");
    eng::Files::writeFile(archive, std::string(reinterpret_cast<const char*>(data), size));

    eng::UnzipLimits limits;
    limits.maxTotalBytes = 4u << 20;
    limits.maxEntries = 256;
    const eng::UnzipResult r = eng::unzipToDirectory(archive, target, limits);

    std::vector<std::string> outside, inside;
    bool link = false;
    walk(box, outside, link);
    for (const std::string& p : outside)
        FUZZ_EXPECT(p == "a.zip" || p == "target" || p.rfind("target/", 0) == 0, "zip: a file landed outside the target");
    FUZZ_EXPECT(!link, "zip: a link was made");
    walk(target, inside, link);
    bool ok = false;
    FUZZ_EXPECT(eng::Files::instance().readText(target + "keep.txt", &ok) == "kept" || r.ok,
                "zip: a refused archive changed the target");
    if (!r.ok) {
        FUZZ_EXPECT(inside.size() == 1, "zip: a refused archive left files behind");
    } else {
        FUZZ_EXPECT(r.bytes <= limits.maxTotalBytes && r.files <= limits.maxEntries, "zip: over the limits");
    }
    eng::Files::removeDirectory(box);
}

std::vector<std::string> zipSeeds() {
    return {makeZip({{"VuInterAd_a.ccbi", "{\"inter\":\"a\"}"}, {"dir/", ""}, {"dir/vu_a.png", "\x89PNG\r\n\x1a\n"}}),
            makeZip({{"a.txt", std::string(3000, 'a')}}, true), makeZip({})};
}

// ---------------------------------------------------------------------------
// houseAdCreative: a downloaded creative archive installed into its folder
// under the creatives' folder, beside the game's own files; none of them may
// change, and only the kinds of file a creative may hold are written.

// Checks what an install left in `box`, which holds the game's `own` files
// and the creatives' folder "creatives/".
void checkCreativeBox(const std::string& box, const std::vector<std::string>& own, const char* where) {
    for (const std::string& f : own) {
        bool ok = false;
        FUZZ_EXPECT(eng::Files::instance().readText(box + f, &ok) == "own " + f, std::string(where) + ": a game file changed");
    }
    std::vector<std::string> all;
    bool link = false;
    walk(box, all, link);
    FUZZ_EXPECT(!link, std::string(where) + ": a link was made");
    for (const std::string& p : all) {
        const bool ownFile = std::find(own.begin(), own.end(), p) != own.end();
        const bool creative = p == "creatives" || p == "creatives/0" ||
                              (p.rfind("creatives/0/", 0) == 0 &&
                               (eng::Files::isDirectory(box + p) || promo::isCreativeFile(p)));
        FUZZ_EXPECT(ownFile || creative, std::string(where) + ": wrote " + p);
    }
}

void houseAdCreativeDriver(const uint8_t* data, size_t size) {
    World& w = world();
    const std::string box = w.freshScratch();
    const std::vector<std::string> own = {"levelData.json", "buildconfig.txt", "settings.db", "host_identity.txt"};
    for (const std::string& f : own) eng::Files::writeFile(box + f, "own " + f);
    const promo::CreativeInstall r = promo::installCreative(
        box + "creatives/", 0, std::string(reinterpret_cast<const char*>(data), size),
        [](const std::string&) { return true; });
    FUZZ_EXPECT(!r.ok || r.files > 0, "houseAdCreative: installed without a file");
    FUZZ_EXPECT(r.ok == eng::Files::isDirectory(box + "creatives/0"), "houseAdCreative: installed is not in place");
    checkCreativeBox(box, own, "houseAdCreative");
    eng::Files::removeDirectory(box);
}

std::vector<std::string> houseAdCreativeSeeds() {
    return {makeZip({{"VuInterAd_a.ccbi", "{\"inter\":\"a\"}"}, {"VuIconAd_a.ccbi", "{\"icon\":\"a\"}"},
                     {"vu_a.png", "\x89PNG\r\n\x1a\n"}}),
            makeZip({{"levelData.json", "{}"}, {"host_identity.txt", "evil"}, {"a.png", "x"}}),
            makeZip({{"sub/", ""}, {"sub/x.mp3", "x"}, {"sub/y.so", "y"}})};
}

// ---------------------------------------------------------------------------
// houseAdDownload: a creative as the game receives it: the catalogue names
// one creative, and the input is the reply to its download, handled as the
// game does (installed on the background worker, the host passing the
// archive's check). The game's own files in the writable folder survive, the
// downloaded archive never stays, and at most that one creative becomes ready.

void houseAdDownloadDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    InterInstance::clearInstance();
    GameState::release();
    eng::MainThreadQueue::instance().clear();
    const std::vector<std::string> own = {"levelData.json", "buildconfig.txt"};
    for (const std::string& f : own) w.writeWritable(f, "own " + f);
    eng::Files::removeDirectory(promo::creativesRoot());
    const std::vector<std::string> listed = eng::Files::listDirectory(w.writable);
    const std::set<std::string> before(listed.begin(), listed.end());
    eng::JavaBridgeRegistry* host = eng::JavaBridge::registry();
    host->registerMethod(game::kInitDataUtilClass, "getZipIsComplete", "(Ljava/lang/String;Ljava/lang/String;)Z",
                         [](const eng::JavaArgs&) { return true; });

    // Refused at once by the HTTP client: the reply below stands in for it.
    const char* urls[] = {"nofetch:Fuzz.zip"};
    const char* checks[] = {"any"};
    const char* names[] = {"Fuzz"};
    const char* ids[] = {"7"};
    nativebackToc(urls, 1, checks, 1, names, 1, ids, 1, 300, 50, 10);
    InterInstance* inter = InterInstance::getInstance();
    eng::MainThreadQueue::instance().drain();
    eng::HttpResponse reply;
    reply.ok = true;
    reply.status = 200;
    reply.body.assign(reinterpret_cast<const char*>(data), size);
    inter->onCreative(0, reply);
    if (!w.settleWorker()) fail("houseAdDownload: the worker did not finish");

    FUZZ_EXPECT(inter->pendingRequests() == 0, "houseAdDownload: an install never ended");
    FUZZ_EXPECT(eng::Settings::instance().getInt("newInterProtectNum", -1) == 10, "houseAdDownload: the settings store broke");
    FUZZ_EXPECT(inter->readyList.size() <= 1, "houseAdDownload: more creatives ready than delivered");
    FUZZ_EXPECT(inter->readyList.empty() == !eng::Files::isDirectory(promo::creativesRoot() + "0"),
                "houseAdDownload: ready and installed disagree");
    for (const std::string& f : own) {
        bool ok = false;
        FUZZ_EXPECT(eng::Files::instance().readText(w.writable + f, &ok) == "own " + f,
                    "houseAdDownload: a game file changed");
    }
    for (const std::string& n : eng::Files::listDirectory(w.writable))
        FUZZ_EXPECT(before.count(n) || n == "creatives", "houseAdDownload: wrote " + n + " in the writable folder");
    std::vector<std::string> all;
    bool link = false;
    walk(promo::creativesRoot(), all, link);
    for (const std::string& p : all)
        FUZZ_EXPECT(p == "0" || (p.rfind("0/", 0) == 0 &&
                                 (eng::Files::isDirectory(promo::creativesRoot() + p) || promo::isCreativeFile(p))),
                    "houseAdDownload: wrote creatives/" + p);
    FUZZ_EXPECT(!link, "houseAdDownload: a link was made");
    InterInstance::clearInstance();
    GameState::release();
    host->unregisterClass(game::kInitDataUtilClass);
    host->calls.clear();
    eng::Files::removeDirectory(promo::creativesRoot());
}

// ---------------------------------------------------------------------------
// houseAdCatalogue: the host's catalogue delivery (nativebackToc) and the
// identifiers it reports, then a report body and the house-ad rotation.
//
// Input: lines. The first holds the three integers; then blocks, each
// starting with a line "#<list> <count>" (list u, k, n or i; a negative
// count, or "#<list> null" for a null array), followed by its entries, one a
// line ("\x01" for a null entry); lines "#host <a>|<b>|<c>|<d>|<udid>|<gid>"
// give the host's identifiers. Creative URLs are replaced by addresses no
// transfer is started for, so nothing leaves the process.

struct CatalogueList {
    bool null = false;
    int count = 0;
    std::vector<std::string> entries;
    std::vector<const char*> ptrs;
    std::vector<bool> nullEntry;
};

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t e = s.find('\n', pos);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(pos, e - pos));
        pos = e + 1;
    }
    return out;
}

std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t e = s.find(sep, pos);
        out.push_back(s.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
        if (e == std::string::npos) break;
        pos = e + 1;
    }
    return out;
}

void houseAdCatalogueDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    InterInstance::clearInstance();
    GameState::release();
    eng::MainThreadQueue::instance().clear();

    const std::vector<std::string> lines =
        splitLines(std::string(reinterpret_cast<const char*>(data), size));
    int ints[3] = {300, 50, 10};
    {
        std::vector<std::string> f = splitOn(lines.empty() ? "" : lines[0], ' ');
        for (size_t i = 0; i < 3 && i < f.size(); ++i) ints[i] = std::atoi(f[i].c_str());
    }
    CatalogueList lists[4]; // u k n i
    CatalogueList* cur = nullptr;
    for (size_t li = 1; li < lines.size(); ++li) {
        const std::string& line = lines[li];
        if (line.rfind("#host ", 0) == 0) {
            std::vector<std::string> f = splitOn(line.substr(6), '|');
            f.resize(6);
            placeInfoCallBack(f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str());
            udidCallBack(f[4].c_str());
            GgIdCallBack(f[5].c_str());
            placeInfoCallBack(nullptr, nullptr, nullptr, nullptr);
            placeInfoCallBack(f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str());
            continue;
        }
        if (line.size() >= 2 && line[0] == '#') {
            const char* names = "ukni";
            const char* p = std::strchr(names, line[1]);
            if (p && line[1] != '\0') {
                cur = &lists[p - names];
                const std::string arg = line.size() > 3 ? line.substr(3) : "";
                cur->null = arg == "null";
                cur->count = arg.empty() ? -1 : std::atoi(arg.c_str());
                continue;
            }
        }
        if (cur && cur->entries.size() < 64) {
            const bool isNull = line == "\x01";
            std::string v = line;
            if (cur == &lists[0]) v = "nofetch:" + v; // refused at once by the HTTP client
            cur->entries.push_back(v);
            cur->nullEntry.push_back(isNull);
        }
    }
    for (CatalogueList& l : lists) {
        for (size_t i = 0; i < l.entries.size(); ++i)
            l.ptrs.push_back(l.nullEntry[i] ? nullptr : l.entries[i].c_str());
        // A count above the entries would read past the host's array: the
        // host always passes its array's length, so clamp here.
        if (l.count > static_cast<int>(l.ptrs.size()) || l.count == -1) l.count = static_cast<int>(l.ptrs.size());
    }
    auto arr = [](CatalogueList& l) -> const char* const* { return l.null ? nullptr : l.ptrs.data(); };

    InterInstance* inter = InterInstance::getInstance();
    // Delivered twice: lists append, the first protect count sticks.
    for (int round = 0; round < 2; ++round) {
        nativebackToc(arr(lists[0]), lists[0].count, arr(lists[1]), lists[1].count, arr(lists[2]),
                      lists[2].count, arr(lists[3]), lists[3].count, ints[0], ints[1], ints[2]);
        w.pumpUntil([inter] { return inter->pendingRequests() == 0; });
        eng::MainThreadQueue::instance().drain();
    }
    FUZZ_EXPECT(inter->adIds.size() <= inter->creativeNames.size(), "houseAdCatalogue: more ad ids than names");
    FUZZ_EXPECT(inter->pendingRequests() == 0, "houseAdCatalogue: requests left in flight");
    FUZZ_EXPECT(inter->readyList.empty(), "houseAdCatalogue: a creative became ready without an archive");
    FUZZ_EXPECT(eng::Settings::instance().getInt("newInterProtectNum", -12345) == ints[2],
                "houseAdCatalogue: protect count of the first delivery");
    for (const std::string& n : inter->creativeNames) {
        if (n.find('/') != std::string::npos || n == "..")
            FUZZ_EXPECT(!inter->isWritableExist(n), "houseAdCatalogue: a name reached outside the writable folder");
        else
            (void)inter->isWritableExist(n);
    }
    // Every host text is form-encoded: the report keeps its eleven fields.
    const std::string body = inter->reportBody("show");
    FUZZ_EXPECT(std::count(body.begin(), body.end(), '&') == 10 && std::count(body.begin(), body.end(), '=') == 11,
                "houseAdCatalogue: host text added report fields");
    int counter = 0;
    for (int i = 0; i < 3; ++i) inter->showInRotation("VuBackEnter", counter);
    FUZZ_EXPECT(counter == 0, "houseAdCatalogue: rotation past the ready list");
    InterInstance::clearInstance();
    GameState::release();
    eng::JavaBridge::registry()->calls.clear();
}

std::vector<std::string> houseAdCatalogueSeeds() {
    return {"300 50 10\n#u 2\nhttp://127.0.0.1:1/vu/a.zip\nhttp://127.0.0.1:1/vu/b.zip\n#k 2\nabc\ndef\n"
            "#n 2\na\nb\n#i 2\n101\n102\n#host en|US|u1|com.example.game|udid-1|gid-1",
            "0 0 0\n#u 1\nx\n#k null\n#n 3\na\n../b\nc/d\n#i -1\n",
            "600 100 3\n#u 3\n\x01\ny\nz\n#k 3\n1\n2\n3\n#n 1\n.\n#i 5\n1\n2\n3\n4\n5\n#host a&b=c|%|\x01||x=y&z|"};
}

} // namespace

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"levelData", levelDataDriver, levelDataSeeds, true, 2000, {"Resources/levelData.json"}},
        {"savedLayout", savedLayoutDriver, savedLayoutSeeds, false, 3000},
        {"levelReply", levelReplyDriver, levelReplySeeds, true, 3000, {"tools/devserver/data/levels/*.json"}},
        {"buildConfig", buildConfigDriver, buildConfigSeeds, false, 3000},
        {"zip", zipDriver, zipSeeds, false, 3000, {"tools/assets/creatives/*.zip"}},
        {"houseAdCreative", houseAdCreativeDriver, houseAdCreativeSeeds, false, 2000, {"tools/assets/creatives/*.zip"}},
        {"houseAdDownload", houseAdDownloadDriver, houseAdCreativeSeeds, false, 2000, {"tools/assets/creatives/*.zip"}},
        {"endToEnd", endToEndDriver, levelReplySeeds, true, 150, {"tools/devserver/data/levels/*.json"}},
        {"houseAdCatalogue", houseAdCatalogueDriver, houseAdCatalogueSeeds, false, 2000},
        {"adConfig", adConfigDriver, adConfigSeeds, true, 1500, {"Resources/ad.json"}},
        {"plist", plistDriver, plistSeeds, false, 2000, {"Resources/imageplist/*.plist", "Resources/res/*.plist"}},
        {"spriteSheet", spriteSheetDriver, spriteSheetSeeds, false, 1500, {"Resources/imageplist/*.plist"}},
        {"particle", particleDriver, particleSeeds, false, 1500, {"Resources/res/*.plist"}},
        {"bmfont", bmfontDriver, bmfontSeeds, false, 1500, {"Resources/fonts/*.fnt"}},
        {"png", pngDriver, pngSeeds, false, 1500, {"Resources/VuRes/*.png"}},
        {"layoutCsb", layoutCsbDriver, layoutCsbSeeds, true, 1000, {"Resources/res/*.csb"}},
        {"switchFile", switchFileDriver, switchFileSeeds, true, 2000, {"tools/devserver/data/gridmarble.json"}},
        {"hostCatalogue", hostCatalogueDriver, hostCatalogueSeeds, true, 2000},
        {"layoutCcbi", layoutCcbiDriver, layoutCcbiSeeds, true, 1000, {"tools/assets/creatives/*.zip:*.ccbi"}},
        {"attemptFile", attemptFileDriver, attemptFileSeeds, true, 300, {"tests/replay/fixtures/*.json"}},
    };
    return all;
}

namespace {

bool matches(const std::string& name, const std::string& pattern) {
    const size_t star = pattern.find('*');
    if (star == std::string::npos) return name == pattern;
    const std::string pre = pattern.substr(0, star), post = pattern.substr(star + 1);
    return name.size() >= pre.size() + post.size() && name.compare(0, pre.size(), pre) == 0 &&
           name.compare(name.size() - post.size(), post.size(), post) == 0;
}

std::string readWhole(const std::string& path) {
    bool ok = false;
    return eng::Files::instance().readText(path, &ok);
}

// Entries of an archive whose names match `pattern`.
std::vector<std::string> zipEntries(const std::string& archive, const std::string& pattern) {
    std::vector<std::string> out;
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
        std::string name = st.name;
        const size_t slash = name.rfind('/');
        if (!matches(slash == std::string::npos ? name : name.substr(slash + 1), pattern)) continue;
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!f) continue;
        std::string data(static_cast<size_t>(st.size), '\0');
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got == static_cast<zip_int64_t>(st.size)) out.push_back(std::move(data));
    }
    zip_discard(z);
    return out;
}

} // namespace

std::vector<std::string> shippedInputs(const Target& t, size_t maxFiles) {
    std::vector<std::string> out;
    for (const char* entry : t.shipped) {
        std::string pattern = entry, inner;
        if (const size_t colon = pattern.find(':'); colon != std::string::npos) {
            inner = pattern.substr(colon + 1);
            pattern.resize(colon);
        }
        const size_t slash = pattern.rfind('/');
        const std::string dir = std::string(GAME_SOURCE_DIR) + "/" + pattern.substr(0, slash + 1);
        std::vector<std::string> names = eng::Files::listDirectory(dir);
        std::sort(names.begin(), names.end());
        size_t taken = 0;
        for (const std::string& n : names) {
            if (taken >= maxFiles || !matches(n, pattern.substr(slash + 1))) continue;
            ++taken;
            if (inner.empty()) {
                out.push_back(readWhole(dir + n));
            } else {
                for (std::string& e : zipEntries(dir + n, inner)) out.push_back(std::move(e));
            }
        }
    }
    return out;
}

const Target* findTarget(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace fuzz
