/*
 * Loads the ad configuration and keeps the resulting objects alive for the rest of the ad layer.
 * Text passes through the JSON parser into a fixed chain of steps: global rules, then platforms
 * and units, then interstitial, video and banner places. The order matters because place
 * candidates look up their units in the map filled earlier. Each step replaces its own part of the
 * state, so a failure leaves a mix of what was already read and what was there before.
 */
#include "ads/AdConfigManager.h"

#include "ads/AdJson.h"
#include "ads/AdUtils.h"
#include "engine/base/Files.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"


namespace {
AdConfigManager* g_manager = nullptr;
}

AdConfigManager* AdConfigManager::instance() {
    if (!g_manager) g_manager = new AdConfigManager();
    return g_manager;
}

// Drops the manager's references to every unit and place; objects still referenced elsewhere live
// on. Pointers to the manager itself become invalid.
void AdConfigManager::release() {
    delete g_manager;
    g_manager = nullptr;
}

void AdConfigManager::readLocalData() {
    bool ok = false;
    // A failed read leaves the current configuration untouched.
    std::string text = eng::Files::instance().readText("ad.json", &ok, kMaxFileBytes);
    if (!ok) return;
    parseText(text);
}

bool AdConfigManager::parseText(const std::string& text) {
    if (text.empty()) return false;
    rapidjson::Document doc;
    if (!eng::parseJson(doc, text)) return false;
    return parseData(doc);
}

bool AdConfigManager::parseData(const rapidjson::Value& root) {
    const rapidjson::Value* ad = adjson::member(root, "ad");
    if (!ad || !ad->IsObject()) return false;
    // The && chain stops at the first failure: a bad interstitial place means that videos and
    // banners are not read at all.
    return parseGlobalData(*ad) && parseIds(*ad) && parseInterstitials(*ad) && parseVideos(*ad) &&
           parseBanner(*ad);
}

bool AdConfigManager::parseGlobalData(const rapidjson::Value& ad) {
    const rapidjson::Value* global = adjson::member(ad, "global");
    if (!global) return false;
    // Cleared before parsing, so bad rules leave no condition rather than an old one. The
    // front-ends then apply no show gap and a 60 s base for banner refresh.
    globalCondition.reset();
    AdGlobalCondition* cond = AdGlobalCondition::create(*global);
    if (!cond) return false;
    globalCondition = cond;
    return true;
}

bool AdConfigManager::parseIds(const rapidjson::Value& ad) {
    const rapidjson::Value* ids = adjson::member(ad, "ids");
    if (!ids || !ids->IsObject()) return false;
    const rapidjson::Value* appIds = adjson::member(*ids, "app_ids");
    const rapidjson::Value* sdkIds = adjson::member(*ids, "sdk_ids");
    if (!appIds || !appIds->IsArray() || !sdkIds || !sdkIds->IsArray()) return false;

    platforms.clear();
    rapidjson::SizeType i = 0;
    for (const auto& entry : appIds->GetArray()) {
        AdPlatformConfigData* p = AdPlatformConfigData::create(entry);
        if (!p) return false;
        // Numbering follows the array: the first two entries get "0" and "1". There are no gaps,
        // since a bad entry ends the step.
        platforms[std::to_string(i++)] = p;
    }

    units.clear();
    const bool recommendedActive = AdUtils::instance()->isRecommendedAdActive();
    for (const auto& entry : sdkIds->GetArray()) {
        AdConfigData* u = AdConfigData::create(entry);
        if (!u) return false;
        // Leaving the unit out also removes it from every place, because a candidate whose key is
        // not found is rejected.
        if (u->isRecommendedAd() && !recommendedActive) continue;
        if (u->key.empty()) {
            // Host and native code know a unit by its key alone: one without
            // a key could never be reported on.
            eng::logError("ad.json: a unit with an empty \"k\" (id \"%s\") is left out", u->unitId.c_str());
            continue;
        }
        // Failing here also prevents the places from being read. Units skipped above never reach
        // this test, so several empty keys do not count as repeats.
        if (units.count(u->key)) return false; // a repeated "k": the earlier unit stays
        units.emplace(u->key, u);
    }
    return true;
}

bool AdConfigManager::parsePlaces(const rapidjson::Value& ad, const char* name,
                                  std::unordered_map<std::string, eng::RefPtr<AdPlace>>& out) {
    const rapidjson::Value* places = adjson::member(ad, name);
    if (!places || !places->IsObject()) return false;
    // Cleared only once the section is known to be an object: a missing section keeps the old
    // places, while a bad entry keeps the new ones read before it.
    out.clear();
    for (const auto& m : places->GetObject()) {
        std::string placeName(m.name.GetString(), m.name.GetStringLength());
        if (out.count(placeName)) continue; // the first of repeated names counts
        AdPlace* place = AdPlace::create(placeName, m.value);
        if (!place) return false;
        out[placeName] = place;
    }
    return true;
}

bool AdConfigManager::parseInterstitials(const rapidjson::Value& ad) {
    return parsePlaces(ad, "interstitials", interstitialPlaces);
}

bool AdConfigManager::parseVideos(const rapidjson::Value& ad) {
    return parsePlaces(ad, "videos", videoPlaces);
}

bool AdConfigManager::parseBanner(const rapidjson::Value& ad) {
    const rapidjson::Value* banners = adjson::member(ad, "banners");
    if (!banners || !banners->IsObject()) return false;
    bannerPlace.reset();
    // "banners" is itself one place, with "ctrl" and "configs" directly inside, not a map of named
    // places.
    AdPlace* place = AdPlace::create("banner", *banners);
    if (!place) return false;
    bannerPlace = place;
    return true;
}

// The pointer is borrowed from the map; a caller that keeps it must take its own reference, as
// AdConfig does.
AdConfigData* AdConfigManager::getConfigData(const std::string& unitKey) const {
    auto it = units.find(unitKey);
    return it == units.end() ? nullptr : it->second.get();
}
