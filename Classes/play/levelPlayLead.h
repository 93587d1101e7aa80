#pragma once
// The new-player guidance of the play scene: three forced placements under
// a dark overlay with a hole, a hand that shows each move, and the first
// offer of the lucky wheel when it is over. The step is the setting
// "Vu_new" (0 not started, 1..3 in progress, 4 finished); which piece may
// be taken and where it may go is enforced by the scene and the tray.
// Installed with the wheel button (levelPlaySly::installSlyHooks).

class levelPlayScene;

namespace levelPlayLead {

void initfirstLead(levelPlayScene& scene);
void leadMoveFunc(levelPlayScene& scene, int step, int row, int col);
void choiceFunc(levelPlayScene& scene, int piece, int row, int col);
void advanceLead(levelPlayScene& scene);
void initFirstTimeSly(levelPlayScene& scene);
// True from the guidance's first step until its third placement ("Vu_new"
// 1 to 3): only the guided piece may be laid then, so nothing else may
// change the tray.
bool inProgress();

constexpr const char* kStepKey = "Vu_new";
constexpr const char* kOfferedKey = "newUserInSly";
constexpr const char* kClip = "clipNode";
constexpr const char* kFrame = "sprite9";
constexpr const char* kHole = "hole";
constexpr const char* kMaskSly = "maskSly";
constexpr int kDone = 4;
// The overlay dims the board and the tray only: the combo sign (8), the
// pause layer (8 to 10), the wheel (9, 10) and the result screens (19 to 21)
// are drawn over it, and the hand (levelPlaySly::kHandZ, 7) between.
constexpr int kClipZ = 6;
constexpr int kFrameZ = 6;   // added after the overlay, so drawn over it
constexpr int kMaskSlyZ = 6;
constexpr float kCellStep = 156; // design units between the three holes
constexpr float kHoleSize = 170;      // "Hole.png", design units
constexpr float kOfferHoleSize = 150; // over the wheel button and its bar

} // namespace levelPlayLead
