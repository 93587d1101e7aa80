// adConfig: the packaged "ad.json", built into the ad layer the way the
// loading screen does, asked for ads against the simulated ad network, then
// released.

#include "FuzzDrivers.h"
#include "FuzzWorld.h"

#include "ads/AdConfigManager.h"
#include "ads/AdHooks.h"
#include "ads/AdPreloader.h"
#include "ads/AdUtils.h"
#include "ads/sim/SimAdNetwork.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Object.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/JavaBridge.h"
#include "common/CGTool.h"

#include <cstdlib>

namespace fuzz {

namespace {

// Every unit has its key, every candidate of a place a unit and a condition.
void checkConfig(const char* where) {
    // The maps are keyed by name, so an entry filed under another name than its own would be found
    // by the wrong lookup. The check runs on whatever the input produced, and empty maps pass.
    const AdConfigManager* cfg = AdConfigManager::instance();
    for (const auto& [key, unit] : cfg->units) {
        FUZZ_EXPECT(unit && unit->key == key, where);
        // "k" is the only name host and native code use for a unit.
        FUZZ_EXPECT(!key.empty(), std::string(where) + ": a unit with an empty key");
    }
    auto places = [where](const std::unordered_map<std::string, eng::RefPtr<AdPlace>>& m) {
        for (const auto& [name, place] : m) {
            FUZZ_EXPECT(place && place->name == name && place->condition, where);
            for (const auto& c : place->configs) FUZZ_EXPECT(c && c->unit && c->condition, where);
        }
    };
    places(cfg->interstitialPlaces);
    places(cfg->videoPlaces);
    if (cfg->bannerPlace) FUZZ_EXPECT(cfg->bannerPlace->name == "banner", where);
}

} // namespace

// Everything the ad layer reads from outside is fixed first (settings, clock, random numbers, Java
// bridge, hooks), so that one input gives the same run each time. The same state is put back at
// the end for the next driver.
void adConfigDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.resetSettings();
    // A fresh director: what other drivers left on the scheduler would run
    // out during the frames below and spoil the count.
    eng::Director::release();
    eng::AutoreleasePool::instance().drain();
    eng::Clock::useManual(1'700'000'000'000);
    eng::JavaBridge::registry()->clear();
    eng::JavaBridge::registry()->calls.clear();
    AdHooks::clear();
    AdGameResume::reset();
    CGTool::getInstance();
    // Code that draws from `rand()` then makes the same choices for the same input.
    std::srand(12345);
    // Read before the ad layer exists, so the comparison at the end counts only what that layer
    // leaves behind.
    const size_t baseline = eng::Director::instance()->getScheduler()->entryCount();
    {
        // Lives until the end of this block, so the network outlasts the ad objects released at
        // the bottom of it.
        SimAdNetwork sim(7);
        w.writeResource("ad.json", std::string(reinterpret_cast<const char*>(data), size));
        AdUtils::instance()->init();
        // Drained before the check, so an object that only the pool was holding is gone by then
        // and the check sees what the configuration itself keeps.
        eng::AutoreleasePool::instance().drain();
        checkConfig("adConfig: after init");
        AdUtils* ads = AdUtils::instance();
        // These names match the seed. A changed input may lack them, and then the calls ask for a
        // place that does not exist.
        ads->getInterstitialAdUtils()->preload("Inter");
        ads->getVideoAdUtils()->preload("Video");
        ads->getInterstitialAdUtils()->show("Inter", nullptr);
        ads->getVideoAdUtils()->showVideo("Video", nullptr, nullptr);
        ads->getBannerAdUtils()->show();
        // Walks the live map, so neither preload nor show may add or remove places while it runs.
        for (const auto& [name, place] : AdConfigManager::instance()->interstitialPlaces) {
            ads->getInterstitialAdUtils()->preload(name);
            ads->getInterstitialAdUtils()->show(name, nullptr);
        }
        for (const auto& [name, place] : AdConfigManager::instance()->videoPlaces)
            ads->getVideoAdUtils()->showVideo(name, nullptr, nullptr);
        // 40 steps of 0.25 make 10 seconds of engine time for delayed callbacks to run.
        for (int i = 0; i < 40; ++i) eng::Director::instance()->advance(0.25);
        AdUtils::release();
        AdConfigManager::release();
        AdHelper::release();
        CGTool::release();
    }
    eng::AutoreleasePool::instance().drain();
    // Compared after the drain, since an object waiting in the pool could still hold a scheduled
    // entry.
    FUZZ_EXPECT(eng::Director::instance()->getScheduler()->entryCount() == baseline,
                "adConfig: callbacks left scheduled after release");
    eng::Director::release();
    eng::AutoreleasePool::instance().drain();
    eng::JavaBridge::registry()->clear();
    eng::JavaBridge::registry()->calls.clear();
    AdHooks::clear();
    eng::Clock::useSystem();
}

std::vector<std::string> adConfigSeeds() {
    // Every place has two candidates, whose "ik" names the "k" of a unit. The unit "rec" is used
    // by no place.
    return {R"({"ad":{
      "global":{"showGap":30,"bci":45},
      "ids":{
        "app_ids":[{"p":0,"aid":"app-admob"},{"p":2,"aid":"app-fb"}],
        "sdk_ids":[
          {"k":"int_a","t":100,"id":"ca-int-a"},
          {"k":"int_c","t":102,"id":"ca-int-c"},
          {"k":"vid_a","t":300,"id":"ca-vid-a"},
          {"k":"vid_v","t":301,"id":"vu-vid"},
          {"k":"rec","t":800,"id":"rec"},
          {"k":"ban_a","t":400,"id":"ca-ban-a"},
          {"k":"ban_f","t":401,"id":"fb-ban"}]},
      "interstitials":{"Inter":{"ctrl":{},"configs":[{"p":2,"ik":"int_c"},{"p":1,"ik":"int_a","ctrl":{}}]}},
      "videos":{"Video":{"ctrl":{},"configs":[{"p":2,"ik":"vid_v"},{"p":1,"ik":"vid_a"}]}},
      "banners":{"ctrl":{},"configs":[{"p":3,"ik":"ban_f"},{"p":1,"ik":"ban_a"}]}
    }})"};
}

} // namespace fuzz
