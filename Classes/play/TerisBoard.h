#pragma once
// The board view: the node that shows the board model on screen. It keeps
// one tile view (TerisTile) per occupied cell, as a child tagged
// 1000 + index (index = col + row * N, N = GameState::boardSize); the tag is
// the only link between a cell and its view. Every frame it polls the model's
// changed flag and, when set, walks all cells once, creating, updating and
// removing tile views. While the board settles after a clear
// (GameState::boardPhase 2) a vanished tile becomes a short leave effect: a
// piece of a goal kind flies to its icon on the goal bar, anything else
// breaks, drops or sparkles away; the goal counters of the game state are
// counted on the way and "getScore" is dispatched for the goal bar.
//
// Geometry: the board's local origin is its lower-left corner; row 0 is the
// bottom row, column 0 the left column. A cell is content scale x designSize
// / N wide and high. Positions are design units.
//
// Main thread only. Every effect is an action on the node that shows it, so
// nothing fires after its node is gone.

#include "board/TerisTileDefine.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng { class Sprite; }
class TerisTile;

class TerisBoard : public eng::Node {
public:
    // Tag of the tile view of cell `index`.
    static constexpr int kTileTagBase = 1000;
    // Child name the board model gives tiles destroyed by a bomb's blast;
    // they never fly to the goal bar.
    static constexpr const char* kUnusedName = "unUse";

    static TerisBoard* create();
    bool init() override;
    // Runs the refresh pass (the frame time is not used).
    void update(float dt) override;

    // The board's size in design units before the content scale; set by the
    // play scene. Zero until then (every cell then has size 0).
    eng::Size designSize;
    // Sets designSize and the node's content size (designSize x content scale).
    void setDesignSize(const eng::Size& size);
    // Set the first time a gift fires on this board; never cleared. Goal
    // tiles then leave visibly instead of vanishing quietly.
    bool giftFired = false;

    // --- geometry -----------------------------------------------------------------
    // Content scale x designSize / N on each axis.
    eng::Size tileSize() const;
    // World position of the centre of cell (row, col). Both axes are spaced
    // by the tile width (boards are square; kept as the game has it).
    eng::Vec2 positionForGrid(int row, int col) const;
    // Board-local centre of column a, row b, spaced by the tile width.
    eng::Vec2 numToboardPos(int a, int b) const;
    // The cell under a world point: false (row and col untouched) when the
    // point lies outside the board's bounding box in its parent's space.
    // Points on the top / right edge answer row / col N: callers range-check.
    bool gridForPostion(const eng::Vec2& point, int& row, int& col) const;

    // --- refresh and leave effects --------------------------------------------------
    // Sprite and tile kind, in the order the cells were walked (rows from
    // the bottom, then columns), so that the pieces draw their random
    // delays and paths in the same order on every run. The sprites are
    // retained by their parents while listed.
    using PieceList = std::vector<std::pair<eng::Sprite*, int>>;

    // The refresh pass. Cheap (one flag test) when the model is unchanged.
    // Re-entrant: a gift check inside it may change the model and run it
    // again; the outer pass then finds the remaining views up to date.
    void updateTiles();
    // Starts the leave effect of every piece. sweep: the level-won sweep
    // (every piece falls away, goal pieces included).
    void dropFunc(const PieceList& pieces, bool sweep);
    // Flies a piece of `kind` from the tile's place to its goal icon and
    // counts it for its task.
    void upFunc(TerisTile* tile, int kind);
    // Goal counter step: 1 counts task 1 (and dispatches "getScore" on
    // levels 1 to 3), anything else task 2.
    void sparkLight(int which);
    // Whether the piece drops or breaks (kinds 1, 3, 5, 11, 18, 25..31, 48);
    // counts its goal on the way.
    bool needDropAction(const PieceList::value_type& entry);
    // Whether the piece melts into particles (ice kinds 2, 4, 10); counts any
    // ice task on the way.
    bool needParticleAction(const PieceList::value_type& entry);
    // The blast of a countdown bomb that leaves the board (sprite not used).
    void limitBoomTikOpration(eng::Sprite* sprite, TerisTile* tile);
    // Called for every cell by the refresh pass; fires a gift kind (42, 43,
    // 44) through the installed gift handler, nothing without one.
    void giftCheck(const TerisTileDefine& def, int row, int col);

    // --- seams ----------------------------------------------------------------------
    // World position of a goal icon ("x1Logo", "x3Logo", "x3Logo1") for the
    // flights. Default: the icon inside "top_bg" of the running scene's
    // "kelpoCsb" layout; when that is not there either, the top centre of
    // the visible screen. The play scene may install its own.
    using GoalIconLocator = std::function<bool(const std::string& icon, eng::Vec2& world)>;
    void setGoalIconLocator(GoalIconLocator locator) { goalIconLocator_ = std::move(locator); }
    eng::Vec2 goalIconPosition(const std::string& icon) const;

    // The gift effects (hammer, missiles, dynamite) are installed by the
    // module that builds them; the handler is called for gift kinds only.
    using GiftHandler = std::function<void(TerisBoard& board, const TerisTileDefine& def, int row, int col)>;
    static void setGiftHandler(GiftHandler handler);

    // The tile view of a cell, or nullptr.
    TerisTile* tileAt(int row, int col) const;
    int boardDim() const;

private:
    void refreshCell(int row, int col, const eng::Size& s, PieceList& pieces);
    void leaveCell(TerisTile* view, int index, const eng::Size& s, PieceList& pieces);

    GoalIconLocator goalIconLocator_;
};

// Task match: a tile kind k counts for task kind t when k = t, or k = 11 and
// t = 3 (a cracked frozen duck counts as a duck), or k = 18 and t = 19 (a
// lightning tile counts for the lightning goal).
bool terisTaskMatch(int kind, int task);
