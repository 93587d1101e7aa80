/*
 * Describes the running game as text and hashes that text, so that two runs of an attempt can be
 * compared by a short string. playStateText reads the board, tray, goals, bosses, wheel and play
 * scene live from their shared instances, in named lines, and ends with the settings that differ
 * from those at the start. Order, number formats and line names all feed the hash, so changing any
 * of them stops it matching the hashes in existing attempt files.
 */
#include "replay/PlayState.h"

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Director.h"
#include "levels/GameState.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/bossSp.h"
#include "play/levelPlayScene.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

namespace replay {
namespace {

// Written by level-data and switch-file replies, and by the host's ad
// callbacks with the milestone tags that count them.
const char* const kOutsideKeys[] = {"jsonVersion",     "levelad_pop",   "Vu_InterNum",   "Vu_BannerClickNum",
                                    "Vu_RWDNum",       "Vu_SkipNum",    "Vu_Tag_InterNum", "Vu_Tag_BNCNum",
                                    "Vu_Tag_RWDNum",   "Vu_Tag_Pass"};

// fmt in add must hold exactly one conversion, for a long long, and its output has to fit 47
// characters or it is cut off.
struct Text {
    std::string s;
    void add(const char* fmt, long long v) {
        char buf[48];
        std::snprintf(buf, sizeof buf, fmt, v);
        s += buf;
    }
    void num(long long v) { add(" %lld", v); }
    // The newline goes before each name but the first, so the text does not end in one.
    void line(const char* name) {
        if (!s.empty()) s += '\n';
        s += name;
        s += ':';
    }
    void real(double v) {
        char buf[48];
        // Nine significant digits tell any two floats apart; doubles that differ only beyond that
        // read the same.
        std::snprintf(buf, sizeof buf, " %.9g", v);
        s += buf;
    }
};

void addSetting(Text& t, const eng::Settings::Entry& e) {
    t.s += ' ';
    t.s += e.key;
    t.s += '=';
    switch (e.type) {
    case eng::Settings::Entry::Bool: t.s += e.integer ? "true" : "false"; break;
    case eng::Settings::Entry::Integer: t.add("%lld", e.integer); break;
    case eng::Settings::Entry::Real: t.real(e.real); break;
    // The length marks where a text ends: hello is written as s5:hello, so a space or = inside it
    // cannot pass for another setting.
    case eng::Settings::Entry::Text: t.add("s%lld:", (long long)e.text.size()); t.s += e.text; break;
    }
}

void addCells(Text& t, const TerisCells& cells) {
    for (const eng::Vec2& p : cells) {
        t.real(p.x);
        t.real(p.y);
    }
}

} // namespace

// Values under these keys can change for reasons a replay does not reproduce, so playStateText
// leaves them out whether they were changed, added or removed.
bool writtenFromOutside(const std::string& key) {
    return std::any_of(std::begin(kOutsideKeys), std::end(kOutsideKeys), [&](const char* k) { return key == k; });
}

std::string playStateText(const std::vector<eng::Settings::Entry>& settingsAtStart) {
    Text t;
    const GameState& gs = *GameState::instance();

    TerisBoardModel* board = TerisBoardModel::boardModel();
    t.line("board");
    t.num(board->rows);
    t.num(board->cols);
    // An empty cell's kind is whatever it last held and means nothing.
    for (const TerisTileDefine& c : board->cells) {
        if (c.state == kStateEmpty) {
            t.s += " .";
        } else {
            t.add(" %lld", c.color);
            t.add("/%lld", c.state);
        }
    }

    // Null when the running scene is not a play scene; the tray views are then skipped and the
    // scene line says none.
    auto* scene = dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
    TerisChoiceModel* tray = TerisChoiceModel::choiceModel();
    for (int i = 0; i < TerisChoiceModel::kSlotCount; ++i) {
        t.line("slot");
        t.num(i);
        const TerisShapeDefine* piece = tray->choiceAt(i);
        if (!piece) {
            t.s += " empty";
            continue;
        }
        t.num(piece->tileDef.color);
        t.num(piece->tileDef.state);
        addCells(t, piece->cells);
        // The goal kind a piece carries in lives in its view.
        TerisShape* view = scene && scene->tray ? scene->tray->choiceAt(i) : nullptr;
        if (view) {
            t.s += " special";
            t.num(view->specialKind());
            addCells(t, view->specialPoints());
        }
    }

    t.line("level");
    t.num(gs.nowLevel);
    t.num(gs.boardSize);
    t.line("goals");
    t.num(gs.missionType);
    t.num(gs.missionScore);
    t.num(gs.collectCount);
    t.num(gs.taskType1);
    t.num(gs.taskLeft1);
    t.num(gs.taskType2);
    t.num(gs.taskLeft2);
    t.line("moves");
    t.num(gs.moveCount);
    t.s += ' ';
    t.s += gs.elSet;
    t.line("bosses");
    t.num(gs.bossHpTotal);
    t.num(gs.bossHits);
    for (const auto& b : gs.bossCells) {
        t.real(b.first.x);
        t.real(b.first.y);
        t.num(b.second);
    }
    for (bossSp* view : gs.bossSprites) {
        if (!view) continue;
        t.s += " view";
        t.num(view->getType());
        t.num(view->getStayTime());
        t.num(view->isBroken());
    }
    t.line("wheel");
    t.num(gs.wheelCharge);
    t.num(gs.giftPending);
    t.num(gs.giftKind);
    t.num(gs.wheelGiftKind);
    t.num(gs.easyShapeMode);
    t.num(gs.easyShapeCount);
    t.line("scene");
    if (scene) {
        t.num(scene->levelWon);
        t.num(scene->levelOver);
        t.num(scene->successShown);
        t.num(scene->slyCharged);
    } else {
        t.s += " none";
    }

    t.line("settings");
    // Points into settingsAtStart, which must not change during this call. Keys still in the store
    // are erased below, so what remains was removed since the start, listed in the map's key
    // order.
    std::map<std::string, const eng::Settings::Entry*> before;
    for (const eng::Settings::Entry& e : settingsAtStart) before[e.key] = &e;
    for (const eng::Settings::Entry& e : eng::Settings::instance().entries()) {
        auto it = before.find(e.key);
        // Only differences are listed: with a=1, b=2, c=3 at the start and a=1, b=5 now, the line
        // gets b=5 and then -c.
        const bool same = it != before.end() && *it->second == e;
        if (it != before.end()) before.erase(it);
        if (same || writtenFromOutside(e.key)) continue;
        addSetting(t, e);
    }
    for (const auto& gone : before) {
        if (writtenFromOutside(gone.first)) continue;
        t.s += " -" + gone.first;
    }
    return t.s;
}

std::string stateHash(const std::string& text) {
    // This is 64-bit FNV-1a: each byte is xored in before the multiply, which wraps modulo 2^64.
    // Reading bytes as unsigned char gives the same hash whether plain char is signed or not.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Room for sixteen digits and the terminator; zero padding keeps the length fixed for small
    // values.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

} // namespace replay
