#include "replay/AttemptStage.h"

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "levels/levelLayer.h"

#include <algorithm>

namespace replay {

std::string levelEntryText(int level) {
    const rapidjson::Value* levels = LevelData::levels(LevelData::choose());
    if (!levels || level < 1 || level > int(levels->Size())) return std::string();
    return levelLayer::JsonToString((*levels)[rapidjson::SizeType(level - 1)]);
}

void captureStart(Attempt& a) {
    a.entry = levelEntryText(a.level);
    a.settings = eng::Settings::instance().entries();
    const GameState& gs = *GameState::instance();
    a.carried.giftPending = gs.giftPending;
    a.carried.giftKind = gs.giftKind;
    a.carried.wheelGiftKind = gs.wheelGiftKind;
    a.carried.wheelVideoReady = gs.wheelVideoReady;
    a.carried.wheelFirstSpinDone = gs.wheelFirstSpinDone;
    a.carried.suppressBreakAnim = gs.suppressBreakAnim;
    a.carried.houseInterCounter = gs.houseInterCounter;
}

namespace {

// Makes the level data the game reads hold `entry` at `level`: nothing to do
// when it does already; otherwise a level-data file of its own (the entry
// at every level up to `level`, and once more as the trailing entry) is
// written where a downloaded update goes and trusted by its version.
bool placeEntry(int level, const std::string& entry, std::string& error) {
    if (levelEntryText(level) == entry) return true;
    LevelData::Doc parsed = LevelData::parse(entry);
    if (!parsed || !parsed->IsObject()) {
        error = "the attempt's level entry does not parse";
        return false;
    }
    eng::Settings& settings = eng::Settings::instance();
    const int version = std::max(LevelData::packagedVersion(), settings.getInt("jsonVersion", 0)) + 1;
    std::string text = "{\"Version\":" + std::to_string(version) + ",\"levelData\":[";
    for (int i = 0; i <= level; ++i) {
        if (i) text += ',';
        text += entry;
    }
    text += "]}";
    if (!eng::Files::writeFileAtomic(LevelData::downloadedPath(), text)) {
        error = "cannot write " + LevelData::downloadedPath();
        return false;
    }
    settings.setInt("jsonVersion", version);
    LevelData::clearCache();
    if (levelEntryText(level) != entry) {
        error = "the level data does not take the attempt's entry";
        return false;
    }
    return true;
}

} // namespace

bool restoreStart(const Attempt& a, std::string& error) {
    eng::Settings& settings = eng::Settings::instance();
    settings.clear();
    for (const eng::Settings::Entry& e : a.settings) settings.put(e);
    LevelData::clearCache();
    if (!placeEntry(a.level, a.entry, error)) return false;

    GameState::release();
    GameState& gs = *GameState::instance();
    gs.giftPending = a.carried.giftPending;
    gs.giftKind = a.carried.giftKind;
    gs.wheelGiftKind = a.carried.wheelGiftKind;
    gs.wheelVideoReady = a.carried.wheelVideoReady;
    gs.wheelFirstSpinDone = a.carried.wheelFirstSpinDone;
    gs.suppressBreakAnim = a.carried.suppressBreakAnim;
    gs.houseInterCounter = a.carried.houseInterCounter;

    // The start empties both; new ones drop whatever another run left.
    TerisBoardModel::release();
    TerisChoiceModel::release();
    return true;
}

} // namespace replay
