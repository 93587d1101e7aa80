// Line clearing with each kind's reaction, and the parts of the board model
// that reach the engine: sounds, the "getScore" event, the bombs' warning
// lines on the running scene and the delayed after-placement pass.

#include "BoardTestSupport.h"

#include "app/AudioCtrl.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Random.h"
#include "engine/scene/Node.h"

#include <cstdlib>

namespace {

// Extends the board fixture with what a clear can set off outside the model: a silent audio
// backend that records its calls, effects switched on, and a subscription that counts "getScore"
// events. A test fills cells, runs a clear, then compares cells, sounds and events.
class BoardClear : public test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // A new backend for each test, so sounds recorded by an earlier test are not counted.
        eng::Audio::setBackend(std::make_unique<eng::SilentAudioBackend>());
        AudioCtrl::isEffectOn = true;
        scores = 0;
        listener = eng::EventSubscription("getScore", [this](void*) { ++scores; });
    }
    void TearDown() override {
        // The lambda refers to this fixture, so the subscription ends before anything else is
        // taken down.
        listener.reset();
        eng::Director::release();
        // The switch outlives the test, so one that muted effects must not leave them off for the
        // next.
        AudioCtrl::isEffectOn = true;
        BoardTest::TearDown();
    }

    int soundsPlayed(const std::string& file) {
        int n = 0;
        // The condition is a bool and adds 0 or 1, so this counts the non-looping plays of one
        // file.
        for (auto& call : eng::Audio::silent()->calls) n += call.op == "effect" && call.file == file && !call.loop;
        return n;
    }
    // Counts recorded calls of whatever kind, so a zero also rules out calls other than effects.
    int allSounds() { return static_cast<int>(eng::Audio::silent()->calls.size()); }

    // A running scene with a warning line "Ani<index>" for each index.
    eng::Scene* sceneWithWarnings(std::initializer_list<int> indices) {
        eng::Scene* scene = eng::Scene::create();
        eng::Director::instance()->runWithScene(scene);
        for (int index : indices) {
            eng::Node* line = eng::Node::create();
            // The index numbers the cells row by row, col + row * 8 on the default board: 19 is
            // row 2, column 3.
            line->setName("Ani" + std::to_string(index));
            scene->addChild(line);
        }
        return scene;
    }

    int scores = 0;
    eng::EventSubscription listener;
};

// --- one hit per kind ----------------------------------------------------------------

struct HitCase {
    const char* name;
    TerisColor kind;
    TerisTileDefine after; // kind 0 = "not checked" for a removed cell's kind
    int iceSounds;
    int scoreEvents;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one BoardTest already has.
class HitReaction : public BoardClear, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitReaction, OneClearedRowAppliesTheKindsReaction) {
    const HitCase& c = GetParam();
    fillRow(3);
    // Plain blocks around the tested kind cause neither a sound nor an event, so whatever is
    // counted below comes from this one cell.
    put(3, 4, c.kind);
    // Clears the flag after the setup, so that modelDirty() below answers for removeTiles alone.
    model->resetDirty();
    model->removeTiles({3}, {});
    const TerisTileDefine& cell = at(3, 4);
    EXPECT_EQ(cell.state, c.after.state);
    if (c.after.color != 0) {
        EXPECT_EQ(cell.color, c.after.color);
    }
    EXPECT_EQ(soundsPlayed("bingpolie.mp3"), c.iceSounds);
    EXPECT_EQ(allSounds(), c.iceSounds) << "no other sound";
    EXPECT_EQ(scores, c.scoreEvents);
    EXPECT_TRUE(model->modelDirty());
    for (int col = 0; col < 8; ++col) {
        if (col != 4) {
            EXPECT_EQ(at(3, col).state, kStateEmpty);
        }
    }
}

// The kinds fall into three groups: those gone after one hit, those that lose one layer and stay
// occupied (double ice to ice, frozen duck to cracked duck, two locks to one, one lock to bomb),
// and the two bosses, which a line clear does not change. Among all of them only single ice raises
// "getScore".
INSTANTIATE_TEST_SUITE_P(
    Kinds, HitReaction,
    ::testing::Values(
        HitCase{"plain", kTileBlock, {0, kStateEmpty}, 0, 0},
        HitCase{"double_ice", kTileDoubleIce, {kTileIce, kStateOccupied}, 1, 0},
        HitCase{"duck", kTileDuck, {0, kStateEmpty}, 0, 0},
        HitCase{"single_ice", kTileIce, {0, kStateEmpty}, 1, 1},
        HitCase{"candy", kTileCandy, {0, kStateEmpty}, 0, 0},
        HitCase{"frozen_duck", kTileFrozenDuck, {kTileCrackedDuck, kStateOccupied}, 1, 0},
        HitCase{"cracked_duck", kTileCrackedDuck, {0, kStateEmpty}, 0, 0},
        HitCase{"lightning", kTileLightning, {0, kStateEmpty}, 0, 0},
        HitCase{"bomb", kTileBomb, {0, kStateEmpty}, 0, 0},
        HitCase{"bomb_two_locks", kTileBombTwoLocks, {kTileBombOneLock, kStateOccupied}, 0, 0},
        HitCase{"bomb_one_lock", kTileBombOneLock, {kTileBomb, kStateOccupied}, 0, 0},
        HitCase{"changing_face", kTileChangeB, {0, kStateEmpty}, 0, 0},
        HitCase{"boss", kTileBoss, {kTileBoss, kStateOccupied}, 0, 0},
        HitCase{"boss2", kTileBoss2, {kTileBoss2, kStateOccupied}, 0, 0},
        HitCase{"hammer_gift", kTileHammer, {0, kStateEmpty}, 0, 0},
        HitCase{"overlay", kTileOverlay, {0, kStateEmpty}, 0, 0},
        HitCase{"goal_kind", 33, {0, kStateEmpty}, 0, 0}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(BoardClear, UnturnedChangingTileIsRemovedWithAFaceFromRand) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        eng::Random::seedC(seed);
        int r = std::rand();
        TerisColor expected = r % 3 == 2 ? kTileChangeA : r % 3 == 1 ? kTileChangeB : kTileChangeC;
        fillRow(0);
        put(0, 2, kTileChangeNew);
        // Rewinds to the seed used for the expected face, so the clear's first std::rand() yields
        // the same r. This holds only while removeTiles draws no other number before it.
        eng::Random::seedC(seed);
        model->removeTiles({0}, {});
        EXPECT_EQ(at(0, 2), TerisTileDefine(expected, kStateEmpty)) << "seed " << seed;
    }
}

TEST_F(BoardClear, EmptyCellsOnALineAreLeftAlone) {
    // The kind says ice but the state says empty. The state decides, so neither the row nor the
    // column may trigger a sound, an event or a change.
    put(2, 2, kTileIce, kStateEmpty);
    model->resetDirty();
    model->removeTiles({2}, {2});
    EXPECT_EQ(at(2, 2), TerisTileDefine(kTileIce, kStateEmpty));
    EXPECT_EQ(scores, 0);
    EXPECT_EQ(allSounds(), 0);
    EXPECT_FALSE(model->modelDirty());
}

// A crossing cell is hit once per line.
TEST_F(BoardClear, CrossingLinesHitTheirCommonCellTwice) {
    // Double ice tells one hit from two: one leaves single ice, a second removes the cell.
    fillRow(4, kTileDoubleIce);
    fillCol(1, kTileDoubleIce);
    std::vector<int> rows, cols;
    int hits = 0;
    ASSERT_TRUE(model->getFullRowAndColumns(rows, cols, hits));
    model->removeTiles(rows, cols);
    EXPECT_EQ(at(4, 1).state, kStateEmpty) << "double ice hit twice is gone";
    EXPECT_EQ(scores, 1) << "one getScore, for the crossing cell";
    for (int i = 0; i < 8; ++i) {
        if (i != 1) {
            EXPECT_EQ(at(4, i), TerisTileDefine(kTileIce, kStateOccupied)) << "row cell " << i;
        }
        if (i != 4) {
            EXPECT_EQ(at(i, 1), TerisTileDefine(kTileIce, kStateOccupied)) << "column cell " << i;
        }
    }
    EXPECT_EQ(soundsPlayed("bingpolie.mp3"), 16); // 15 cells, the crossing twice

    model->clearTiles();
    fillRow(0);
    fillCol(7);
    // Needs both hits to lose its locks, from two to one and then to a plain bomb; a third hit
    // would remove it.
    put(0, 7, kTileBombTwoLocks);
    model->removeTiles({0}, {7});
    EXPECT_EQ(at(0, 7), TerisTileDefine(kTileBomb, kStateOccupied));
}

TEST_F(BoardClear, MutedEffectsPlayNothingButTheRulesStillApply) {
    AudioCtrl::isEffectOn = false;
    fillRow(0, kTileDoubleIce);
    model->removeTiles({0}, {});
    EXPECT_EQ(allSounds(), 0);
    EXPECT_EQ(at(0, 0), TerisTileDefine(kTileIce, kStateOccupied));
}

// "getScore" runs inside the hit: the listener sees the ice cell already
// gone and the rest of the line not yet hit.
TEST_F(BoardClear, GetScoreListenersRunInsideTheHit) {
    fillRow(5);
    put(5, 3, kTileIce);
    std::vector<TerisState> seen;
    // Assigning replaces the fixture's own counting listener, so this one has to count as well.
    listener = eng::EventSubscription("getScore", [&](void*) {
        ++scores;
        // Reads the cells before, at and after the ice, which also fixes the order of the clear
        // within a row: from left to right.
        seen = {at(5, 2).state, at(5, 3).state, at(5, 4).state};
    });
    model->removeTiles({5}, {});
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(seen, (std::vector<TerisState>{kStateEmpty, kStateEmpty, kStateOccupied}));
}

// A listener that resets the board in the middle of a clear must not make
// the clear read or write past the cells.
TEST_F(BoardClear, ListenerThatShrinksTheBoardMidClearIsSafe) {
    // Row 9 exists only on the larger board. Its cells are 90 to 99, and after the reset to 8 by 8
    // the cells end at 63, so carrying on with the old positions would leave the array.
    useBoard(10);
    fillRow(9, kTileIce);
    std::vector<int> rows{9};
    listener = eng::EventSubscription("getScore", [&](void*) {
        ++scores;
        GameState::instance()->boardSize = 8;
        model->resetBoard();
        // Also empties the list that was passed to removeTiles, which must not upset the clear in
        // progress.
        rows.clear();
    });
    test::LogCatcher log;
    model->removeTiles(rows, {});
    // The first ice cell raises the event that resets the board; the other nine must not be hit
    // any more.
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(model->cells.size(), 64u);
}

TEST_F(BoardClear, DefusedBombTakesItsWarningLineOffTheScene) {
    // 3 + 2 * 8 is 19, the cell of the bomb placed below. 7 stands for row 0, column 7, which is
    // not cleared.
    eng::Scene* scene = sceneWithWarnings({3 + 2 * 8, 7});
    fillRow(2);
    put(2, 3, kTileBomb);
    model->removeTiles({2}, {});
    EXPECT_EQ(scene->getChildByName("Ani19"), nullptr);
    EXPECT_NE(scene->getChildByName("Ani7"), nullptr) << "other bombs keep theirs";

    // A locked bomb turning into a countdown bomb keeps its line.
    eng::Node* line = eng::Node::create();
    // 20 is row 2, column 4, where the locked bomb goes.
    line->setName("Ani20");
    scene->addChild(line);
    fillRow(2);
    put(2, 4, kTileBombOneLock);
    model->removeTiles({2}, {});
    EXPECT_EQ(at(2, 4), TerisTileDefine(kTileBomb, kStateOccupied));
    EXPECT_NE(scene->getChildByName("Ani20"), nullptr);
}

TEST_F(BoardClear, BombWithoutARunningSceneIsStillDefused) {
    fillRow(1);
    put(1, 1, kTileBomb);
    // No scene was started in this test, so there is no node to search for a warning line; the
    // cell must be emptied all the same.
    model->removeTiles({1}, {});
    EXPECT_EQ(at(1, 1).state, kStateEmpty);
}

// --- lightning clearing ------------------------------------------------------------

TEST_F(BoardClear, RemoveTiles1EmptiesEverythingButBossCells) {
    // 6 * 8 + 2 is 50, the cell where the bomb of the row below lands.
    eng::Scene* scene = sceneWithWarnings({6 * 8 + 2});
    const TerisColor row[8] = {kTileBoss, kTileDoubleIce, kTileBomb, kTileBombTwoLocks,
                               kTileFrozenDuck, kTileBoss2, kTileIce, kTileLightning};
    for (int c = 0; c < 8; ++c) put(6, c, row[c]);
    put(6, 7, kTileLightning);
    model->resetDirty();
    // Unlike removeTiles, this empties a cell in one go: double ice and a bomb with two locks
    // vanish at once, without sound or "getScore". Only the state changes, the colour stays in the
    // emptied cell.
    model->removeTiles1({6}, {});
    for (int c = 0; c < 8; ++c) {
        bool boss = row[c] == kTileBoss || row[c] == kTileBoss2;
        EXPECT_EQ(at(6, c).state, boss ? kStateOccupied : kStateEmpty) << "column " << c;
        EXPECT_EQ(at(6, c).color, row[c]) << "no layered reaction";
    }
    EXPECT_EQ(allSounds(), 0);
    EXPECT_EQ(scores, 0);
    EXPECT_EQ(scene->getChildByName("Ani50"), nullptr);
    EXPECT_TRUE(model->modelDirty());
}

TEST_F(BoardClear, RemoveTiles1WalksColumnsToo) {
    fillCol(2, kTileIce);
    // The boss stands in the middle of the column, so the cells after it show that the walk goes
    // on past a cell it leaves alone.
    put(4, 2, kTileBoss);
    model->removeTiles1({}, {2});
    for (int r = 0; r < 8; ++r) EXPECT_EQ(at(r, 2).state, r == 4 ? kStateOccupied : kStateEmpty);
}

// --- the after-placement pass ------------------------------------------------------

TEST_F(BoardClear, LayShapeStartsTheAfterPlacementPassOnTheBoardAfter50ms) {
    eng::Scene* scene = sceneWithWarnings({});
    eng::Node* board = eng::Node::create();
    scene->addChild(board);
    struct Call { eng::Node* board; int row, col; };
    std::vector<Call> calls;
    // The hook is set on the class, not on one model, and this one captures locals of the test, so
    // it has to be removed before the test returns.
    TerisBoardModel::setAfterPlacementPass([&](TerisBoardModel& m, eng::Node* b, int row, int col) {
        EXPECT_EQ(&m, model);
        calls.push_back({b, row, col});
    });
    model->layShape(board, 3, 5, {kTileBlock, kStateOccupied}, test::shapeOf(0, 0), {}, 0);
    eng::Director* director = eng::Director::instance();
    // 0.04 s falls short of the 50 ms delay; the next 0.02 s brings the total to 0.06 s and past
    // it.
    director->advance(0.04);
    EXPECT_TRUE(calls.empty());
    director->advance(0.02);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].board, board);
    EXPECT_EQ(calls[0].row, 3);
    EXPECT_EQ(calls[0].col, 5);
    director->advance(1);
    EXPECT_EQ(calls.size(), 1u) << "once per placement";

    // Bound to the board view: a board removed before the delay never runs it.
    model->layShape(board, 0, 0, {kTileBlock, kStateOccupied}, test::shapeOf(0, 0), {}, 0);
    board->removeFromParent();
    director->advance(0.1);
    EXPECT_EQ(calls.size(), 1u);

    // Without a hook (or a board) a placement simply has no pass.
    TerisBoardModel::setAfterPlacementPass(nullptr);
    eng::Node* board2 = eng::Node::create();
    scene->addChild(board2);
    // Here the board is valid but no hook is set; the call after it passes no board at all. Both
    // placements have to go through without a pass.
    model->layShape(board2, 1, 1, {kTileBlock, kStateOccupied}, test::shapeOf(0, 0), {}, 0);
    model->layShape(nullptr, 2, 2, {kTileBlock, kStateOccupied}, test::shapeOf(0, 0), {}, 0);
    director->advance(0.1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(BoardClear, ThePassIsSkippedWhenTheModelWasReleasedMeanwhile) {
    eng::Scene* scene = sceneWithWarnings({});
    eng::Node* board = eng::Node::create();
    scene->addChild(board);
    int calls = 0;
    TerisBoardModel::setAfterPlacementPass([&](TerisBoardModel&, eng::Node*, int, int) { ++calls; });
    model->layShape(board, 0, 0, {kTileBlock, kStateOccupied}, test::shapeOf(0, 0), {}, 0);
    TerisBoardModel::release(); // leaving the game while the delay runs
    // The fixture's pointer would otherwise still refer to the released model.
    model = nullptr;
    // The board is still in the running scene, so its delay does expire. What has to hold the hook
    // back is that the model is gone.
    eng::Director::instance()->advance(0.1);
    EXPECT_EQ(calls, 0);
    // The hook captures the local counter and would outlast this test.
    TerisBoardModel::setAfterPlacementPass(nullptr);
}

} // namespace
