#include "BoardTestSupport.h"

#include "engine/base/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>

using test::cellsOf;
using test::shapeOf;

namespace {

struct BuildCase {
    const char* name;
    int type;
    int orient;
    TerisCells expected;
};

class BuildShapeDef : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildShapeDef, YieldsTheCellsInOrder) {
    const BuildCase& c = GetParam();
    TerisCells cells = cellsOf({{7, 7}}); // stale content must go
    TerisShapeFactory::shapeFactory()->buildShapeDef(static_cast<TerisShapeType>(c.type),
                                                     static_cast<TerisOrient>(c.orient), cells);
    EXPECT_EQ(cells, c.expected);
    TerisShapeFactory::release();
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, BuildShapeDef,
    ::testing::Values(
        BuildCase{"square3_unturned", 10, 0,
                  cellsOf({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}})},
        BuildCase{"pair_turn1", 1, 1, cellsOf({{0, 1}, {0, 0}})},
        BuildCase{"zigzag4_turn2", 12, 2, cellsOf({{0, 2}, {0, 1}, {1, 1}, {1, 0}})},
        BuildCase{"corner3_turn3", 3, 3, cellsOf({{1, 0}, {0, 0}, {1, 1}})},
        BuildCase{"line4_turn1_is_vertical", 5, 1, cellsOf({{0, 3}, {0, 2}, {0, 1}, {0, 0}})},
        BuildCase{"zigzag5_unturned", 13, 0, cellsOf({{2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}})},
        BuildCase{"unknown_turn_shifts_only", 7, 9, cellsOf({{0, 0}, {0, 1}, {1, 0}, {2, 0}})},
        BuildCase{"type14_is_empty", 14, 0, TerisCells{}},
        BuildCase{"type14_turned_is_empty", 14, 2, TerisCells{}},
        BuildCase{"negative_type_is_empty", -1, 1, TerisCells{}}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

// Every turned shape is normalised: smallest x and y are 0, whole numbers,
// and the turn keeps the cell count and distinct cells.
TEST(ShapeCatalogue, TurnedShapesAreNormalised) {
    for (int type = 0; type < kShapeTypeCount; ++type) {
        const size_t count = shapeOf(type, 0).size();
        for (int orient = 0; orient < 4; ++orient) {
            TerisCells cells = shapeOf(type, orient);
            ASSERT_EQ(cells.size(), count) << type << "/" << orient;
            float minX = 1e9f, minY = 1e9f;
            std::set<std::pair<float, float>> distinct;
            for (auto& p : cells) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                EXPECT_EQ(p.x, std::floor(p.x));
                EXPECT_EQ(p.y, std::floor(p.y));
                distinct.insert({p.x, p.y});
            }
            EXPECT_EQ(minX, 0.f) << type << "/" << orient;
            EXPECT_EQ(minY, 0.f) << type << "/" << orient;
            EXPECT_EQ(distinct.size(), count);
        }
    }
    TerisShapeFactory::release();
}

// --- random draws ----------------------------------------------------------------

using CellSet = std::set<std::pair<float, float>>;

CellSet setOf(const TerisCells& cells) {
    CellSet s;
    for (auto& p : cells) s.insert({p.x, p.y});
    return s;
}

// Type of a drawn shape, recognised by its cell set in any orientation.
int typeOf(const TerisCells& cells) {
    static const std::map<CellSet, int> lookup = [] {
        std::map<CellSet, int> m;
        for (int t = 0; t < kShapeTypeCount; ++t)
            for (int o = 0; o < 4; ++o) m[setOf(shapeOf(t, o))] = t;
        return m;
    }();
    auto it = lookup.find(setOf(cells));
    return it == lookup.end() ? -1 : it->second;
}

class ShapeDraws : public test::BoardTest {
protected:
    TerisShapeFactory* factory() { return TerisShapeFactory::shapeFactory(); }

    // Counts of each type over n draws of `draw`.
    template <class Draw> std::array<int, kShapeTypeCount + 1> histogram(int n, Draw draw) {
        std::array<int, kShapeTypeCount + 1> h{};
        TerisCells cells;
        for (int i = 0; i < n; ++i) {
            draw(cells);
            int t = typeOf(cells);
            ++h[t < 0 ? kShapeTypeCount : t];
        }
        return h;
    }
};

TEST_F(ShapeDraws, CatalogueTypesAreTellableApart) {
    // typeOf relies on no two types sharing a cell set in any orientation.
    std::map<CellSet, int> owner;
    for (int t = 0; t < kShapeTypeCount; ++t)
        for (int o = 0; o < 4; ++o) {
            auto [it, fresh] = owner.emplace(setOf(shapeOf(t, o)), t);
            EXPECT_TRUE(fresh || it->second == t) << "type " << t << " looks like " << it->second;
        }
}

// Below 300 points only types 0..10, each about equally often; from 300 on
// all fourteen, each about equally often. Both generateShape (mode off) and
// generateSpeShape draw this way.
TEST_F(ShapeDraws, TheScoreDecidesWhetherTheHardShapesAppear) {
    const int n = 28000;
    struct Case { int score; int types; bool spe; };
    for (Case c : {Case{0, 11, false}, Case{299, 11, false}, Case{299, 11, true},
                   Case{300, 14, false}, Case{300, 14, true}, Case{5000, 14, false}}) {
        eng::Random::seed(1234u + c.score);
        GameState::instance()->easyShapeMode = false;
        auto h = histogram(n, [&](TerisCells& cells) {
            if (c.spe) factory()->generateSpeShape(cells, c.score);
            else factory()->generateShape(cells, c.score);
        });
        SCOPED_TRACE(testing::Message() << "score " << c.score << (c.spe ? " spe" : ""));
        EXPECT_EQ(h[kShapeTypeCount], 0) << "unrecognised shapes";
        const double expected = double(n) / c.types;
        for (int t = 0; t < kShapeTypeCount; ++t) {
            if (t < c.types) {
                EXPECT_NEAR(h[t], expected, expected * 0.12) << "type " << t;
            } else {
                EXPECT_EQ(h[t], 0) << "type " << t;
            }
        }
    }
    EXPECT_EQ(GameState::instance()->easyShapeCount, 1) << "normal draws are not counted";
}

// The draw is the type, then the orientation, from the shared engine with
// inclusive bounds: replaying the same seed by hand gives the same shapes.
TEST_F(ShapeDraws, DrawsTypeThenOrientationFromTheSharedEngine) {
    for (int score : {0, 300}) {
        eng::Random::seed(99);
        std::mt19937 replay(99);
        for (int i = 0; i < 200; ++i) {
            TerisCells drawn;
            factory()->generateSpeShape(drawn, score);
            int type = std::uniform_int_distribution<int>(0, score < 300 ? 10 : 13)(replay);
            int orient = std::uniform_int_distribution<int>(0, 3)(replay);
            ASSERT_EQ(drawn, shapeOf(type, orient)) << "draw " << i;
        }
    }
}

TEST_F(ShapeDraws, OrientationsAreDrawnEvenly) {
    // The L of type 7 has four distinct turns; each should come up about as
    // often as the others.
    eng::Random::seed(7);
    std::map<CellSet, int> turns;
    int ls = 0;
    TerisCells cells;
    for (int i = 0; i < 44000; ++i) {
        factory()->generateSpeShape(cells, 0);
        if (typeOf(cells) != kShapeLine3Left) continue;
        ++ls;
        ++turns[setOf(cells)];
    }
    ASSERT_EQ(turns.size(), 4u);
    for (auto& [set, count] : turns) EXPECT_NEAR(count, ls / 4.0, ls / 4.0 * 0.15);
}

// Easy-shape mode from the count the level map leaves (1): fourteen small
// shapes while the count climbs to 15, then the mode ends, the count restarts
// at 0 and the draw is normal. A later run from 0 gives fifteen small shapes.
TEST_F(ShapeDraws, EasyShapeRunsCountToFifteen) {
    GameState* gs = GameState::instance();
    ASSERT_EQ(gs->easyShapeCount, 1);
    gs->easyShapeMode = true;
    eng::Random::seed(5);
    TerisCells cells;
    for (int i = 1; i <= 14; ++i) {
        factory()->generateShape(cells, 1000);
        EXPECT_LE(typeOf(cells), kShapeCorner3) << "draw " << i;
        EXPECT_EQ(gs->easyShapeCount, 1 + i);
        EXPECT_TRUE(gs->easyShapeMode);
    }
    // The 15th call ends the run before drawing: a normal draw, uncounted.
    std::mt19937 replay;
    replay = eng::Random::engine();
    factory()->generateShape(cells, 1000);
    EXPECT_FALSE(gs->easyShapeMode);
    EXPECT_EQ(gs->easyShapeCount, 0);
    int type = std::uniform_int_distribution<int>(0, 13)(replay);
    int orient = std::uniform_int_distribution<int>(0, 3)(replay);
    EXPECT_EQ(cells, shapeOf(type, orient));

    // Normal draws afterwards leave the count alone.
    for (int i = 0; i < 50; ++i) factory()->generateShape(cells, 1000);
    EXPECT_EQ(gs->easyShapeCount, 0);

    // A coin draw switches the mode on without counting; then fifteen small
    // shapes, and the sixteenth ends the run.
    factory()->generateShapeCoin(cells, 1000);
    EXPECT_LE(typeOf(cells), kShapeCorner3);
    EXPECT_TRUE(gs->easyShapeMode);
    EXPECT_EQ(gs->easyShapeCount, 0);
    int small = 0;
    for (int i = 0; i < 15; ++i) {
        factory()->generateShape(cells, 1000);
        small += typeOf(cells) <= kShapeCorner3;
    }
    EXPECT_EQ(small, 15);
    EXPECT_EQ(gs->easyShapeCount, 15);
    factory()->generateShape(cells, 1000);
    EXPECT_FALSE(gs->easyShapeMode);
    EXPECT_EQ(gs->easyShapeCount, 0);
}

TEST_F(ShapeDraws, SmallDrawsCoverTheFourSmallShapesEvenly) {
    eng::Random::seed(11);
    auto h = histogram(20000, [&](TerisCells& cells) { factory()->generateShapeCoin(cells, 5000); });
    for (int t = 0; t < kShapeTypeCount; ++t) {
        if (t <= kShapeCorner3) EXPECT_NEAR(h[t], 5000, 500) << "type " << t;
        else EXPECT_EQ(h[t], 0) << "type " << t;
    }
    EXPECT_EQ(h[kShapeTypeCount], 0);
}

TEST_F(ShapeDraws, GiftShapeIsTheSquareAndGiftDefTheGiftBlock) {
    eng::Random::seed(3);
    std::set<std::vector<std::pair<float, float>>> orders;
    for (int i = 0; i < 200; ++i) {
        TerisCells cells;
        factory()->generateGiftShape(cells, 0);
        EXPECT_EQ(typeOf(cells), kShapeSquare2);
        std::vector<std::pair<float, float>> order;
        for (auto& p : cells) order.emplace_back(p.x, p.y);
        orders.insert(order);
    }
    EXPECT_EQ(orders.size(), 4u) << "the orientation changes the order of the cells";
    TerisTileDefine def{7, 2};
    factory()->generateGiftDef(def);
    EXPECT_EQ(def, TerisTileDefine(kTileGiftBlock, kStateOccupied));
    factory()->generateTileDef(def);
    EXPECT_EQ(def, TerisTileDefine(kTileBlock, kStateOccupied));
}

TEST(TileDefine, DefaultsAndEquality) {
    EXPECT_EQ(TerisTileDefine(), TerisTileDefine(1, 1));
    EXPECT_NE(TerisTileDefine(1, 0), TerisTileDefine(1, 1));
    EXPECT_NE(TerisTileDefine(2, 1), TerisTileDefine(1, 1));
    TerisShapeDefine piece;
    EXPECT_EQ(piece.tileDef, TerisTileDefine(1, 1));
    EXPECT_TRUE(piece.cells.empty());
    static_assert(sizeof(TerisTileDefine) == 8, "a tile is two int32");
}

} // namespace
