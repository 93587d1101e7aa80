#pragma once
// One tray piece: a node holding one TerisTile per cell (tags 10, 11, ... in
// cell order). It knows its two looks (resting in the tray, picked up), its
// grey state when it fits nowhere, and, when the tray fills, whether one of
// its cells carries a special kind: the pending gift or a goal kind of the
// level drawn with the level's weights (GameState::baseRate). Main thread
// only; created hidden by the tray (TerisChoice), which owns the rules of
// when pieces change.
//
// Piece space: the cell (x, y) sits at ((x - cx) * cell width, y * cell
// height), cx being the middle of the piece's x range, so a piece is centred
// horizontally on its node position.

#include "board/TerisTileDefine.h"
#include "engine/scene/Node.h"

#include <string>

class TerisTile;

class TerisShape : public eng::Node {
public:
    static constexpr int kFirstTileTag = 10;
    static constexpr float kSpecialNear = 10; // piece units; how close a tile must sit to the special point

    // cellSize: the board's tile size (design units). The tiles are drawn
    // two units smaller so neighbouring cells keep a seam.
    static TerisShape* create(const TerisTileDefine& def, const eng::Size& cellSize, const TerisCells& cells);
    bool init(const TerisTileDefine& def, const eng::Size& cellSize, const TerisCells& cells);
    bool initWithShape(const TerisCells& cells);

    const TerisTileDefine& tileDef() const { return def_; }
    const TerisCells& shapePoints() const { return cells_; }
    bool isUsable() const { return usable_; }
    // Offsets laid with the special kind: empty, or the one entry (0, 0).
    const TerisCells& specialPoints() const { return special_; }
    int specialKind() const { return specialKind_; }
    const eng::Vec2& anchorPoint() const { return anchor_; }
    const eng::Vec2& specialPoint() const { return specialPoint_; }
    // The tile view of cell i (tag 10 + i), or nullptr.
    TerisTile* tileAt(int i) const;

    // Where the origin cell of the piece lies, in the parent's space; the play
    // scene maps it to the board cell that receives the cell (0, 0).
    eng::Vec2 originTileAnchor() const;

    // Resting in the tray: small piece, large tiles. Gift tiles keep their
    // own (enlarged) scale.
    void updateWhenBack2Choice();
    // Under the finger: full size, tiles a little apart.
    void updateWhenPickup();
    // Grey (unusable) or back to the kind's picture; only on a change.
    void updateUsable(bool usable);
    // Picks the special cell's kind: the pending gift, else task 1, else
    // task 2 of the level. A piece that already carries one keeps it as its
    // only entry (a second run refreshes the kind, never stacks entries).
    void updateSpColor();

    // The draws behind the goal kinds. Each takes the task's remaining count
    // and fails without drawing when it is 0 or less; otherwise it succeeds
    // when rand() mod 100 <= the weight of its grade (key ending "1" for 1..2
    // left, "2" for 3..4, "3" for 5 or more). A missing weight reads as 0.
    static bool randomChoiceLightingStr(int left);
    static bool randomChoiceSp1Str(int left);
    static bool randomChoiceSp2Str(int left);
    static bool randomChoiceIceStr(int left);
    static bool randomChoiceLim(int left);
    static bool randomChoiceChange(int left);
    static bool ranodmJews(int left);
    // The weight key for a family ("TC_STAR", ...) and a remaining count.
    static std::string weightKey(const char* family, int left);

private:
    // One goal task's draw: the kind shown on the tile and the kind laid, or
    // false when the task brings nothing this time.
    static bool drawTask(int task, int left, bool firstTask, int& shown, int& laid);
    static bool drawWeight(const char* family, int left);
    void markSpecial(TerisTile* tile, int shown, int laid);
    void applyTileScale(float scale);

    eng::Size cellSize_;
    eng::Vec2 anchor_;
    eng::Vec2 specialPoint_; // whole numbers
    TerisTileDefine def_;
    TerisCells cells_;
    bool usable_ = true;
    TerisCells special_;
    int specialKind_ = 0;
};
