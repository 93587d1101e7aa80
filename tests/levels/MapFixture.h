#pragma once
// The level sandbox with the game's real pictures and fonts on the search
// paths (after the sandbox's own folder, so its levelData.json wins), a
// running director, touch injection and a play-scene factory that records
// which level was handed over.

#include "LevelFixture.h"

#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/Texture.h"
#include "engine/scene/SpriteFrame.h"
#include "levels/levelLayer.h"

#include <string>
#include <vector>

namespace test {

// A level data file whose entries carry these "levelName"s, in order.
inline std::string namedLevelFile(const std::vector<std::string>& names) {
    std::string s = "{\"Version\":1,\"levelData\":[";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) s += ",";
        s += "{\"levelName\":\"" + names[i] +
             "\",\"missionType\":\"1\",\"missionScore\":\"100\","
             "\"levelInfo\":[{\"pos\":{\"X\":1,\"Y\":0},\"color\":1}]}";
    }
    return s + "]}";
}

class MapSandbox : public LevelSandbox {
protected:
    void SetUp() override {
        LevelSandbox::SetUp();
        const std::string r = std::string(GAME_SOURCE_DIR) + "/Resources";
        eng::Files::instance().setSearchPaths(
            {res_, r, r + "/res", r + "/fonts", r + "/image", r + "/imageplist", r + "/music", writable_});
        director = eng::Director::instance();
        levelLayer::setPlaySceneFactory([this]() -> eng::Scene* {
            started.push_back(gs().nowLevel);
            return playSceneReplaces ? eng::Scene::create() : nullptr;
        });
    }
    void TearDown() override {
        levelLayer::setPlaySceneFactory(nullptr);
        eng::Director::release();
        eng::MainThreadQueue::instance().clear();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::AutoreleasePool::instance().drain();
        LevelSandbox::TearDown();
    }

    void show(eng::Scene* scene) {
        ASSERT_NE(scene, nullptr);
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        director->stepFrames(1);
    }
    // A level map built from the settings as they are now, running.
    levelLayer* showMap() {
        levelLayer* map = levelLayer::create();
        show(map);
        return map;
    }

    static eng::Vec2 centreOf(eng::Node* n) {
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
    }
    // A finger pressed and lifted on the node, one frame apart.
    void tap(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        const eng::Vec2 at = centreOf(n);
        eng::EventDispatcher* ev = director->getEventDispatcher();
        ev->dispatchTouch(eng::TouchPhase::Began, ++touchId_, at);
        director->stepFrames(1);
        ev->dispatchTouch(eng::TouchPhase::Ended, touchId_, at);
        director->stepFrames(1);
    }
    // A finger dragged from the node's centre by dx, in small moves.
    void drag(eng::Node* n, float dx) {
        const eng::Vec2 from = centreOf(n);
        eng::EventDispatcher* ev = director->getEventDispatcher();
        ev->dispatchTouch(eng::TouchPhase::Began, ++touchId_, from);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            director->stepFrames(1);
            ev->dispatchTouch(eng::TouchPhase::Moved, touchId_, from + eng::Vec2(dx * i / steps, 0));
        }
        ev->dispatchTouch(eng::TouchPhase::Ended, touchId_, from + eng::Vec2(dx, 0));
        director->stepFrames(1);
    }

    eng::Director* director = nullptr;
    std::vector<int> started;       // nowLevel at each hand-over to the play scene
    bool playSceneReplaces = true;  // false: the factory builds nothing, the map stays
    int touchId_ = 0;
};

} // namespace test
