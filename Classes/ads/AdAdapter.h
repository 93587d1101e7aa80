#pragma once
// The native mirror of one ad unit hosted by the Java side. It keeps the
// unit's load state, guards each load with a 10 s "request delayed" timer
// and a 45 s time-out, and fans the host's reports out to the controllers
// that use the unit (one adapter, several places). Owned by the adapter
// registry of AdUtils. Main thread only; host reports must arrive there.
//
// Lifetime: the timers are scheduled on the engine scheduler with this
// adapter as target and cancelled by the destructor.

#include "ads/AdConfig.h"
#include "engine/base/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class AdAdapter : public eng::Object {
public:
    using Callback = std::function<void()>;
    using ListenerMap = std::map<std::string, Callback>; // by controller key, ascending

    enum State {
        kStateNone = 0,
        kStateInit = 1,
        kStateLoading = 2,
        kStateRequestDelayed = 3,
        kStateLoaded = 4,
        kStateFailed = 5,
        kStateShowing = 6,
        kStateExpired = 7,
        kStateClosed = 8,
    };

    static constexpr float kRequestDelaySeconds = 10.0f;
    static constexpr float kRequestTimeoutSeconds = 45.0f;
    // A show the host has not acknowledged within this time (no shown,
    // click, reward, close or load-failure report) ends as closed without a
    // reward. Engine time, which stands still while the game is in the
    // background, so only foreground time counts.
    static constexpr float kShowAckSeconds = 10.0f;

    // Types up to 303 get an AdAdapter, 304..401 an AdAdapterBanner, other
    // types (800 and above 401) none.
    static AdAdapter* create(AdConfigData* unit);
    static AdAdapter* createForUnitTestMode(AdConfigData*) { return nullptr; }
    ~AdAdapter() override;

    virtual bool isReady();
    virtual void preload();
    virtual void show(Callback completion);
    virtual void showWithAlpha(Callback completion, float alpha);
    virtual void showVideo(Callback completion, Callback reward);
    virtual bool init(AdConfigData* unit);
    virtual void nativeAdShow();
    virtual void nativeAdClicked();
    virtual void nativeAdClosed();
    virtual void nativeAdRequestTimeout();
    virtual void sdkOnAdStartLoading();
    virtual void sdkOnAdLoaded();
    virtual void sdkOnAdLoadError(const std::string& message);
    virtual void sdkOnAdContinue();
    virtual void sdkOnAdShow();
    virtual void sdkOnAdClicked();
    virtual void sdkOnAdClosed();
    virtual void sdkOnAdVideoAdRewardGot();
    virtual void sdkChangeLoaded2Failed();

    void registOnAdStartLoad(const std::string& key, Callback cb) { startLoadListeners[key] = std::move(cb); }
    void registOnAdLoaded(const std::string& key, Callback cb) { loadedListeners[key] = std::move(cb); }
    void registOnAdLoadFailed(const std::string& key, Callback cb) { loadFailedListeners[key] = std::move(cb); }
    void registOnRequestDelayed(const std::string& key, Callback cb) { requestDelayedListeners[key] = std::move(cb); }
    void registOnRequestTimeout(const std::string& key, Callback cb) { requestTimeoutListeners[key] = std::move(cb); }
    void unregistOnAdStartLoad(const std::string& key) { startLoadListeners.erase(key); }
    void unregistOnAdLoaded(const std::string& key) { loadedListeners.erase(key); }
    void unregistOnAdLoadFailed(const std::string& key) { loadFailedListeners.erase(key); }
    void unregistOnRequestDelayed(const std::string& key) { requestDelayedListeners.erase(key); }
    void unregistOnRequestTimeout(const std::string& key) { requestTimeoutListeners.erase(key); }
    // The single show, click and close listeners (the controller that showed
    // the unit last).
    void registOnAdShow(Callback cb) { showListener = std::move(cb); }
    void registOnAdClicked(Callback cb) { clickListener = std::move(cb); }
    void registOnAdClosed(Callback cb) { closeListener = std::move(cb); }

    void scheduleRequestDelayChecker();
    void scheduleRequestTimeoutChecker();
    void unscheduleRequestDelayChecker();
    void unscheduleRequestTimeoutChecker();
    bool isRequestDelayCheckerScheduled() const;
    bool isRequestTimeoutCheckerScheduled() const;
    // Timer bodies.
    void requestDelayCheck();
    void requestTimeOutCheck();
    void showAckCheck();

    // A load has started and has no outcome yet (loading, request delayed,
    // or a preload still inside its time-out).
    bool isLoadInFlight() const;

    // State 7 and the host drops what it holds for the unit.
    void setLoadedExpired();

    const std::string& getUnitKey() const { return unitKey; }
    int getType() const { return unit ? unit->type : 9999; }

    eng::RefPtr<AdConfigData> unit;
    std::string unitKey;
    int state = kStateNone;
    int32_t loadedTime = 0; // seconds since the epoch; 0 until the first load
    int32_t failTime = 0;   // seconds since the epoch; 0 until the first failure

    ListenerMap startLoadListeners;
    ListenerMap loadedListeners;
    ListenerMap loadFailedListeners;
    ListenerMap requestDelayedListeners;
    ListenerMap requestTimeoutListeners;
    Callback showListener, clickListener, closeListener;
    // Pending callbacks of the show in progress. Each runs at most once per
    // show: a repeated close or reward report for the same show finds them
    // spent (a reward is never granted twice).
    Callback completionCallback;
    Callback rewardCallback;

protected:
    static int32_t nowSeconds();
    // Calls every listener registered now, in key order; listeners may
    // unregister themselves or others meanwhile.
    static void callListeners(const ListenerMap& listeners);
    void cancelTimers();

private:
    // Stores the callbacks of a new show and starts waiting for the host's
    // acknowledgement.
    void beginShow(Callback completion, Callback reward);
    void showAcknowledged();
    // Ends a show the host never acknowledged: the close listener, then the
    // completion; the reward is dropped.
    void endUnacknowledgedShow();

    // Whether a timer may be pending, so the destructor touches the
    // scheduler only when it has something to cancel.
    bool delayPending_ = false;
    bool timeoutPending_ = false;
    bool ackPending_ = false;
};

// A banner unit: readiness is its own load state, not the host's answer.
class AdAdapterBanner : public AdAdapter {
public:
    enum BannerLoadState { kBannerNone = 0, kBannerLoaded = 2, kBannerFailed = 3 };

    bool isReady() override;
    void preload() override;
    bool init(AdConfigData* unit) override;
    void sdkOnAdStartLoading() override;
    void sdkOnAdLoaded() override;
    void sdkOnAdLoadError(const std::string& message) override;
    void sdkOnAdShow() override;

    void showBanner();
    void hideBanner();

    int bannerLoadState = kBannerNone;
};
