#pragma once
// Names a laid piece by its shape code ("s<cells>-<variant>") and appends the
// code in parentheses to the attempt's record (GameState::elSet), which is
// reported with the level result. The play scene creates one per placement.

#include "board/TerisTileDefine.h"
#include "engine/base/Object.h"

#include <string>

class SdkShapeManager : public eng::Object {
public:
    ENG_CREATE_FUNC(SdkShapeManager)
    bool init() { return true; }

    // Finds the code of `cells` (offsets already shifted so the smallest x and
    // y are 0) and appends "(code)" to elSet; a piece without a code leaves
    // elSet unchanged. `mode`, `anchor` and `special` describe the placement
    // and take no part in the recognition.
    void translateShape(TerisCells cells, int mode, std::string& elSet, eng::Vec2 anchor, int special);
    // The code of `cells`, or "" when it has none.
    static std::string shapeCode(const TerisCells& cells);
    // Whether `cells` holds a cell exactly equal to `point` (a linear scan).
    static bool binSearch(eng::Vec2 point, const TerisCells& cells);
};
