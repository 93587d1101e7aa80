#include "levels/levelLayer.h"

#include "app/AudioCtrl.h"
#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Director.h"
#include "engine/base/Json.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/PageView.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "levels/ScreenKit.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {
levelLayer::PlaySceneFactory& playFactory() {
    static levelLayer::PlaySceneFactory f;
    return f;
}
levelLayer::AttemptSeedSource& seedSource() {
    static levelLayer::AttemptSeedSource s;
    return s;
}
} // namespace

const levelLayer::Weight levelLayer::kDefaultWeights[21] = {
    {"TC_STAR1", 20},      {"TC_STAR2", 30},      {"TC_STAR3", 50},
    {"TC_CRYSTAL1", 25},   {"TC_CRYSTAL2", 25},   {"TC_CRYSTAL3", 40},
    {"TC_ICE1", 20},       {"TC_ICE2", 20},       {"TC_ICE3", 35},
    {"TC_LIGHTING1", 33},  {"TC_LIGHTING2", 33},  {"TC_LIGHTING3", 40},
    {"TC_LIMITBOOM1", 25}, {"TC_LIMITBOOM2", 25}, {"TC_LIMITBOOM3", 35},
    {"TC_CHANGE1", 20},    {"TC_CHANGE2", 25},    {"TC_CHANGE3", 35},
    {"TC_JEW1", 20},       {"TC_JEW2", 25},       {"TC_JEW3", 40},
};

levelLayer* levelLayer::create() { return eng::createObject<levelLayer>(); }

bool levelLayer::init() {
    if (!eng::Scene::init()) return false;
    resetAttempt();
    return true;
}

void levelLayer::onEnter() {
    screen();
    eng::Scene::onEnter();
}

levelLayer& levelLayer::screen() {
    if (!screenBuilt_) {
        screenBuilt_ = true;
        initUI();
        loadLevelInfo();
        addNewLogo();
        showStartPage();
    }
    return *this;
}

bool levelLayer::relayout() {
    // A screen not built yet is built for the new shape when it is shown.
    if (!screenBuilt_) return true;
    const int page = pageView_ ? pageView_->getCurrentPageIndex() : currentPage_;
    // Everything but a house interstitial showing over the map is built
    // again; the interstitial is fitted to the new screen.
    for (eng::Node* c : std::vector<eng::Node*>(getChildren()))
        if (c->getName() != screenkit::kHouseInterName) removeChild(c);
    pageView_ = nullptr;
    back_ = left_ = right_ = nullptr;
    marker_ = eng::Weak<eng::Sprite>();
    openOnFirstPage_ = false;
    initUI();
    loadLevelInfo();
    addNewLogo();
    pageView_->setCurrentPageIndex(page);
    screenkit::refitHouseInter(this);
    return true;
}

void levelLayer::setPlaySceneFactory(PlaySceneFactory f) { playFactory() = std::move(f); }

void levelLayer::setAttemptSeedSource(AttemptSeedSource source) { seedSource() = std::move(source); }

void levelLayer::resetAttempt() {
    GameState* gs = GameState::instance();
    if (gs->nowLevel == 0) gs->nowLevel = eng::Settings::instance().getInt("nowLevel", 0);
    gs->boardSize = 8;
    gs->moveCount = 0;
    gs->easyShapeCount = 1;
    gs->easyShapeMode = false;
    gs->bossRows.clear();
    gs->bossColumns.clear();
    gs->boardPhase = 2;
    gs->collectCount = 0;
    gs->wheelCharge = 0;
    gs->bossSprites.clear();
    gs->bossCells.clear();
    gs->bossHpTotal = 0;
    gs->bossHits = 0;
    gs->elSet.clear();
    gs->levelStartTime = 0;
    gs->refreshCount = 0;
    gs->removeCount = 0;
    gs->lifeCount = 0;
    gs->videoCount = 0;
    const rapidjson::Value* levels = LevelData::levels(LevelData::choose());
    gs->levelCount = levels ? static_cast<int>(levels->Size()) : 0;
    // With no level data there is nothing to clamp to; a negative level would
    // be stored as "nowLevel" and reach every later start.
    if (gs->levelCount > 0 && gs->nowLevel >= gs->levelCount) gs->nowLevel = gs->levelCount - 1;
}

std::string levelLayer::JsonToString(const rapidjson::Value& value) {
    // The values come from outside data. Value::Accept recurses once per
    // nesting level, so a deep enough document would exhaust the stack; the
    // same events are written here with a stack of our own.
    using rapidjson::Value;
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    struct Open {
        const Value* v;
        rapidjson::SizeType next;
    };
    std::vector<Open> open;
    auto write = [&w, &open](const Value& v) {
        switch (v.GetType()) {
        case rapidjson::kNullType: w.Null(); break;
        case rapidjson::kFalseType: w.Bool(false); break;
        case rapidjson::kTrueType: w.Bool(true); break;
        case rapidjson::kStringType: w.String(v.GetString(), v.GetStringLength()); break;
        case rapidjson::kNumberType:
            // The reader takes numbers beyond the double range (31e308) as
            // infinities, which JSON cannot spell; the largest double reads
            // back as the same for every reader of the game (not an integer,
            // infinite as a float) and keeps the text parseable.
            if (v.IsDouble()) {
                const double d = std::isfinite(v.GetDouble())
                                     ? v.GetDouble()
                                     : std::copysign(std::numeric_limits<double>::max(), v.GetDouble());
                // So that a copy written from what was read reads back the same.
                const std::string text = eng::jsonDoubleThatReadsBack(d);
                if (text.empty()) w.Double(d);
                else w.RawValue(text.data(), text.size(), rapidjson::kNumberType);
            }
            else if (v.IsInt()) w.Int(v.GetInt());
            else if (v.IsUint()) w.Uint(v.GetUint());
            else if (v.IsInt64()) w.Int64(v.GetInt64());
            else w.Uint64(v.GetUint64());
            break;
        case rapidjson::kArrayType: w.StartArray(); open.push_back({&v, 0}); break;
        case rapidjson::kObjectType: w.StartObject(); open.push_back({&v, 0}); break;
        }
    };
    write(value);
    while (!open.empty()) {
        const Value& v = *open.back().v;
        const rapidjson::SizeType i = open.back().next++;
        if (v.IsArray()) {
            if (i == v.Size()) {
                w.EndArray(v.Size());
                open.pop_back();
            } else {
                write(v[i]);
            }
        } else if (i == v.MemberCount()) {
            w.EndObject(v.MemberCount());
            open.pop_back();
        } else {
            const auto m = v.MemberBegin() + i;
            w.Key(m->name.GetString(), m->name.GetStringLength());
            write(m->value);
        }
    }
    return std::string(buf.GetString(), buf.GetSize());
}

void levelLayer::saveToMap(const std::string& key, const rapidjson::Value& levels) {
    GameState* gs = GameState::instance();
    if (!levels.IsArray() || gs->nowLevel < 1 || gs->nowLevel > static_cast<int>(levels.Size())) return;
    const rapidjson::Value& entry = levels[static_cast<rapidjson::SizeType>(gs->nowLevel - 1)];
    const rapidjson::Value* rates = leveljson::member(entry, "baseRate");
    if (!rates || !rates->IsObject() || !rates->HasMember(key.c_str())) return;
    gs->baseRate[key] = leveljson::intValue(*rates, key.c_str());
}

void levelLayer::loadBaseRate(const rapidjson::Value& levels) {
    GameState* gs = GameState::instance();
    for (const Weight& w : kDefaultWeights) gs->baseRate.emplace(w.key, w.value);
    for (const Weight& w : kDefaultWeights) saveToMap(w.key, levels);
}

namespace {
// Entry n of the level data when level n may be started: unlocked, within
// the startable range (the last entry never starts) and not a placeholder.
const rapidjson::Value* startableEntry(const rapidjson::Value* levels, int n) {
    if (!levels || eng::Settings::instance().getInt("levelBest", 0) < n) return nullptr;
    const int count = static_cast<int>(levels->Size());
    if (n < 1 || n > count - 1) return nullptr;
    const rapidjson::Value& entry = (*levels)[static_cast<rapidjson::SizeType>(n - 1)];
    return leveljson::isPlaceholder(entry) ? nullptr : &entry;
}
} // namespace

bool levelLayer::canStartLevel(int n) {
    return startableEntry(LevelData::levels(LevelData::choose()), n) != nullptr;
}

int levelLayer::realLevelAtOrBelow(int n) {
    const rapidjson::Value* levels = LevelData::levels(LevelData::choose());
    if (!levels) return n;
    const auto placeholder = [levels](int k) {
        return k >= 1 && k <= static_cast<int64_t>(levels->Size()) &&
               leveljson::isPlaceholder((*levels)[static_cast<rapidjson::SizeType>(k - 1)]);
    };
    int k = n;
    while (placeholder(k)) --k;
    return k >= 1 ? k : n;
}

void levelLayer::jumpToLevelN(int n) {
    if (!loadLevelN(n)) return;
    if (playFactory()) {
        if (eng::Scene* next = playFactory()()) eng::Director::instance()->replaceScene(next);
    }
}

bool levelLayer::loadLevelN(int n) {
    LevelData::Doc doc = LevelData::choose();
    const rapidjson::Value* levels = LevelData::levels(doc);
    const rapidjson::Value* found = startableEntry(levels, n);
    if (!found) return false;

    if (seedSource()) {
        const uint32_t seed = seedSource()(n);
        eng::Random::seed(seed);
        eng::Random::seedC(seed);
    }
    AudioCtrl::playEffect("anjian.mp3");

    const rapidjson::Value& entry = *found;
    rapidjson::Value null;
    const rapidjson::Value* info = leveljson::member(entry, "levelInfo");
    const rapidjson::Value* choice = leveljson::member(entry, "levelChoice");
    std::string boardText = JsonToString(info ? *info : null);
    std::string choiceText = choice ? JsonToString(*choice) : std::string();
    GameState* gs = GameState::instance();
    gs->saveLevelInfo(boardText.c_str(), choiceText.c_str());

    gs->nowLevel = n;
    gs->missionType = leveljson::textInt(entry, "missionType");
    gs->missionScore = leveljson::textInt(entry, "missionScore");
    gs->taskType1 = gs->taskLeft1 = gs->taskType2 = gs->taskLeft2 = 0;
    const rapidjson::Value* tasks = leveljson::member(entry, "missionTask");
    if (tasks && tasks->IsArray() && (tasks->Size() == 1 || tasks->Size() == 2)) {
        gs->taskType1 = leveljson::textInt((*tasks)[0], "missionTaskType");
        gs->taskLeft1 = leveljson::textInt((*tasks)[0], "missionTaskNum");
        if (tasks->Size() == 2) {
            gs->taskType2 = leveljson::textInt((*tasks)[1], "missionTaskType");
            gs->taskLeft2 = leveljson::textInt((*tasks)[1], "missionTaskNum");
        }
    }
    gs->baseRate.clear();
    loadBaseRate(*levels);
    if (const rapidjson::Value* shape = leveljson::member(entry, "specialShape")) {
        int v = shape->IsInt() ? shape->GetInt() : 0;
        gs->boardSize = v == 3 ? 10 : v == 2 ? 9 : 8;
    }
    // The board and the tray outlive the scene that played before, however
    // it was left (next level, restart, retry): every level starts from an
    // empty board of its size and an empty tray, then takes its own layout.
    TerisBoardModel::boardModel()->resetBoard();
    TerisChoiceModel* tray = TerisChoiceModel::choiceModel();
    for (int i = 0; i < tray->choiceCnt(); ++i) tray->freeAt(i);
    gs->loadFromFile();
    return true;
}
