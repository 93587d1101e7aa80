#pragma once
// Builds a shape's cell list from its type and orientation, and draws random
// shapes for the tray. Stateless itself: the easy-shape mode and its count
// live in GameState. Every draw uses the one shared mt19937 (eng::Random) with
// inclusive uniform integer distributions, the type drawn before the
// orientation. Main thread only.

#include "board/TerisTileDefine.h"

class TerisShapeFactory {
public:
    static TerisShapeFactory* shapeFactory();
    static void release();

    // Clears `cells` and fills it with the catalogue cells of `type` (nothing
    // for types outside 0..13), turned by `orient`. Orientations other than 0
    // are then shifted so that the smallest x and y are 0; cell order is kept.
    void buildShapeDef(TerisShapeType type, TerisOrient orient, TerisCells& cells) const;

    void generateTileDef(TerisTileDefine& def) const; // kind 1, state 1
    void generateGiftDef(TerisTileDefine& def) const; // gift block 46, state 1

    // Normal draw, unless easy-shape mode is on: then one of the four small
    // shapes, counted in GameState::easyShapeCount; the mode ends once the
    // count has reached 15 (the count restarts at 0).
    void generateShape(TerisCells& cells, int score) const;
    // Normal draw, easy-shape mode neither consulted nor counted.
    void generateSpeShape(TerisCells& cells, int score) const;
    // Switches easy-shape mode on and draws a small shape.
    void generateShapeCoin(TerisCells& cells, int score) const;
    // The 2 by 2 gift shape in a random orientation.
    void generateGiftShape(TerisCells& cells, int score) const;

    // Scores from this value on add the T and the two zigzags to the draw.
    static constexpr int kHardShapeScore = 300;
    // generateShape draws this many easy shapes per run of the mode.
    static constexpr int kEasyShapeRun = 15;

private:
    TerisShapeFactory() = default;
    void normalDraw(TerisCells& cells, int score) const;
    void smallDraw(TerisCells& cells) const;
};
