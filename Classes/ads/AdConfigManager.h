#pragma once
// Owner of the parsed "ad.json": the global rules, the platforms to
// initialise, the units and the places. Filled once at start-up by
// AdUtils::init; the maps are read directly by the front-ends.
// A plain singleton (not reference-counted). Main thread only.
//
// Validation is deliberately partial: each parse step stops at its first bad
// entry and keeps what came before it, and later steps are not run (see
// parseData). Nothing is logged or reported to the player: a bad file simply
// yields fewer places and units.

#include "ads/AdConfig.h"

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

class AdConfigManager {
public:
    static AdConfigManager* instance();
    static void release();

    // Reads "ad.json" through the resource search paths and parses it.
    void readLocalData();
    // Parses JSON text (iterative parser: deep nesting cannot exhaust the
    // stack). Empty text, or text that is not JSON, changes nothing.
    bool parseText(const std::string& text);

    // Runs the steps below in order, stopping at the first that fails.
    bool parseData(const rapidjson::Value& root);
    bool parseGlobalData(const rapidjson::Value& ad);
    bool parseIds(const rapidjson::Value& ad);
    bool parseInterstitials(const rapidjson::Value& ad);
    bool parseVideos(const rapidjson::Value& ad);
    bool parseBanner(const rapidjson::Value& ad);

    AdConfigData* getConfigData(const std::string& unitKey) const;

    eng::RefPtr<AdGlobalCondition> globalCondition;
    // Keyed by the element's index in "app_ids", in decimal ("0", "1", ...).
    std::unordered_map<std::string, eng::RefPtr<AdPlatformConfigData>> platforms;
    // Keyed by the unit key "k".
    std::unordered_map<std::string, eng::RefPtr<AdConfigData>> units;
    std::unordered_map<std::string, eng::RefPtr<AdPlace>> videoPlaces;
    std::unordered_map<std::string, eng::RefPtr<AdPlace>> interstitialPlaces;
    eng::RefPtr<AdPlace> bannerPlace; // always named "banner"

    // Upper bound on the size of "ad.json" that is read at all.
    static constexpr size_t kMaxFileBytes = 4u << 20;

private:
    bool parsePlaces(const rapidjson::Value& ad, const char* member,
                     std::unordered_map<std::string, eng::RefPtr<AdPlace>>& out);
};
