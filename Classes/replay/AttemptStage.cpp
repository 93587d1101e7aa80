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
namespace {
// A stored best level beyond this is not padded for (outside data).
constexpr int kMaxPaddedLevels = 100000;
} // namespace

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

bool placeLevelEntry(int level, const std::string& entry, std::string& error) {
    if (levelEntryText(level) == entry) return true;
    LevelData::Doc parsed = LevelData::parse(entry);
    if (!parsed || !parsed->IsObject()) {
        error = "the attempt's level entry does not parse";
        return false;
    }
    eng::Settings& settings = eng::Settings::instance();
    const int version = std::max(LevelData::packagedVersion(), settings.getInt("jsonVersion", 0)) + 1;
    // A copy must serve every level the player has reached to be read.
    const int count = std::max(level, std::min(settings.getInt("levelBest", 0), kMaxPaddedLevels));
    // The attempt's entry at its level; every other place, the one after the
    // last included (a copy's last level is not startable), holds the
    // smallest level object. Copies of the entry there would make the file
    // the entry's size times the level (up to a million levels of outside
    // data).
    std::string text = "{\"Version\":" + std::to_string(version) + ",\"levelData\":[";
    for (int i = 0; i <= count; ++i) {
        if (i) text += ',';
        if (i == level - 1) text += entry;
        else text += "{\"levelName\":\"" + std::to_string(i + 1) + "\"}";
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

bool restoreStart(const Attempt& a, std::string& error) {
    eng::Settings& settings = eng::Settings::instance();
    settings.clear();
    // The version of the level data trusted then named a file this store
    // does not have; the attempt's own entry is put in place below.
    for (const eng::Settings::Entry& e : a.settings)
        if (e.key != "jsonVersion") settings.put(e);
    LevelData::clearCache();
    if (!placeLevelEntry(a.level, a.entry, error)) return false;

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
