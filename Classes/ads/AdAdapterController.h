#pragma once
// Binds one unit (adapter) to one place (AdConfig): loads the unit on behalf
// of the place, shows it with the place's rules and forwards load and show
// outcomes to the runner of the place. Several controllers may share one
// adapter. Held by its runner and by the controller registry of AdUtils.
// Main thread only.
//
// Lifetime: the callbacks a controller registers with its adapter hold only a
// weak handle to it, and the destructor removes them; the adapter is held
// weakly too, so either may go first.

#include "ads/AdAdapter.h"
#include "ads/AdConfig.h"
#include "engine/base/Object.h"

#include <string>

class AdAdapterRunner;

class AdAdapterController : public eng::Object {
public:
    using Callback = AdAdapter::Callback;

    // Loaded units older than this are cancelled and count as not ready.
    static constexpr int kExpirySeconds = 3600;
    // Units of the types 103, 303 and 401 wait this long after a failure.
    static constexpr int kFailCoolingSeconds = 120;

    // By the config's unit type: up to 303 a controller, 304..401 a banner
    // controller, others none.
    static AdAdapterController* create(AdAdapter* adapter, AdConfig* config);
    ~AdAdapterController() override;

    virtual void preload();
    virtual bool isReady();
    virtual void show(Callback completion);
    virtual void showVideo(Callback completion, Callback reward);
    virtual bool init(AdAdapter* adapter, AdConfig* config);
    virtual void onAdStartLoad();
    virtual void onAdRequestDelayed();
    virtual void onAdRequestTimeout();
    virtual void onAdLoaded();
    virtual void onAdLoadFailed();
    virtual void onAdShow();
    virtual void onAdClosed();
    virtual void onAdClicked();

    // Readiness; when ready the adapter's state becomes 4 (loaded).
    bool refreshAdapterState();
    // 4 when ready, otherwise the adapter's own state.
    int getAdapterState();
    bool isAdapaterCanLoadNow();
    bool isFailCoolingFinished();
    // Expires the unit when it holds a load an hour old or older. A unit
    // that never loaded, has a load in flight, or has spent or lost its load
    // (showing, closed, failed, expired) holds nothing to expire.
    bool checkAdapterExpired();

    void registPreloadCallbacks();
    void unregistPreloadCallbacks();
    void registShowCallbacks();

    AdConfig* getConfig() const { return config_.get(); }
    AdAdapter* getAdapter() const { return adapter_.get(); }
    const std::string& getControllerKey() const { return key_; }
    int getPriority() const { return config_ ? config_->priority : -1; }
    int getType() const { return config_ ? config_->type() : 9999; }
    bool conditionOk() const { return config_ && config_->condition && config_->condition->isok(); }

    // The process-wide sequence behind controller keys (tests reset it).
    static void resetKeySequence();

    // The runner of the place this controller serves, told about load and
    // show outcomes; set by the runner that builds it.
    void setRunner(AdAdapterRunner* runner);

protected:
    AdAdapterRunner* placeRunner() const { return runner_.get(); }
    // Wraps a member call so it does nothing once this controller is gone.
    Callback guarded(void (AdAdapterController::*fn)());
    bool expireStaleLoad(bool hostReady);

    eng::RefPtr<AdConfig> config_;
    eng::Weak<AdAdapter> adapter_;
    eng::Weak<AdAdapterRunner> runner_;
    std::string key_;
};

class AdAdapterControllerBanner : public AdAdapterController {
public:
    void preload() override;
    // Banners are put on screen by the banner front-end; nothing to do here.
    void show() {}
    using AdAdapterController::show;

    void onAdStartLoad() override {}
    void onAdRequestDelayed() override {}
    void onAdRequestTimeout() override {}
    void onAdLoaded() override;
    void onAdLoadFailed() override {}
    void onAdShow() override {}
    void onAdClosed() override {}
    void onAdClicked() override {}

    AdAdapterBanner* getBannerAdapter() const;
};
