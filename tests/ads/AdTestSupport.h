#pragma once
// Fixture of the ad-layer tests: a manual clock, a fresh writable directory
// and search path, the simulated ad network in the Java-bridge registry, and
// a teardown that releases every singleton of the layer and checks that
// nothing is left on the scheduler.

#include "ads/AdBridgeJni.h"
#include "ads/AdConfigManager.h"
#include "ads/AdHooks.h"
#include "ads/AdPreloader.h"
#include "ads/AdUtils.h"
#include "ads/sim/SimAdNetwork.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Object.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Settings.h"
#include "engine/platform/JavaBridge.h"
#include "common/CGTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace adtest {

// 2023-11-14 22:13:20 UTC, a whole second.
constexpr int64_t kStartMillis = 1'700'000'000'000;

// A configuration with every kind of place; units of each format.
inline const char* standardConfig() {
    return R"({"ad":{
      "global":{"showGap":30,"bci":45},
      "ids":{
        "app_ids":[{"p":0,"aid":"app-admob"},{"p":2,"aid":"app-fb"}],
        "sdk_ids":[
          {"k":"int_a","t":100,"id":"ca-int-a"},
          {"k":"int_c","t":102,"id":"ca-int-c"},
          {"k":"vid_a","t":300,"id":"ca-vid-a"},
          {"k":"vid_v","t":301,"id":"vu-vid"},
          {"k":"ban_a","t":400,"id":"ca-ban-a"},
          {"k":"ban_f","t":401,"id":"fb-ban"}]},
      "interstitials":{"Inter":{"ctrl":{},"configs":[{"p":2,"ik":"int_c"},{"p":1,"ik":"int_a"}]}},
      "videos":{"Video":{"ctrl":{},"configs":[{"p":2,"ik":"vid_v"},{"p":1,"ik":"vid_a"}]}},
      "banners":{"ctrl":{},"configs":[{"p":3,"ik":"ban_f"},{"p":1,"ik":"ban_a"}]}
    }})";
}

class AdTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Clock::useManual(kStartMillis);
        eng::Files::instance().setWritablePath(dir_.path() + "/writable");
        eng::Files::createDirectories(dir_.path() + "/res");
        savedPaths_ = eng::Files::instance().searchPaths();
        eng::Files::instance().setSearchPaths({dir_.path() + "/res"});
        eng::Settings::release();
        registry()->clear();
        registry()->calls.clear();
        AdHooks::clear();
        AdGameResume::reset();
        AdAdapterController::resetKeySequence();
        AdPreloader::resetNameSequence();
        CGTool::getInstance();
        srand(12345);
        // The director's own entries (its action manager) are the baseline.
        baseEntries_ = eng::Director::instance()->getScheduler()->entryCount();
        sim_ = std::make_unique<SimAdNetwork>(7);
    }

    void TearDown() override {
        AdUtils::release();
        AdConfigManager::release();
        AdHelper::release();
        CGTool::release();
        sim_.reset();
        eng::AutoreleasePool::instance().drain();
        if (expectSchedulerEmpty_) {
            EXPECT_EQ(eng::Director::instance()->getScheduler()->entryCount(), baseEntries_)
                << "the ad layer left callbacks scheduled after release";
        }
        eng::Director::release();
        eng::AutoreleasePool::instance().drain();
        registry()->clear();
        AdHooks::clear();
        eng::Settings::release();
        eng::Files::instance().setSearchPaths(savedPaths_);
        eng::Clock::useSystem();
    }

    static eng::JavaBridgeRegistry* registry() { return eng::JavaBridge::registry(); }
    SimAdNetwork& sim() { return *sim_; }

    void writeConfig(const std::string& json) {
        ASSERT_TRUE(eng::Files::writeFile(dir_.path() + "/res/ad.json", json));
    }
    // Writes "ad.json" and builds the layer from it, as the loading screen does.
    void initLayer(const std::string& json = standardConfig()) {
        writeConfig(json);
        AdUtils::instance()->init();
        eng::AutoreleasePool::instance().drain();
    }
    void advance(double seconds) { eng::Director::instance()->advance(seconds); }

    AdUtils* utils() { return AdUtils::instance(); }
    AdAdapter* adapter(const std::string& key) { return utils()->getAdapterForKey(key); }

    // Host method calls of one name recorded by the simulated network.
    size_t hostCalls(const std::string& method, const std::string& key = std::string()) {
        size_t n = 0;
        for (const auto& c : sim().calls()) {
            if (c.method != method) continue;
            if (!key.empty() && (c.args.empty() || std::get<std::string>(c.args[0]) != key)) continue;
            ++n;
        }
        return n;
    }

    test::TempDir dir_;
    bool expectSchedulerEmpty_ = true;

private:
    std::unique_ptr<SimAdNetwork> sim_;
    std::vector<std::string> savedPaths_;
    size_t baseEntries_ = 0;
};

// A profile that never answers a load on its own: tests deliver reports.
inline SimAdNetwork::Profile silentProfile() {
    SimAdNetwork::Profile p;
    p.silentRate = 1.0;
    p.startLoadingDelay = -1;
    return p;
}

} // namespace adtest
