/*
 * Checks how SdkShapeManager turns a list of cells into a code such as "s4-1", with an empty
 * string for no match. A table of hand-picked cell lists comes first, then every type and
 * orientation built by TerisShapeFactory goes through the same shapeCode call to look for missing
 * or shared codes. The remaining tests cover translateShape, which appends codes to a string owned
 * by the GameState singleton, and binSearch, the lookup of a single cell.
 */
#include "board/TerisShapeFactory.h"
#include "engine/base/Object.h"
#include "levels/GameState.h"
#include "levels/SdkShapeManager.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TerisCells cellsOf(std::initializer_list<std::pair<float, float>> xy) {
    TerisCells cells;
    for (auto& p : xy) cells.emplace_back(p.first, p.second);
    return cells;
}

struct CodeCase {
    const char* name;
    TerisCells cells;
    const char* code; // "" = none
};

class ShapeCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ShapeCode, RecognisesTheCellSet) {
    EXPECT_EQ(SdkShapeManager::shapeCode(GetParam().cells), GetParam().code);
}

// Cells count from zero: {1, 0} alone gets no code, though {0, 0} does. nine_cells_untested swaps
// {0, 0} for {9, 9} and still expects s9-1, which pins that {0, 0} need not be among nine cells.
// duplicate_cells has three entries but two distinct cells, so it must not pass as a pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeCode,
    ::testing::Values(
        CodeCase{"single", cellsOf({{0, 0}}), "s1-1"},
        CodeCase{"single_not_normalised", cellsOf({{1, 0}}), ""},
        CodeCase{"pair_horizontal", cellsOf({{0, 0}, {1, 0}}), "s2-1"},
        CodeCase{"pair_vertical", cellsOf({{0, 0}, {0, 1}}), "s2-2"},
        CodeCase{"pair_any_order", cellsOf({{0, 1}, {0, 0}}), "s2-2"},
        CodeCase{"corner_s3_4", cellsOf({{1, 1}, {0, 1}, {1, 0}}), "s3-4"},
        CodeCase{"t_upside_down", cellsOf({{0, 1}, {1, 1}, {2, 1}, {1, 0}}), "s4-15"},
        CodeCase{"zigzag5", cellsOf({{2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}}), "s5-7"},
        CodeCase{"l5_corner", cellsOf({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}), "s5-6"},
        CodeCase{"square3", cellsOf({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}), "s9-1"},
        CodeCase{"nine_cells_untested", cellsOf({{9, 9}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}), "s9-1"},
        CodeCase{"six_cells", cellsOf({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}), ""},
        CodeCase{"none", TerisCells{}, ""},
        CodeCase{"pair_with_a_gap", cellsOf({{0, 0}, {2, 0}}), ""},
        CodeCase{"duplicate_cells", cellsOf({{0, 0}, {0, 0}, {1, 0}}), ""}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// Every piece the factory can build, in every orientation, has a code, and
// each distinct cell set has its own.
TEST(ShapeCodes, EveryFactoryPieceHasADistinctCode) {
    // Keyed by a set, so neither cell order nor orientation number matters; two orientations that
    // cover the same cells share one entry.
    std::map<std::set<std::pair<float, float>>, std::string> codes;
    for (int type = 0; type < kShapeTypeCount; ++type) {
        for (int orient = 0; orient < 4; ++orient) {
            TerisCells cells;
            TerisShapeFactory::shapeFactory()->buildShapeDef(static_cast<TerisShapeType>(type),
                                                             static_cast<TerisOrient>(orient), cells);
            std::string code = SdkShapeManager::shapeCode(cells);
            EXPECT_FALSE(code.empty()) << "type " << type << " orient " << orient;
            std::set<std::pair<float, float>> set;
            for (auto& p : cells) set.insert({p.x, p.y});
            // emplace keeps an existing entry and returns it, so a repeated cell set is compared
            // with the code it got the first time.
            auto [it, fresh] = codes.emplace(set, code);
            EXPECT_EQ(it->second, code);
        }
    }
    std::set<std::string> distinct;
    // The map holds each cell set once, so a failed insert here means two different sets share a
    // code.
    for (auto& [set, code] : codes) EXPECT_TRUE(distinct.insert(code).second) << code << " used twice";
    TerisShapeFactory::release();
}

TEST(ShapeCodes, TranslateShapeAppendsToTheAttemptRecord) {
    // The exact string comparisons below need a record that starts empty. elSet refers into this
    // instance, so it is taken after the release.
    GameState::release();
    std::string& elSet = GameState::instance()->elSet;
    SdkShapeManager* manager = SdkShapeManager::create();
    ASSERT_NE(manager, nullptr);
    const TerisCells square = cellsOf({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    for (int i = 0; i < 3; ++i) manager->translateShape(square, 1, elSet, eng::Vec2(100, 200), 0);
    EXPECT_EQ(elSet, "(s4-1)(s4-1)(s4-1)");
    manager->translateShape(cellsOf({{1, 0}}), 1, elSet, eng::Vec2(), 0); // no code: unchanged
    manager->translateShape(cellsOf({{0, 0}, {1, 0}, {2, 0}}), 1, elSet, eng::Vec2(), 0);
    EXPECT_EQ(elSet, "(s4-1)(s4-1)(s4-1)(s3-1)");
    eng::AutoreleasePool::instance().drain();
    GameState::release();
}

TEST(ShapeCodes, BinSearchComparesBothCoordinatesExactly) {
    const TerisCells cells = cellsOf({{0, 1}, {2, 0}});
    EXPECT_TRUE(SdkShapeManager::binSearch(eng::Vec2(2, 0), cells));
    EXPECT_FALSE(SdkShapeManager::binSearch(eng::Vec2(1, 0), cells));
    // x matches {0, 1} and y lies halfway to it, so any rounding of coordinates would show up
    // here.
    EXPECT_FALSE(SdkShapeManager::binSearch(eng::Vec2(0, 0.5f), cells));
    EXPECT_FALSE(SdkShapeManager::binSearch(eng::Vec2(0, 0), TerisCells{}));
}

} // namespace
