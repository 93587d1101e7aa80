#pragma once
// The model built from "ad.json": platforms to initialise, ad units, places
// and the candidate units of each place. Reference-counted; create() returns
// an autoreleased object or null when the entry is invalid. Main thread only.

#include "ads/AdCondition.h"
#include "engine/base/Object.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

// One ad network platform ("app_ids" element).
class AdPlatformConfigData : public eng::Object {
public:
    static AdPlatformConfigData* create(const rapidjson::Value& value);
    bool init(const rapidjson::Value& value);

    int32_t platform = 9999; // "p"
    std::string appId;       // "aid"
};

// One ad unit ("sdk_ids" element). The hundreds of the type give the format
// (1 interstitial, 2 unannounced, 3 rewarded video, 4 banner, 8 recommended),
// the units the network slot.
class AdConfigData : public eng::Object {
public:
    using AD_TYPES = int32_t;

    static AdConfigData* create(const rapidjson::Value& value);
    bool init(const rapidjson::Value& value);

    static std::string getAdTypeDesc(AD_TYPES type);
    bool isRecommendedAd() const { return type == 800; }
    // "[t:<label>][k:<key>][id:<unit id>]"
    std::string toString() const;

    std::string key;        // "k": the only name host and native code use
    AD_TYPES type = 9999;   // "t"
    std::string unitId;     // "id": the network's placement id
};

// One candidate unit at one place.
class AdConfig : public eng::Object {
public:
    static AdConfig* create(const std::string& placeName, const rapidjson::Value& value,
                            AdConfigCondition* placeCondition);
    bool init(const std::string& placeName, const rapidjson::Value& value, AdConfigCondition* placeCondition);

    int type() const { return unit ? unit->type : 9999; }
    bool isBannerAd() const { return type() == 400 || type() == 401; }
    bool isVideoAd() const { return type() >= 300 && type() <= 303; }
    bool isAdmobVideoAd() const { return type() == 300; }
    bool isAdmobBanner() const { return type() == 400; }
    bool isContinueRequestAd() const { return type() == 102 || type() == 800; }
    bool isFacebookAd() const { return type() == 103 || type() == 303 || type() == 401; }
    bool isSupportAlphaScreen() const { return type() == 100 || type() == 103; }
    bool isValidAd() const { return type() <= 800; }

    // "[pid:<place>]<unit>[p:<priority>]"; controller keys are built from it.
    std::string toString() const;
    void onAdShow();

    std::string placeName;
    // Kept alive here as well as in the manager's unit map, so a config never
    // points at a destroyed unit whatever the release order.
    eng::RefPtr<AdConfigData> unit;
    int32_t priority = -1;
    // The unit's own condition, or the place condition itself (shared) when
    // the entry has no "ctrl".
    eng::RefPtr<AdConfigCondition> condition;
};

// One place at which the game shows ads.
class AdPlace : public eng::Object {
public:
    static AdPlace* create(const std::string& name, const rapidjson::Value& value);
    bool init(const std::string& name, const rapidjson::Value& value);

    std::string name;
    eng::RefPtr<AdConfigCondition> condition;
    std::vector<eng::RefPtr<AdConfig>> configs; // valid entries, file order
};
