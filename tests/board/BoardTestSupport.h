#pragma once
// Helpers shared by the board-rule tests: a log catcher, a board fixture that
// starts every test from fresh singletons, and cell-list builders.

#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "board/TerisShapeFactory.h"
#include "engine/base/Log.h"
#include "levels/GameState.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace eng {
// Readable failure messages for cell lists.
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << "," << v.y << ")"; }
} // namespace eng

inline void PrintTo(const TerisTileDefine& t, std::ostream* os) { *os << "{kind " << t.color << ", state " << t.state << "}"; }

namespace test {

// Collects error lines while alive, then restores the previous sink.
class LogCatcher {
public:
    LogCatcher() {
        previous_ = eng::setLogSink([this](eng::LogLevel level, const std::string& line) {
            if (level == eng::LogLevel::Error) errors.push_back(line);
        });
    }
    ~LogCatcher() { eng::setLogSink(std::move(previous_)); }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    std::vector<std::string> errors;

private:
    eng::LogSink previous_;
};

inline TerisCells cellsOf(std::initializer_list<std::pair<float, float>> xy) {
    TerisCells cells;
    for (const auto& p : xy) cells.emplace_back(p.first, p.second);
    return cells;
}

inline TerisCells shapeOf(int type, int orient) {
    TerisCells cells;
    TerisShapeFactory::shapeFactory()->buildShapeDef(static_cast<TerisShapeType>(type),
                                                     static_cast<TerisOrient>(orient), cells);
    return cells;
}

// Fresh game state, board model of `size` and empty tray for each test.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { useBoard(8); }
    void TearDown() override {
        TerisChoiceModel::release();
        TerisBoardModel::release();
        TerisShapeFactory::release();
        GameState::release();
    }

    void useBoard(int size) {
        TerisBoardModel::release();
        GameState::release();
        GameState::instance()->boardSize = size;
        model = TerisBoardModel::boardModel();
    }
    TerisTileDefine& at(int row, int col) { return model->cells[col + row * model->cols]; }
    void put(int row, int col, TerisColor kind, TerisState state = kStateOccupied) { at(row, col) = {kind, state}; }
    void fillRow(int row, TerisColor kind = kTileBlock) {
        for (int c = 0; c < model->cols; ++c) put(row, c, kind);
    }
    void fillCol(int col, TerisColor kind = kTileBlock) {
        for (int r = 0; r < model->rows; ++r) put(r, col, kind);
    }
    void fillAll(TerisColor kind = kTileBlock) {
        for (auto& cell : model->cells) cell = {kind, kStateOccupied};
    }

    TerisBoardModel* model = nullptr;
};

} // namespace test
