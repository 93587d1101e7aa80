/*
 * Builds the ad model from JSON values, each object checking its own entry and failing creation
 * when a required key is missing or mistyped. A place creates its condition first and then its
 * candidates, which resolve their unit through AdConfigManager and either share the place's
 * condition or derive their own from it. Units must therefore be loaded before any place is
 * created. A bad candidate is dropped, whereas a bad place condition fails the place.
 */
#include "ads/AdConfig.h"

#include "ads/AdConfigManager.h"
#include "ads/AdJson.h"

#include <cstdio>

// --- AdPlatformConfigData -------------------------------------------------------

AdPlatformConfigData* AdPlatformConfigData::create(const rapidjson::Value& value) {
    return eng::createObject<AdPlatformConfigData>(value);
}

bool AdPlatformConfigData::init(const rapidjson::Value& value) {
    if (!value.IsObject()) return false;
    int p = 0;
    std::string aid;
    // Values are read into locals first, so a half-valid entry never changes the fields.
    if (!adjson::reqString(value, "aid", aid) || !adjson::reqInt(value, "p", p)) return false;
    platform = p;
    appId = aid;
    return true;
}

// --- AdConfigData ---------------------------------------------------------------

AdConfigData* AdConfigData::create(const rapidjson::Value& value) {
    return eng::createObject<AdConfigData>(value);
}

bool AdConfigData::init(const rapidjson::Value& value) {
    if (!value.IsObject()) return false;
    std::string k, id;
    int t = 0;
    if (!adjson::reqString(value, "k", k) || !adjson::reqInt(value, "t", t) || !adjson::reqString(value, "id", id))
        return false;
    key = k;
    type = t;
    unitId = id;
    return true;
}

std::string AdConfigData::getAdTypeDesc(AD_TYPES t) {
    static const char* const kSlots[] = {"admob", "vu", "facebook", "iron_source"};
    // The last two digits index the slot table, and the range checks keep that index within its
    // four entries: 301 - 300 = 1 gives "video_vu". Banners use just the first two slots.
    if (t >= 100 && t <= 103) return std::string("interstitial_") + kSlots[t - 100];
    if (t == 200) return "vu_admob";
    if (t >= 300 && t <= 303) return std::string("video_") + kSlots[t - 300];
    if (t == 400 || t == 401) return std::string("banner_") + kSlots[t - 400];
    if (t == 800) return "recommended_ad";
    // Large enough for any 32-bit type: 10 characters of prefix, up to 11 for the number and the
    // terminator make 22.
    char buf[32];
    snprintf(buf, sizeof buf, "unkown_ad_%d", t);
    return buf;
}

std::string AdConfigData::toString() const {
    return "[t:" + getAdTypeDesc(type) + "][k:" + key + "][id:" + unitId + "]";
}

// --- AdConfig -------------------------------------------------------------------

AdConfig* AdConfig::create(const std::string& placeName, const rapidjson::Value& value,
                           AdConfigCondition* placeCondition) {
    return eng::createObject<AdConfig>(placeName, value, placeCondition);
}

bool AdConfig::init(const std::string& place, const rapidjson::Value& value, AdConfigCondition* placeCondition) {
    placeName = place;
    if (!value.IsObject()) return false;
    int p = 0;
    if (!adjson::reqInt(value, "p", p)) return false;
    priority = p;

    std::string ik;
    if (!adjson::reqString(value, "ik", ik)) return false;
    // A key that was never loaded, or was left out while loading units, makes this candidate
    // invalid.
    AdConfigData* data = AdConfigManager::instance()->getConfigData(ik);
    if (!data) return false;
    unit = data;

    const rapidjson::Value* ctrl = adjson::member(value, "ctrl");
    if (!ctrl) {
        // Shared, not copied: candidates without "ctrl" write their last show time into the same
        // object. A null place condition makes the entry invalid, so a successfully built config
        // always has a condition.
        condition = placeCondition;
        return condition.get() != nullptr;
    }
    // A present "ctrl" must be an object, like every condition of the file.
    if (!ctrl->IsObject()) return false;
    AdConfigCondition* own = AdConfigCondition::create(place, *ctrl, placeCondition);
    if (!own) return false;
    condition = own;
    return true;
}

std::string AdConfig::toString() const {
    char buf[32];
    snprintf(buf, sizeof buf, "[p:%d]", priority);
    // For place "menu", type 100, key "a", id "x" and priority 5 the result is
    // "[pid:menu][t:interstitial_admob][k:a][id:x][p:5]". Controller keys depend on this text, so
    // changing the format changes them too.
    return "[pid:" + placeName + "]" + (unit ? unit->toString() : std::string()) + buf;
}

void AdConfig::onAdShow() {
    if (condition) condition->onAdShow();
}

// --- AdPlace --------------------------------------------------------------------

AdPlace* AdPlace::create(const std::string& name, const rapidjson::Value& value) {
    return eng::createObject<AdPlace>(name, value);
}

bool AdPlace::init(const std::string& placeName, const rapidjson::Value& value) {
    name = placeName;
    const rapidjson::Value* ctrl = adjson::member(value, "ctrl");
    const rapidjson::Value* list = adjson::member(value, "configs");
    if (!ctrl || !list || !ctrl->IsObject() || !list->IsArray()) return false;

    // A place has no parent, so its absent keys take the field defaults.
    AdConfigCondition* cond = AdConfigCondition::create(name, *ctrl, nullptr);
    if (!cond) return false;
    condition = cond;

    configs.clear();
    for (const auto& entry : list->GetArray()) {
        // Invalid candidates are skipped without failing the place, which may end up valid with an
        // empty list.
        if (AdConfig* c = AdConfig::create(name, entry, cond)) configs.emplace_back(c);
    }
    return true;
}
