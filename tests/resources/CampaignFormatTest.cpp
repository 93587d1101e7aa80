// The packaged campaign Resources/levelData.json against the level data
// format the game reads, plus what the campaign promises its players: a
// playable first stretch with guided placements that fit, every goal kind,
// every special tile, every board size, both bosses and a difficulty ramp.
// Also the ad configuration Resources/ad.json.

#include "ResourceFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <numeric>

using namespace restest;

namespace {

// Accepts a JSON string that strtol reads to its last character, since the level data stores many
// numbers as text: "12" gives 12, while "12a", "" and a plain JSON number give false. A sign
// passes, so "-3" is accepted, and callers check the range themselves. On failure *out keeps its
// old value, which is why callers start theirs at 0.
bool decimal(const rapidjson::Value& v, int* out = nullptr) {
    if (!v.IsString() || !*v.GetString()) return false;
    char* end = nullptr;
    long n = std::strtol(v.GetString(), &end, 10);
    // A text without digits leaves end at its start. That character is not the terminator, because
    // the empty string was turned away above, so such text fails here too.
    if (*end) return false;
    if (out) *out = int(n);
    return true;
}

// Gives a size for any entry, even one whose specialShape is missing or not an integer, so it can
// be called before the format has been checked. Shape 3 gives 10, shape 2 gives 9 and everything
// else falls back to 8.
int boardSizeOf(const rapidjson::Value& e) {
    if (!e.HasMember("specialShape") || !e["specialShape"].IsInt()) return 8;
    int s = e["specialShape"].GetInt();
    return s == 3 ? 10 : s == 2 ? 9 : 8;
}

// Tile kinds a level may place on its starting board.
const std::set<int> kBoardKinds = {1, 2, 3, 4, 5, 10, 11, 18, 25, 26, 27, 28, 29, 30, 31, 48, 49};
// Task kinds for which tray pieces can bring more tiles.
const std::set<int> kTaskKinds = {2, 3, 5, 19, 20, 25, 28, 29, 30, 32, 33, 34, 35, 37, 38, 39, 40, 48};
// The only names a level may use as keys of baseRate. A level need not list them all; the format
// test looks up the keys that are present and rejects a name not found here.
const std::vector<std::string> kRates = {
    "TC_STAR1",      "TC_STAR2",      "TC_STAR3",      "TC_CRYSTAL1", "TC_CRYSTAL2", "TC_CRYSTAL3",
    "TC_ICE1",       "TC_ICE2",       "TC_ICE3",       "TC_LIGHTING1", "TC_LIGHTING2", "TC_LIGHTING3",
    "TC_LIMITBOOM1", "TC_LIMITBOOM2", "TC_LIMITBOOM3", "TC_CHANGE1",  "TC_CHANGE2",  "TC_CHANGE3",
    "TC_JEW1",       "TC_JEW2",       "TC_JEW3"};

// A small model of the square board, kept row by row: on an 8 x 8 board row 3, column 1 is index 1
// + 3 * 8 = 25. Any non-zero value counts as occupied. at() does no range check, so a caller must
// have made sure that row and column are on the board.
struct Board {
    int n = 8;
    std::vector<int> occ;  // 0 free, else kind
    explicit Board(int size) : n(size), occ(size * size, 0) {}
    int& at(int row, int col) { return occ[col + row * n]; }
    // Tells whether the piece can lie with its origin at (row, col). Cells are (x, y) offsets, x
    // to the right and y down, while the position is given as row first, so the two orders must
    // not be mixed up.
    bool fits(int row, int col, const std::vector<std::pair<int, int>>& cells) {
        for (auto [x, y] : cells) {
            // The range tests must stand before at(r, c): the short circuit keeps a cell beyond
            // the edge from indexing outside occ.
            int r = row + y, c = col + x;
            if (r < 0 || c < 0 || r >= n || c >= n || at(r, c)) return false;
        }
        return true;
    }
    // Lays the cells and clears full lines (boss cells stay); the number of lines.
    int lay(int row, int col, const std::vector<std::pair<int, int>>& cells) {
        // Needs a placement that fits() has accepted, as nothing is checked here. The value 1 just
        // marks the cell as taken; the real kind of a tray tile plays no part in this model.
        for (auto [x, y] : cells) at(row + y, col + x) = 1;
        // Full rows and full columns are both collected before anything is cleared. Clearing rows
        // at once would empty the crossing cells, and a column completed by the same piece would
        // no longer be seen as full.
        std::vector<int> rows, cols;
        for (int r = 0; r < n; ++r) {
            bool full = true;
            for (int c = 0; c < n; ++c) full = full && at(r, c);
            if (full) rows.push_back(r);
        }
        for (int c = 0; c < n; ++c) {
            bool full = true;
            for (int r = 0; r < n; ++r) full = full && at(r, c);
            if (full) cols.push_back(c);
        }
        for (int r : rows)
            for (int c = 0; c < n; ++c)
                if (at(r, c) != 41 && at(r, c) != 49) at(r, c) = 0;
        for (int c : cols)
            for (int r = 0; r < n; ++r)
                if (at(r, c) != 41 && at(r, c) != 49) at(r, c) = 0;
        // A piece that completes one row and one column at the same time counts as 2.
        return int(rows.size() + cols.size());
    }
};

// Builds the board a level opens with: first the listed tiles, then the boss bodies on top. Tile
// positions are used unchecked, so it relies on the rules that EveryEntryFollowsTheFormat tests. X
// is the column and Y the row, hence the swapped arguments to at().
Board startingBoard(const rapidjson::Value& e) {
    Board b(boardSizeOf(e));
    for (const auto& c : e["levelInfo"].GetArray()) {
        int x = c["pos"]["X"].GetInt(), y = c["pos"]["Y"].GetInt();
        // When a cell is listed twice the first tile stays.
        if (!b.at(y, x)) b.at(y, x) = c["color"].GetInt();
    }
    if (e.HasMember("bossType"))
        for (const auto& bo : e["bossType"].GetArray()) {
            int X = bo["missionBossPos"]["X"].GetInt(), Y = bo["missionBossPos"]["Y"].GetInt();
            // missionBossPos names the right column and the lower row number of a 2 x 2 body: X =
            // 4, Y = 2 covers columns 3 and 4 in rows 2 and 3. Parts beyond the edge are skipped
            // here, and a tile under the body is overwritten, so neither mistake shows on the
            // finished board; the format test looks for both in the raw data.
            for (auto [x, y] : {std::pair{X, Y}, {X - 1, Y}, {X, Y + 1}, {X - 1, Y + 1}})
                if (x >= 0 && y >= 0 && x < b.n && y < b.n) b.at(y, x) = 41;
        }
    return b;
}

// Parses the level file once for the whole suite and shares the document between the tests. They
// must therefore treat it as read-only, or the result of one test would depend on which ones ran
// before it.
class Campaign : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        doc_ = new rapidjson::Document();
        ASSERT_TRUE(parseJsonFile(resourcesDir() + "/levelData.json", *doc_)) << "levelData.json";
    }
    static void TearDownTestSuite() {
        delete doc_;
        doc_ = nullptr;
    }
    // Looks the member up without testing for it, so the document must hold "levelData". The first
    // test asserts that before it calls this.
    static const rapidjson::Value& levels() { return (*doc_)["levelData"]; }
    static bool todo(const rapidjson::Value& e) { return std::string(e["levelName"].GetString()) == "TODO"; }
    static rapidjson::Document* doc_;
};
rapidjson::Document* Campaign::doc_ = nullptr;

// Ties names to positions: entry 0 must be called "1", entry 1 "2" and so on. The loop index
// counts placeholders as well, so one in the middle would not shift the numbers expected after it.
TEST_F(Campaign, HasAVersionAndTwoHundredStartableLevelsBeforeItsTrailingEntry) {
    ASSERT_TRUE(doc_->IsObject());
    ASSERT_TRUE(doc_->HasMember("Version") && (*doc_)["Version"].IsInt());
    EXPECT_GE((*doc_)["Version"].GetInt(), 1);
    ASSERT_TRUE(doc_->HasMember("levelData") && levels().IsArray());
    const int S = int(levels().Size());
    // level n is entry n - 1 and can be started while n <= S - 1
    int playable = 0;
    for (int i = 0; i < S; ++i) {
        const auto& e = levels()[i];
        ASSERT_TRUE(e.IsObject() && e.HasMember("levelName") && e["levelName"].IsString()) << "entry " << i;
        if (todo(e)) continue;
        int n = 0;
        ASSERT_TRUE(decimal(e["levelName"], &n)) << "entry " << i;
        EXPECT_EQ(n, i + 1) << "a level's name is its number";
        // Fails only when the last entry is a numbered level. With 216 entries, for example, level
        // 215 is the highest that can be started, and an entry named "216" would break this.
        EXPECT_LE(n, S - 1) << "level " << n << " would be the trailing entry";
        ++playable;
    }
    EXPECT_GE(playable, 200);
}

// Finds the first placeholder and requires that nothing but placeholders follows it.
TEST_F(Campaign, PlaceholdersCloseTheMapAndTheTrailingEntryIsOne) {
    const int S = int(levels().Size());
    // Starting at S means that a map without any placeholder fails the assertion below, since S is
    // not less than S - 1.
    int firstTodo = S;
    for (int i = 0; i < S; ++i)
        if (todo(levels()[i])) {
            firstTodo = i;
            break;
        }
    // The strict comparison asks for at least two closing placeholders. With 216 entries the first
    // may be no later than index 214.
    ASSERT_LT(firstTodo, S - 1) << "a few TODO entries at the end of the map";
    for (int i = firstTodo; i < S; ++i) EXPECT_TRUE(todo(levels()[i])) << "entry " << i << " after a TODO";
    // the map still lays out whole pages of twelve
    EXPECT_EQ(S % 12, 0) << S << " entries";
}

// Checks the shape of the entries, placeholders included. Presence and type are asserted before a
// value is read, because the JSON accessors need the right type; ranges are only expected, so one
// run can report several bad values. A failed assertion ends the whole test, leaving later entries
// unchecked.
TEST_F(Campaign, EveryEntryFollowsTheFormat) {
    for (rapidjson::SizeType i = 0; i < levels().Size(); ++i) {
        const auto& e = levels()[i];
        SCOPED_TRACE("entry " + std::to_string(i) + " (" + e["levelName"].GetString() + ")");
        const int n = boardSizeOf(e);
        ASSERT_TRUE(e.HasMember("specialShape") && e["specialShape"].IsInt());
        EXPECT_TRUE(e["specialShape"].GetInt() >= 1 && e["specialShape"].GetInt() <= 3);
        ASSERT_TRUE(e.HasMember("levelInfo") && e["levelInfo"].IsArray());
        // Holds the cells already taken by starting tiles. It catches duplicates here and is used
        // again further down to find tiles under a boss.
        std::set<std::pair<int, int>> seen;
        for (const auto& c : e["levelInfo"].GetArray()) {
            ASSERT_TRUE(c.IsObject() && c.HasMember("pos") && c["pos"].IsObject() && c.HasMember("color"));
            ASSERT_TRUE(c["pos"].HasMember("X") && c["pos"]["X"].IsInt() && c["pos"].HasMember("Y") &&
                        c["pos"]["Y"].IsInt() && c["color"].IsInt());
            int x = c["pos"]["X"].GetInt(), y = c["pos"]["Y"].GetInt();
            EXPECT_TRUE(x >= 0 && y >= 0 && x < n && y < n) << x << "," << y;
            EXPECT_TRUE(seen.insert({x, y}).second) << "cell listed twice: " << x << "," << y;
            EXPECT_TRUE(kBoardKinds.count(c["color"].GetInt())) << "kind " << c["color"].GetInt();
        }
        // A preset tray is optional, and one with fewer than three pieces passes. The first five
        // levels have a stricter rule, tested with the guided placements.
        if (e.HasMember("levelChoice")) {
            ASSERT_TRUE(e["levelChoice"].IsArray());
            EXPECT_LE(e["levelChoice"].Size(), 3u);
            for (const auto& p : e["levelChoice"].GetArray()) {
                ASSERT_TRUE(p.HasMember("color") && p["color"].IsInt() && p.HasMember("state") &&
                            p["state"].IsInt() && p.HasMember("points") && p["points"].IsArray());
                EXPECT_EQ(p["state"].GetInt(), 1);
                EXPECT_GE(p["points"].Size(), 1u);
                for (const auto& q : p["points"].GetArray())
                    ASSERT_TRUE(q.HasMember("x") && q["x"].IsNumber() && q.HasMember("y") && q["y"].IsNumber());
            }
        }
        int type = 0, score = 0;
        ASSERT_TRUE(e.HasMember("missionType") && decimal(e["missionType"], &type));
        ASSERT_TRUE(e.HasMember("missionScore") && decimal(e["missionScore"], &score));
        EXPECT_TRUE(type >= 1 && type <= 5) << type;
        // Goal kinds 1 and 3 need a score target above zero. The other kinds must still carry a
        // missionScore that parses, but it may be "0".
        if (type == 1 || type == 3) {
            EXPECT_GT(score, 0);
        }
        ASSERT_TRUE(e.HasMember("missionTask") && e["missionTask"].IsArray());
        // The number of tasks follows from the goal kind: 2 and 3 have one, 4 has two, 1 and 5
        // have none. An extra task is as much an error as a missing one.
        const size_t wantTasks = type == 2 || type == 3 ? 1 : type == 4 ? 2 : 0;
        EXPECT_EQ(e["missionTask"].Size(), wantTasks) << "goal kind " << type;
        std::set<int> taskKinds;
        for (const auto& t : e["missionTask"].GetArray()) {
            int kind = 0, num = 0;
            ASSERT_TRUE(t.HasMember("missionTaskType") && decimal(t["missionTaskType"], &kind));
            ASSERT_TRUE(t.HasMember("missionTaskNum") && decimal(t["missionTaskNum"], &num));
            EXPECT_TRUE(kTaskKinds.count(kind)) << "task kind " << kind;
            EXPECT_GE(num, 1);
            // Matters for goal kind 4, whose two tasks must ask for different kinds.
            EXPECT_TRUE(taskKinds.insert(kind).second) << "the same kind twice";
        }
        ASSERT_TRUE(e.HasMember("baseRate") && e["baseRate"].IsObject());
        for (auto it = e["baseRate"].MemberBegin(); it != e["baseRate"].MemberEnd(); ++it) {
            EXPECT_NE(std::find(kRates.begin(), kRates.end(), it->name.GetString()), kRates.end())
                << it->name.GetString();
            ASSERT_TRUE(it->value.IsInt());
            EXPECT_TRUE(it->value.GetInt() >= 0 && it->value.GetInt() <= 99);
        }
        // A boss level needs hit points and at least one boss. The other goal kinds must not have
        // bossType at all, so the tests below can take its presence as the sign of a boss level.
        if (type == 5) {
            int hp = 0;
            ASSERT_TRUE(e.HasMember("bossHp") && decimal(e["bossHp"], &hp));
            EXPECT_GE(hp, 1);
            ASSERT_TRUE(e.HasMember("bossType") && e["bossType"].IsArray());
            ASSERT_GE(e["bossType"].Size(), 1u);
            for (const auto& b : e["bossType"].GetArray()) {
                ASSERT_TRUE(b.HasMember("missionBossType") && b["missionBossType"].IsInt());
                EXPECT_TRUE(b["missionBossType"].GetInt() == 1 || b["missionBossType"].GetInt() == 2);
                ASSERT_TRUE(b.HasMember("missionBossPos") && b["missionBossPos"]["X"].IsInt() &&
                            b["missionBossPos"]["Y"].IsInt());
                int X = b["missionBossPos"]["X"].GetInt(), Y = b["missionBossPos"]["Y"].GetInt();
                // the whole 2 x 2 body (columns X-1, X; rows Y, Y+1) on the board
                EXPECT_TRUE(X >= 1 && X < n && Y >= 0 && Y + 1 < n) << X << "," << Y;
                // The same four cells as in startingBoard; if the shape of the body changes, both
                // lists must change together.
                for (auto [x, y] : {std::pair{X, Y}, {X - 1, Y}, {X, Y + 1}, {X - 1, Y + 1}})
                    EXPECT_FALSE(seen.count({x, y})) << "a starting tile under the boss at " << x << "," << y;
            }
        } else {
            EXPECT_FALSE(e.HasMember("bossType"));
        }
    }
}

// Looks at the assembled board, so boss cells count as filled. Placeholder entries are not skipped
// and have to pass as well.
TEST_F(Campaign, EveryStartingBoardIsPlayable) {
    for (rapidjson::SizeType i = 0; i < levels().Size(); ++i) {
        const auto& e = levels()[i];
        SCOPED_TRACE(std::string("level ") + e["levelName"].GetString());
        Board b = startingBoard(e);
        int used = 0;
        for (int r = 0; r < b.n; ++r) {
            int inRow = 0;
            for (int c = 0; c < b.n; ++c) inRow += b.at(r, c) != 0;
            // A line that is already full would be complete before the player has placed anything.
            EXPECT_LT(inRow, b.n) << "row " << r << " is full at the start";
            used += inRow;
        }
        for (int c = 0; c < b.n; ++c) {
            int inCol = 0;
            for (int r = 0; r < b.n; ++r) inCol += b.at(r, c) != 0;
            EXPECT_LT(inCol, b.n) << "column " << c << " is full at the start";
        }
        // Doubling the count avoids rounding: an 8 x 8 board may have up to 32 filled cells, a 9 x
        // 9 board 40 (80 <= 81) and a 10 x 10 board 50.
        EXPECT_LE(used * 2, b.n * b.n) << "more than half the board is filled";
        // two lightning tiles in one line fire at the first move, whatever the player does
        for (int k = 0; k < b.n; ++k) {
            int inRow = 0, inCol = 0;
            for (int j = 0; j < b.n; ++j) {
                // k serves as the row in the first count and as the column in the second, so one
                // pass over j checks both lines. Kind 18 is the lightning tile.
                inRow += b.at(k, j) == 18;
                inCol += b.at(j, k) == 18;
            }
            EXPECT_LT(inRow, 2) << "row " << k << " starts with a lightning pair";
            EXPECT_LT(inCol, 2) << "column " << k << " starts with a lightning pair";
        }
        // room for the 3 x 3 piece and for the wheel's 2 x 2 gifts
        const std::vector<std::pair<int, int>> sq3 = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1},
                                                      {1, 2}, {2, 0}, {2, 1}, {2, 2}};
        bool room = false;
        // Both loop conditions test room, so the search stops at the first free place. Origins too
        // close to the edge need no special limit, as fits() rejects them.
        for (int r = 0; r < b.n && !room; ++r)
            for (int c = 0; c < b.n && !room; ++c) room = b.fits(r, c, sq3);
        EXPECT_TRUE(room) << "no free 3 x 3 area";
    }
}

// Plays the opening moves on the model board: three pieces laid in guided order, with full lines
// cleared after each one.
TEST_F(Campaign, TheFirstLevelsPresetTraysThatFitTheGuidedPlacements) {
    // the guidance forces tray piece k to (row, col) below, in this order
    const std::array<std::pair<int, int>, 3> guided = {{{3, 1}, {1, 3}, {3, 5}}};
    for (int level = 1; level <= 5; ++level) {
        const auto& e = levels()[level - 1];
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(e.HasMember("levelChoice"));
        ASSERT_EQ(e["levelChoice"].Size(), 3u);
        EXPECT_EQ(boardSizeOf(e), 8) << "the guidance overlay is drawn for the 8 x 8 board";
        Board b = startingBoard(e);
        int lines = 0;
        for (int k = 0; k < 3; ++k) {
            std::vector<std::pair<int, int>> cells;
            for (const auto& p : e["levelChoice"][k]["points"].GetArray())
                cells.emplace_back(int(p["x"].GetDouble()), int(p["y"].GetDouble()));
            // Tested against the board as the earlier pieces left it, including cells freed by
            // cleared lines, so the order of the pieces matters. It has to be an assertion,
            // because lay() would write outside the board for a piece that does not fit.
            ASSERT_TRUE(b.fits(guided[k].first, guided[k].second, cells))
                << "piece " << k << " does not fit at (row " << guided[k].first << ", col " << guided[k].second
                << ")";
            lines += b.lay(guided[k].first, guided[k].second, cells);
        }
        if (level == 1) {
            EXPECT_EQ(lines, 4) << "the first level's guided moves clear four rows";
        }
    }
}

// Gathers what the numbered levels use and compares it with the full lists. Placeholders are
// skipped, so a feature that appears only in one of them does not count as covered.
TEST_F(Campaign, CoversEveryGoalKindSpecialTileBoardSizeAndBoss) {
    std::set<int> goals, kinds, sizes, bossTypes;
    bool twoBosses = false;
    for (const auto& e : levels().GetArray()) {
        if (todo(e)) continue;
        int t = 0;
        // The result can be ignored: text that is not a number leaves t at 0, and the 0 then makes
        // the set of goals differ from 1 to 5.
        decimal(e["missionType"], &t);
        goals.insert(t);
        sizes.insert(boardSizeOf(e));
        for (const auto& c : e["levelInfo"].GetArray()) kinds.insert(c["color"].GetInt());
        if (e.HasMember("bossType")) {
            for (const auto& b : e["bossType"].GetArray()) bossTypes.insert(b["missionBossType"].GetInt());
            twoBosses = twoBosses || e["bossType"].Size() > 1;
        }
    }
    // Comparing whole sets fails for a missing goal kind and for an unknown one alike. The loop
    // for board kinds below tests only that none is missing.
    EXPECT_EQ(goals, (std::set<int>{1, 2, 3, 4, 5}));
    for (int k : kBoardKinds) EXPECT_TRUE(kinds.count(k)) << "no level places kind " << k;
    EXPECT_EQ(sizes, (std::set<int>{8, 9, 10}));
    EXPECT_EQ(bossTypes, (std::set<int>{1, 2}));
    EXPECT_TRUE(twoBosses);
}

TEST_F(Campaign, GetsHarderAlongTheWay) {
    // starting tiles, amounts to collect, score targets and boss hit points
    // grow from the first fifty levels to the last fifty
    auto effort = [&](int from, int to) {
        double sum = 0;
        for (int i = from; i <= to; ++i) {
            const auto& e = levels()[i - 1];
            int score = 0, hp = 0;
            decimal(e["missionScore"], &score);
            if (e.HasMember("bossHp")) decimal(e["bossHp"], &hp);
            // Dividing by 20 brings score targets to the scale of tile counts: a level with 20
            // starting tiles, a target of 1000 and no tasks or boss weighs 20 + 50 = 70. Changing
            // the divisor shifts the balance between score levels and collecting levels.
            sum += e["levelInfo"].Size() + score / 20.0 + hp;
            for (const auto& t : e["missionTask"].GetArray()) {
                int num = 0;
                decimal(t["missionTaskNum"], &num);
                sum += num;
            }
        }
        return sum / (to - from + 1);
    };
    double a = effort(1, 50), b = effort(51, 100), c = effort(101, 150), d = effort(151, 200);
    // Only the means of the four bands of fifty must rise, so a single easy level in between is
    // allowed. Equal means fail.
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
}

// --- ad configuration ------------------------------------------------------------

TEST(AdConfiguration, HasThePlacesTheGameShowsAndValidUnits) {
    rapidjson::Document doc;
    ASSERT_TRUE(parseJsonFile(resourcesDir() + "/ad.json", doc));
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("ad") && doc["ad"].IsObject());
    const auto& ad = doc["ad"];
    ASSERT_TRUE(ad.HasMember("global") && ad["global"].HasMember("showGap") && ad["global"]["showGap"].IsInt());
    ASSERT_TRUE(ad.HasMember("ids") && ad["ids"]["app_ids"].IsArray() && ad["ids"]["sdk_ids"].IsArray());
    for (const auto& p : ad["ids"]["app_ids"].GetArray())
        EXPECT_TRUE(p["p"].IsInt() && p["aid"].IsString());
    // Maps a unit's key "k" to its type "t"; checkPlace resolves the "ik" of a configuration
    // through it, so it must be filled first.
    std::map<std::string, int> units;
    for (const auto& u : ad["ids"]["sdk_ids"].GetArray()) {
        ASSERT_TRUE(u["k"].IsString() && u["t"].IsInt() && u["id"].IsString());
        EXPECT_TRUE(units.emplace(u["k"].GetString(), u["t"].GetInt()).second) << "unit key twice";
    }
    // The limits lo and hi are inclusive. An assertion in here leaves just the lambda, so the
    // places after a broken one are still checked.
    auto checkPlace = [&](const rapidjson::Value& place, const char* what, int lo, int hi) {
        ASSERT_TRUE(place.IsObject()) << what;
        ASSERT_TRUE(place.HasMember("ctrl") && place["ctrl"].IsObject()) << what;
        ASSERT_TRUE(place.HasMember("configs") && place["configs"].IsArray()) << what;
        EXPECT_GE(place["configs"].Size(), 1u) << what;
        for (const auto& c : place["configs"].GetArray()) {
            ASSERT_TRUE(c["p"].IsInt() && c["ik"].IsString()) << what;
            auto u = units.find(c["ik"].GetString());
            // Must be an assertion, since u is dereferenced on the next line.
            ASSERT_NE(u, units.end()) << what << " names the unknown unit " << c["ik"].GetString();
            EXPECT_TRUE(u->second >= lo && u->second <= hi) << what << ": unit type " << u->second;
        }
    };
    ASSERT_TRUE(ad["interstitials"].HasMember("Inter"));
    checkPlace(ad["interstitials"]["Inter"], "Inter", 100, 103);
    ASSERT_TRUE(ad["videos"].HasMember("Video"));
    checkPlace(ad["videos"]["Video"], "Video", 300, 303);
    // Here the banners object is itself the place, with ctrl and configs directly inside;
    // interstitials and videos hold theirs one level deeper under a name.
    checkPlace(ad["banners"], "banner", 400, 401);
}

} // namespace
