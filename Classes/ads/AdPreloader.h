#pragma once
// Loads the units of one place in lanes, one lane per ad type, each walked in
// the runner's priority order, and stops a lane once enough ads of at least
// the candidate's priority are loaded. Owned by its runner. Main thread only.
//
// A pass starts with start(), which launches the head of every lane; each
// outcome (loaded, failed, timed out, delayed) of a unit the pass waits for
// moves that unit's lane on. The pass ends with "AD_PRELOAD_FINISHED" when
// nothing is loading or delayed. Every list holds a controller at most once.

#include "engine/base/Object.h"

#include <string>
#include <vector>

class AdAdapterController;

class AdPreloader : public eng::Object {
public:
    using List = std::vector<eng::RefPtr<AdAdapterController>>;

    static AdPreloader* create() { return eng::createObject<AdPreloader>(); }
    bool init();

    void setPreloadNeed(int n) { preloadNeed = n; }
    void setAllControllers(const List& list);
    bool isWorkingQueueNeedRefresh();

    void start();
    void startPreloadController(AdAdapterController* c);
    void startPreloadNextController(AdAdapterController* c);
    AdAdapterController* popOneControllerFromQueue(AdAdapterController* c);
    void queueFinished();

    void onSuccess(AdAdapterController* c);
    void onFail(AdAdapterController* c);
    void onTimeout(AdAdapterController* c);
    void onDelay(AdAdapterController* c);
    void onShow(AdAdapterController* c);

    static void resetNameSequence();

    std::string name;
    bool working = false;
    int preloadNeed = 2;
    List all, heads, queue, loading, loaded, failed, delayed, timedOut;

private:
    void nextInLane(AdAdapterController* c);
    void finishTest();
};
