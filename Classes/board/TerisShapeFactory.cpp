/*
 * Turns a shape type and a quarter turn into a list of cell offsets, and picks both at random for
 * the tray. The generate functions for shapes choose which types may come up, directly or through
 * normalDraw() and smallDraw(), and all end in buildShapeDef(), which reads the catalogue.
 * Easy-shape mode is kept in GameState, so generateShapeCoin() influences what later
 * generateShape() calls draw.
 */
#include "board/TerisShapeFactory.h"

#include "engine/base/Random.h"
#include "levels/GameState.h"

#include <algorithm>

namespace {

TerisShapeFactory* g_factory = nullptr;

// Nine pairs are room for the largest shape, the 3 by 3 square; shorter rows are padded with
// zeros, so only the first `count` pairs are cells.
struct CatalogueShape {
    int count;
    int xy[9][2];
};

// Cells of each type in catalogue order (x = column offset, y = row offset).
constexpr CatalogueShape kCatalogue[kShapeTypeCount] = {
    {1, {{0, 0}}},
    {2, {{0, 0}, {1, 0}}},
    {3, {{0, 0}, {1, 0}, {2, 0}}},
    {3, {{0, 0}, {0, 1}, {1, 0}}},
    {4, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {5, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
    {4, {{0, 0}, {0, 1}, {1, 0}, {2, 0}}},
    {4, {{0, 0}, {1, 0}, {2, 0}, {2, 1}}},
    {5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    {9, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
    {4, {{0, 0}, {1, 0}, {2, 0}, {1, 1}}},
    {4, {{1, 0}, {1, 1}, {0, 1}, {0, 2}}},
    {5, {{2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}}},
};

constexpr int kLastEasyType = kShapeCorner3;     // types 0..3
constexpr int kLastBasicType = kShapeSquare3;    // types 0..10 below 300 points
constexpr int kLastType = kShapeTypeCount - 1;   // types 0..13

} // namespace

TerisShapeFactory* TerisShapeFactory::shapeFactory() {
    if (!g_factory) g_factory = new TerisShapeFactory();
    return g_factory;
}

void TerisShapeFactory::release() {
    delete g_factory;
    g_factory = nullptr;
}

void TerisShapeFactory::buildShapeDef(TerisShapeType type, TerisOrient orient, TerisCells& cells) const {
    cells.clear();
    if (type < 0 || type >= kShapeTypeCount) return;
    const CatalogueShape& shape = kCatalogue[type];
    cells.reserve(shape.count);
    for (int i = 0; i < shape.count; ++i) {
        float x = static_cast<float>(shape.xy[i][0]);
        float y = static_cast<float>(shape.xy[i][1]);
        switch (orient) {
        case kOrient0: cells.emplace_back(x, y); break;
        case kOrient1: cells.emplace_back(y, -x); break;
        case kOrient2: cells.emplace_back(-x, -y); break;
        case kOrient3: cells.emplace_back(-y, x); break;
        default: cells.emplace_back(x, y); break; // unknown turn: cells unturned, still shifted
        }
    }
    // Catalogue offsets already have 0 as smallest x and y, so an unturned shape needs no shift.
    if (orient == kOrient0) return;
    // Every catalogue row has at least one cell, so cells[0] exists. Example: type 3 with
    // orientation 1 turns (0,0) (0,1) (1,0) into (0,0) (1,0) (0,-1); minY is -1, and the shift
    // gives (0,1) (1,1) (0,0).
    float minX = cells[0].x, minY = cells[0].y;
    for (const eng::Vec2& c : cells) {
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
    }
    // The + 0.0f turns a -0 into +0, so printed cells read "0".
    for (eng::Vec2& c : cells) {
        c.x = c.x - minX + 0.0f;
        c.y = c.y - minY + 0.0f;
    }
}

void TerisShapeFactory::generateTileDef(TerisTileDefine& def) const {
    def.color = kTileBlock;
    def.state = kStateOccupied;
}

void TerisShapeFactory::generateGiftDef(TerisTileDefine& def) const {
    def.color = kTileGiftBlock;
    def.state = kStateOccupied;
}

void TerisShapeFactory::normalDraw(TerisCells& cells, int score) const {
    // Both bounds are inclusive: a score of 299 draws from types 0..10, a score of 300 from 0..13.
    int type = eng::Random::uniformInt(0, score < kHardShapeScore ? kLastBasicType : kLastType);
    int orient = eng::Random::uniformInt(0, 3);
    buildShapeDef(static_cast<TerisShapeType>(type), static_cast<TerisOrient>(orient), cells);
}

void TerisShapeFactory::smallDraw(TerisCells& cells) const {
    int type = eng::Random::uniformInt(0, kLastEasyType);
    int orient = eng::Random::uniformInt(0, 3);
    buildShapeDef(static_cast<TerisShapeType>(type), static_cast<TerisOrient>(orient), cells);
}

void TerisShapeFactory::generateShape(TerisCells& cells, int score) const {
    GameState* gs = GameState::instance();
    // The limit is tested before drawing, so the call that ends the mode already makes a normal
    // draw. From a count of 0, fifteen calls draw small shapes and the sixteenth clears the mode.
    if (gs->easyShapeCount >= kEasyShapeRun) {
        gs->easyShapeMode = false;
        gs->easyShapeCount = 0;
    }
    if (gs->easyShapeMode) {
        smallDraw(cells);
        gs->easyShapeCount += 1;
        return;
    }
    normalDraw(cells, score);
}

void TerisShapeFactory::generateSpeShape(TerisCells& cells, int score) const {
    normalDraw(cells, score);
}

void TerisShapeFactory::generateShapeCoin(TerisCells& cells, int score) const {
    // The mode stays on after this draw, which is not counted itself; generateShape() does the
    // counting and ends it.
    GameState::instance()->easyShapeMode = true;
    smallDraw(cells);
}

void TerisShapeFactory::generateGiftShape(TerisCells& cells, int score) const {
    // A square covers the same cells in every orientation, so the turn only changes their order in
    // the list.
    int orient = eng::Random::uniformInt(0, 3);
    buildShapeDef(kShapeSquare2, static_cast<TerisOrient>(orient), cells);
}
