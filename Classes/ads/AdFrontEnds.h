#pragma once
// Placement front-ends: what the game asks for by place name. Owned by
// AdUtils. Main thread only. Their scheduled callbacks (the delayed
// interstitial, the banner refresh) target the front-end and are cancelled
// when it is destroyed.

#include "ads/AdAdapterRunner.h"
#include "ads/AdConfig.h"
#include "engine/base/Object.h"

#include <functional>
#include <string>
#include <unordered_map>

using AdRunnerMap = std::unordered_map<std::string, eng::RefPtr<AdAdapterRunner>>;
using AdPlaceMap = std::unordered_map<std::string, eng::RefPtr<AdPlace>>;

class InterstitialAdUtils : public eng::Object {
public:
    using Completion = std::function<void()>;
    ENG_CREATE_FUNC(InterstitialAdUtils)
    bool init() { return true; }
    ~InterstitialAdUtils() override;

    bool init(const AdPlaceMap& places);
    AdAdapterRunner* getRunnerForPlace(const std::string& place) const;
    bool isReady(const std::string& place) const;
    void preload(const std::string& place);
    // Shows the place's chosen unit (after its random delay), or runs the
    // completion at once when the place is unknown, the show gap has not
    // passed or no unit's condition passes. A request that replaces a
    // delayed show still pending for the same unit ends the replaced
    // request at once: its completion runs.
    void show(const std::string& place, Completion completion);

private:
    AdRunnerMap runners_;
    // Completions of the delayed shows still pending, by schedule key.
    std::unordered_map<std::string, Completion> delayed_;
    bool scheduled_ = false; // a delayed show may be pending
};

class VideoAdUtils : public eng::Object {
public:
    using Callback = std::function<void()>;
    ENG_CREATE_FUNC(VideoAdUtils)
    bool init() { return true; }

    bool init(const AdPlaceMap& places);
    AdAdapterRunner* getRunnerForPlace(const std::string& place) const;
    bool isReady(const std::string& place) const;
    void preload(const std::string& place);
    // Shows the place's chosen video: `reward` runs when the host reports the
    // reward, `completion` when it reports the video closed. With no video to
    // offer the reward runs at once (and the completion never).
    void showVideo(const std::string& place, Callback completion, Callback reward);

private:
    AdRunnerMap runners_;
};

class BannerAdUtils : public eng::Object {
public:
    // The refresh interval never goes below this.
    static constexpr float kMinRefreshSeconds = 30.0f;

    ENG_CREATE_FUNC(BannerAdUtils)
    bool init() { return true; }
    ~BannerAdUtils() override;

    bool init(AdPlace* place);
    void show();
    void hide();
    void autoRefresh();
    // A banner unit reported loaded.
    void onLoadFinished();

    float refreshInterval() const;
    AdAdapterRunner* getRunner() const { return runner_.get(); }
    AdAdapterController* getCurrent() const { return current_.get(); }
    bool isEnabled() const { return enabled_; }

private:
    void scheduleRefresh();
    int currentPriority() const;

    eng::RefPtr<AdAdapterRunner> runner_;
    eng::Weak<AdAdapterController> current_;
    bool enabled_ = true;
    bool scheduled_ = false;
};
