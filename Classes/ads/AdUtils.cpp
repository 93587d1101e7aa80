/*
 * Builds the ad layer in dependency order: configuration, platforms, one adapter per configured
 * unit, then the front-ends, which receive the configured places. Host reports are matched to
 * objects through two maps, one filled by initAllAdapters and the other through addController. The
 * resume flags are process-wide and do not depend on the singleton's lifetime.
 */
#include "ads/AdUtils.h"

#include "ads/AdBridge.h"
#include "ads/AdConfigManager.h"

namespace {

AdUtils* g_utils = nullptr;

struct ResumeFlags {
    bool paused = false;
    bool specialAdShowing = false;
    bool resumed = false;
};
ResumeFlags g_resume;

} // namespace

AdUtils::AdUtils() {
    inter_ = InterstitialAdUtils::create();
    video_ = VideoAdUtils::create();
    banner_ = BannerAdUtils::create();
    houseAds_ = VuInterUtils::create();
}

AdUtils::~AdUtils() {
    // Front-ends first: they hold the runners and controllers that point at
    // the adapters.
    houseAds_.reset();
    banner_.reset();
    video_.reset();
    inter_.reset();
    controllers_.clear();
    adapters_.clear();
}

AdUtils* AdUtils::instance() {
    if (!g_utils) g_utils = new AdUtils();
    return g_utils;
}

AdUtils* AdUtils::existing() { return g_utils; }

void AdUtils::release() {
    AdUtils* u = g_utils;
    // Cleared first, so existing() already answers null while the destructor runs.
    g_utils = nullptr;
    // Object::release drops the singleton's own reference (the static
    // release of this class hides it).
    if (u) static_cast<eng::Object*>(u)->release();
}

void AdUtils::init() {
    // A repeated init() starts from empty registries, so units gone from the configuration do not
    // linger.
    controllers_.clear();
    adapters_.clear();
    AdConfigManager::instance()->readLocalData();
    initAllPlatforms();
    initAllAdapters();
    AdConfigManager* cfg = AdConfigManager::instance();
    inter_->init(cfg->interstitialPlaces);
    video_->init(cfg->videoPlaces);
    banner_->init(cfg->bannerPlace.get());
}

void AdUtils::initAllPlatforms() {
    for (const auto& entry : AdConfigManager::instance()->platforms) {
        AdBridge::jinitPlatform(entry.second->appId, entry.second->platform);
    }
}

void AdUtils::initAllAdapters() {
    for (const auto& entry : AdConfigManager::instance()->units) {
        AdAdapter* a = AdAdapter::create(entry.second.get());
        // A unit without an adapter gets no entry at all, so the map holds no null pointers and a
        // lookup of its key returns null.
        if (a) adapters_[entry.first] = a;
        else adapters_.erase(entry.first);
    }
}

void AdUtils::addController(AdAdapterController* controller) {
    // A later controller with the same key replaces the earlier one.
    if (controller) controllers_[controller->getControllerKey()] = controller;
}

AdAdapter* AdUtils::getAdapterForKey(const std::string& unitKey) const {
    auto it = adapters_.find(unitKey);
    return it == adapters_.end() ? nullptr : it->second.get();
}

AdAdapterController* AdUtils::getControllerForKey(const std::string& controllerKey) const {
    auto it = controllers_.find(controllerKey);
    return it == controllers_.end() ? nullptr : it->second.get();
}

// --- AdGameResume -------------------------------------------------------------------

void AdGameResume::setPauseState(bool paused) { g_resume.paused = paused; }
bool AdGameResume::getPauseState() { return g_resume.paused; }
void AdGameResume::setSpecialAdShowing(bool showing) { g_resume.specialAdShowing = showing; }
// The paused flag plays no part: after onResume() the answer is true until a special ad is showing
// or resumeBySDK() clears the flag.
bool AdGameResume::showAdOnResume() { return !g_resume.specialAdShowing && g_resume.resumed; }
void AdGameResume::onResume() { g_resume.resumed = true; }
void AdGameResume::resumeBySDK() { g_resume.resumed = false; }
void AdGameResume::reset() { g_resume = ResumeFlags(); }
