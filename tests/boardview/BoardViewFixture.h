#pragma once
// A board view on a running scene: the shipped sprite sheet, a fresh board
// model of the chosen size, and a board of 720 x 720 design units (tiles of
// 90 at content scale 1) placed at (0, 280).

#include "play/PlayFixture.h"

#include "board/TerisBoardModel.h"
#include "engine/base/Events.h"
#include "engine/scene/Sprite.h"
#include "levels/GameState.h"
#include "play/TerisBoard.h"
#include "play/TerisTile.h"

#include <string>
#include <vector>

namespace test {

class BoardViewFixture : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        PLAY_REQUIRE_RESOURCES();
        SpecialEfficiency::loadSharedSpriteSheet();
        useBoard(8);
        scores_ = eng::EventSubscription("getScore", [this](void*) { ++scoreEvents; });
    }
    void TearDown() override {
        scores_.reset();
        TerisBoard::setGiftHandler(nullptr);
        TerisBoardModel::release();
        PlayFixture::TearDown();
    }

    // A fresh model and board view of n x n cells.
    void useBoard(int n) {
        if (board) board->removeFromParent();
        GameState::instance()->boardSize = n;
        TerisBoardModel::release();
        model = TerisBoardModel::boardModel();
        board = TerisBoard::create();
        board->setDesignSize(eng::Size(720, 720));
        board->setPosition(0, 280);
        scene_->addChild(board, 1);
    }
    // Writes a cell directly, as level loading does, and redraws.
    void put(int row, int col, TerisColor kind, TerisState state = kStateOccupied) {
        *model->cellAt(row, col) = TerisTileDefine(kind, state);
        model->setDirty();
    }
    void frame() { eng::Director::instance()->stepFrames(1); }
    TerisTile* view(int row, int col) const { return board->tileAt(row, col); }
    static std::string frameOf(const eng::Node* n) {
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return s && s->getSpriteFrame() ? s->getSpriteFrame()->getName() : std::string();
    }
    // Children of `parent` at z-order z.
    static std::vector<eng::Node*> atZ(const eng::Node* parent, int z) {
        std::vector<eng::Node*> out;
        for (eng::Node* c : parent->getChildren())
            if (c->getLocalZOrder() == z) out.push_back(c);
        return out;
    }
    int countdown(int row, int col) const {
        TerisTile* t = view(row, col);
        eng::Node* tex = t ? t->getChildByName(TerisTile::kCounter) : nullptr;
        return tex ? tex->getTag() : -1;
    }

    TerisBoardModel* model = nullptr;
    TerisBoard* board = nullptr;
    int scoreEvents = 0;

private:
    eng::EventSubscription scores_;
};

} // namespace test
