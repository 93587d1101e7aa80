/*
 * Decides when ads may show and how long they wait, from rules read out of JSON. Seconds in the
 * file become milliseconds where they are compared with the clock. A unit's condition is filled
 * key by key, falling back to its place's condition and then to the field defaults, while a
 * wrongly typed key generally rejects the whole condition. The global show gap is measured from
 * the close time held by the AdHelper singleton, so onAdClose has to be called for the gap to
 * start.
 */
#include "ads/AdCondition.h"

#include "ads/AdJson.h"
#include "engine/base/Clock.h"
#include "common/CGTool.h"

using adjson::Field;

// --- AdGlobalCondition ----------------------------------------------------------

AdGlobalCondition* AdGlobalCondition::create(const rapidjson::Value& value) {
    return eng::createObject<AdGlobalCondition>(value);
}

bool AdGlobalCondition::init(const rapidjson::Value& value) {
    if (!value.IsObject()) return false;
    int gap = 0;
    if (!adjson::reqInt(value, "showGap", gap)) return false;
    // Widened before multiplying: a gap of 3000000 s is 3000000000 ms, which no longer fits in 32
    // bits.
    showGap = static_cast<int64_t>(gap) * 1000;
    int bci = 0;
    // Unlike "showGap", a missing or wrongly typed "bci" does not reject the rules; the 60 s
    // default stays.
    if (adjson::optInt(value, "bci", bci) == Field::Ok) bannerRefreshInterval = static_cast<float>(bci);
    return true;
}

bool AdGlobalCondition::isInterstitialShowOk() const {
    // With a "showGap" of 30 and a close at 1000000 ms, the answer turns true at 1030000 ms, the
    // boundary included.
    return AdHelper::tsNow() - AdHelper::instance()->getLastAdCloseTime() >= showGap;
}

// --- AdConfigCondition ----------------------------------------------------------

AdConfigCondition* AdConfigCondition::create(const std::string& placeName, const rapidjson::Value& value,
                                             const AdConfigCondition* parent) {
    return eng::createObject<AdConfigCondition>(placeName, value, parent);
}

namespace {

// One integer key: present must be an integer; absent copies the parent's
// value when there is a parent, else keeps the default. False rejects.
template <class T, class Conv>
bool readKey(const rapidjson::Value& obj, const char* name, T& field, const T* parentField, Conv conv) {
    int v = 0;
    switch (adjson::optInt(obj, name, v)) {
    case Field::Ok: field = conv(v); return true;
    case Field::Bad: return false;
    case Field::Absent: if (parentField) field = *parentField; return true;
    }
    return false;
}

} // namespace

bool AdConfigCondition::init(const std::string& name, const rapidjson::Value& value, const AdConfigCondition* parent) {
    placeName = name;
    // Callers hand us objects; anything else has no members to read.
    if (!value.IsObject()) return false;
    auto asInt = [](int v) { return v; };
    auto asFloat = [](int v) { return static_cast<float>(v); };
    auto asMillis = [](int v) { return static_cast<int64_t>(v) * 1000; };
    const AdConfigCondition* p = parent;

    // Without a parent, readKey gets a null pointer and leaves the field's default in place. A
    // rejection midway leaves earlier fields set, but create's caller gets no object.
    if (!readKey(value, "level", minLevel, p ? &p->minLevel : nullptr, asInt)) return false;
    if (!readKey(value, "d", minDays, p ? &p->minDays : nullptr, asInt)) return false;
    if (!readKey(value, "sr", alphaScreenChance, p ? &p->alphaScreenChance : nullptr, asInt)) return false;

    const rapidjson::Value* delay = adjson::member(value, "delay");
    if (delay && delay->IsObject()) {
        // The two bounds inherit separately: with a place delay of min 2 and max 5, a unit's
        // {"max": 8} gives 2 to 8.
        if (!readKey(*delay, "min", delayMin, p ? &p->delayMin : nullptr, asInt)) return false;
        if (!readKey(*delay, "max", delayMax, p ? &p->delayMax : nullptr, asInt)) return false;
    } else if (p) {
        // A "delay" that is not an object counts as absent.
        delayMin = p->delayMin;
        delayMax = p->delayMax;
    }

    if (!readKey(value, "sd", alphaValue, p ? &p->alphaValue : nullptr, asFloat)) return false;
    if (!readKey(value, "msg", msgGap, p ? &p->msgGap : nullptr, asMillis)) return false;
    if (!readKey(value, "bsci", bannerShowInterval, p ? &p->bannerShowInterval : nullptr, asFloat)) return false;
    return true;
}

bool AdConfigCondition::isok() const {
    return CGTool::daysFromFirstLaunch() >= minDays;
}

bool AdConfigCondition::isAlphaScreen() const {
    // The comparison is strict, so a chance of 0 can never succeed, even on a draw of exactly 0.
    return CGTool::randFloat(0.0f, 100.0f) < static_cast<float>(alphaScreenChance);
}

float AdConfigCondition::randomAdShowDelay() const {
    // The maximum alone switches the delay off: min 3 with max 0 still means showing at once.
    if (delayMax < 1) return 0.0f;
    return CGTool::randFloat(static_cast<float>(delayMin), static_cast<float>(delayMax));
}

void AdConfigCondition::onAdShow() {
    lastShowTime = AdHelper::tsNow();
}

// --- AdHelper -------------------------------------------------------------------

namespace {
AdHelper* g_helper = nullptr;
}

AdHelper* AdHelper::instance() {
    // Built on first use. After release the next call builds a new helper whose close time is 0,
    // so a running show gap is forgotten.
    if (!g_helper) g_helper = new AdHelper();
    return g_helper;
}

void AdHelper::release() {
    delete g_helper;
    g_helper = nullptr;
}

int64_t AdHelper::tsNow() {
    return eng::Clock::nowMillis();
}

void AdHelper::onAdClose() {
    lastAdCloseTime = tsNow();
}
