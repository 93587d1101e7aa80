#pragma once
// A real level from the shipped level data, started the way the home screen
// and the map start one (levelLayer::jumpToLevelN through the installed
// play-scene factory), with fresh singletons and settings per test, the
// other play modules' hooks emptied, and fingers that drag tray pieces onto
// chosen board cells.

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "board/TerisShapeFactory.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Settings.h"
#include "levels/LevelData.h"
#include "levels/levelLayer.h"
#include "play/PlayFixture.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/levelPlayScene.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test {

inline TerisCells shape(std::initializer_list<std::pair<float, float>> xy) {
    TerisCells out;
    for (const auto& p : xy) out.emplace_back(p.first, p.second);
    return out;
}
// A node's bounding box in world (design) coordinates.
inline eng::Rect worldBox(eng::Node* n) {
    const eng::Rect b = n->getBoundingBox();
    const eng::Vec2 lo = n->getParent()->convertToWorldSpace(b.origin);
    const eng::Vec2 hi = n->getParent()->convertToWorldSpace(eng::Vec2(b.maxX(), b.maxY()));
    return eng::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

inline const TerisCells kDot = shape({{0, 0}});
inline const TerisCells kSquare = shape({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
inline const TerisCells kBar3 = shape({{0, 0}, {1, 0}, {2, 0}});

class PlaySceneTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        eng::Settings::release(); // reopen in this test's writable folder
        resetModels();
        levelPlayScene::hooks() = {};
        eng::Settings::instance().setInt("levelBest", 200);
        eng::Settings::instance().setInt("Vu_new", 4);
        std::srand(11);
    }
    void TearDown() override {
        levelPlayScene::hooks() = {};
        PlayFixture::TearDown();
        resetModels();
        eng::Settings::release();
    }
    static void resetModels() {
        TerisBoardModel::release();
        TerisChoiceModel::release();
        TerisShapeFactory::release();
        LevelData::clearCache();
    }

    // Starts level n and lets the goal step and the tray's slide-in finish.
    levelPlayScene* start(int n) {
        eng::RefPtr<levelLayer> map(levelLayer::create());
        if (!map) return nullptr;
        map->jumpToLevelN(n);
        scene = dynamic_cast<levelPlayScene*>(eng::Director::instance()->getRunningScene());
        if (scene) advance(1.5);
        return scene;
    }
    TerisBoardModel& model() { return *TerisBoardModel::boardModel(); }
    TerisChoice& tray() { return *scene->tray; }

    // Replaces the tray with these pieces (nullptr-free), slid in.
    void setTray(const TerisCells& a, const TerisCells& b, const TerisCells& c) {
        tray().clearChoice();
        TerisChoiceModel* m = TerisChoiceModel::choiceModel();
        const TerisCells* pieces[] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            TerisShapeDefine* p = m->pieceAt(i);
            p->tileDef = {kTileBlock, kStateOccupied};
            p->cells = *pieces[i];
        }
        tray().updateFromModel();
        tray().showUpChoice(1, 0);
        advance(1.5);
    }
    void emptyBoard() {
        for (auto& c : model().cells) c = {kTileBlock, kStateEmpty};
        model().setDirty();
        advance(1.0 / 60);
    }
    void occupy(int row, int col, TerisColor kind = kTileBlock) {
        *model().cellAt(row, col) = {kind, kStateOccupied};
        model().setDirty();
    }
    bool occupied(int row, int col) { return model().cellAt(row, col)->state == kStateOccupied; }

    void touch(eng::TouchPhase phase, eng::Vec2 p, int id = 1) {
        eng::Director::instance()->getEventDispatcher()->dispatchTouch(phase, id, p);
    }
    eng::Vec2 slotCentre(int slot) {
        const eng::Rect r = tray().choiceRegion(slot);
        return eng::Vec2(r.midX(), r.midY());
    }
    // Picks up slot `slot` and moves the finger so that the piece's origin
    // cell sits on the centre of board cell (row, col); the finger stays down.
    eng::Vec2 dragTo(int slot, int row, int col, int id = 1) {
        const eng::Vec2 begin = slotCentre(slot);
        touch(eng::TouchPhase::Began, begin, id);
        const eng::Vec2 probe = begin + eng::Vec2(0, 10);
        touch(eng::TouchPhase::Moved, probe, id);
        TerisShape* piece = tray().currentChoice();
        if (!piece) return probe;
        const eng::Vec2 target = scene->board->positionForGrid(row, col);
        const eng::Vec2 finger = probe + (target - piece->originTileAnchor());
        touch(eng::TouchPhase::Moved, finger, id);
        return finger;
    }
    // A whole drag and drop; the frame after the lift is advanced.
    void dropAt(int slot, int row, int col) {
        const eng::Vec2 finger = dragTo(slot, row, col);
        touch(eng::TouchPhase::Ended, finger);
        advance(1.0 / 60);
    }
    // Lets the touch lock run out.
    void settle() { advance(0.25); }

    levelPlayScene* scene = nullptr;
};

} // namespace test
