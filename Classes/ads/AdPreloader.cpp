/*
 * Runs a preload pass as lanes that share one queue and one set of result lists. start() refills
 * the queue from `all` and hands each head to startPreloadController, which asks a unit to load
 * and returns, or passes straight on to the next unit of that type. Outcome reports later resume
 * the lane through nextInLane, and a report about a unit in neither `loading` nor `delayed` is
 * dropped. setAllControllers must come before start(), which takes its units and heads from it.
 */
#include "ads/AdPreloader.h"

#include "ads/AdAdapterController.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

int g_nameSequence = 0;

bool contains(const AdPreloader::List& l, const AdAdapterController* c) {
    return std::any_of(l.begin(), l.end(), [c](const eng::RefPtr<AdAdapterController>& x) { return x.get() == c; });
}

void addOnce(AdPreloader::List& l, AdAdapterController* c) {
    if (!contains(l, c)) l.emplace_back(c);
}

void removeFrom(AdPreloader::List& l, const AdAdapterController* c) {
    l.erase(std::remove_if(l.begin(), l.end(), [c](const eng::RefPtr<AdAdapterController>& x) { return x.get() == c; }),
            l.end());
}

} // namespace

void AdPreloader::resetNameSequence() { g_nameSequence = 0; }

bool AdPreloader::init() {
    // Restarting well below the int limit keeps the increment from overflowing; the longest name,
    // "preloader_1073741823", is 20 characters and fits the buffer.
    if (g_nameSequence > 1073741823) g_nameSequence = 0;
    char buf[32];
    snprintf(buf, sizeof buf, "preloader_%d", g_nameSequence++);
    name = buf;
    working = false;
    preloadNeed = 2;
    return true;
}

void AdPreloader::setAllControllers(const List& list) {
    all = list;
    heads.clear();
    std::map<int, bool> seen;
    for (const auto& c : all) {
        // The insert succeeds only for the first controller of a type, so types 1, 2, 1 give two
        // heads: the first and second entries.
        if (seen.emplace(c->getType(), true).second) heads.push_back(c);
    }
    std::stable_sort(heads.begin(), heads.end(),
                     [](const eng::RefPtr<AdAdapterController>& a, const eng::RefPtr<AdAdapterController>& b) {
                         return a->getPriority() > b->getPriority();
                     });
}

bool AdPreloader::isWorkingQueueNeedRefresh() {
    if (!working) return true;
    // Every controller is asked (no early exit): the query itself marks stale
    // units expired, and the pass after it must see them so.
    bool refresh = false;
    const List snapshot = all;
    for (const auto& c : snapshot) {
        const int s = c->getAdapterState();
        if (s == 3 || s == 4 || s == 6 || s == 7 || s == 8) refresh = true;
    }
    return refresh;
}

void AdPreloader::start() {
    // A running pass is left alone unless one of its units needs a refresh; otherwise its lists
    // are dropped and it starts over.
    if (working && !isWorkingQueueNeedRefresh()) return;
    eng::RefPtr<AdPreloader> keep(this); // a lane may finish the pass meanwhile
    working = true;
    loading.clear();
    loaded.clear();
    failed.clear();
    delayed.clear();
    timedOut.clear();
    queue = all;
    const List startHeads = heads;
    for (const auto& head : startHeads) {
        // The head leaves the queue before its lane starts, or the lane could pop it a second
        // time.
        removeFrom(queue, head.get());
        startPreloadController(head.get());
    }
}

void AdPreloader::startPreloadController(AdAdapterController* c) {
    if (!c) return;
    eng::RefPtr<AdAdapterController> keep(c);
    int count = 0;
    bool admobVideoLoaded = false;
    for (const auto& l : loaded) {
        // Only loaded ads at least as good as the candidate count. With preloadNeed 2 and loaded
        // priorities 10 and 8, a candidate of 8 stops its lane, while one of 9 counts just one and
        // goes on.
        if (l->getPriority() >= c->getPriority()) ++count;
        if (l->getConfig() && l->getConfig()->isAdmobVideoAd()) admobVideoLoaded = true;
    }
    if (count >= preloadNeed) {
        finishTest();
        return;
    }
    const bool skip = admobVideoLoaded && c->getConfig() && c->getConfig()->isAdmobVideoAd();
    if (!skip) {
        if (c->getAdapterState() == 2) {
            // No new load is requested here: the unit joins `loading` so its outcome is accepted,
            // and the lane moves on without waiting for it.
            c->registPreloadCallbacks();
            addOnce(loading, c);
        } else if (c->getAdapterState() == 4) {
            addOnce(loaded, c);
        } else if (c->conditionOk() && c->isAdapaterCanLoadNow()) {
            // Listed before preload() because an outcome reported from inside that call would
            // otherwise be ignored.
            addOnce(loading, c);
            c->preload();
            return; // the lane goes on when c's outcome arrives
        }
    }
    if (queue.empty()) {
        finishTest();
        return;
    }
    if (AdAdapterController* next = popOneControllerFromQueue(c)) startPreloadController(next);
}

void AdPreloader::startPreloadNextController(AdAdapterController* c) {
    nextInLane(c);
}

AdAdapterController* AdPreloader::popOneControllerFromQueue(AdAdapterController* c) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if ((*it)->getType() == c->getType()) {
            AdAdapterController* found = it->get();
            // The controller stays alive through `all` after leaving the queue.
            queue.erase(it);
            return found;
        }
    }
    return nullptr;
}

void AdPreloader::finishTest() {
    if (loading.empty() && delayed.empty()) queueFinished();
}

void AdPreloader::nextInLane(AdAdapterController* c) {
    if (queue.empty()) {
        finishTest();
        return;
    }
    if (AdAdapterController* next = popOneControllerFromQueue(c)) startPreloadController(next);
}

void AdPreloader::queueFinished() {
    // Cleared before the event goes out, so a listener that calls start() gets a new pass.
    working = false;
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("AD_PRELOAD_FINISHED");
}

void AdPreloader::onSuccess(AdAdapterController* c) {
    if (!working || !(contains(loading, c) || contains(delayed, c))) return;
    eng::RefPtr<AdPreloader> keep(this);
    // Added before the lane moves on, so that the next candidate's count includes this ad.
    addOnce(loaded, c);
    removeFrom(loading, c);
    removeFrom(delayed, c);
    nextInLane(c);
}

void AdPreloader::onFail(AdAdapterController* c) {
    if (!working || !(contains(loading, c) || contains(delayed, c))) return;
    eng::RefPtr<AdPreloader> keep(this);
    addOnce(failed, c);
    removeFrom(loading, c);
    removeFrom(delayed, c);
    nextInLane(c);
}

void AdPreloader::onTimeout(AdAdapterController* c) {
    if (!working || !(contains(loading, c) || contains(delayed, c))) return;
    eng::RefPtr<AdPreloader> keep(this);
    addOnce(timedOut, c);
    addOnce(failed, c);
    removeFrom(loading, c);
    removeFrom(delayed, c);
    nextInLane(c);
}

void AdPreloader::onDelay(AdAdapterController* c) {
    if (!working || !contains(loading, c)) return;
    eng::RefPtr<AdPreloader> keep(this);
    addOnce(delayed, c);
    removeFrom(loading, c);
    // An AdMob video holds its lane until its real outcome arrives; for other units the lane goes
    // on now, while the delayed unit still keeps the pass open.
    if (c->getConfig() && c->getConfig()->isAdmobVideoAd()) return;
    nextInLane(c);
}

void AdPreloader::onShow(AdAdapterController* c) {
    if (!working) return;
    // A shown ad no longer counts towards preloadNeed.
    removeFrom(loaded, c);
}
