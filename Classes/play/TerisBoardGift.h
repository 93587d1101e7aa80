#pragma once
// The gift effects: what happens when a gift piece lands on the board. The
// board view's refresh pass hands every cell to the installed gift handler;
// this module is that handler. A gift is the 2 x 2 piece whose lower-left
// cell (row, col) carries the gift kind and whose other three cells are gift
// blocks (46):
//   - hammer (42): clears the two rows and two columns through the gift at
//     once; the first boss takes 2 hits once, whatever the number of boss
//     cells under it;
//   - missile (43): six missiles fly at six distinct random cells (C library
//     rand()) outside the gift, one every 0.2 s, and clear them on impact
//     1.4 s to 2.4 s later; a boss cell hit gives every boss 1 hit;
//   - dynamite (44): after a 1.2 s fuse the 4 x 4 area from (row - 1, col - 1)
//     to (row + 2, col + 2) is cleared (in-board cells only); every boss takes
//     2 hits once.
// In the pass that fires it, the gift's four cells become gift blocks so it
// fires once and keeps its lines from counting as full; every clearing sets
// GameState::boardPhase to 2 and refreshes the board, so the cleared tiles
// leave with the board's usual effects and count for the goals.
//
// Lifetime: the effect sprites live on the running scene, but each is bound
// to its board view: when the board is gone or has left the scene they are
// removed at the next frame, and no callback of an effect touches the board
// model after its board view is gone. Main thread only.

#include "board/TerisTileDefine.h"
#include "engine/math/Geometry.h"

#include <functional>
#include <vector>

namespace eng { class Node; class Sprite; }
class TerisBoard;
class bossSp;

class TerisBoardGift {
public:
    // Makes the gift effects the board view's gift handler. The play scene
    // calls it when it sets up its board (calling it again is harmless).
    static void install();

    // The handler: fires a gift of kind 42, 43 or 44 whose lower-left cell is
    // (row, col); any other kind does nothing (the state is not looked at).
    static void giftCheck(TerisBoard& board, const TerisTileDefine& def, int row, int col);

    // --- missiles -------------------------------------------------------------------
    // A cell as the missiles keep it: x is the row, y the column.
    using Cells = std::vector<eng::Vec2>;
    // Chooses six targets avoiding `exclude`, sorts them by row and launches
    // one missile from the world point `from` at each.
    static void killRadomTileToNone(TerisBoard& board, const eng::Vec2& from, const Cells& exclude);
    // The targets alone: six draws of (rand() mod N, rand() mod N), each made
    // unique by checkIsExist, sorted by row. Fewer than six when the board has
    // fewer free cells than that (none for N below 1).
    static Cells chooseTargets(const Cells& exclude);
    // Redraws `point` (row, then column) until it equals no entry of
    // `exclude` or `chosen`. N = GameState::boardSize; the caller makes sure
    // a free cell exists.
    static void checkIsExist(eng::Vec2& point, const Cells& chosen, const Cells& exclude);
    // Orders targets by row.
    static bool compByme(const eng::Vec2& a, const eng::Vec2& b) { return a.x < b.x; }

    // --- boss damage ------------------------------------------------------------------
    // How a boss view takes gift damage. The boss module installs one that
    // calls bossSp::runBreakAction(hits); the view counts the hits into
    // GameState::bossHits as its coins land. Without one, the hits are added
    // to GameState::bossHits at once and "getScore" is dispatched, so a boss
    // level still progresses. Null entries of GameState::bossSprites are
    // skipped.
    using BossDamage = std::function<void(bossSp* boss, int hits)>;
    static void setBossDamage(BossDamage damage);
    static void damageBoss(bossSp* boss, int hits);
    // `hits` on the first boss of GameState::bossSprites / on every boss.
    static void damageFirstBoss(int hits);
    static void damageEveryBoss(int hits);

    // Name of the per-frame guard that removes an effect once its board is gone.
    static constexpr const char* kOwnerGuard = "giftOwner";
    // Binds an effect node on the running scene to the board's lifetime.
    static void bindToBoard(eng::Node* effect, TerisBoard& board);

private:
    static void hammer(TerisBoard& board, eng::Sprite* gift, int row, int col);
    static void missile(TerisBoard& board, eng::Sprite* gift, int row, int col);
    static void dynamite(TerisBoard& board, eng::Sprite* gift, int row, int col);
    static void dynamiteFuse(TerisBoard& board, eng::Sprite* gift);
    static void dynamiteBlast(TerisBoard& board, int row, int col);
    static void launchMissile(TerisBoard& board, const eng::Vec2& from, const eng::Vec2& target, int k);
    static void missileHit(TerisBoard& board, eng::Node* missile, int row, int col);
};
