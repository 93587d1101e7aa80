#pragma once
// Retention and milestone events derived from launch times and counters kept
// in the persistent settings ("Vu_*" keys). Every event of this class is sent
// at most once per installation: its "Vu_Tag_*" flag is set before the event
// goes to the host, so an event the host cannot take is not retried.
//
// Times are Unix seconds truncated to a signed 32-bit integer (the stored
// format); differences are taken modulo 2^32 so they stay right across the
// 2038 wrap. Main thread only.

#include "engine/base/Object.h"

#include <cstdint>

class UserBehaviorCollect : public eng::Object {
public:
    static UserBehaviorCollect* instance();
    static void release();

    // At launch: records the first launch, or the latest one and then checks
    // the retention milestones.
    void saveFirstInTime();
    // 7, 15 and 30 days after the first launch ("Active_168h/360h/720h").
    void checkKeepTime();
    // On going to the background: adds the foreground stay to the first
    // day's play time and sends "Play_40min" once it reaches 40 minutes.
    void saveBackTime();

    // The host has counted an interstitial / banner click / rewarded video
    // in "Vu_InterNum" / "Vu_BannerClickNum" / "Vu_RWDNum"; the event goes
    // out when the stored count is exactly 10 / 10 / 5.
    void checkInterNum();
    void checkBannerNum();
    void checkRWDNum();
    // Counts a skip; "Passmotion_3" at the third.
    void checkSkip();
    // Level milestones 10, 20, 50, 100, 500 and 1000; other levels do nothing.
    void upLevel(int levelNumber);

    // In-memory level timing (seconds).
    void levelStart();
    int64_t getLevelTime();

    // One-time events.
    void up7Day();
    void up15Day();
    void up30Day();
    void up24h40M();
    void upInterNum();
    void upBannerClickNum();
    void upRWDNum();
    void upSkip3();

    bool levelFlag = false;
    int64_t levelStartTime = 0;
    int64_t levelEndTime = 0;

private:
    UserBehaviorCollect() = default;
};
