/*
 * Decides for one place whether a shared unit is ready, stale or free to load, starts its loads
 * and shows, and passes the outcomes to the place's runner. preload registers five listeners under
 * this controller's key; a loaded, failed or timed-out report removes them before the runner is
 * told. The show listeners are single slots on the adapter, so the controller that shows last
 * takes them over. Adapter and runner are held weakly and looked up at each use, since either may
 * be gone. The banner variant keeps its listeners and reports loads to the banner front-end
 * instead.
 */
#include "ads/AdAdapterController.h"

#include "ads/AdAdapterRunner.h"
#include "ads/AdUtils.h"
#include "common/CGTool.h"

#include <cstdio>

namespace {

int g_keySequence = 0;

int nextKeyNumber() {
    // Numbers run 1, 2, 3 and so on; after 1073741823 comes 0, then 1 again.
    if (g_keySequence >= 1073741823) g_keySequence = 0;
    else ++g_keySequence;
    return g_keySequence;
}

int32_t nowSeconds() { return static_cast<int32_t>(CGTool::getCurTimeSec()); }

} // namespace

void AdAdapterController::resetKeySequence() { g_keySequence = 0; }

AdAdapterController* AdAdapterController::create(AdAdapter* adapter, AdConfig* config) {
    if (!config || !config->unit) return nullptr;
    const int type = config->type();
    if (type <= 303) return eng::createObject<AdAdapterController>(adapter, config);
    if (type <= 401) return eng::createObject<AdAdapterControllerBanner>(adapter, config);
    return nullptr;
}

AdAdapterController::~AdAdapterController() {
    unregistPreloadCallbacks();
    // Show listeners are guarded by a weak handle and need no removal.
}

bool AdAdapterController::init(AdAdapter* adapter, AdConfig* config) {
    adapter_ = eng::Weak<AdAdapter>(adapter);
    config_ = config;
    char num[16];
    snprintf(num, sizeof num, "%d", nextKeyNumber());
    // The number keeps two controllers of the same config apart. With equal keys they would
    // overwrite each other's listeners in a shared adapter.
    key_ = "controller_" + (config ? config->toString() : std::string()) + "_" + num;
    return true;
}

AdAdapterController::Callback AdAdapterController::guarded(void (AdAdapterController::*fn)()) {
    eng::Weak<AdAdapterController> self(this);
    // A call through a pointer to a virtual method still dispatches virtually, so the registration
    // code of the base class reaches the banner overrides.
    return [self, fn]() {
        if (AdAdapterController* c = self.get()) (c->*fn)();
    };
}

void AdAdapterController::setRunner(AdAdapterRunner* runner) {
    // Every unit's outcomes reach its own place's runner, whatever its type,
    // so that each preload pass can end.
    runner_ = eng::Weak<AdAdapterRunner>(runner);
}

// --- readiness ---------------------------------------------------------------------

bool AdAdapterController::expireStaleLoad(bool hostReady) {
    AdAdapter* a = adapter_.get();
    if (!a || a->loadedTime == 0 || a->isLoadInFlight()) return false;
    // Expiring a unit without a load of its own would only cancel a load in
    // flight or skip the failure cooling.
    if (!hostReady && a->state != AdAdapter::kStateLoaded) return false;
    // A unit loaded at second 1000 is kept at 4599, when its age is 3599, and expires at 4600.
    if (nowSeconds() - a->loadedTime < kExpirySeconds) return false;
    a->setLoadedExpired();
    return true;
}

bool AdAdapterController::checkAdapterExpired() {
    AdAdapter* a = adapter_.get();
    // The state is tested first, so the host is asked only when the state does not already say
    // loaded.
    return a && expireStaleLoad(a->state == AdAdapter::kStateLoaded || a->isReady());
}

bool AdAdapterController::isReady() {
    AdAdapter* a = adapter_.get();
    if (!a) return false;
    const bool ready = a->isReady();
    // Asking for readiness can change the unit: a stale load is cancelled at the host and answers
    // false, although the host has just called it ready.
    if (expireStaleLoad(ready)) return false;
    return ready;
}

bool AdAdapterController::refreshAdapterState() {
    const bool ready = isReady();
    if (ready) {
        // The host's answer overrides the stored state. A closed unit that the host calls ready
        // goes from 8 to 4, and isAdapaterCanLoadNow then refuses a new load.
        if (AdAdapter* a = adapter_.get()) a->state = AdAdapter::kStateLoaded;
    }
    return ready;
}

int AdAdapterController::getAdapterState() {
    if (refreshAdapterState()) return AdAdapter::kStateLoaded;
    AdAdapter* a = adapter_.get();
    return a ? a->state : AdAdapter::kStateNone;
}

bool AdAdapterController::isFailCoolingFinished() {
    AdAdapter* a = adapter_.get();
    if (!a || !config_ || !config_->isFacebookAd()) return true;
    // In whole seconds, more than 119 means at least 120: after a failure at second 1000 the
    // answer is false at 1119 and true at 1120. A unit that never failed has failTime 0 and
    // passes.
    return nowSeconds() - a->failTime > kFailCoolingSeconds - 1;
}

bool AdAdapterController::isAdapaterCanLoadNow() {
    AdAdapter* a = adapter_.get();
    if (!a) return false;
    switch (a->state) {
    case AdAdapter::kStateInit:
    case AdAdapter::kStateExpired:
    case AdAdapter::kStateClosed:
        return true;
    case AdAdapter::kStateFailed:
        return isFailCoolingFinished();
    // None has not been through init, loading and delayed have a load under way, loaded needs no
    // other, and showing waits for its close.
    default:
        return false;
    }
}

// --- callbacks ---------------------------------------------------------------------

void AdAdapterController::registPreloadCallbacks() {
    AdAdapter* a = adapter_.get();
    if (!a) return;
    // Registering again under the same key replaces the entry, so repeated preloads do not
    // multiply the callbacks.
    a->registOnAdStartLoad(key_, guarded(&AdAdapterController::onAdStartLoad));
    a->registOnRequestDelayed(key_, guarded(&AdAdapterController::onAdRequestDelayed));
    a->registOnRequestTimeout(key_, guarded(&AdAdapterController::onAdRequestTimeout));
    a->registOnAdLoaded(key_, guarded(&AdAdapterController::onAdLoaded));
    a->registOnAdLoadFailed(key_, guarded(&AdAdapterController::onAdLoadFailed));
}

void AdAdapterController::unregistPreloadCallbacks() {
    AdAdapter* a = adapter_.get();
    if (!a) return;
    a->unregistOnAdStartLoad(key_);
    a->unregistOnRequestDelayed(key_);
    a->unregistOnRequestTimeout(key_);
    a->unregistOnAdLoaded(key_);
    a->unregistOnAdLoadFailed(key_);
}

void AdAdapterController::registShowCallbacks() {
    AdAdapter* a = adapter_.get();
    if (!a) return;
    a->registOnAdShow(guarded(&AdAdapterController::onAdShow));
    a->registOnAdClicked(guarded(&AdAdapterController::onAdClicked));
    a->registOnAdClosed(guarded(&AdAdapterController::onAdClosed));
}

// --- load and show -----------------------------------------------------------------

void AdAdapterController::preload() {
    if (isReady()) return;
    // Registered before the load starts, so that a report made during the call is not missed.
    registPreloadCallbacks();
    if (AdAdapter* a = adapter_.get()) a->preload();
}

void AdAdapterController::show(Callback completion) {
    AdAdapter* a = adapter_.get();
    // Without an adapter or a config nothing is shown and the completion is dropped uncalled.
    if (!a || !config_) return;
    registShowCallbacks();
    config_->onAdShow();
    if (config_->isSupportAlphaScreen() && config_->condition && config_->condition->isAlphaScreen()) {
        a->showWithAlpha(std::move(completion), config_->condition->alphaValue);
    } else {
        a->show(std::move(completion));
    }
}

void AdAdapterController::showVideo(Callback completion, Callback reward) {
    AdAdapter* a = adapter_.get();
    if (!a || !config_) return;
    registShowCallbacks();
    config_->onAdShow();
    a->showVideo(std::move(completion), std::move(reward));
}

void AdAdapterController::onAdStartLoad() {}

void AdAdapterController::onAdLoaded() {
    // Removed before the runner is told: its reaction may preload this controller again, and
    // removing afterwards would take away the new listeners.
    unregistPreloadCallbacks();
    if (AdAdapterRunner* r = placeRunner()) r->onQueueLoadSuccess(this);
}

void AdAdapterController::onAdLoadFailed() {
    unregistPreloadCallbacks();
    if (AdAdapterRunner* r = placeRunner()) r->onQueueLoadFailed(this);
}

void AdAdapterController::onAdRequestDelayed() {
    // The listeners stay registered, because a delayed load can still succeed, fail or time out.
    if (AdAdapterRunner* r = placeRunner()) r->onQueueRequestDelayed(this);
}

void AdAdapterController::onAdRequestTimeout() {
    unregistPreloadCallbacks();
    if (AdAdapterRunner* r = placeRunner()) r->onQueueRequestTimeout(this);
}

void AdAdapterController::onAdShow() {
    if (AdAdapterRunner* r = placeRunner()) r->onQueueShow(this);
}

void AdAdapterController::onAdClosed() {
    if (AdUtils* utils = AdUtils::existing()) utils->setAdShowing(false);
    AdGameResume::setSpecialAdShowing(false);
    // A missing config is treated like a non-video one, so onAdClose runs for it too.
    if (!config_ || !config_->isVideoAd()) AdHelper::instance()->onAdClose();
}

void AdAdapterController::onAdClicked() {}

// --- banner --------------------------------------------------------------------------

AdAdapterBanner* AdAdapterControllerBanner::getBannerAdapter() const {
    // Null when the adapter is gone or is not a banner, so callers have to test the result.
    return dynamic_cast<AdAdapterBanner*>(getAdapter());
}

void AdAdapterControllerBanner::preload() {
    AdAdapter* a = adapter_.get();
    if (!a) return;
    // Banners of the cooled types wait out the failure cooling like any unit.
    if (a->state == AdAdapter::kStateFailed && !isFailCoolingFinished()) return;
    registPreloadCallbacks();
    a->preload();
}

void AdAdapterControllerBanner::onAdLoaded() {
    // The listeners are left in place, so later loaded reports for this unit reach the banner
    // front-end as well.
    if (AdUtils* utils = AdUtils::existing()) utils->getBannerAdUtils()->onLoadFinished();
}
