// GameState's loaders: the current-level layout slot in the settings, the
// board and tray of a level, its bosses, and the level-data update check.

#include "levels/GameState.h"

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Background.h"
#include "engine/base/BuildConfig.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "levels/LevelData.h"
#include "levels/LevelReply.h"
#include "levels/levelLayer.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

using leveljson::intValue;
using leveljson::member;
using leveljson::numberValue;

void GameState::saveLevelInfo(const char* board, const char* choice) {
    eng::Settings& s = eng::Settings::instance();
    s.setString("game_state_json", board ? board : "");
    s.setString("levelChoice", choice ? choice : "");
}

void GameState::loadFromFile() {
    eng::Settings& s = eng::Settings::instance();
    std::string board = s.getString("game_state_json", "");
    std::string choice = s.getString("levelChoice", "");
    // Text that does not parse reaches the loaders as a null value, which they
    // leave alone (bosses are still stamped for a boss level).
    if (!board.empty()) {
        LevelData::Doc doc = LevelData::parse(board);
        rapidjson::Value null;
        loadBoardModel(doc ? static_cast<const rapidjson::Value&>(*doc) : null);
    }
    if (!choice.empty()) {
        LevelData::Doc doc = LevelData::parse(choice);
        if (doc) loadChoiceModel(*doc);
    }
}

void GameState::loadBoardModel(const rapidjson::Value& value) {
    TerisBoardModel* board = TerisBoardModel::boardModel();
    if (value.IsArray()) {
        std::map<std::pair<int, int>, int> colours; // (X, Y) -> colour; first record wins
        for (const rapidjson::Value& rec : value.GetArray()) {
            const rapidjson::Value* pos = member(rec, "pos");
            int x = pos ? intValue(*pos, "X") : 0;
            int y = pos ? intValue(*pos, "Y") : 0;
            colours.emplace(std::make_pair(x, y), intValue(rec, "color"));
        }
        board->resetBoard();
        for (int y = 0; y < boardSize; ++y) {
            for (int x = 0; x < boardSize; ++x) {
                TerisTileDefine* cell = board->cellAt(y, x);
                if (!cell) continue;
                auto it = colours.find({x, y});
                *cell = it == colours.end() ? TerisTileDefine(kTileBlock, kStateEmpty)
                                            : TerisTileDefine(it->second, kStateOccupied);
            }
        }
        board->setDirty();
    }
    if (missionType == 5) {
        updateBossPos();
        board->setDirty();
    }
}

void GameState::loadChoiceModel(const rapidjson::Value& value) {
    if (!value.IsArray()) return;
    TerisChoiceModel* choice = TerisChoiceModel::choiceModel();
    for (int k = 0; k < choice->choiceCnt() && k < static_cast<int>(value.Size()); ++k) {
        const rapidjson::Value& rec = value[static_cast<rapidjson::SizeType>(k)];
        TerisShapeDefine* piece = choice->pieceAt(k);
        if (!piece) continue;
        piece->tileDef = TerisTileDefine(intValue(rec, "color"), intValue(rec, "state"));
        piece->cells.clear();
        const rapidjson::Value* points = member(rec, "points");
        if (!points || !points->IsArray()) continue;
        for (const rapidjson::Value& p : points->GetArray())
            piece->cells.emplace_back(numberValue(p, "x"), numberValue(p, "y"));
    }
}

void GameState::updateBossPos() {
    const rapidjson::Value* levels = LevelData::levels(LevelData::choose());
    if (!levels || nowLevel < 1 || nowLevel > static_cast<int>(levels->Size())) return;
    const rapidjson::Value& entry = (*levels)[static_cast<rapidjson::SizeType>(nowLevel - 1)];
    bossHpTotal = leveljson::textInt(entry, "bossHp");
    const rapidjson::Value* bosses = member(entry, "bossType");
    if (!bosses || !bosses->IsArray()) return;
    TerisBoardModel* board = TerisBoardModel::boardModel();
    for (const rapidjson::Value& rec : bosses->GetArray()) {
        int type = intValue(rec, "missionBossType");
        const rapidjson::Value* pos = member(rec, "missionBossPos");
        int x = pos ? intValue(*pos, "X") : 0;
        int y = pos ? intValue(*pos, "Y") : 0;
        bossCells.emplace(eng::Vec2(static_cast<float>(x), static_cast<float>(y)), type);
        // In 64 bits: X = INT_MIN or Y = INT_MAX from the file would overflow.
        const int64_t cells[4][2] = {{x, y}, {int64_t(x) - 1, y}, {x, int64_t(y) + 1}, {int64_t(x) - 1, int64_t(y) + 1}};
        for (const auto& c : cells) {
            // (column, row) -> the board's (row, column); off-board cells are skipped.
            if (c[0] < 0 || c[1] < 0 || c[0] > INT32_MAX || c[1] > INT32_MAX) continue;
            if (TerisTileDefine* cell = board->cellAt(static_cast<int>(c[1]), static_cast<int>(c[0])))
                *cell = TerisTileDefine(kTileBoss, kStateOccupied);
        }
    }
}

bool GameState::checkResourceAndUserdef() {
    eng::Settings& s = eng::Settings::instance();
    int trusted = s.getInt("jsonVersion", 0);
    int packaged = LevelData::packagedVersion();
    if (trusted == 0) return false;
    if (packaged >= trusted) {
        s.setInt("jsonVersion", packaged);
        return true;
    }
    return false;
}

// The HTTP layer has logged transfers that failed; every other refusal is
// one log line here.
void GameState::levelReplyArrived(const eng::HttpResponse& r) {
    auto finish = [] { GameState::instance()->levelRequestIdle = true; };
    if (!r.ok) return finish();
    if (r.status != 200) {
        // 204: the server has nothing newer, the usual answer.
        if (r.status != 204) eng::logError("level server: reply %ld refused", r.status);
        return finish();
    }
    // The reply would replace the copy in use now.
    const LevelData::Doc inUse = LevelData::choose();
    const int needed = LevelData::levelsNeeded(inUse ? LevelData::startableLevels(*inUse) : -1);
    const std::string path = LevelData::downloadedPath();
    eng::Background::run([body = r.body, needed, path]() -> eng::Background::Continuation {
        LevelReply reply = readLevelReply(body, needed);
        // Temporary file, flushed, renamed into place: a process killed during
        // the write leaves the previous copy intact.
        const bool stored = reply.usable && eng::Files::writeFileAtomic(path, reply.text);
        return [reply = std::move(reply), stored, path] {
            GameState::instance()->levelRequestIdle = true;
            if (!reply.usable) {
                eng::logError("level server: reply refused: %s", reply.why.c_str());
                return;
            }
            if (!stored) {
                eng::logError("Open File '%s' Failed.", path.c_str());
                return;
            }
            eng::Settings::instance().setInt("jsonVersion", reply.version);
        };
    });
}

void GameState::getLevelJsonFromSever() {
    if (!levelRequestIdle) return;
    levelRequestIdle = false;
    if (checkResourceAndUserdef()) return;
    int trusted = eng::Settings::instance().getInt("jsonVersion", 0);
    int current = trusted != 0 ? trusted : LevelData::packagedVersion();
    char body[64];
    std::snprintf(body, sizeof body, "gv=%d&cv=%d", gameVersion, current);
    std::string url = eng::buildSetting("GAME_LEVEL_SERVER_URL") + "config/level/v1/";
    // The reply is applied to the record that exists when it arrives (the
    // record is process-wide; it is never dereferenced through a stale pointer).
    eng::HttpClient::instance().post(url, body, "getLevelJsonFromSever", levelReplyArrived);
}
