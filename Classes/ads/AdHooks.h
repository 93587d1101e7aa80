#pragma once
// Seams through which host ad callbacks reach subsystems outside the ad
// layer. The owning modules fill them at start-up; an empty hook does
// nothing. Main thread only.
//
//  houseInterstitial  run 0.5 s after the host asks for a house ad
//                     (nativeShowvu): if house ads are ready, show the house
//                     interstitial for the place "VuFailAdmob" at the rotating
//                     index and advance it. Filled by the house-ad module.
//  interShown         after "Vu_InterNum" was incremented:
//                     UserBehaviorCollect::checkInterNum(). Filled by analytics.
//  bannerClicked      after "Vu_BannerClickNum" was incremented:
//                     UserBehaviorCollect::checkBannerNum(). Filled by analytics.

#include <functional>

struct AdHooks {
    using Hook = std::function<void()>;
    static Hook& houseInterstitial();
    static Hook& interShown();
    static Hook& bannerClicked();
    static void clear();
};
