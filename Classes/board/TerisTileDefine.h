#pragma once
// The vocabulary of the board: a tile (kind + state), the tile kinds, the
// fourteen shape types and four orientations, and a tray piece. Plain values,
// no behaviour beyond comparison.

#include "engine/math/Geometry.h"

#include <cstdint>
#include <vector>

// Tile kind. Kept as a plain int32 because level data and tray pieces carry
// kinds that have no name here (goal kinds 6, 20, 32..40, ...); every value is
// a valid kind. The kind also picks the tile's picture "ic_%d.png".
using TerisColor = int32_t;
enum : TerisColor {
    kTileBlock = 1,          // plain block; every ordinary shape cell
    kTileDoubleIce = 2,      // hit -> single ice
    kTileDuck = 3,
    kTileIce = 4,            // hit -> removed, "getScore"
    kTileCandy = 5,
    kTileFrozenDuck = 10,    // hit -> cracked frozen duck
    kTileCrackedDuck = 11,
    kTileLightning = 18,
    kTileLightningGoal = 19, // goal icon / beam end; never on a cell
    kTileBomb = 25,          // countdown bomb
    kTileBombTwoLocks = 26,  // hit -> one lock
    kTileBombOneLock = 27,   // hit -> countdown bomb
    kTileChangeA = 28,       // changing tile, three faces
    kTileChangeB = 29,
    kTileChangeC = 30,
    kTileChangeNew = 31,     // changing tile not yet turned
    kTileBoss = 41,          // never removed by a line
    kTileHammer = 42,
    kTileMissile = 43,
    kTileDynamite = 44,
    kTilePreview = 45,       // placement preview; never on a cell
    kTileGiftBlock = 46,     // a line holding one never counts as full
    kTileOverlay = 48,
    kTileBoss2 = 49,         // treated exactly like kTileBoss
};

inline bool terisIsBossKind(TerisColor k) { return k == kTileBoss || k == kTileBoss2; }
inline bool terisIsChangingKind(TerisColor k) { return k >= kTileChangeA && k <= kTileChangeNew; }

// Cell state. Only kStateEmpty means free; the kind of an empty cell is left
// over from whatever it held and means nothing.
using TerisState = int32_t;
enum : TerisState {
    kStateEmpty = 0,
    kStateOccupied = 1,
    kStateUnusable = 2, // a tray piece that fits nowhere (drawn gray)
};

struct TerisTileDefine {
    TerisColor color = kTileBlock;
    TerisState state = kStateOccupied;

    constexpr TerisTileDefine() = default;
    constexpr TerisTileDefine(TerisColor c, TerisState s) : color(c), state(s) {}
    constexpr bool operator==(const TerisTileDefine& o) const { return color == o.color && state == o.state; }
    constexpr bool operator!=(const TerisTileDefine& o) const { return !(*this == o); }
};

// A shape's cells: (x, y) offsets holding whole numbers; x goes to the column
// and y to the row (rows count upward from the bottom of the board).
using TerisCells = std::vector<eng::Vec2>;

// Catalogue order; cells of each type are listed in TerisShapeFactory.cpp.
enum TerisShapeType : int32_t {
    kShapeSingle = 0,
    kShapePair = 1,
    kShapeLine3 = 2,
    kShapeCorner3 = 3,
    kShapeSquare2 = 4,
    kShapeLine4 = 5,
    kShapeCorner5 = 6,
    kShapeLine3Left = 7,  // line of three, a cell above its left end
    kShapeLine3Right = 8, // line of three, a cell above its right end
    kShapeLine5 = 9,
    kShapeSquare3 = 10,
    kShapeT4 = 11,
    kShapeZigzag4 = 12,
    kShapeZigzag5 = 13,
    kShapeTypeCount = 14,
};

// Quarter turns: 1 (x,y)->(y,-x), 2 (x,y)->(-x,-y), 3 (x,y)->(-y,x).
enum TerisOrient : int32_t {
    kOrient0 = 0,
    kOrient1 = 1,
    kOrient2 = 2,
    kOrient3 = 3,
};

// One tray choice: what every cell gets when laid, and the cells.
struct TerisShapeDefine {
    TerisTileDefine tileDef;
    TerisCells cells;
};
