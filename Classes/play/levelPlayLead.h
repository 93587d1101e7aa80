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

constexpr const char* kStepKey = "Vu_new";
constexpr const char* kOfferedKey = "newUserInSly";
constexpr const char* kClip = "clipNode";
constexpr const char* kFrame = "sprite9";
constexpr const char* kHole = "hole";
constexpr const char* kMaskSly = "maskSly";
constexpr int kDone = 4;
constexpr int kClipZ = 20;
constexpr int kFrameZ = 21;
constexpr int kMaskSlyZ = 19;
constexpr float kCellStep = 156; // design units between the three holes

} // namespace levelPlayLead
