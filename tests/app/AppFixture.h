#pragma once
// The application shell's test world: a temporary writable directory, the
// game's packaged resources as the resource root, fresh settings and
// singletons, the manual clock, the silent audio backend, the in-process
// Java bridge, and remote addresses that refuse at once (port 1) unless a
// test points one at its own server. Everything is torn down in the order
// the desktop host uses.

#include "ads/AdUtils.h"
#include "analytics/UserBehaviorCollect.h"
#include "app/AudioCtrl.h"
#include "app/GameApp.h"
#include "engine/audio/Audio.h"
#include "engine/base/BuildConfig.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Object.h"
#include "engine/base/Settings.h"
#include "engine/net/Http.h"
#include "engine/render/Texture.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrame.h"
#include "levels/GameState.h"
#include "promo/InterInstance.h"
#include "promo/LoadccbInstance.h"
#include "support/HostRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test {

constexpr int64_t kNow = 1700000000; // seconds since the epoch

inline std::string resourcesDir() { return std::string(GAME_SOURCE_DIR) + "/Resources/"; }

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* k : {"GAME_SWITCH_BASE_URL", "GAME_LEVEL_SERVER_URL", "GAME_REPORT_URL"})
            ::setenv(k, "http://127.0.0.1:1/", 1);
        eng::Clock::useManual(kNow * 1000);
        eng::Files& f = eng::Files::instance();
        f.setWritablePath(dir.path() + "/writable");
        f.setSearchPaths({resourcesDir()});
        eng::Settings::release();
        eng::Audio::setBackend(std::make_unique<eng::SilentAudioBackend>());
        eng::MainThreadQueue::instance().clear();
        resetSingletons();
        g_scaleForContent = 1.0f;
    }
    void TearDown() override {
        AdUtils::release();
        InterInstance::clearInstance();
        eng::HttpClient::shutdown();
        eng::TextureCache::instance().waitForLoader();
        eng::Director::release();
        eng::MainThreadQueue::instance().clear();
        eng::SpriteFrameCache::reset();
        eng::AnimationCache::reset();
        eng::TextureCache::reset();
        eng::AutoreleasePool::instance().drain();
        resetSingletons();
        eng::Audio::setBackend(nullptr);
        eng::Settings::release();
        eng::Files::instance().setSearchPaths({});
        eng::Clock::useSystem();
        for (const char* k : {"GAME_SWITCH_BASE_URL", "GAME_LEVEL_SERVER_URL", "GAME_REPORT_URL"}) ::unsetenv(k);
    }
    static void resetSingletons() {
        GameApp::release();
        GameState::release();
        UserBehaviorCollect::release();
        LoadccbInstance::release();
        AudioCtrl::isEffectOn = true;
    }

    static eng::Settings& settings() { return eng::Settings::instance(); }
    static eng::Director* director() { return eng::Director::instance(); }

    // Runs frames (and so the main-thread queue) until `done` holds, waiting
    // for worker threads (HTTP, loaders) in between; false after ~5 s.
    static bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2500; ++i) {
            if (done()) return true;
            eng::TextureCache::instance().waitForLoader();
            director()->stepFrames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // The analytics events the game sent through FirebaseLogS, in order.
    std::vector<std::string> firebaseEvents() const {
        std::vector<std::string> out;
        for (const auto& c : host.calls())
            if (c.method == "loggerStringEvent" && !c.args.empty()) out.push_back(str(c.args[0]));
        return out;
    }

    // Calls the game made to cls.method, answered or not.
    static std::vector<eng::JavaCall> callsTo(const std::string& cls, const std::string& method) {
        return eng::JavaBridge::registry()->callsTo(cls, method);
    }

    TempDir dir;
    HostRecorder host;
};

} // namespace test
