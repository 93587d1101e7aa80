#include "play/TerisBoard.h"

#include "board/TerisBoardModel.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "levels/GameState.h"
#include "app/ContentScale.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisTile.h"

#include <cstdio>

namespace {

TerisBoard::GiftHandler g_giftHandler;

} // namespace

bool terisTaskMatch(int kind, int task) {
    return kind == task || (kind == kTileCrackedDuck && task == kTileDuck) ||
           (kind == kTileLightning && task == kTileLightningGoal);
}

TerisBoard* TerisBoard::create() {
    return eng::createObject<TerisBoard>();
}

bool TerisBoard::init() {
    if (!eng::Node::init()) return false;
    // The special-tile pass that runs after each placement works on this
    // view's tiles; the model calls it through the node handed to layShape.
    TerisBoardModel::installSpecialTiles();
    scheduleUpdate();
    return true;
}

void TerisBoard::update(float) {
    updateTiles();
}

void TerisBoard::setGiftHandler(GiftHandler handler) {
    g_giftHandler = std::move(handler);
}

void TerisBoard::setDesignSize(const eng::Size& size) {
    designSize = size;
    setContentSize(size * g_scaleForContent);
}

// --- geometry ------------------------------------------------------------------------

int TerisBoard::boardDim() const {
    return GameState::instance()->boardSize;
}

eng::Size TerisBoard::tileSize() const {
    const int n = boardDim();
    if (n <= 0) return {};
    const float cs = g_scaleForContent;
    return {cs * designSize.width / n, cs * designSize.height / n};
}

eng::Vec2 TerisBoard::numToboardPos(int a, int b) const {
    const float w = tileSize().width;
    return {(a + 0.5f) * w, (b + 0.5f) * w};
}

eng::Vec2 TerisBoard::positionForGrid(int row, int col) const {
    return convertToWorldSpace(numToboardPos(col, row));
}

bool TerisBoard::gridForPostion(const eng::Vec2& point, int& row, int& col) const {
    const eng::Size s = tileSize();
    if (!(s.width > 0 && s.height > 0)) return false;
    // The bounding box is in the parent's space; the point is a world point.
    const eng::Vec2 inParent = getParent() ? getParent()->convertToNodeSpace(point) : point;
    if (!getBoundingBox().containsPoint(inParent)) return false;
    const eng::Vec2 local = convertToNodeSpace(point);
    row = static_cast<int>(local.y / s.height);
    col = static_cast<int>(local.x / s.width);
    return true;
}

TerisTile* TerisBoard::tileAt(int row, int col) const {
    return dynamic_cast<TerisTile*>(getChildByTag(kTileTagBase + col + row * boardDim()));
}

// --- refresh pass ----------------------------------------------------------------------

void TerisBoard::updateTiles() {
    TerisBoardModel* model = TerisBoardModel::boardModel();
    if (!model->modelDirty()) return;
    const eng::Size s = tileSize();
    PieceList pieces;
    const int n = boardDim();
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) refreshCell(row, col, s, pieces);
    if (!pieces.empty()) dropFunc(pieces, false);
    model->resetDirty();
}

void TerisBoard::refreshCell(int row, int col, const eng::Size& s, PieceList& pieces) {
    TerisBoardModel* model = TerisBoardModel::boardModel();
    // A board size that disagrees with the model reads the extra cells as
    // empty (their views, if any, go) instead of reading off the cells.
    const TerisTileDefine d = model->onBoard(row, col) ? model->tileDef(row, col) : TerisTileDefine(kTileBlock, kStateEmpty);
    const int index = col + row * boardDim();
    // Held for the whole cell: removing the view from the board must not
    // free it while the leave effect still reads it.
    eng::RefPtr<TerisTile> view(dynamic_cast<TerisTile*>(getChildByTag(kTileTagBase + index)));

    if (view && d.state != kStateEmpty) {
        view->updateDefine(d, s);
        if (!model->isTipTile(row, col)) {
            view->setOpacity(255);
            SpecialEfficiency::scaleSetting(view.get());
        }
    } else if (view) {
        leaveCell(view.get(), index, s, pieces);
        view->removeFromParent();
    } else if (d.state != kStateEmpty) {
        if (TerisTile* tile = TerisTile::create(d, eng::Size(s.width - 1, s.height - 1))) {
            addChild(tile, 0, kTileTagBase + index);
            tile->setPosition((col + 0.5f) * s.width, (row + 0.5f) * s.height);
            SpecialEfficiency::scaleSetting(tile);
        }
    }
    giftCheck(d, row, col);
}

namespace {

eng::Sprite* tileSprite(int kind) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "ic_%d.png", kind);
    if (eng::Sprite* s = SpecialEfficiency::createSpriteWithPlist(frame)) return s;
    return eng::Sprite::create(); // no picture: the effect still runs and counts
}

} // namespace

void TerisBoard::leaveCell(TerisTile* view, int index, const eng::Size& s, PieceList& pieces) {
    view->removeChildByName("tagSp");
    GameState* gs = GameState::instance();
    if (gs->boardPhase != 2) return;
    // A placement preview that goes away is no tile leaving the board: it
    // neither shows an effect nor counts (the cell's leftover kind would).
    if (view->tileDefine().color == kTilePreview) return;
    // The cell keeps the kind it had when it emptied (a hit changing tile has
    // already drawn its next face), which is what leaves the board.
    const int k = TerisBoardModel::boardModel()->cells.size() > static_cast<size_t>(index)
                      ? TerisBoardModel::boardModel()->cells[index].color
                      : view->tileDefine().color;
    if (k == kTileBomb) {
        if (eng::Scene* scene = eng::Director::instance()->getRunningScene()) {
            char name[32];
            std::snprintf(name, sizeof name, "Ani%d", index);
            scene->removeChildByName(name);
        }
        limitBoomTikOpration(nullptr, view);
        return;
    }
    // Gifts leave through their own effects; a gift block goes with its gift.
    if (k == kTileHammer || k == kTileMissile || k == kTileGiftBlock) return;

    eng::Sprite* piece = tileSprite(k);
    if (k == kTileLightning) piece->setSpriteFrame("ic_19.png");
    view->getParent()->addChild(piece, 11);
    piece->setContentSize(eng::Size(s.width - 2, s.height - 2));
    piece->setPosition(view->getPosition());
    const bool goalKind = k == gs->taskType1 || k == gs->taskType2 ||
                          (k == kTileLightning && (gs->taskType1 == kTileLightningGoal || gs->taskType2 == kTileLightningGoal));
    if (k != kTileBlock && k != kTileDoubleIce && view->getName() != kUnusedName && goalKind) {
        // The flight carries its own piece; this one only fades from the cell.
        piece->runAction(eng::Sequence::create({eng::DelayTime::create(0.6f), eng::FadeOut::create(0.2f),
                                                eng::RemoveSelf::create()}));
        upFunc(view, k);
    } else {
        pieces.emplace_back(piece, k);
    }
}

void TerisBoard::giftCheck(const TerisTileDefine& def, int row, int col) {
    if (def.color != kTileHammer && def.color != kTileMissile && def.color != kTileDynamite) return;
    if (g_giftHandler) g_giftHandler(*this, def, row, col);
}
