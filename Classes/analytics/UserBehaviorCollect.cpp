/*
 * Derives retention and usage milestones from times and counters in the settings and sends each
 * through sendOnce, whose stored tag makes repeated checks harmless. saveFirstInTime has to run
 * first, because checkKeepTime and saveBackTime subtract the launch times it writes from the
 * current time. The level timer is separate and lives only in this object's memory.
 */
#include "analytics/UserBehaviorCollect.h"

#include "analytics/UserBehaviorNative.h"
#include "engine/base/Clock.h"
#include "engine/base/Settings.h"

namespace {

UserBehaviorCollect* g_collect = nullptr;

constexpr int kSevenDays = 604800;
constexpr int kFifteenDays = 1296000;
constexpr int kThirtyDays = 2592000;
constexpr int kFirstDayLast = 86399;     // last second of the first 24 hours
constexpr int kFortyMinutes = 2400;

eng::Settings& settings() { return eng::Settings::instance(); }

// The stored form of "now": epoch seconds truncated to 32 bits.
int32_t now32() { return static_cast<int32_t>(eng::Clock::nowSeconds()); }

// later - earlier on the 32-bit stored times, modulo 2^32.
int32_t elapsed32(int32_t later, int32_t earlier) {
    // Unsigned subtraction wraps where signed subtraction would be undefined on overflow: later =
    // -2147483648 and earlier = 2147483647 give 1.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// Sets the tag and sends the event, unless the tag was set before.
void sendOnce(const char* tag, const char* event) {
    if (settings().getBool(tag, false)) return;
    settings().setBool(tag, true);
    UserBehaviorNative::FirebaseLogS(event, "", "");
}

} // namespace

UserBehaviorCollect* UserBehaviorCollect::instance() {
    if (!g_collect) g_collect = new UserBehaviorCollect();
    return g_collect;
}

void UserBehaviorCollect::release() {
    if (!g_collect) return;
    UserBehaviorCollect* c = g_collect;
    g_collect = nullptr;
    // The qualified name reaches the inherited release(), which the static release() of this class
    // hides.
    c->eng::Object::release();
}

void UserBehaviorCollect::saveFirstInTime() {
    const int32_t now = now32();
    // On later launches only the open time moves; rewriting "Vu_FirstOpen" would restart the
    // retention count.
    if (settings().getBool("Vu_Played", false)) {
        settings().setInt("Vu_OpenTime", now);
        checkKeepTime();
        return;
    }
    settings().setBool("Vu_Played", true);
    settings().setInt("Vu_FirstOpen", now);
    settings().setInt("Vu_OpenTime", now);
}

void UserBehaviorCollect::checkKeepTime() {
    const int32_t first = settings().getInt("Vu_FirstOpen", 0);
    // 0 is what a missing key reads as; going on would measure from 1970 and pass every limit.
    if (first == 0) return;
    const int32_t elapsed = elapsed32(now32(), first);
    // The limits are exclusive and the checks cascade: 604800 s sends nothing, 604801 s sends the
    // 7-day event, and a first return after 31 days (2678400 s) sends all three in one call.
    if (elapsed <= kSevenDays) return;
    up7Day();
    if (elapsed <= kFifteenDays) return;
    up15Day();
    if (elapsed <= kThirtyDays) return;
    up30Day();
}

void UserBehaviorCollect::saveBackTime() {
    const int32_t now = now32();
    const int32_t first = settings().getInt("Vu_FirstOpen", 0);
    // Judged by when the stay ends: at 86399 s it still counts, at 86400 s the whole stay is left
    // out.
    if (elapsed32(now, first) > kFirstDayLast) return;
    const int32_t stay = elapsed32(now, settings().getInt("Vu_OpenTime", 0));
    // Widened so a corrupt "Vu_BackTime" cannot overflow the sum.
    const int64_t total = static_cast<int64_t>(settings().getInt("Vu_BackTime", 0)) + stay;
    // With 2000 s stored, a stay of 400 s makes 2400 and sends the event; the stored sum then
    // remains 2000, and the tag stops a repeat.
    if (total >= kFortyMinutes) {
        up24h40M();
        return;
    }
    settings().setInt("Vu_BackTime", static_cast<int>(total));
}

void UserBehaviorCollect::checkInterNum() {
    if (settings().getInt("Vu_InterNum", 0) == 10) upInterNum();
}

void UserBehaviorCollect::checkBannerNum() {
    if (settings().getInt("Vu_BannerClickNum", 0) == 10) upBannerClickNum();
}

void UserBehaviorCollect::checkRWDNum() {
    if (settings().getInt("Vu_RWDNum", 0) == 5) upRWDNum();
}

void UserBehaviorCollect::checkSkip() {
    const int n = settings().getInt("Vu_SkipNum", 0) + 1;
    settings().setInt("Vu_SkipNum", n);
    // The count keeps growing past 3, so later skips no longer match.
    if (n == 3) upSkip3();
}

void UserBehaviorCollect::upLevel(int levelNumber) {
    switch (levelNumber) {
    case 10: sendOnce("Vu_Tag_10L", "level_10"); break;
    case 20: sendOnce("Vu_Tag_20L", "level_20"); break;
    case 50: sendOnce("Vu_Tag_50L", "level_50"); break;
    case 100: sendOnce("Vu_Tag_100L", "level_100"); break;
    case 500: sendOnce("Vu_Tag_500L", "level_500"); break;
    case 1000: sendOnce("Vu_Tag_1000L", "level_1000"); break;
    default: break;
    }
}

void UserBehaviorCollect::levelStart() {
    levelFlag = false;
    levelStartTime = eng::Clock::nowSeconds();
}

int64_t UserBehaviorCollect::getLevelTime() {
    // Each call moves the end time to now, so it can be read repeatedly during a level; with
    // levelStartTime still 0 the result is the full epoch time.
    levelEndTime = eng::Clock::nowSeconds();
    return levelEndTime - levelStartTime;
}

void UserBehaviorCollect::up7Day() { sendOnce("Vu_Tag_7DayUp", "Active_168h"); }
void UserBehaviorCollect::up15Day() { sendOnce("Vu_Tag_15DayUp", "Active_360h"); }
void UserBehaviorCollect::up30Day() { sendOnce("Vu_Tag_30DayUp", "Active_720h"); }
void UserBehaviorCollect::up24h40M() { sendOnce("Vu_Tag_OneDayForty", "Play_40min"); }
void UserBehaviorCollect::upInterNum() { sendOnce("Vu_Tag_InterNum", "Interstitial_10"); }
void UserBehaviorCollect::upBannerClickNum() { sendOnce("Vu_Tag_BNCNum", "BannerClick_10"); }
void UserBehaviorCollect::upRWDNum() { sendOnce("Vu_Tag_RWDNum", "Rewarded_5"); }
void UserBehaviorCollect::upSkip3() { sendOnce("Vu_Tag_Pass", "Passmotion_3"); }
