#pragma once
// The wheel button of the play scene: its charge bar, its hint animations,
// the rules that enable it, opening the lucky wheel, and the first-start
// milestone events, with the new-player guidance (levelPlayLead). All of it is installed into levelPlayScene::hooks() when
// the library loads; installSlyHooks() installs it again (tests that empty
// the hooks).

class levelPlayScene;
class Slyder;

namespace levelPlaySly {

void installSlyHooks();

void initSlyStatue(levelPlayScene& scene);
void initLoadingBar(levelPlayScene& scene);
void checkCanSlyUse(levelPlayScene& scene);
void showSlyCanUse(levelPlayScene& scene);
// Opens the wheel; returns it (nullptr when it could not be built).
Slyder* addSlyFunc(levelPlayScene& scene);
void checkSlyCanUse(levelPlayScene& scene);
void refreshSlyBar(levelPlayScene& scene);
void udFunc(levelPlayScene& scene);
void udFuncEnd(levelPlayScene& scene);

constexpr const char* kGroup = "e_zhi1_1";
constexpr const char* kButton = "Button_1";
constexpr const char* kHandAnchor = "handsly";
constexpr const char* kMask = "mask";
constexpr int kWheelZ = 10;
constexpr int kMaskZ = 9;
constexpr int kHandZ = 7; // over the guidance overlay, under anything modal
constexpr int kBarBackZ = 3;
constexpr int kBarZ = 4;
constexpr int kFreeHints = 2;
constexpr int kDefaultAdPopLevel = 8;

} // namespace levelPlaySly
