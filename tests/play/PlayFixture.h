#pragma once
// Headless fixture for the play views: a running scene on the fixed-step
// director, the shipped resources on the search paths (GAME_RESOURCES_DIR or
// Resources/ of the source tree), a silent audio backend that records what
// plays, and every cache and singleton reset afterwards.

#include "app/GameApp.h"
#include "app/ContentScale.h"
#include "engine/audio/Audio.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/Animation.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SpriteFrame.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

inline std::string shippedResourcesDir() {
    const char* env = std::getenv("GAME_RESOURCES_DIR");
    return env && *env ? env : GAME_SOURCE_DIR "/Resources";
}

inline bool haveShippedResources() {
    return std::filesystem::exists(shippedResourcesDir() + "/imageplist/images.plist");
}

class PlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Audio::setBackend(std::make_unique<eng::SilentAudioBackend>());
        std::vector<std::string> paths;
        if (withResources_) {
            paths = GameApp::resourceSearchPaths(shippedResourcesDir());
        }
        eng::Files::instance().setSearchPaths(paths);
        eng::Files::instance().setWritablePath(dir_.path() + "/");
        GameState::release();
        scene_ = eng::Scene::create();
        eng::Director::instance()->runWithScene(scene_);
    }
    void TearDown() override {
        eng::RenderTexture::waitForSaves();
        eng::TextureCache::instance().waitForLoader();
        // Finished saves hand their render texture back through the queue;
        // releasing the director first would drop those hand-backs.
        eng::MainThreadQueue::instance().drain();
        eng::Director::release();
        eng::MainThreadQueue::instance().drain();
        eng::MainThreadQueue::instance().clear();
        eng::AnimationCache::reset();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::ShaderCache::reset();
        eng::AutoreleasePool::instance().drain();
        eng::Files::instance().setSearchPaths({});
        eng::Audio::setBackend(nullptr);
        eng::Clock::useSystem();
        GameState::release();
        SpecialEfficiency::release();
        g_scaleForContent = 1.0f;
    }

    // Sounds played so far, in order.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        if (auto* s = eng::Audio::silent())
            for (const auto& c : s->calls)
                if (c.op == "effect") out.push_back(c.file);
        return out;
    }
    void clearSounds() {
        if (auto* s = eng::Audio::silent()) s->calls.clear();
    }
    void advance(double s) { eng::Director::instance()->advance(s); }

    bool withResources_ = true;
    eng::Scene* scene_ = nullptr;
    TempDir dir_;
};

// Skips the test when the shipped resources are not there.
#define PLAY_REQUIRE_RESOURCES()                                                      \
    do {                                                                              \
        if (!::test::haveShippedResources())                                          \
            GTEST_SKIP() << "no shipped resources at " << ::test::shippedResourcesDir(); \
    } while (0)

} // namespace test
