#include "play/TerisShape.h"

#include "levels/GameState.h"
#include "app/ContentScale.h"
#include "play/TerisTile.h"

#include <cmath>
#include <cstdlib>

TerisShape* TerisShape::create(const TerisTileDefine& def, const eng::Size& cellSize, const TerisCells& cells) {
    return eng::createObject<TerisShape>(def, cellSize, cells);
}

bool TerisShape::init(const TerisTileDefine& def, const eng::Size& cellSize, const TerisCells& cells) {
    if (!eng::Node::init()) return false;
    def_ = def;
    cellSize_ = cellSize;
    special_.clear();
    anchor_ = eng::Vec2(0, 0);
    specialPoint_ = eng::Vec2(0, 0);
    usable_ = true;
    return initWithShape(cells);
}

bool TerisShape::initWithShape(const TerisCells& cells) {
    float minX = 32767, maxX = -32768;
    for (const eng::Vec2& c : cells) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
    }
    const float cx = (minX + maxX) / 2;
    if (!cells.empty()) anchor_ = cells.front();

    const float cs = g_scaleForContent;
    const eng::Size tileSize(cellSize_.width - 2, cellSize_.height - 2);
    int tag = kFirstTileTag;
    for (const eng::Vec2& c : cells) {
        const float px = (c.x - cx) * cellSize_.width;
        const float py = c.y * cellSize_.height;
        if (TerisTile* tile = TerisTile::create(def_, tileSize)) {
            tile->setPosition(px, py);
            addChild(tile, 2, tag);
        }
        ++tag;
        // The anchor keeps the lowest, leftmost cell seen so far. It starts
        // as the first cell's raw offset, so it only moves once a cell lies at
        // or left of / below that value in piece units.
        if (px <= anchor_.x) anchor_.x = px * cs;
        if (py <= anchor_.y) anchor_.y = py * cs;
        // Only the bottom row (py = 0) can reach the point from (0, 0): it ends
        // on the leftmost bottom cell when that lies at or left of the middle.
        // Truncated toward zero; a cell from a damaged save can lie beyond
        // any int, where a cast to int is undefined.
        if (px <= specialPoint_.x && py <= specialPoint_.y)
            specialPoint_ = eng::Vec2(std::trunc(px), std::trunc(py));
    }
    cells_ = cells;
    return true;
}

TerisTile* TerisShape::tileAt(int i) const {
    return dynamic_cast<TerisTile*>(getChildByTag(kFirstTileTag + i));
}

eng::Vec2 TerisShape::originTileAnchor() const {
    const eng::Vec2 world = convertToWorldSpace(anchor_);
    return getParent() ? getParent()->convertToNodeSpace(world) : world;
}

void TerisShape::applyTileScale(float scale) {
    for (eng::Node* child : getChildren()) {
        if (!dynamic_cast<TerisTile*>(child) || child->getName() == TerisTile::kGiftName) continue;
        // A finger that picks the piece up on a tile with a tap reaction
        // starts its bounce, which would end at the board's tile scale; the
        // bounce is the only action such a tile runs on itself.
        if (child->getChildByName(TerisTile::kTapArea)) child->stopAllActions();
        child->setScale(scale);
    }
}

void TerisShape::updateWhenBack2Choice() {
    const float cs = g_scaleForContent;
    const int n = GameState::instance()->boardSize;
    if (n == 10) {
        setScale(0.5f);
        applyTileScale(0.75f * cs);
    } else {
        setScale(0.4f);
        applyTileScale((n == 9 ? 0.85f : 0.95f) * cs);
    }
}

void TerisShape::updateWhenPickup() {
    const float cs = g_scaleForContent;
    setScale(1.0f);
    applyTileScale((GameState::instance()->boardSize == 10 ? 0.7f : 0.8f) * cs);
}

void TerisShape::updateUsable(bool usable) {
    if (usable == usable_) return;
    usable_ = usable;
    for (eng::Node* child : getChildren())
        if (TerisTile* tile = dynamic_cast<TerisTile*>(child)) tile->updateUsable(usable);
}

void TerisShape::markSpecial(TerisTile* tile, int shown, int laid) {
    tile->updateSpeColor(shown);
    // The board model gives the special kind to the piece's cell (0, 0).
    if (special_.empty()) special_.emplace_back(0, 0);
    specialKind_ = laid;
}

void TerisShape::updateSpColor() {
    TerisTile* special = nullptr;
    for (int i = 0; i < int(cells_.size()) && !special; ++i) {
        TerisTile* tile = tileAt(i);
        if (!tile) continue;
        const eng::Vec2 d = tile->getPosition() - specialPoint_;
        if (std::fabs(d.x) < kSpecialNear && std::fabs(d.y) < kSpecialNear) special = tile;
    }
    if (!special) return;

    GameState* gs = GameState::instance();
    if (gs->giftPending && gs->giftKind >= 1 && gs->giftKind <= 3) {
        // The tile takes the enlarged gift look and clears giftPending.
        const int kind = 41 + gs->giftKind; // 42 hammer, 43 missile, 44 dynamite
        markSpecial(special, kind, kind);
        return;
    }
    int shown = 0, laid = 0;
    if (drawTask(gs->taskType1, gs->taskLeft1, true, shown, laid) ||
        drawTask(gs->taskType2, gs->taskLeft2, false, shown, laid))
        markSpecial(special, shown, laid);
}

bool TerisShape::drawTask(int task, int left, bool firstTask, int& shown, int& laid) {
    bool ok = false;
    shown = laid = task;
    switch (task) {
    case 20: ok = true; break;
    case 19: ok = randomChoiceLightingStr(left); laid = kTileLightning; break;
    case 3: ok = randomChoiceSp1Str(left); break;
    case 5:
    case 48: ok = randomChoiceSp2Str(left); break;
    case 2: ok = randomChoiceIceStr(left); break;
    case 25: ok = randomChoiceLim(left); shown = kTileBlock; break;
    case 28: case 29: case 30:
        ok = randomChoiceChange(left);
        shown = kTileChangeNew;
        laid = firstTask ? task : kTileChangeNew;
        break;
    case 32: case 33: case 34: case 35:
        ok = firstTask && randomChoiceChange(left);
        shown = 36;
        break;
    case 37: case 38: case 39: case 40: ok = ranodmJews(left); break;
    default: break; // 6 and every other kind never ride on a piece
    }
    return ok;
}

std::string TerisShape::weightKey(const char* family, int left) {
    return std::string(family) + (left <= 2 ? "1" : left <= 4 ? "2" : "3");
}

bool TerisShape::drawWeight(const char* family, int left) {
    if (left <= 0) return false;
    const auto& rates = GameState::instance()->baseRate;
    const auto it = rates.find(weightKey(family, left));
    const int weight = it == rates.end() ? 0 : it->second;
    return std::rand() % 100 <= weight;
}

bool TerisShape::randomChoiceLightingStr(int left) { return drawWeight("TC_LIGHTING", left); }
bool TerisShape::randomChoiceSp1Str(int left) { return drawWeight("TC_STAR", left); }
bool TerisShape::randomChoiceSp2Str(int left) { return drawWeight("TC_CRYSTAL", left); }
bool TerisShape::randomChoiceIceStr(int left) { return drawWeight("TC_ICE", left); }
bool TerisShape::randomChoiceLim(int left) { return drawWeight("TC_LIMITBOOM", left); }
bool TerisShape::randomChoiceChange(int left) { return drawWeight("TC_CHANGE", left); }
bool TerisShape::ranodmJews(int left) { return drawWeight("TC_JEW", left); }
