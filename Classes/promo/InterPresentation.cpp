// Presentation of house ads: the full-screen house interstitial and the row
// of house-ad icons. They are built with the house-ad screens; until then
// nothing is shown, so no show report goes out either.

#include "promo/InterInstance.h"

void InterInstance::doshowInter(int index) {}

void InterInstance::addIconList(eng::Node* parent, const eng::Vec2& position) {}

void InterInstance::addClipCCbi(eng::Node* frame, const std::string& indexText) {}
