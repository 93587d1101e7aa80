#pragma once
// The ad layer's singleton and the game's way in. It owns the three
// placement front-ends, builds the layer from "ad.json" at start-up and keeps
// the registries through which host callbacks find adapters.
//
// Game code calls, by place name:
//   AdUtils::instance()->getInterstitialAdUtils()->show("Inter", done);
//   AdUtils::instance()->getVideoAdUtils()->showVideo("Video", done, reward);
// Main thread only.

#include "ads/AdAdapter.h"
#include "ads/AdAdapterController.h"
#include "ads/AdFrontEnds.h"
#include "engine/base/Object.h"
#include "promo/VuInterUtils.h"

#include <string>
#include <unordered_map>

class AdUtils : public eng::Object {
public:
    static AdUtils* instance();
    // The singleton if it exists, else null (host callbacks use this so a late
    // report never builds a new layer).
    static AdUtils* existing();
    static void release();

    // Builds the layer: reads the configuration, initialises platforms and
    // adapters (announcing every unit to the host) and the three front-ends.
    void init();
    void initAllPlatforms();
    void initAllAdapters();

    void addController(AdAdapterController* controller);
    AdAdapter* getAdapterForKey(const std::string& unitKey) const;
    AdAdapterController* getControllerForKey(const std::string& controllerKey) const;

    void setAdShowing(bool v) { adShowing_ = v; }
    bool getAdShowing() const { return adShowing_; }
    void setRecommendedAdActive(bool v) { recommendedAdActive_ = v; }
    bool isRecommendedAdActive() const { return recommendedAdActive_; }
    void setInterstitialAdActive(bool v) { interstitialAdActive_ = v; }
    bool isInterstitialAdActive() const { return interstitialAdActive_; }

    InterstitialAdUtils* getInterstitialAdUtils() const { return inter_.get(); }
    VideoAdUtils* getVideoAdUtils() const { return video_.get(); }
    BannerAdUtils* getBannerAdUtils() const { return banner_.get(); }
    // The house-ad preloader, owned here and driven by the house-ad module.
    VuInterUtils* getVuInterUtils() const { return houseAds_.get(); }

    const std::unordered_map<std::string, eng::RefPtr<AdAdapter>>& adapters() const { return adapters_; }
    const std::unordered_map<std::string, eng::RefPtr<AdAdapterController>>& controllers() const { return controllers_; }

private:
    AdUtils();
    ~AdUtils() override;

    eng::RefPtr<InterstitialAdUtils> inter_;
    eng::RefPtr<VideoAdUtils> video_;
    eng::RefPtr<BannerAdUtils> banner_;
    eng::RefPtr<VuInterUtils> houseAds_;
    std::unordered_map<std::string, eng::RefPtr<AdAdapter>> adapters_;
    std::unordered_map<std::string, eng::RefPtr<AdAdapterController>> controllers_;
    bool adShowing_ = false;
    bool recommendedAdActive_ = false;
    bool interstitialAdActive_ = true;
};

// Process-wide flags about ads shown on return to the game. Only
// setSpecialAdShowing(false) is used today (every controller's close).
class AdGameResume {
public:
    static void setPauseState(bool paused);
    static bool getPauseState();
    static void setSpecialAdShowing(bool showing);
    // No special ad showing and the game has been resumed.
    static bool showAdOnResume();
    static void onResume();
    static void resumeBySDK();
    // Back to the start values (tests).
    static void reset();
};
