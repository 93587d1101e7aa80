/*
 * Follows a level file from disk to the state that a started level leaves behind. The tests write
 * a packaged or downloaded file, set progress in the settings, start a level through a map or
 * reset the attempt, then read back the game state, board and tray. Those objects are shared, so
 * loops put marker values back before each pass or rely on the next start to overwrite what is
 * left. A file that changes within a test also needs the level data cache cleared before it is
 * read again.
 */
#include "LevelFixture.h"

#include "engine/base/Log.h"
#include "levels/chooseScene.h"
#include "levels/levelLayer.h"

#include <unistd.h>

namespace {

using test::levelFile;

class LevelLoading : public test::LevelSandbox {
protected:
    // Starts level n on a fresh level map, as the game does.
    void start(int n) {
        levelLayer* map = levelLayer::create();
        // A fatal assertion in a helper ends the helper, not the test, so a failed create() also
        // shows up as unchanged state in the caller's checks.
        ASSERT_NE(map, nullptr);
        map->jumpToLevelN(n);
        // Releases what was autoreleased during the start, the map included, before the caller
        // looks at the state or starts another level.
        eng::AutoreleasePool::instance().drain();
    }
    // Takes the row first, whereas level files name X (column) and Y (row): a record at X 2, Y 1
    // is tile(1, 2). The pointer is dereferenced unchecked, so the position must lie on the
    // current board.
    const TerisTileDefine& tile(int row, int col) { return *TerisBoardModel::boardModel()->cellAt(row, col); }
};

// The last entry of a file is never startable: 31 entries give levels 1 to 30. Zero and negative
// numbers are refused as well, and a refused start changes no level and plays no sound.
TEST_F(LevelLoading, OnlyUnlockedLevelsBeforeTheLastEntryStart) {
    writePackaged(levelFile(1, 31));
    settings().setInt("levelBest", 100);
    struct Case { int n; bool starts; } cases[] = {{1, true}, {30, true}, {31, false}, {0, false}, {-3, false}};
    for (const auto& c : cases) {
        // 77 matches none of the cases, so a refused start is recognised by the value staying put.
        gs().nowLevel = 77;
        // The sound count keeps growing over the loop, so each case compares against the count
        // taken just before it.
        int before = soundsPlayed("anjian.mp3");
        start(c.n);
        EXPECT_EQ(gs().nowLevel == c.n, c.starts) << c.n;
        EXPECT_EQ(soundsPlayed("anjian.mp3") - before, c.starts ? 1 : 0) << c.n;
    }
    // With entries to spare, the best level becomes the limit, and it is inclusive: 5 starts and 6
    // does not.
    settings().setInt("levelBest", 5);
    gs().nowLevel = 0;
    start(6);
    EXPECT_EQ(gs().nowLevel, 0);
    start(5);
    EXPECT_EQ(gs().nowLevel, 5);
}

TEST_F(LevelLoading, PlaceholderEntriesNeverStart) {
    const std::string todo = "\"levelName\":\"TODO\"";
    // Six entries keep level 5 clear of the last position, where it would be refused for a
    // different reason.
    writePackaged(levelFile(1, 6, {{3, todo}, {4, todo}}));
    settings().setInt("levelBest", 100);
    struct Case { int n; bool starts; } cases[] = {{2, true}, {3, false}, {4, false}, {5, true}};
    for (const auto& c : cases) {
        gs().nowLevel = 77;
        const int before = soundsPlayed("anjian.mp3");
        start(c.n);
        EXPECT_EQ(gs().nowLevel == c.n, c.starts) << c.n;
        EXPECT_EQ(soundsPlayed("anjian.mp3") - before, c.starts ? 1 : 0) << c.n;
        // The query has to agree with what jumpToLevelN just did.
        EXPECT_EQ(levelLayer::canStartLevel(c.n), c.starts) << c.n;
    }
    // The search from 4 steps down over the placeholders 4 and 3 and stops at 2; a real level such
    // as 5 is returned as it is.
    EXPECT_EQ(levelLayer::realLevelAtOrBelow(4), 2);
    EXPECT_EQ(levelLayer::realLevelAtOrBelow(5), 5);
}

// One or two task records fill the two task slots in order. Three records fill neither slot,
// rather than the first two, and a record without fields reads as zeros.
TEST_F(LevelLoading, TasksComeFromOneOrTwoRecordsOnly) {
    // Type and count are written as quoted numbers, so these cases also cover reading integers
    // from JSON strings.
    auto task = [](int type, int num) {
        return "{\"missionTaskType\":\"" + std::to_string(type) + "\",\"missionTaskNum\":\"" + std::to_string(num) + "\"}";
    };
    writePackaged(levelFile(1, 5, {{1, "\"missionTask\":[" + task(4, 12) + "]"},
                                   {2, "\"missionTask\":[" + task(4, 12) + "," + task(3, 7) + "]"},
                                   {3, "\"missionTask\":[" + task(4, 1) + "," + task(3, 2) + "," + task(5, 3) + "]"},
                                   {4, "\"missionTask\":[{}]"}}));
    settings().setInt("levelBest", 10);
    // The order matters: level 3 runs after level 2 has left 4, 12, 3 and 7 in the state, so its
    // zeros show that old tasks are cleared.
    struct Case { int level, t1, l1, t2, l2; } cases[] = {
        {1, 4, 12, 0, 0}, {2, 4, 12, 3, 7}, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        start(c.level);
        EXPECT_EQ(gs().taskType1, c.t1) << c.level;
        EXPECT_EQ(gs().taskLeft1, c.l1) << c.level;
        EXPECT_EQ(gs().taskType2, c.t2) << c.level;
        EXPECT_EQ(gs().taskLeft2, c.l2) << c.level;
        // None of the extra fields above touch the mission type or score, so both stay the same
        // however the tasks were read.
        EXPECT_EQ(gs().missionType, 1);
        EXPECT_EQ(gs().missionScore, 100);
    }
}

// A shape of 2 gives a 9 by 9 board and 3 gives 10 by 10. Other numbers, the quoted "3" and a
// missing field all give 8, so unlike the task numbers this field must be a real JSON number.
TEST_F(LevelLoading, SpecialShapeSizesTheBoard) {
    writePackaged(levelFile(1, 7, {{1, "\"specialShape\":2"}, {2, "\"specialShape\":3"},
                                   {3, "\"specialShape\":1"}, {4, "\"specialShape\":4"},
                                   {5, "\"specialShape\":\"3\""}}));
    settings().setInt("levelBest", 10);
    // Level 6 has no shape field at all; the seventh entry exists so that 6 is not the last one.
    struct Case { int level, size; } cases[] = {{1, 9}, {2, 10}, {3, 8}, {4, 8}, {5, 8}, {6, 8}};
    for (const auto& c : cases) {
        start(c.level);
        EXPECT_EQ(gs().boardSize, c.size) << c.level;
        // The size is held both in the game state and in the board model, and the two must agree.
        EXPECT_EQ(TerisBoardModel::boardModel()->rows, c.size) << c.level;
    }
}

// Of two records for one cell the earlier is kept, and a record off the board is dropped. Tray
// presets fill the slots in file order.
TEST_F(LevelLoading, BoardCellsFirstRecordWinsAndTrayPresetsAreLoaded) {
    writePackaged(levelFile(1, 3, {{1, "\"levelInfo\":[{\"pos\":{\"X\":2,\"Y\":1},\"color\":4},"
                                       "{\"pos\":{\"X\":2,\"Y\":1},\"color\":25},"
                                       "{\"pos\":{\"X\":0},\"color\":3},"
                                       "{\"pos\":{\"X\":99,\"Y\":99},\"color\":5}],"
                                       "\"levelChoice\":[{\"color\":1,\"state\":1,\"points\":[{\"x\":0,\"y\":0},{\"x\":1.0,\"y\":0}]},"
                                       "{\"color\":3,\"points\":[{\"y\":2}]}]"}}));
    settings().setInt("levelBest", 10);
    start(1);
    // X 2, Y 1 lands in row 1, column 2, with colour 4 from the first record and not 25 from the
    // second.
    EXPECT_EQ(tile(1, 2), TerisTileDefine(4, kStateOccupied));
    EXPECT_EQ(tile(0, 0), TerisTileDefine(3, kStateOccupied)); // missing Y reads as 0
    // A cell that no record names holds the plain block tile in the empty state.
    EXPECT_EQ(tile(0, 1), TerisTileDefine(kTileBlock, kStateEmpty));
    // The record at (99, 99) is ignored rather than clamped, which would have filled this corner
    // of the 8 by 8 board.
    EXPECT_EQ(tile(7, 7), TerisTileDefine(kTileBlock, kStateEmpty));
    EXPECT_TRUE(TerisBoardModel::boardModel()->modelDirty());

    TerisChoiceModel* choice = TerisChoiceModel::choiceModel();
    ASSERT_NE(choice->choiceAt(0), nullptr);
    EXPECT_EQ(choice->choiceAt(0)->tileDef, TerisTileDefine(1, 1));
    // The coordinate written as 1.0 is read as the integer 1.
    EXPECT_EQ(choice->choiceAt(0)->cells, (TerisCells{{0, 0}, {1, 0}}));
    ASSERT_NE(choice->choiceAt(1), nullptr);
    // This preset has no state field, which reads as 0; the one before it gave 1.
    EXPECT_EQ(choice->choiceAt(1)->tileDef, TerisTileDefine(3, 0));
    // The point names y alone, so its x reads as 0.
    EXPECT_EQ(choice->choiceAt(1)->cells, (TerisCells{{0, 2}}));
    EXPECT_EQ(choice->choiceAt(2), nullptr); // beyond the preset: left as it was

    // The stored text is the entry's record list as written, so it still holds the colour 25
    // record that lost its cell on the board. It is stored without spaces.
    EXPECT_NE(settings().getString("game_state_json").find("\"color\":25"), std::string::npos);
    EXPECT_EQ(settings().getString("game_state_json").find(' '), std::string::npos);
}

TEST_F(LevelLoading, EntryWithoutTrayStoresEmptyTextAndStartsWithAnEmptyTray) {
    writePackaged(levelFile(1, 3));
    settings().setInt("levelBest", 10);
    // Pieces and tiles left over from the level played before.
    TerisShapeDefine* old = TerisChoiceModel::choiceModel()->pieceAt(0);
    old->cells = {{0, 0}, {0, 1}};
    // Index 5 is row 0, column 5, the cell checked after the start.
    TerisBoardModel::boardModel()->cells[5] = {kTileBlock, kStateOccupied};
    start(2);
    // The fallback "x" separates a key stored with empty text from a key that is not there.
    EXPECT_EQ(settings().getString("levelChoice", "x"), "");
    EXPECT_TRUE(TerisChoiceModel::choiceModel()->isChoiceEmpty()) << "the tray is drawn for the new level";
    EXPECT_EQ(tile(0, 5), TerisTileDefine(kTileBlock, kStateEmpty));
}

TEST_F(LevelLoading, LevelWithoutBoardStartsOnAnEmptyBoardOfItsSize) {
    // A null record list counts as no board, while the shape field of the same entry still
    // applies.
    writePackaged(levelFile(1, 3, {{2, "\"levelInfo\":null,\"specialShape\":2"}}));
    settings().setInt("levelBest", 10);
    start(1);
    // Confirms that level 1 really filled a tile; otherwise the empty board after level 2 would
    // prove nothing.
    ASSERT_EQ(tile(0, 1), TerisTileDefine(kTileBlock, kStateOccupied));
    start(2);
    TerisBoardModel* board = TerisBoardModel::boardModel();
    EXPECT_EQ(board->rows, 9);
    // 9 rows of 9 cells; a board left at its earlier size would have 64.
    EXPECT_EQ(board->cells.size(), 81u);
    for (const TerisTileDefine& c : board->cells) EXPECT_EQ(c.state, kStateEmpty);
}

// A boss covers two columns, X - 1 and X, and two rows, Y and Y + 1; the parts off the board are
// cut away. Anchored at (5, 7) it would take rows 7 and 8, and row 8 does not exist.
TEST_F(LevelLoading, BossesCoverTheirBlockClippedToTheBoard) {
    auto boss = [](int type, int x, int y) {
        return "{\"missionBossType\":" + std::to_string(type) + ",\"missionBossPos\":{\"X\":" + std::to_string(x) +
               ",\"Y\":" + std::to_string(y) + "}}";
    };
    // The empty record list keeps other tiles off the board, and the third boss repeats the
    // position of the first with another type.
    writePackaged(levelFile(1, 3, {{1, "\"missionType\":\"5\",\"bossHp\":\"12\",\"levelInfo\":[],"
                                       "\"bossType\":[" + boss(1, 0, 2) + "," + boss(2, 5, 7) + "," + boss(2, 0, 2) + "]"}}));
    settings().setInt("levelBest", 10);
    start(1);
    EXPECT_EQ(gs().bossHpTotal, 12);
    ASSERT_EQ(gs().bossCells.size(), 2u);
    EXPECT_EQ(gs().bossCells.begin()->second, 1); // the first record for (0, 2) is kept
    const TerisTileDefine boss41(kTileBoss, kStateOccupied);
    // X = 0 covers column 0 only, rows 2 and 3.
    EXPECT_EQ(tile(2, 0), boss41);
    EXPECT_EQ(tile(3, 0), boss41);
    EXPECT_EQ(tile(4, 0).state, kStateEmpty);
    // Anchored in the top row: only row 7, columns 4 and 5.
    EXPECT_EQ(tile(7, 4), boss41);
    EXPECT_EQ(tile(7, 5), boss41);
    EXPECT_EQ(tile(6, 5).state, kStateEmpty);
    // Two tiles from each of the two bosses make 4; a higher count would mean that a clipped part
    // landed elsewhere.
    int bossTiles = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) bossTiles += tile(r, c) == boss41;
    EXPECT_EQ(bossTiles, 4);
}

// Rates are rebuilt from a default table at the start of a level, then overridden by the entry for
// names the table knows.
TEST_F(LevelLoading, BaseRateStartsFromTheDefaults) {
    writePackaged(levelFile(1, 3, {{2, "\"baseRate\":{\"TC_ICE2\":80,\"TC_UNKNOWN\":5}"}}));
    settings().setInt("levelBest", 10);
    gs().baseRate["stale"] = 1;
    start(2);
    // Checked before the lookups, since operator[] adds missing keys. With 21 entries, neither
    // "stale" nor TC_UNKNOWN has stayed in.
    ASSERT_EQ(gs().baseRate.size(), 21u);
    EXPECT_EQ(gs().baseRate["TC_ICE2"], 80);
    EXPECT_EQ(gs().baseRate["TC_ICE1"], 20);
    EXPECT_EQ(gs().baseRate["TC_STAR3"], 50);
    EXPECT_EQ(gs().baseRate["TC_LIGHTING1"], 33);
    EXPECT_EQ(gs().baseRate["TC_JEW3"], 40);
}

// The stored "jsonVersion" decides, not the version inside the downloaded file: that file says 9
// throughout, yet it serves only while the setting is above the packaged 7. A tie goes to the
// packaged copy.
TEST_F(LevelLoading, CopyChoiceFollowsTheTrustedVersion) {
    writePackaged(levelFile(7, 5));
    writeDownloaded(levelFile(9, 41));
    settings().setInt("levelBest", 100);
    settings().setInt("jsonVersion", 9);
    levelLayer::resetAttempt();
    EXPECT_EQ(gs().levelCount, 41); // downloaded copy
    settings().setInt("jsonVersion", 7);
    levelLayer::resetAttempt();
    EXPECT_EQ(gs().levelCount, 5); // packaged 7 >= trusted 7
}

TEST_F(LevelLoading, DamagedDownloadFallsBackToThePackagedCopy) {
    // Five entries make 4 the highest startable level, which the checks below use.
    writePackaged(levelFile(3, 5));
    settings().setInt("levelBest", 100);
    settings().setInt("jsonVersion", 9);
    for (const char* bad : {"{\"Version\":9,\"levelData\":[", "{\"Version\":9}", "not json", ""}) {
        writeDownloaded(bad);
        // The file has just been replaced, so data parsed earlier must not answer for it.
        LevelData::clearCache();
        gs().nowLevel = 0;
        start(4);
        EXPECT_EQ(gs().nowLevel, 4) << bad;
    }
    // A download that is absent altogether must not stop the level either.
    eng::Files::removeFile(LevelData::downloadedPath());
    gs().nowLevel = 0;
    start(4);
    EXPECT_EQ(gs().nowLevel, 4);
}

// A copy stored before downloads were checked, and trusted by its version,
// must not keep every level from starting after a restart: it is set aside
// with one log line, the packaged copy serves, and "jsonVersion" goes back to
// 0 so the next update check asks from the packaged version.
TEST_F(LevelLoading, StoredCopyThatCannotServeIsSetAside) {
    // The packaged copy has 31 entries and the good download 13, so the level count tells which
    // one served.
    writePackaged(levelFile(3, 31));
    settings().setInt("levelBest", 12);
    const std::string good = levelFile(999, 13);
    // A best level of 12 needs 13 entries, because the last one cannot be started; 12 entries give
    // "only 11 of the 12 levels". The reason is a part of the expected log line.
    struct Case { const char* what; std::string stored; bool serves; const char* reason; } cases[] = {
        {"no levels", "{\"Version\":999,\"levelData\":[]}", false, "only 0 of the 12 levels"},
        {"nested arrays", "{\"Version\":999,\"levelData\":[[[[]]],[[]]]}", false, "not a level file"},
        {"fewer levels than reached", levelFile(999, 12), false, "only 11 of the 12 levels"},
        {"truncated", good.substr(0, good.size() / 2), false, "not JSON"},
        {"too large", "", false, "larger than 64 MB"},
        {"as many as reached", good, true, ""},
    };
    for (const auto& c : cases) {
        writeDownloaded(c.stored);
        if (std::string(c.what) == "too large") {
            // Growing the file to 65 MB puts it just over the 64 MB limit without writing that
            // much data.
            ASSERT_EQ(::truncate(LevelData::downloadedPath().c_str(), off_t(65) << 20), 0);
        }
        // Set again in each pass, because a refused copy has put it back to 0.
        settings().setInt("jsonVersion", 999);
        // The best level is set once, before the loop, so it has to outlive this release for level
        // 12 to start.
        eng::Settings::release(); // a restart
        LevelData::clearCache();
        std::vector<std::string> lines;
        // (The map's pictures are missing in the sandbox; those lines are not counted.)
        eng::LogSink old = eng::setLogSink([&](eng::LogLevel, const std::string& l) {
            if (l.rfind("level data:", 0) == 0) lines.push_back(l);
        });
        gs().nowLevel = 0;
        start(12);
        // The second start must not log again; one line is expected for both.
        start(12);
        // Restored before the pass ends, because the sink refers to the local lines vector.
        eng::setLogSink(old);
        EXPECT_EQ(gs().nowLevel, 12) << c.what;
        EXPECT_EQ(gs().levelCount, c.serves ? 13 : 31) << c.what;
        EXPECT_EQ(settings().getInt("jsonVersion"), c.serves ? 999 : 0) << c.what;
        // Fatal, so that lines[0] below exists when it is read.
        ASSERT_EQ(lines.size(), c.serves ? 0u : 1u) << c.what;
        if (!c.serves) {
            EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        }
    }
}

// Having won the last level of the copy in use, the player has reached one
// beyond it; a copy as long as that one still serves.
TEST_F(LevelLoading, PlayerBeyondTheLastLevelKeepsACopyAsLong) {
    // Eleven entries give ten startable levels, so by the plain count a best level of 11 would be
    // one too many for the download.
    writePackaged(levelFile(3, 11));
    writeDownloaded(levelFile(9, 11));
    settings().setInt("levelBest", 11);
    settings().setInt("jsonVersion", 9);
    levelLayer::resetAttempt();
    EXPECT_EQ(settings().getInt("jsonVersion"), 9) << "the downloaded copy was set aside";
}

// A writable directory given relative to the working directory (the desktop
// host's --data): the downloaded copy written there is the copy read back.
TEST_F(LevelLoading, ADownloadInARelativeWritableDirectoryIsReadBack) {
    writePackaged(levelFile(3, 5));
    // Given a null buffer, getcwd allocates one, which is why it is freed below.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // Set while the sandbox is the working directory, which is then changed back before any file
    // is used. A path kept in relative form would now point somewhere else.
    eng::Files::instance().setWritablePath("data");
    ASSERT_EQ(chdir(old), 0);
    free(old);
    // Lookups must follow the new writable directory, or the download written next would not be
    // found.
    eng::Files::instance().setSearchPaths({res_, eng::Files::instance().writablePath()});
    writeDownloaded(levelFile(9, 41));
    settings().setInt("levelBest", 3);
    settings().setInt("jsonVersion", 9);
    levelLayer::resetAttempt();
    EXPECT_EQ(gs().levelCount, 41);
    EXPECT_EQ(settings().getInt("jsonVersion"), 9);
}

// The stored level 40 is brought down to 30, the last startable of 31 entries, and the counters of
// the previous attempt are cleared. A level already set in the game state takes precedence over
// the stored one.
TEST_F(LevelLoading, ResetBeforeEveryAttemptClampsTheStoredLevel) {
    writePackaged(levelFile(1, 31));
    settings().setInt("nowLevel", 40);
    gs().moveCount = 9;
    gs().bossHits = 3;
    gs().elSet = "(s1-1)";
    gs().boardSize = 10;
    levelLayer::resetAttempt();
    EXPECT_EQ(gs().nowLevel, 30);
    EXPECT_EQ(gs().levelCount, 31);
    EXPECT_EQ(gs().moveCount, 0);
    EXPECT_EQ(gs().bossHits, 0);
    EXPECT_EQ(gs().elSet, "");
    EXPECT_EQ(gs().boardSize, 8);
    EXPECT_EQ(gs().boardPhase, 2);
    gs().nowLevel = 12; // a level already chosen is kept
    levelLayer::resetAttempt();
    EXPECT_EQ(gs().nowLevel, 12);
}

// The first launch sets the best level to 1 and the coins to 0, and records that the game was
// opened. Later launches keep both values but empty the saved board and tray.
TEST_F(LevelLoading, HomeOpeningStepsOnFirstAndLaterLaunches) {
    settings().setInt("coinNum", 40);
    settings().setString("game_state_json", "[1]");
    chooseScene::openHome();
    EXPECT_EQ(settings().getInt("levelBest"), 1);
    // The fallback -1 shows that a 0 was really stored.
    EXPECT_EQ(settings().getInt("coinNum", -1), 0);
    EXPECT_TRUE(settings().getBool("isOpened"));
    EXPECT_EQ(settings().getString("game_state_json"), "[1]"); // first launch keeps the slot

    settings().setInt("coinNum", 40);
    settings().setInt("levelBest", 6);
    chooseScene::openHome();
    EXPECT_EQ(settings().getInt("coinNum"), 40);
    EXPECT_EQ(settings().getInt("levelBest"), 6);
    // The key stays present with empty text; it is not removed.
    EXPECT_TRUE(settings().has("game_state_json"));
    EXPECT_EQ(settings().getString("game_state_json", "x"), "");
    EXPECT_EQ(settings().getString("levelChoice", "x"), "");
}

} // namespace
