#pragma once
// The tray: shows the up to three pieces of the choice model, slides new
// ones in, greys out those that fit nowhere, redraws when none fits, and
// moves the piece the player picks up. The play scene owns it, feeds it the
// touches and lays the current piece. Main thread only.
//
// Ownership: the tray is a reference-counted object, not a node. Its pieces
// are children of `parent` (the play scene) and are also kept here, one entry
// per model slot. The parent is held weakly: the scene owns the tray, and
// every delayed call the tray starts (actions on the pieces and on the
// parent) dies with its node and re-checks the tray through a Weak handle.
//
// Geometry, in the parent's space, with a = tray width / 3:
//   region(i)    origin (x0 + a i, y0 + 30), size (a, h)
//   position(i)  region centre, moved left by 40 i
//   rest(i)      position(i) + (70, -27), where a piece lies in the tray
//
// Every index outside the entries writes one line naming
// "Classes/TerisChoice", the operation and the source line.

#include "engine/base/Events.h"
#include "engine/base/Object.h"
#include "engine/math/Geometry.h"

#include <vector>

namespace eng { class Node; }
class TerisChoiceModel;
class TerisShape;

class TerisChoice : public eng::Object {
public:
    static constexpr int kPieceZ = 2;
    static constexpr int kBlockerZ = 10;
    static constexpr const char* kBlockerName = "kaishizhezhao";
    static constexpr const char* kBlockerImage = "board_blackBox.png";
    static constexpr const char* kSlideSound = "huadong.mp3";
    static constexpr float kSlideTime = 0.3f;    // seconds
    static constexpr float kPickupLift = 150;    // design units above the rest place
    static constexpr float kDragLift = 200;      // design units above the finger
    // Redraws in a row when nothing fits; after that the last draw stays,
    // grey, and the play scene's failure test decides (a board without free
    // cells would otherwise redraw forever).
    static constexpr int kMaxRedraws = 20;

    // cellSize: the board's tile size; trayRect: the tray's area in the
    // parent's space. Fills the entries from the model (hidden pieces).
    static TerisChoice* create(eng::Node* parent, const eng::Size& cellSize, const eng::Rect& trayRect);
    bool init(eng::Node* parent, const eng::Size& cellSize, const eng::Rect& trayRect);
    ~TerisChoice() override;

    // Replaces every piece by a new hidden one per model slot (nullptr
    // entries for empty slots), added to the parent at z-order 2.
    void updateFromModel();
    // Removes every piece and frees every model slot.
    void clearChoice();

    int choiceCnt() const { return int(pieces_.size()); }
    TerisShape* choiceAt(int i) const;
    eng::Vec2 choicePosition(int i) const;
    eng::Rect choiceRegion(int i) const;
    eng::Vec2 restPosition(int i) const;

    // Fills the model (mode 1 normal, 2 redraw, 3 easy; see TerisChoiceModel),
    // then slides the hidden pieces in from the right over 0.3 s behind a
    // touch blocker, and 0.3 s, 0.8 s and 1.3 s later refreshes the grey
    // state (the first time also choosing the special elements).
    void showUpChoice(int mode, int score);
    // A gift won on the wheel (GameState::giftPending and giftKind set):
    // the gift piece takes the middle slot, whose piece goes, and slides in;
    // the side pieces stay, so that there is something to lay for the gift
    // to act on.
    void offerGift(int score);
    // With all three entries filled and none fitting: empties the tray and
    // draws again in mode 2, at most kMaxRedraws times.
    void confirmAbleFunc();
    // Empties entry i (the parent's child "choice%d"); an emptied model is
    // refilled with showUpChoice(3, score).
    void removeChoiceAt(int i, int score);
    // Greys every piece that fits nowhere on the board, ungreys the others.
    void upateChoiceState();
    // Refills (mode 1) only when the model is empty.
    void refreshChoice(int score);
    bool haveUsableChoice() const;
    TerisShape* currentChoice() const;
    int currentIndex() const { return current_; }
    // Hands the current piece to the caller (who removes its node) and frees
    // its slot; nullptr when none is current.
    TerisShape* takeCurrentChoice();
    void upateSpColor();

    // Touches in world (design) points.
    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch, bool flag);

    eng::Node* parent() const { return parent_.get(); }

private:
    void addBlocker();
    // Slides the hidden pieces in and schedules the refreshes of their grey
    // state; the first refresh plays the slide sound and chooses the
    // special elements of every piece (only of piece `only` when given).
    void slideIn(int only = -1);
    void refreshUsable();
    eng::Vec2 toParent(const eng::Vec2& world) const;
    void removePiece(TerisShape* piece);
    void dropAllPieces();
    // The choice-model singleton, asked each time (tests may release it).
    static TerisChoiceModel* model();

    eng::Weak<eng::Node> parent_;
    eng::Size cellSize_;
    eng::Rect tray_;
    std::vector<eng::RefPtr<TerisShape>> pieces_;
    int current_ = -1;
    int fillSerial_ = 0; // keys of each fill's delayed refreshes
};
