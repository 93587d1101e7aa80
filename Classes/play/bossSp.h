#pragma once
// The boss view: a boss standing on the 2 x 2 block of boss cells of a boss
// level. It draws the boss of its type (1 the pig, 2 the phonograph), plays
// the idle reminder between hits, turns each point of damage into a coin
// (or a note) that flies to the goal icon "x1Logo" and counts one hit in
// GameState::bossHits ("getScore" follows each hit), and breaks apart when
// the level is won.
//
// Placement: the boss hangs over the tile view of its anchor cell, the
// lower-right cell of its block, as a child of the board view at z-order 10
// with the tile's scale (createOnBoard / buildBosses below).
//
// Named children: "yellow" (the phonograph's pulsing horn), "coin%d" (a coin
// or note in flight), "scaleBt" (the tap button). The running scene gets
// the glows "lightTaskBar%d".
//
// Lifetime: every effect is an action or a scheduled callback on the boss or
// on a node under it (the glows live on the running scene), so nothing fires
// once its node is gone. GameState::bossSprites lists boss views without
// owning them; a boss view takes itself off that list when destroyed.
// Main thread only.

#include "engine/base/Object.h"
#include "engine/scene/Sprite.h"

class TerisBoard;

class bossSp : public eng::Sprite {
public:
    static constexpr int kTypePig = 1;
    static constexpr int kTypePhonograph = 2;
    static constexpr int kBoardZOrder = 10;     // on the board view
    static constexpr const char* kHorn = "yellow";
    static constexpr const char* kTapButton = "scaleBt";
    static constexpr const char* kCoinName = "coin%d";
    static constexpr const char* kGlowName = "lightTaskBar%d";
    static constexpr const char* kRotaSchedule = "liushengji";

    // Nullptr when type is neither 1 nor 2, the anchor is null or a picture
    // is missing.
    static bossSp* create(int type, eng::Node* anchor);
    bool init(int type, eng::Node* anchor);
    ~bossSp() override;

    // The look of the type and the place over the anchor.
    void initBossInfo();
    // The tap button and its bounce.
    void initTouchBt(eng::Node* anchor);

    // The entry animation: there is none.
    void runStartAction() {}
    // Takes `hits` points of damage; nothing when hits < 1.
    void runBreakAction(int hits);
    // One more step without a hit, then the idle reminder.
    void addStaytime();
    // Every third step without a hit replays the type's idle animation.
    void runThreeAction();
    // The boss breaks apart and removes itself. Only the first call acts.
    void runSuccessAction();

    void setStayTime(int n) { stayTime_ = n; }
    int getStayTime() const { return stayTime_; }
    int getType() const { return type_; }
    eng::Node* getAnchor() const { return anchor_.get(); }
    bool isBroken() const { return broken_; }

    // --- the bosses of a level -----------------------------------------------------
    // The boss of `type` over `tile`, added to `board` at z-order 10 with the
    // tile's scale, its entry animation started. Not listed anywhere.
    // Nullptr (nothing added) without a board or tile, or for a bad type.
    static bossSp* createOnBoard(TerisBoard* board, int type, eng::Node* tile);
    // Builds every boss of GameState::bossCells, in map order: appends the
    // anchor column x and x - 1 to bossColumns, the anchor row y and y + 1
    // to bossRows, creates the boss over the tile view of its anchor
    // (tag 1000 + x + y * N; the board is refreshed first) and appends it to
    // bossSprites. A boss whose anchor has no tile view keeps its lines but
    // gets no view.
    static void buildBosses(TerisBoard* board);
    // A step whose full lines crossed boss lines `hits` times: every listed
    // boss takes the hits and its stay time goes back to 0 (nothing when
    // hits < 1).
    static void hitAll(int hits);
    // A step without a full line: every listed boss addStaytime().
    static void stayAll();
    // The boss goal is met: every listed boss breaks apart.
    static void breakAll();
    // Every listed boss leaves its board at once (giving up).
    static void removeAll();
    // Puts the boss operations into the play scene's hooks; done once at
    // load time, and again by tests that emptied the hooks.
    static void installHooks();

private:
    // The goal icon's world position (the goal bar of the running scene, or
    // the top centre of the screen when there is none).
    eng::Vec2 goalIconWorld() const;
    void startCoin(int i, const eng::Vec2& target);
    void countHit();
    void breakPig();

    int type_ = 0;
    int stayTime_ = 0;
    int hitSerial_ = 0;       // keys of the pending hit counts
    int restZ_ = 0;           // z-order between tap bounces
    bool broken_ = false;
    eng::Weak<eng::Node> anchor_;
};
