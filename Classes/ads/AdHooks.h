#pragma once
// Seams through which host ad callbacks reach subsystems outside the ad
// layer. They start out as the real calls below; tests replace or clear
// them (an empty hook does nothing). Main thread only.
//
//  houseInterstitial  run 0.5 s after the host asks for a house ad
//                     (nativeShowvu): if house ads are ready, show the house
//                     interstitial for the place "VuFailAdmob" at the rotating
//                     index and advance it (InterInstance::showInRotation).
//  interShown         after "Vu_InterNum" was incremented:
//                     UserBehaviorCollect::checkInterNum().
//  bannerClicked      after "Vu_BannerClickNum" was incremented:
//                     UserBehaviorCollect::checkBannerNum().

#include <functional>

struct AdHooks {
    using Hook = std::function<void()>;
    static Hook& houseInterstitial();
    static Hook& interShown();
    static Hook& bannerClicked();
    // Back to the real calls / to nothing.
    static void installDefaults();
    static void clear();
};
