#pragma once
// One runner per place: the place's controllers in descending priority, the
// choice of the controller to show, and the place's preloader. Owned by its
// front-end. Main thread only.

#include "ads/AdAdapterController.h"
#include "ads/AdConfig.h"
#include "ads/AdPreloader.h"
#include "engine/base/Object.h"

#include <vector>

class AdAdapterRunner : public eng::Object {
public:
    static AdAdapterRunner* create(AdPlace* place);
    // Builds a controller for every config whose unit has an adapter and
    // registers it with AdUtils.
    bool init(AdPlace* place);

    void initPreloader();
    // Some controller is ready (with the expiry side effect) and its condition passes.
    bool hasReadyAd();
    // Among the controllers whose condition passes: the first in order whose
    // unit is loaded; when none is, the one with the smallest priority value.
    AdAdapterController* getMaxPriorityReadyAdapterController();
    void preload();
    void preloadForCurBanner(int minimumPriority);
    void preloadWithQueue();

    void onQueueLoadFailed(AdAdapterController* c);
    void onQueueLoadSuccess(AdAdapterController* c);
    void onQueueRequestDelayed(AdAdapterController* c);
    void onQueueRequestTimeout(AdAdapterController* c);
    void onQueueShow(AdAdapterController* c);

    AdPlace* getPlace() const { return place_.get(); }
    const std::vector<eng::RefPtr<AdAdapterController>>& getControllers() const { return controllers_; }
    AdPreloader* getPreloader() const { return preloader_.get(); }

private:
    eng::RefPtr<AdPlace> place_;
    std::vector<eng::RefPtr<AdAdapterController>> controllers_;
    eng::RefPtr<AdPreloader> preloader_;
};
