#pragma once
// One house-ad icon, the root class ("VuIcon") of a creative's
// "VuIconAd_%s.ccbi" layout.
//
// From the layout it takes the sprite "btnSp" (the touch area) and the node
// "tag", whose parent (the layout root) is named with the creative's index.
// A tap on "btnSp" that moves less than 30 points sideways (more is a scroll
// of the icon row) shows that creative's house interstitial: at once when none
// is showing (place "VuOverBanner"; icon taps then pause for 0.5 s), or, when
// one is showing and icon taps are allowed, after fading the shown one out
// over 0.5 s. The touch listener does not swallow, so the row still scrolls;
// the part of an icon scrolled out of the row's viewport takes no taps.
// Main thread only.

#include "engine/base/Events.h"
#include "engine/layout/CcbReader.h"
#include "engine/ui/Layer.h"

#include <string>

class VuIcon : public eng::Layer, public eng::LayoutMemberAssigner, public eng::LayoutNodeLoaded {
public:
    ENG_CREATE_FUNC(VuIcon)
    ~VuIcon() override;

    bool onAssignMember(eng::Object* target, const std::string& memberName, eng::Node* node) override;
    void onNodeLoaded(eng::ActionTimeline* animations) override;
    void cleanup() override;

    // Horizontal movement at or beyond which a touch is a scroll, not a tap.
    static constexpr float kTapSlop = 30.0f;

private:
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void releaseTapBlock();

    eng::Weak<eng::Node> btnSp_;
    eng::Weak<eng::Node> tag_;
    float startX_ = 0;
    // This icon blocked icon taps and has not lifted the block yet.
    bool blocking_ = false;
};
