#pragma once
// Show rules of the ad layer.
//  AdGlobalCondition: the rules of the whole layer ("global" of "ad.json").
//  AdConfigCondition: the rules of one place or one candidate unit ("ctrl").
//  AdHelper: the layer's millisecond clock and the time of the last close.
// Main thread only.

#include "engine/base/Object.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

class AdGlobalCondition : public eng::Object {
public:
    static AdGlobalCondition* create(const rapidjson::Value& value);
    bool init(const rapidjson::Value& value);

    // True when at least the show gap has passed since the last ad close.
    bool isInterstitialShowOk() const;

    int64_t showGap = -1;               // milliseconds ("showGap" is seconds)
    float bannerRefreshInterval = 60.0f; // seconds ("bci")
};

class AdConfigCondition : public eng::Object {
public:
    // `parent` is null for a place condition; for a unit's own condition it is
    // the place condition, from which every absent key is copied.
    static AdConfigCondition* create(const std::string& placeName, const rapidjson::Value& value,
                                     const AdConfigCondition* parent);
    bool init(const std::string& placeName, const rapidjson::Value& value, const AdConfigCondition* parent);

    // The day count of CGTool is at least the minimum days.
    bool isok() const;
    // One draw in [0, 100]: true when below the alpha-screen chance.
    bool isAlphaScreen() const;
    // Seconds to wait before an interstitial is shown; 0 when max < 1.
    float randomAdShowDelay() const;
    void onAdShow();

    std::string placeName;
    int minLevel = -1;            // "level" (kept, not used by any rule)
    int minDays = 0;              // "d"
    int alphaScreenChance = 0;    // "sr", percent
    float alphaValue = 0.0f;      // "sd"
    int delayMin = 0;             // "delay"/"min", seconds
    int delayMax = 0;             // "delay"/"max", seconds
    int64_t msgGap = 0;           // "msg", milliseconds (kept, not used)
    int64_t lastShowTime = 0;     // milliseconds, set by onAdShow
    float bannerShowInterval = -1.0f; // "bsci", seconds (kept, not used)
};

class AdHelper {
public:
    static AdHelper* instance();
    static void release();

    // Milliseconds since the Unix epoch from eng::Clock.
    static int64_t tsNow();
    // Starts the global show gap.
    void onAdClose();
    int64_t getLastAdCloseTime() const { return lastAdCloseTime; }

    // In memory only: 0 in every new process, so the first interstitial of a
    // run is never held back.
    int64_t lastAdCloseTime = 0;
};
