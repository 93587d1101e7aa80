/*
 * Carries load and show requests for one ad unit to AdBridge, and turns the host's reports into
 * state changes and callbacks. A preload starts two timers, which a loaded or failed report stops.
 * A show stores its callbacks in beginShow and starts a third timer, which the first report on
 * that show stops. Load outcomes go to the keyed listener maps, show outcomes to the single
 * listeners and the pending callbacks of the show. init comes first, because every call to the
 * host uses the key it sets. The banner variant answers readiness from its own field and loads
 * without timers.
 */
#include "ads/AdAdapter.h"

#include "ads/AdBridge.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "common/CGTool.h"

namespace {

// The keys must differ from one another: scheduling a pending key replaces it, so two checks under
// one key would cut each other off.
const char* const kDelayKey = "requestDelayCheck";
const char* const kTimeoutKey = "requestTimeOutCheck";
const char* const kAckKey = "showAckCheck";

eng::Scheduler* scheduler() { return eng::Director::instance()->getScheduler(); }

} // namespace

AdAdapter* AdAdapter::create(AdConfigData* unit) {
    if (!unit) return nullptr;
    if (unit->type <= 303) return eng::createObject<AdAdapter>(unit);
    if (unit->type <= 401) return eng::createObject<AdAdapterBanner>(unit);
    return nullptr;
}

AdAdapter::~AdAdapter() {
    // The timer lambdas capture a bare this, so one left pending would call into a destroyed
    // adapter.
    if (delayPending_ || timeoutPending_) cancelTimers();
    if (ackPending_) scheduler()->unschedule(this, kAckKey);
}

int32_t AdAdapter::nowSeconds() {
    return static_cast<int32_t>(CGTool::getCurTimeSec());
}

void AdAdapter::callListeners(const ListenerMap& listeners) {
    // A snapshot: every listener registered when the report arrived is called
    // once, even if an earlier one unregisters it. The callbacks themselves
    // are guarded against their controller being gone.
    const ListenerMap snapshot = listeners;
    for (const auto& entry : snapshot) {
        // Calling an empty std::function throws, so entries registered without a callback are
        // skipped.
        if (entry.second) entry.second();
    }
}

bool AdAdapter::init(AdConfigData* u) {
    if (!u) return false;
    unit = u;
    unitKey = u->key;
    // Type 200 is not announced to the host here, yet it gets its key and the init state like the
    // others.
    if (u->type != 200) AdBridge::jinitAd(unitKey, u->unitId, u->type);
    state = kStateInit;
    return true;
}

bool AdAdapter::isReady() {
    return AdBridge::jisReady(unitKey);
}

void AdAdapter::preload() {
    if (isReady()) return;
    // Both timers start before the host is asked, so a report made during jpreload finds them
    // pending and stops them.
    scheduleRequestDelayChecker();
    scheduleRequestTimeoutChecker();
    AdBridge::jpreload(unitKey);
}

void AdAdapter::show(Callback completion) {
    beginShow(std::move(completion), nullptr);
    AdBridge::jshow(unitKey);
}

void AdAdapter::showWithAlpha(Callback completion, float alpha) {
    beginShow(std::move(completion), nullptr);
    AdBridge::jshowAlpha(unitKey, alpha);
}

void AdAdapter::showVideo(Callback completion, Callback reward) {
    beginShow(std::move(completion), std::move(reward));
    AdBridge::jshowVideo(unitKey);
}

void AdAdapter::beginShow(Callback completion, Callback reward) {
    // An adapter holds the callbacks of one show at a time: these replace whatever an earlier show
    // left, including a reward from a video.
    completionCallback = std::move(completion);
    rewardCallback = std::move(reward);
    // Started before the host is asked, so a report made during the call
    // still stops it.
    ackPending_ = true;
    scheduler()->schedule(this, kAckKey, [this](float) { ackPending_ = false; showAckCheck(); }, 0.0f, 0,
                          kShowAckSeconds);
}

void AdAdapter::showAcknowledged() {
    if (!ackPending_) return;
    ackPending_ = false;
    scheduler()->unschedule(this, kAckKey);
}

void AdAdapter::showAckCheck() {
    eng::logError("ads: no answer from the host to the show of \"%s\" within %.0f s; ended as closed",
                  unitKey.c_str(), static_cast<double>(kShowAckSeconds));
    // A load of the unit under way keeps its state.
    if (!isLoadInFlight()) state = kStateClosed;
    endUnacknowledgedShow();
}

void AdAdapter::endUnacknowledgedShow() {
    // After a load error the timer is still pending and is stopped here; after the time-out its
    // flag is already clear and this does nothing.
    showAcknowledged();
    eng::RefPtr<AdAdapter> keep(this); // the completion may tear the layer down
    rewardCallback = nullptr;
    Callback done = std::move(completionCallback);
    completionCallback = nullptr;
    // Called through a copy, since the listener may replace closeListener while it runs and so
    // destroy the function being executed.
    if (Callback cb = closeListener) cb();
    if (done) done();
}

bool AdAdapter::isLoadInFlight() const {
    // The flag covers the gap between preload and the host's start report: a closed unit just
    // asked to load still has state 8, but counts as in flight.
    return timeoutPending_ || state == kStateLoading || state == kStateRequestDelayed;
}

void AdAdapter::nativeAdShow() { AdBridge::jnativeAdShow(unitKey); }
void AdAdapter::nativeAdClicked() { AdBridge::jnativeAdClicked(unitKey); }
void AdAdapter::nativeAdClosed() { AdBridge::jnativeAdClosed(unitKey); }
void AdAdapter::nativeAdRequestTimeout() { AdBridge::jcancelLoaded(unitKey); }

// --- host reports ----------------------------------------------------------------

void AdAdapter::sdkOnAdStartLoading() {
    state = kStateLoading;
    callListeners(startLoadListeners);
}

void AdAdapter::sdkOnAdLoaded() {
    state = kStateLoaded;
    loadedTime = nowSeconds();
    cancelTimers();
    callListeners(loadedListeners);
}

void AdAdapter::sdkOnAdLoadError(const std::string&) {
    state = kStateFailed;
    failTime = nowSeconds();
    // Stopped before the listeners run, because one of them may begin a new load whose timers must
    // survive.
    cancelTimers();
    callListeners(loadFailedListeners);
    // A show still waiting for its first report will not come: it ends now,
    // as the time-out would end it, and the unit stays failed.
    if (ackPending_) endUnacknowledgedShow();
}

void AdAdapter::sdkOnAdContinue() {
    // Listeners hear a failure, but state and failTime stay as they were, so no failure cooling
    // begins.
    cancelTimers();
    callListeners(loadFailedListeners);
}

void AdAdapter::sdkOnAdShow() {
    // On screen: from now on the close is awaited however long it takes.
    showAcknowledged();
    state = kStateShowing;
    if (Callback cb = showListener) cb();
}

void AdAdapter::sdkOnAdClicked() {
    showAcknowledged();
    if (Callback cb = clickListener) cb();
}

void AdAdapter::sdkOnAdClosed() {
    showAcknowledged();
    state = kStateClosed;
    if (Callback cb = closeListener) cb();
    // Taken out before the call: the completion may start the next show on
    // this very adapter, whose callbacks must survive.
    Callback done = std::move(completionCallback);
    completionCallback = nullptr;
    if (done) done();
}

void AdAdapter::sdkOnAdVideoAdRewardGot() {
    showAcknowledged();
    state = kStateClosed;
    if (Callback cb = closeListener) cb();
    // The completion stays stored for the close report. A reward followed by a close thus runs the
    // close listener twice, but the reward and the completion once each.
    Callback reward = std::move(rewardCallback);
    rewardCallback = nullptr;
    if (reward) reward();
}

void AdAdapter::sdkChangeLoaded2Failed() {
    state = kStateFailed;
    if (ackPending_) endUnacknowledgedShow();
}

// --- timers ----------------------------------------------------------------------

void AdAdapter::scheduleRequestDelayChecker() {
    // Scheduling a pending key replaces it, which restarts the timer.
    delayPending_ = true;
    scheduler()->schedule(this, kDelayKey, [this](float) { delayPending_ = false; requestDelayCheck(); }, 0.0f, 0,
                          kRequestDelaySeconds);
}

void AdAdapter::scheduleRequestTimeoutChecker() {
    timeoutPending_ = true;
    scheduler()->schedule(this, kTimeoutKey, [this](float) { timeoutPending_ = false; requestTimeOutCheck(); }, 0.0f,
                          0, kRequestTimeoutSeconds);
}

void AdAdapter::unscheduleRequestDelayChecker() {
    if (!delayPending_) return;
    delayPending_ = false;
    scheduler()->unschedule(this, kDelayKey);
}

void AdAdapter::unscheduleRequestTimeoutChecker() {
    if (!timeoutPending_) return;
    timeoutPending_ = false;
    scheduler()->unschedule(this, kTimeoutKey);
}

bool AdAdapter::isRequestDelayCheckerScheduled() const { return scheduler()->isScheduled(const_cast<AdAdapter*>(this), kDelayKey); }
bool AdAdapter::isRequestTimeoutCheckerScheduled() const { return scheduler()->isScheduled(const_cast<AdAdapter*>(this), kTimeoutKey); }

void AdAdapter::cancelTimers() {
    unscheduleRequestDelayChecker();
    unscheduleRequestTimeoutChecker();
}

// With no report from the host, a preload at second 0 reaches state 3 at second 10 and state 5 at
// second 45. The delay cancels nothing, so the load may still succeed in between.
void AdAdapter::requestDelayCheck() {
    state = kStateRequestDelayed;
    callListeners(requestDelayedListeners);
}

void AdAdapter::requestTimeOutCheck() {
    state = kStateFailed;
    failTime = nowSeconds();
    unscheduleRequestTimeoutChecker();
    // The host drops the load before the listeners run; done later, this could cancel a load that
    // one of them had just started.
    AdBridge::jcancelLoaded(unitKey);
    callListeners(requestTimeoutListeners);
}

void AdAdapter::setLoadedExpired() {
    state = kStateExpired;
    AdBridge::jcancelLoaded(unitKey);
}

// --- AdAdapterBanner ---------------------------------------------------------------

bool AdAdapterBanner::init(AdConfigData* u) {
    bannerLoadState = kBannerNone;
    return AdAdapter::init(u);
}

bool AdAdapterBanner::isReady() {
    return bannerLoadState == kBannerLoaded;
}

void AdAdapterBanner::preload() {
    // There is no readiness test, so a loaded banner can be loaded again, and no time-out, so only
    // a host report ends the load.
    AdBridge::jpreload(unitKey);
}

void AdAdapterBanner::sdkOnAdStartLoading() {}

void AdAdapterBanner::sdkOnAdLoaded() {
    // Set before the base method, whose listeners may already ask isReady.
    bannerLoadState = kBannerLoaded;
    AdAdapter::sdkOnAdLoaded();
}

void AdAdapterBanner::sdkOnAdLoadError(const std::string& message) {
    bannerLoadState = kBannerFailed;
    AdAdapter::sdkOnAdLoadError(message);
}

void AdAdapterBanner::sdkOnAdShow() {
    bannerLoadState = kBannerNone;
    AdAdapter::sdkOnAdShow();
}

// This bypasses beginShow: no callbacks are stored and no acknowledgement is awaited.
void AdAdapterBanner::showBanner() { AdBridge::jshowBanner(unitKey); }
void AdAdapterBanner::hideBanner() { AdBridge::jhideBanner(unitKey); }
