#pragma once
// The tray on a running scene with the shipped resources: fresh game state,
// board and choice models and settings per test, preset pieces, a board
// painter and touches that go through a scene listener the way the play
// scene forwards them.

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "board/TerisShapeFactory.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "play/PlayFixture.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/TerisTile.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test {

inline TerisCells cells(std::initializer_list<std::pair<float, float>> xy) {
    TerisCells out;
    for (const auto& p : xy) out.emplace_back(p.first, p.second);
    return out;
}

inline const TerisCells kSingle = cells({{0, 0}});
inline const TerisCells kSquare3 = cells({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
inline const TerisCells kColumn5 = cells({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
inline const TerisCells kSquare2 = cells({{0, 0}, {1, 0}, {0, 1}, {1, 1}});

class TrayTest : public PlayFixture {
protected:
    static constexpr float kCell = 80;
    // A tray 600 wide: slots of 200, regions from y = 130 up to 430.
    const eng::Rect trayRect{10, 100, 600, 300};

    void SetUp() override {
        PlayFixture::SetUp();
        eng::Settings::release(); // reopen in this test's writable folder
        setGuidance(4);
        previousSink_ = eng::setLogSink([this](eng::LogLevel l, const std::string& line) {
            if (l == eng::LogLevel::Error) errors.push_back(line);
        });
        TerisChoiceModel::release();
        TerisBoardModel::release();
        TerisShapeFactory::release();
        board = TerisBoardModel::boardModel();
        board->resetBoard();
        std::srand(7);
    }
    void TearDown() override {
        tray.reset();
        listener_ = nullptr;
        eng::setLogSink(previousSink_);
        PlayFixture::TearDown();
        TerisChoiceModel::release();
        TerisBoardModel::release();
        TerisShapeFactory::release();
        eng::Settings::release();
    }

    void setGuidance(int step) { eng::Settings::instance().setInt("Vu_new", step); }

    // Presets model slot i with the cells (kind 1, state 1).
    void preset(int i, const TerisCells& c, TerisTileDefine def = {kTileBlock, kStateOccupied}) {
        TerisShapeDefine* p = TerisChoiceModel::choiceModel()->pieceAt(i);
        p->tileDef = def;
        p->cells = c;
    }
    void makeTray() {
        tray = TerisChoice::create(scene_, eng::Size(kCell, kCell), trayRect);
        ASSERT_TRUE(tray);
    }
    // Tray with three presets, filled and slid in.
    void trayWith(const TerisCells& a, const TerisCells& b, const TerisCells& c) {
        preset(0, a);
        preset(1, b);
        preset(2, c);
        makeTray();
        tray->showUpChoice(1, 0);
        advance(1.5);
    }

    void occupy(int row, int col) { board->cells[size_t(col + row * board->cols)] = {kTileBlock, kStateOccupied}; }
    void fillBoard() {
        for (auto& c : board->cells) c = {kTileBlock, kStateOccupied};
    }
    void freeCell(int row, int col) { board->cells[size_t(col + row * board->cols)] = {kTileBlock, kStateEmpty}; }

    int childrenNamed(const std::string& name) const {
        int n = 0;
        for (eng::Node* c : scene_->getChildren()) n += c->getName() == name;
        return n;
    }

    // Touches through a swallowing scene listener, as the play scene does.
    void listen() {
        listener_ = eng::EventListenerTouchOneByOne::create();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = [this](eng::Touch* t) { return tray->onTouchBegan(t); };
        listener_->onTouchMoved = [this](eng::Touch* t) { tray->onTouchMoved(t); };
        listener_->onTouchEnded = [this](eng::Touch* t) { tray->onTouchEnded(t, false); };
        eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, scene_);
    }
    void touch(eng::TouchPhase phase, eng::Vec2 p) {
        eng::Director::instance()->getEventDispatcher()->dispatchTouch(phase, 1, p);
    }
    eng::Vec2 regionCentre(int i) const {
        const eng::Rect r = tray->choiceRegion(i);
        return eng::Vec2(r.midX(), r.midY());
    }

    TerisBoardModel* board = nullptr;
    eng::RefPtr<TerisChoice> tray;
    std::vector<std::string> errors;

private:
    eng::LogSink previousSink_;
    eng::EventListenerTouchOneByOne* listener_ = nullptr;
};

} // namespace test
