/*
 * Turns host ad reports into calls on the native ad layer. A report that carries a unit key is
 * resolved to its adapter through AdUtils and forwarded to the matching sdk method, within the
 * same call. Reports without a key go elsewhere: to a custom engine event, to a persistent
 * counter, or to one of three replaceable hooks. The hooks live in function-local statics that
 * start with the defaults defined here, so they work before installDefaults is called.
 */
#include "ads/AdBridgeJni.h"

#include "ads/AdHooks.h"
#include "ads/AdUtils.h"
#include "analytics/UserBehaviorCollect.h"
#include "levels/GameState.h"
#include "promo/InterInstance.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Settings.h"
#include "engine/scene/Node.h"

#include <string>

namespace {

void showHouseInterstitial() {
    InterInstance* house = InterInstance::getInstance();
    if (house->houseAdsReady) house->showInRotation("VuFailAdmob", GameState::instance()->houseInterCounter);
}

void reportInterShown() { UserBehaviorCollect::instance()->checkInterNum(); }
void reportBannerClick() { UserBehaviorCollect::instance()->checkBannerNum(); }

} // namespace

// Returned by reference so that callers can assign a replacement; installDefaults and clear use
// the same route.
AdHooks::Hook& AdHooks::houseInterstitial() {
    static Hook h = showHouseInterstitial;
    return h;
}

AdHooks::Hook& AdHooks::interShown() {
    static Hook h = reportInterShown;
    return h;
}

AdHooks::Hook& AdHooks::bannerClicked() {
    static Hook h = reportBannerClick;
    return h;
}

void AdHooks::installDefaults() {
    houseInterstitial() = showHouseInterstitial;
    interShown() = reportInterShown;
    bannerClicked() = reportBannerClick;
}

// Empty hooks are a valid state: each callback tests its hook before calling it. The counters in
// Settings still rise while the hooks are cleared.
void AdHooks::clear() {
    houseInterstitial() = nullptr;
    interShown() = nullptr;
    bannerClicked() = nullptr;
}

namespace {

// The adapter named by a host report, held for the duration of the call.
eng::RefPtr<AdAdapter> adapterFor(const char* key) {
    AdUtils* utils = AdUtils::existing();
    if (!key || !utils) return eng::RefPtr<AdAdapter>();
    return eng::RefPtr<AdAdapter>(utils->getAdapterForKey(key));
}

// The reference made in the condition lasts until fn returns, so the adapter survives even if the
// report leads to its owner letting go of it.
template <class Fn>
void withAdapter(const char* key, Fn fn) {
    if (eng::RefPtr<AdAdapter> a = adapterFor(key)) fn(a.get());
}

void incrementSetting(const char* key) {
    eng::Settings& s = eng::Settings::instance();
    s.setInt(key, s.getInt(key, 0) + 1);
}

} // namespace

extern "C" {

void AdBridgeJni_nativeOnAdStartLoading(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkOnAdStartLoading(); }); }
void AdBridgeJni_nativeOnAdLoaded(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkOnAdLoaded(); }); }

void AdBridgeJni_nativeOnAdLoadFailed(const char* k, const char* message) {
    // A std::string must not be built from a null pointer, so a null message becomes an empty one.
    const std::string msg = message ? message : "";
    withAdapter(k, [&msg](AdAdapter* a) { a->sdkOnAdLoadError(msg); });
}

void AdBridgeJni_nativeOnAdContinueLoading(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkOnAdContinue(); }); }
void AdBridgeJni_nativeOnChangeLoaded2Failed(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkChangeLoaded2Failed(); }); }
void AdBridgeJni_nativeOnAdShow(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkOnAdShow(); }); }
void AdBridgeJni_nativeOnAdClicked(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkOnAdClicked(); }); }
void AdBridgeJni_nativeOnAdClosed(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkOnAdClosed(); }); }
void AdBridgeJni_nativeOnVideoAdRewardGot(const char* k) { withAdapter(k, [](AdAdapter* a) { a->sdkOnAdVideoAdRewardGot(); }); }

void AdBridgeJni_nativeOnPauseGameByAd(void) {}

void AdBridgeJni_resumeSly(void) {
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("resumSly");
}

void AdBridgeJni_nativeShowvu(void) {
    // Bound to the running scene, so the wait dies with it if the player
    // leaves; without a scene there is nothing to show a house ad on.
    eng::Node* scene = eng::Director::instance()->getRunningScene();
    if (!scene) return;
    // Dropping the pending wait first is what restarts it: calls at 0 s and 0.3 s give one house
    // ad, at 0.8 s.
    scene->unschedule("showinter");
    scene->scheduleOnce([](float) {
        // The hook is read when the wait ends, so one replaced or cleared during the half second
        // takes effect.
        if (AdHooks::Hook h = AdHooks::houseInterstitial()) h();
    }, 0.5f, "showinter");
}

void AdBridgeJni_nativeshowInterSuccess(void) {
    // Counted before the hook runs, so a hook that reads the setting sees this show included.
    incrementSetting("Vu_InterNum");
    if (AdHooks::Hook h = AdHooks::interShown()) h();
}

void AdBridgeJni_nativeBannerClick(void) {
    incrementSetting("Vu_BannerClickNum");
    if (AdHooks::Hook h = AdHooks::bannerClicked()) h();
}

} // extern "C"
