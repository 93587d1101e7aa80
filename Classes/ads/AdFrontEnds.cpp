/*
 * Serves the game's requests to preload and show ads by place, picking the ready controller of
 * highest priority from a runner built for that place. Interstitials are held to the global show
 * gap and may wait a random delay, whereas videos have neither rule. Banners run as a cycle: a
 * timer requests loads, a finished load calls show, and show swaps the banner only for a better
 * one and restarts the timer. Timers are registered on the engine scheduler with the front-end as
 * target, so the destructors remove them.
 */
#include "ads/AdFrontEnds.h"

#include "ads/AdConfigManager.h"
#include "ads/AdUtils.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace {

eng::Scheduler* scheduler() { return eng::Director::instance()->getScheduler(); }

AdAdapterRunner* findRunner(const AdRunnerMap& runners, const std::string& place) {
    auto it = runners.find(place);
    return it == runners.end() ? nullptr : it->second.get();
}

void buildRunners(AdRunnerMap& runners, const AdPlaceMap& places) {
    runners.clear();
    for (const auto& entry : places) {
        // A place whose runner cannot be created gets no entry, and lookups then treat it like an
        // unknown place.
        if (AdAdapterRunner* r = AdAdapterRunner::create(entry.second.get())) runners[entry.first] = r;
    }
}

const char* const kBannerRefreshKey = "banner_auto_refresh";

} // namespace

// --- InterstitialAdUtils -------------------------------------------------------------

InterstitialAdUtils::~InterstitialAdUtils() {
    // The callbacks capture this, so none may outlive the object. The flag avoids touching the
    // scheduler when nothing was ever scheduled.
    if (scheduled_) scheduler()->unscheduleAllForTarget(this);
}

bool InterstitialAdUtils::init(const AdPlaceMap& places) {
    // A delayed show still pending belongs to the runners being replaced.
    if (scheduled_) scheduler()->unscheduleAllForTarget(this);
    scheduled_ = false;
    // Completions of the cancelled shows are discarded without being called.
    delayed_.clear();
    buildRunners(runners_, places);
    return true;
}

AdAdapterRunner* InterstitialAdUtils::getRunnerForPlace(const std::string& place) const {
    return findRunner(runners_, place);
}

bool InterstitialAdUtils::isReady(const std::string& place) const {
    AdAdapterRunner* r = getRunnerForPlace(place);
    return r && r->hasReadyAd();
}

void InterstitialAdUtils::preload(const std::string& place) {
    AdUtils* utils = AdUtils::existing();
    // Interstitials switched off in AdUtils stop preloading; without an AdUtils object, preloading
    // goes ahead.
    if (utils && !utils->isInterstitialAdActive()) return;
    if (AdAdapterRunner* r = getRunnerForPlace(place)) r->preloadWithQueue();
}

void InterstitialAdUtils::show(const std::string& place, Completion completion) {
    AdUtils* utils = AdUtils::instance();
    utils->setAdShowing(true);
    AdAdapterRunner* runner = getRunnerForPlace(place);
    AdGlobalCondition* global = AdConfigManager::instance()->globalCondition.get();
    // Missing global rules mean no gap. A failed gap check ends like a missing ad: the completion
    // runs at once.
    if (runner && (!global || global->isInterstitialShowOk())) {
        if (AdAdapterController* c = runner->getMaxPriorityReadyAdapterController()) {
            // The condition needs no null test, because AdConfig::init fails without one.
            const float d = c->getConfig()->condition->randomAdShowDelay();
            if (d <= 0.0f) {
                c->show(std::move(completion));
            } else {
                // One pending show per controller: a second request for the same controller finds
                // this key and takes over the wait, while other controllers keep their own.
                const std::string key = "ad_delay_show_" + c->getControllerKey();
                Completion replaced;
                auto pending = delayed_.find(key);
                // Moved out before the slot is overwritten, and called only after the new wait is
                // set up, because the completion is caller code that may request another show.
                if (pending != delayed_.end()) replaced = std::move(pending->second);
                delayed_[key] = std::move(completion);
                // Captured by the callback so that the controller stays alive through the delay.
                eng::RefPtr<AdAdapterController> keep(c);
                scheduled_ = true;
                // Interval 0 and repeat count 0 with delay d: the callback runs once, after d
                // seconds.
                scheduler()->schedule(this, key, [this, keep, key](float) {
                    Completion done;
                    auto it = delayed_.find(key);
                    if (it != delayed_.end()) {
                        done = std::move(it->second);
                        // The entry is removed before showing, so a new request made during show
                        // does not find a completion that is already in use.
                        delayed_.erase(it);
                    }
                    keep->show(std::move(done));
                }, 0.0f, 0, d);
                // The replaced request ends here, without an ad, so its caller goes on.
                if (replaced) replaced();
            }
            // Ad showing stays set until a close report clears it.
            return;
        }
    }
    if (completion) completion();
    utils->setAdShowing(false);
}

// --- VideoAdUtils ---------------------------------------------------------------------

bool VideoAdUtils::init(const AdPlaceMap& places) {
    buildRunners(runners_, places);
    return true;
}

AdAdapterRunner* VideoAdUtils::getRunnerForPlace(const std::string& place) const {
    return findRunner(runners_, place);
}

bool VideoAdUtils::isReady(const std::string& place) const {
    AdAdapterRunner* r = getRunnerForPlace(place);
    return r && r->hasReadyAd();
}

void VideoAdUtils::preload(const std::string& place) {
    if (AdAdapterRunner* r = getRunnerForPlace(place)) r->preloadWithQueue();
}

void VideoAdUtils::showVideo(const std::string& place, Callback completion, Callback reward) {
    if (AdAdapterRunner* r = getRunnerForPlace(place)) {
        if (AdAdapterController* c = r->getMaxPriorityReadyAdapterController()) {
            c->showVideo(std::move(completion), std::move(reward));
            return;
        }
    }
    // Nothing to offer: the player gets the reward anyway.
    if (reward) reward();
}

// --- BannerAdUtils --------------------------------------------------------------------

BannerAdUtils::~BannerAdUtils() {
    if (scheduled_) scheduler()->unschedule(this, kBannerRefreshKey);
}

float BannerAdUtils::refreshInterval() const {
    float interval = 60.0f;
    if (AdGlobalCondition* g = AdConfigManager::instance()->globalCondition.get()) interval = g->bannerRefreshInterval;
    // A configured interval below the minimum, including zero or a negative one, is raised to the
    // minimum.
    return std::max(interval, kMinRefreshSeconds);
}

// Priority a new banner has to beat. It is -1 when no banner is current, its controller is gone or
// its adapter is no longer ready, so any candidate of priority 0 or more can then take over.
int BannerAdUtils::currentPriority() const {
    AdAdapterController* c = current_.get();
    if (!c) return -1;
    AdAdapter* a = c->getAdapter();
    return a && a->isReady() ? c->getPriority() : -1;
}

void BannerAdUtils::scheduleRefresh() {
    scheduled_ = true;
    // The interval is read when the timer is set, so a changed configuration takes effect at the
    // next rescheduling.
    scheduler()->schedule(this, kBannerRefreshKey, [this](float) { autoRefresh(); }, refreshInterval(),
                          eng::kRepeatForever, 0.0f);
}

bool BannerAdUtils::init(AdPlace* place) {
    runner_.reset();
    current_ = eng::Weak<AdAdapterController>();
    // Without a place there is no runner, and show, hide and the refresh do nothing.
    if (!place) return true;
    runner_ = AdAdapterRunner::create(place);
    if (enabled_) runner_->preloadForCurBanner(currentPriority());
    scheduleRefresh();
    return true;
}

void BannerAdUtils::autoRefresh() {
    if (enabled_ && runner_) runner_->preloadForCurBanner(currentPriority());
}

void BannerAdUtils::onLoadFinished() {
    // A load that finishes while banners are hidden stays loaded but must not appear on its own.
    if (enabled_) show();
}

void BannerAdUtils::show() {
    if (!runner_) return;
    // Holds the runner for the whole method, even if a call below leads to init replacing runner_.
    eng::RefPtr<AdAdapterRunner> runner = runner_;
    AdAdapterController* c = runner->getMaxPriorityReadyAdapterController();
    // Strictly greater, so an equal priority does not cause a swap: with a ready banner of
    // priority 3 on screen, another 3 is ignored and a 5 replaces it.
    if (c && c->getPriority() > currentPriority()) {
        // The old banner is hidden before the new one is shown, so the two do not overlap. If the
        // old controller is gone, the cast gives null and there is nothing to hide.
        if (auto* cur = dynamic_cast<AdAdapterControllerBanner*>(current_.get())) {
            if (AdAdapterBanner* b = cur->getBannerAdapter()) b->hideBanner();
        }
        if (auto* next = dynamic_cast<AdAdapterControllerBanner*>(c)) {
            if (AdAdapterBanner* b = next->getBannerAdapter()) b->showBanner();
        }
        // Set before preloading, so that currentPriority below already describes the new banner.
        current_ = eng::Weak<AdAdapterController>(c);
        if (enabled_) runner->preloadForCurBanner(currentPriority());
        // Restarting the timer gives the new banner a full interval before the next refresh.
        scheduler()->unschedule(this, kBannerRefreshKey);
        scheduleRefresh();
    }
    // Set even when nothing was ready, so that onLoadFinished can show the banner as soon as one
    // arrives.
    enabled_ = true;
}

void BannerAdUtils::hide() {
    if (!runner_) return;
    // Goes through every controller instead of current_ alone, which also covers a banner that is
    // no longer tracked.
    for (const auto& c : runner_->getControllers()) {
        if (auto* bc = dynamic_cast<AdAdapterControllerBanner*>(c.get())) {
            if (AdAdapterBanner* b = bc->getBannerAdapter()) b->hideBanner();
        }
    }
    current_ = eng::Weak<AdAdapterController>();
    // The timer keeps running, but autoRefresh and onLoadFinished do nothing until show is called
    // again.
    enabled_ = false;
}
