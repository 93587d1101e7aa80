#pragma once
// The one process-wide record of the level being played and of the current
// attempt. Every play module reads and writes its fields directly; the record
// itself holds no rules. Main thread only, not locked.
//
// Lifetime: created on first use by instance(), destroyed by release(); the
// next instance() starts again from the initial values below.

#include "engine/math/Geometry.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class bossSp; // boss view (Classes/play); GameState only lists them

namespace eng {
struct HttpResponse;
}

class GameState {
public:
    static GameState* instance();
    static void release();

    // Orders boss anchors by x (column), then y (row).
    struct CellLess {
        bool operator()(const eng::Vec2& a, const eng::Vec2& b) const {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        }
    };

    // --- level data and level server -----------------------------------------
    int gameVersion = 102;          // sent to the level server; never changes
    bool wheelFirstSpinDone = false;
    bool levelRequestIdle = true;   // no level-data request in flight

    // --- the attempt's report counters ----------------------------------------
    std::string elSet;              // shape codes of the pieces laid, "(s3-1)(s4-9)..."
    int refreshCount = 0;
    int removeCount = 0;
    int lifeCount = 0;              // continues used
    int videoCount = 0;             // rewarded videos watched
    int64_t levelStartTime = 0;     // wall-clock seconds
    int moveCount = 0;              // pieces placed

    // --- the level ------------------------------------------------------------
    int nowLevel = 0;               // 1-based; mirrored in the setting "nowLevel"
    int missionType = 0;
    int missionScore = 0;
    int taskType1 = 0;              // tile kind of the first collect task
    int taskLeft1 = 0;              // still to collect
    int taskType2 = 0;
    int taskLeft2 = 0;
    bool suppressBreakAnim = false; // tiles hold back their delayed break animation
    int boardPhase = 0;             // 0 waiting for the player, 1 level won, 2 tiles clearing/changing
    int boardSize = 8;              // cells per row and column: 8, 9 or 10
    int levelCount = 0;             // entries of "levelData"
    int mapPagesAhead = 3;          // never changes

    // --- piece generation (TerisShapeFactory) -----------------------------------
    int easyShapeCount = 1;         // pieces drawn in easy-shape mode so far
    bool easyShapeMode = false;     // draw only the four smallest shapes

    // --- bosses, gifts, wheel -------------------------------------------------
    int bossHpTotal = 0;
    int bossHits = 0;
    bool giftPending = false;       // the next tray fill brings a gift piece
    int giftKind = 0;
    int collectCount = 0;           // items collected; also the score of piece generation
    int wheelCharge = 0;            // percent, 0..100

    std::map<eng::Vec2, int, CellLess> bossCells; // anchor (column, row) -> "missionBossType"
    std::vector<bossSp*> bossSprites;             // views of the running level; not owned
    std::map<std::string, int> baseRate;          // spawn weights of the level
    std::vector<int> bossColumns;                 // columns X-1 and X of each boss
    std::vector<int> bossRows;                    // rows Y and Y+1 of each boss

    int wheelGiftKind = 0;          // won on the wheel, taken over by the play scene
    bool wheelVideoReady = false;

    // --- ads --------------------------------------------------------------------
    int houseInterCounter = 0;
    bool houseAdsEnabled = true;    // never changes
    bool adsEnabled = true;         // never changes

    // --- loaders (GameStateLoading.cpp) ----------------------------------------
    // Lays a parsed "levelInfo" array into the board model (anything else
    // leaves the board alone); a boss level then stamps its bosses.
    void loadBoardModel(const rapidjson::Value& value);
    // Fills the tray slots from a parsed "levelChoice" array.
    void loadChoiceModel(const rapidjson::Value& value);
    // Reads the bosses of level nowLevel into bossCells and onto the board.
    void updateBossPos();
    // The current-level layout slot: settings "game_state_json" and "levelChoice".
    void saveLevelInfo(const char* board, const char* choice);
    void loadFromFile();

    // --- level data updates -------------------------------------------------------
    // True when the packaged level data is at least as new as the trusted
    // version ("jsonVersion"), which is then raised to the packaged one.
    bool checkResourceAndUserdef();
    // Asks the level server for newer level data (one request at a time).
    void getLevelJsonFromSever();
    // What the server's reply does (the request's callback): a 200 reply is
    // checked and stored on the background worker, and "jsonVersion" is
    // taken once the copy is in place; levelRequestIdle is set again when
    // all of it is done. Every refusal is one log line.
    static void levelReplyArrived(const eng::HttpResponse& reply);

private:
    GameState() = default;
    ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
};
