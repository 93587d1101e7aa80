// Special elements on tray pieces: which goal kind a piece brings, the
// weight grades and their odds, and which cell carries it.

#include "support/ByWhat.h"
#include "tray/TrayFixture.h"

namespace test {
namespace {

constexpr int kAlways = 99; // rand() % 100 <= 99 always
// Weight w passes for remainders 0 to w, which is w + 1 of the 100, so a weight of 0 would still
// pass now and then; ruling a draw out takes a negative weight.
constexpr int kNever = -1;  // rand() % 100 <= -1 never

const char* const kFamilies[] = {"TC_STAR", "TC_CRYSTAL", "TC_ICE", "TC_LIGHTING", "TC_LIMITBOOM", "TC_CHANGE", "TC_JEW"};

// Writes 21 keys, seven families times grades 1 to 3 (TC_ICE2, for example), so a test starts from
// one uniform weight and can then change just the grade it is about.
void setAllWeights(int w) {
    auto& rates = GameState::instance()->baseRate;
    for (const char* f : kFamilies)
        for (const char* g : {"1", "2", "3"}) rates[std::string(f) + g] = w;
}

struct TaskRow {
    const char* what;
    int type1, left1, type2, left2;
    int weight;
    // Compared with the colour of the tile, while laid is compared with specialKind(); the two can
    // differ, as in the lightning row with 19 and 18. When this is 0 the test returns before it
    // looks at laid.
    int shown; // kind of the special tile; 0 = the piece brings nothing
    int laid;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TaskRow; without it a failing row would be printed as raw bytes.
void PrintTo(const TaskRow& r, std::ostream* os) { *os << r.what; }

// WithParamInterface adds only the parameter, because TrayTest already brings the test base class;
// TestWithParam would add a second one.
class SpecialKindTest : public TrayTest, public ::testing::WithParamInterface<TaskRow> {};

TEST_P(SpecialKindTest, PieceBringsTheTaskKind) {
    const TaskRow& r = GetParam();
    GameState* gs = GameState::instance();
    // Both task slots are written for each row, so an unused one is a plain 0, 0 and no default
    // can supply a kind.
    gs->taskType1 = r.type1;
    gs->taskLeft1 = r.left1;
    gs->taskType2 = r.type2;
    gs->taskLeft2 = r.left2;
    setAllWeights(r.weight);
    TerisShape* p = TerisShape::create({kTileBlock, kStateOccupied}, eng::Size(kCell, kCell), kSquare2);
    ASSERT_NE(p, nullptr);
    // The choice is made in this call, so the tasks and weights have to be set before it.
    p->updateSpColor();
    if (r.shown == 0) {
        EXPECT_TRUE(p->specialPoints().empty());
        for (int t = 0; t < 4; ++t) EXPECT_EQ(p->tileAt(t)->tileDefine().color, kTileBlock) << t;
        return;
    }
    // kSingle holds just (0, 0), so equality checks the number of special points as well as the
    // position.
    EXPECT_EQ(p->specialPoints(), kSingle);
    // In the bomb row the tile keeps the block colour 1, so the kind 25 here and the point above
    // are what tell it from a plain piece.
    EXPECT_EQ(p->specialKind(), r.laid);
    // The lower-left tile (cell (0, 0)) shows it; the others stay plain.
    EXPECT_EQ(p->tileAt(0)->tileDefine().color, r.shown);
    for (int t = 1; t < 4; ++t) EXPECT_EQ(p->tileAt(t)->tileDefine().color, kTileBlock) << t;
}

// Weights are only kAlways or kNever, so no row depends on luck. The kind 20 rows use kNever to
// show that no draw is involved, and kind 6 uses kAlways to show that it is refused even so. In
// the second row task 1 (kind 3) fails its draw at -1, and task 2 then supplies 20.
INSTANTIATE_TEST_SUITE_P(Tasks, SpecialKindTest, ::testing::Values(
    TaskRow{"kind 20 always", 20, 1, 0, 0, kNever, 20, 20},
    TaskRow{"kind 20 as task 2 when task 1 fails", 3, 4, 20, 1, kNever, 20, 20},
    TaskRow{"kind 6 never", 6, 9, 0, 0, kAlways, 0, 0},
    TaskRow{"kind 6 falls through to task 2", 6, 9, 2, 3, kAlways, 2, 2},
    TaskRow{"lightning shows 19, lays 18", 19, 2, 0, 0, kAlways, 19, 18},
    TaskRow{"duck", 3, 5, 0, 0, kAlways, 3, 3},
    TaskRow{"candy", 5, 1, 0, 0, kAlways, 5, 5},
    TaskRow{"overlay kind 48", 48, 1, 0, 0, kAlways, 48, 48},
    TaskRow{"ice", 2, 1, 0, 0, kAlways, 2, 2},
    TaskRow{"bomb shows a block, lays 25", 25, 1, 0, 0, kAlways, 1, 25},
    TaskRow{"changing tile as task 1 lays its kind", 29, 1, 0, 0, kAlways, 31, 29},
    TaskRow{"changing tile as task 2 lays 31", 6, 1, 30, 1, kAlways, 31, 31},
    TaskRow{"kinds 32 to 35 as task 1", 33, 1, 0, 0, kAlways, 36, 33},
    TaskRow{"kinds 32 to 35 never as task 2", 6, 1, 34, 1, kAlways, 0, 0},
    TaskRow{"jewel", 38, 7, 0, 0, kAlways, 38, 38},
    TaskRow{"no task left, whatever the weights", 3, 0, 5, 0, kAlways, 0, 0},
    TaskRow{"a draw that fails brings nothing", 3, 3, 2, 3, kNever, 0, 0},
    TaskRow{"unknown kind brings nothing", 7, 3, 0, 0, kAlways, 0, 0}),
    ByWhat());

TEST_F(TrayTest, WeightGradeFollowsWhatIsLeft) {
    // The rows sit on both sides of each grade boundary: 2 and 3, then 4 and 5; 300 shows that the
    // top grade is open-ended.
    const struct { int left; const char* key; } rows[] = {
        {1, "TC_ICE1"}, {2, "TC_ICE1"}, {3, "TC_ICE2"}, {4, "TC_ICE2"}, {5, "TC_ICE3"}, {300, "TC_ICE3"}};
    for (const auto& r : rows) {
        EXPECT_EQ(TerisShape::weightKey("TC_ICE", r.left), r.key) << r.left;
        // Only the grade's own weight opens the draw.
        setAllWeights(kNever);
        GameState::instance()->baseRate[r.key] = kAlways;
        EXPECT_TRUE(TerisShape::randomChoiceIceStr(r.left)) << r.left;
        GameState::instance()->baseRate[r.key] = kNever;
        EXPECT_FALSE(TerisShape::randomChoiceIceStr(r.left)) << r.left;
    }
}

TEST_F(TrayTest, WeightZeroStillSucceedsOnceInAHundred) {
    setAllWeights(0);
    int hits = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) hits += TerisShape::randomChoiceSp1Str(1);
    // (w + 1) / 100 = 1 %: about 200 of 20000.
    EXPECT_GT(hits, 120);
    // The standard deviation is about 14 hits, so both bounds lie more than five deviations from
    // 200.
    EXPECT_LT(hits, 290);
    // A weight of 49 succeeds half the time.
    setAllWeights(49);
    hits = 0;
    for (int i = 0; i < draws; ++i) hits += TerisShape::ranodmJews(5);
    // Remainders 0 to 49 pass, so 10000 hits are expected, give or take 1000.
    EXPECT_NEAR(hits, draws / 2, draws / 20);
}

TEST_F(TrayTest, NothingLeftNeverDraws) {
    // With weights that cannot fail, a false result can only come from the count that is left.
    setAllWeights(kAlways);
    for (int left : {0, -1, -50}) {
        EXPECT_FALSE(TerisShape::randomChoiceLightingStr(left));
        EXPECT_FALSE(TerisShape::randomChoiceSp1Str(left));
        EXPECT_FALSE(TerisShape::randomChoiceSp2Str(left));
        EXPECT_FALSE(TerisShape::randomChoiceIceStr(left));
        EXPECT_FALSE(TerisShape::randomChoiceLim(left));
        EXPECT_FALSE(TerisShape::randomChoiceChange(left));
        EXPECT_FALSE(TerisShape::ranodmJews(left));
    }
}

TEST_F(TrayTest, SpecialCellIsTheLeftmostBottomCell) {
    // Kind 20 passes whatever the weights, so the outcome below depends on the shape alone.
    GameState::instance()->taskType1 = 20;
    GameState::instance()->taskLeft1 = 1;
    const eng::Size cell(kCell, kCell);
    // Bottom row starting at x = 0: the special tile is cell (0, 0).
    TerisShape* ell = TerisShape::create({kTileBlock, kStateOccupied}, cell, cells({{0, 1}, {0, 0}, {1, 0}, {2, 0}}));
    ell->updateSpColor();
    // Cell (0, 0) is second in the list, so this shows that position decides and not list order.
    EXPECT_EQ(ell->tileAt(1)->tileDefine().color, 20);
    EXPECT_EQ(ell->tileAt(0)->tileDefine().color, kTileBlock);
    // A bottom cell right of the middle never reaches the special point: no
    // tile lies near (0, 0), the piece carries nothing.
    TerisShape* hook = TerisShape::create({kTileBlock, kStateOccupied}, cell, cells({{0, 1}, {1, 1}, {1, 0}}));
    hook->updateSpColor();
    EXPECT_TRUE(hook->specialPoints().empty());
    for (int t = 0; t < 3; ++t) EXPECT_EQ(hook->tileAt(t)->tileDefine().color, kTileBlock);
}

TEST_F(TrayTest, SecondChoiceKeepsOneEntry) {
    GameState::instance()->taskType1 = 20;
    GameState::instance()->taskLeft1 = 1;
    TerisShape* p = TerisShape::create({kTileBlock, kStateOccupied}, eng::Size(kCell, kCell), kSquare2);
    p->updateSpColor();
    p->updateSpColor();
    // A second call that appended without clearing would leave (0, 0) twice and fail against the
    // one-cell list.
    EXPECT_EQ(p->specialPoints(), kSingle);
    EXPECT_EQ(p->specialKind(), 20);
}

TEST_F(TrayTest, SlideInChoosesSpecialsAfterPointThreeSeconds) {
    GameState* gs = GameState::instance();
    gs->taskType1 = 20;
    gs->taskLeft1 = 3;
    preset(0, kSingle);
    preset(1, kSquare2);
    preset(2, kSingle);
    makeTray();
    tray->showUpChoice(1, 0);
    advance(0.28);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tray->choiceAt(i)->specialPoints().empty()) << i;
    // Brings the total to 0.32 seconds, so the two checks bracket the 0.3 second mark.
    advance(0.04);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tray->choiceAt(i)->specialKind(), 20) << i;
        EXPECT_EQ(tray->choiceAt(i)->tileAt(0)->tileDefine().color, 20) << i;
    }
}

} // namespace
} // namespace test
