/*
 * Checks how the three choice slots are filled, read and emptied. A fill draws pieces for the
 * empty slots from the shape factory, steered by the mode argument and by the easy-shape and gift
 * flags in the shared GameState. Slots that already hold a piece are left alone, so a test has to
 * free all three before it can watch another fill. The random generator is seeded, which lets a
 * draw be repeated and compared.
 */
#include "BoardTestSupport.h"

#include "engine/base/Random.h"

using test::cellsOf;
using test::LogCatcher;

namespace {

class ChoiceModel : public test::BoardTest {
protected:
    // The base set-up runs first, and the model is fetched afterwards for each test, so no pointer
    // is carried over from an earlier one.
    void SetUp() override {
        BoardTest::SetUp();
        choice = TerisChoiceModel::choiceModel();
        eng::Random::seed(42);
    }
    // A missing piece counts as not small, so an empty slot fails the check instead of crashing
    // it.
    static bool isSmall(const TerisShapeDefine* piece) { return piece && piece->cells.size() <= 3; }

    TerisChoiceModel* choice = nullptr;
};

TEST_F(ChoiceModel, StartsWithThreeEmptySlots) {
    EXPECT_EQ(choice->choiceCnt(), 3);
    EXPECT_TRUE(choice->isChoiceEmpty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(choice->choiceAt(i), nullptr);
}

TEST_F(ChoiceModel, GenerateFillsOnlyEmptySlotsInOrder) {
    // On an empty slot pieceAt hands out a piece that can be written to, where choiceAt returns
    // null. This is how a slot is preset before a fill.
    TerisShapeDefine* preset = choice->pieceAt(1);
    preset->tileDef = {kTileIce, kStateOccupied};
    preset->cells = cellsOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    choice->generateChoice(1, 0);
    EXPECT_EQ(choice->choiceAt(1), preset) << "the preset piece stays";
    EXPECT_EQ(preset->cells.size(), 6u);
    for (int i : {0, 2}) {
        const TerisShapeDefine* piece = choice->choiceAt(i);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->tileDef, TerisTileDefine(kTileBlock, kStateOccupied));
        EXPECT_FALSE(piece->cells.empty());
    }
}

TEST_F(ChoiceModel, ModesDrawFromTheFactoryInSlotOrder) {
    // Mode 1 and 2 are the normal draw; replaying the same seed through the
    // factory gives the same three pieces, slot 0 first.
    for (int mode : {1, 2}) {
        GameState::instance()->easyShapeMode = false;
        eng::Random::seed(8);
        choice->generateChoice(mode, 300);
        // Seeding again rewinds the generator. The comparison holds only while a fill uses up
        // random numbers exactly as three factory calls do, so an additional draw in between would
        // break it.
        eng::Random::seed(8);
        for (int i = 0; i < 3; ++i) {
            TerisCells expected;
            TerisShapeFactory::shapeFactory()->generateSpeShape(expected, 300);
            EXPECT_EQ(choice->choiceAt(i)->cells, expected) << "mode " << mode << " slot " << i;
        }
        for (int i = 0; i < 3; ++i) choice->freeAt(i);
    }
}

TEST_F(ChoiceModel, EasyModeCountsInModeOneButNotInModeTwo) {
    GameState* gs = GameState::instance();
    gs->easyShapeMode = true;
    gs->easyShapeCount = 1;
    choice->generateChoice(2, 1000);
    EXPECT_EQ(gs->easyShapeCount, 1) << "mode 2 neither consults nor counts";
    for (int i = 0; i < 3; ++i) choice->freeAt(i);
    choice->generateChoice(1, 1000);
    // Each of the three pieces counts by itself: 1 + 3 = 4.
    EXPECT_EQ(gs->easyShapeCount, 4);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(isSmall(choice->choiceAt(i)));
}

TEST_F(ChoiceModel, ModeThreeTurnsEasyShapesOnForLaterModeOneFills) {
    GameState* gs = GameState::instance();
    gs->easyShapeCount = 0;
    for (int mode : {3, 0, 7}) {
        // Switched off before each mode, since the previous pass has just left it on and would
        // hide a mode that fails to set it.
        gs->easyShapeMode = false;
        choice->generateChoice(mode, 5000);
        EXPECT_TRUE(gs->easyShapeMode) << "mode " << mode;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(isSmall(choice->choiceAt(i)));
        for (int i = 0; i < 3; ++i) choice->freeAt(i);
    }
    EXPECT_EQ(gs->easyShapeCount, 0) << "coin draws are not counted";
    for (int fill = 0; fill < 5; ++fill) { // 15 small pieces
        choice->generateChoice(1, 5000);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(isSmall(choice->choiceAt(i))) << "fill " << fill;
        for (int i = 0; i < 3; ++i) choice->freeAt(i);
    }
    EXPECT_EQ(gs->easyShapeCount, 15);
    // The count stands at 15 after five fills of three. This sixth fill finds the allowance used
    // up and leaves easy mode off.
    choice->generateChoice(1, 5000);
    EXPECT_FALSE(gs->easyShapeMode);
}

TEST_F(ChoiceModel, PendingGiftMakesEverySlotAGiftSquareWhateverTheMode) {
    GameState* gs = GameState::instance();
    for (int mode : {1, 2, 3}) {
        // Raised again for each mode so that the passes do not depend on one another. The fill
        // reads the flag but does not clear it.
        gs->giftPending = true;
        gs->easyShapeMode = false;
        choice->generateChoice(mode, 0);
        for (int i = 0; i < 3; ++i) {
            const TerisShapeDefine* piece = choice->choiceAt(i);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->tileDef, TerisTileDefine(kTileGiftBlock, kStateOccupied));
            ASSERT_EQ(piece->cells.size(), 4u);
            for (auto& p : piece->cells) EXPECT_TRUE((p.x == 0 || p.x == 1) && (p.y == 0 || p.y == 1));
        }
        EXPECT_TRUE(gs->giftPending) << "cleared only once the gift piece is shown";
        EXPECT_FALSE(gs->easyShapeMode) << "the mode is ignored";
        for (int i = 0; i < 3; ++i) choice->freeAt(i);
    }
}

TEST_F(ChoiceModel, FreeAtEmptiesOneSlotAtATime) {
    choice->generateChoice(1, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(choice->isChoiceEmpty());
        choice->freeAt(i);
        EXPECT_EQ(choice->choiceAt(i), nullptr);
    }
    EXPECT_TRUE(choice->isChoiceEmpty());
    choice->freeAt(1); // freeing an empty slot is harmless
    EXPECT_TRUE(choice->isChoiceEmpty());
}

TEST_F(ChoiceModel, BadIndicesAreLoggedAndChangeNothing) {
    choice->generateChoice(1, 0);
    // Created after the fill, so that only the five bad calls below are counted: two choiceAt, two
    // freeAt and one pieceAt. Entry 2 is therefore the first freeAt.
    LogCatcher log;
    EXPECT_EQ(choice->choiceAt(3), nullptr);
    EXPECT_EQ(choice->choiceAt(-1), nullptr);
    choice->freeAt(3);
    choice->freeAt(1000);
    EXPECT_EQ(choice->pieceAt(5), nullptr);
    ASSERT_EQ(log.errors.size(), 5u);
    for (auto& line : log.errors) EXPECT_NE(line.find("Classes/TerisChoiceModel"), std::string::npos) << line;
    EXPECT_NE(log.errors[0].find("choiceAt"), std::string::npos);
    EXPECT_NE(log.errors[2].find("freeAt"), std::string::npos);
    for (int i = 0; i < 3; ++i) EXPECT_NE(choice->choiceAt(i), nullptr);
}

TEST_F(ChoiceModel, ReleaseDeletesThePiecesAndANewModelStartsEmpty) {
    choice->generateChoice(1, 0);
    TerisChoiceModel::release();
    // The old pointer is dangling after release, so the model must be fetched again before it is
    // used.
    choice = TerisChoiceModel::choiceModel();
    EXPECT_TRUE(choice->isChoiceEmpty());
}

} // namespace
