/*
 * Builds the controllers of a place, sorts them by descending priority and gives the same list to
 * a preloader. Loads start either directly on the controllers whose condition passes or through
 * the preloader, and the controllers send their outcomes back to it through the onQueue methods.
 * init must run first, as it builds both the list and the preloader.
 */
#include "ads/AdAdapterRunner.h"

#include "ads/AdUtils.h"

#include <algorithm>

AdAdapterRunner* AdAdapterRunner::create(AdPlace* place) {
    return eng::createObject<AdAdapterRunner>(place);
}

bool AdAdapterRunner::init(AdPlace* place) {
    place_ = place;
    controllers_.clear();
    if (place) {
        AdUtils* utils = AdUtils::instance();
        for (const auto& config : place->configs) {
            if (!config || !config->unit) continue;
            AdAdapter* adapter = utils->getAdapterForKey(config->unit->key);
            if (!adapter) continue; // a unit type without an adapter
            AdAdapterController* c = AdAdapterController::create(adapter, config.get());
            if (!c) continue;
            c->setRunner(this);
            controllers_.emplace_back(c);
            utils->addController(c);
        }
    }
    // Stable, so equal priorities keep file order and runs are repeatable.
    std::stable_sort(controllers_.begin(), controllers_.end(),
                     [](const eng::RefPtr<AdAdapterController>& a, const eng::RefPtr<AdAdapterController>& b) {
                         // Priorities 1, 5, 5 become 5, 5, 1, with the two fives in config order.
                         return a->getPriority() > b->getPriority();
                     });
    // Comes after the sort, because the preloader is handed the list in its final order.
    initPreloader();
    return true;
}

void AdAdapterRunner::initPreloader() {
    AdPreloader* p = AdPreloader::create();
    p->setPreloadNeed(2);
    p->setAllControllers(controllers_);
    preloader_ = p;
}

bool AdAdapterRunner::hasReadyAd() {
    for (const auto& c : controllers_) {
        // Readiness is asked first, so a stale load expires here even if the condition would fail.
        if (c->isReady() && c->conditionOk()) return true;
    }
    return false;
}

AdAdapterController* AdAdapterRunner::getMaxPriorityReadyAdapterController() {
    // A loaded unit first, the first in the preloader's order.
    for (const auto& c : controllers_) {
        // Here the condition comes first, so a controller it rules out is not asked and its load
        // is not expired.
        if (c->conditionOk() && c->isReady()) return c.get();
    }
    // None is loaded: the smallest priority value, so the host still gets
    // its chance to serve something.
    for (auto it = controllers_.rbegin(); it != controllers_.rend(); ++it) {
        // With priorities 9, 5, 5, none loaded and all conditions passing, the search from the
        // back returns the last five.
        if ((*it)->conditionOk()) return it->get();
    }
    return nullptr;
}

void AdAdapterRunner::preload() {
    // A copy: a preload may reach back into the layer.
    const auto list = controllers_;
    for (const auto& c : list) {
        if (c->conditionOk()) c->preload();
    }
}

void AdAdapterRunner::preloadForCurBanner(int minimumPriority) {
    const auto list = controllers_;
    for (const auto& c : list) {
        // The limit is inclusive: a minimum of 5 loads priorities 9 and 5 but not 3.
        if (c->conditionOk() && c->getPriority() >= minimumPriority) c->preload();
    }
}

void AdAdapterRunner::preloadWithQueue() {
    // The local reference keeps the preloader alive through the call, even if preloader_ is
    // replaced meanwhile.
    if (eng::RefPtr<AdPreloader> p = preloader_) p->start();
}

void AdAdapterRunner::onQueueLoadFailed(AdAdapterController* c) {
    if (eng::RefPtr<AdPreloader> p = preloader_) p->onFail(c);
}
void AdAdapterRunner::onQueueLoadSuccess(AdAdapterController* c) {
    if (eng::RefPtr<AdPreloader> p = preloader_) p->onSuccess(c);
}
void AdAdapterRunner::onQueueRequestDelayed(AdAdapterController* c) {
    if (eng::RefPtr<AdPreloader> p = preloader_) p->onDelay(c);
}
void AdAdapterRunner::onQueueRequestTimeout(AdAdapterController* c) {
    if (eng::RefPtr<AdPreloader> p = preloader_) p->onTimeout(c);
}
void AdAdapterRunner::onQueueShow(AdAdapterController* c) {
    if (eng::RefPtr<AdPreloader> p = preloader_) p->onShow(c);
}
