#pragma once
// A stand-in play scene for the pause layer: the shipped resources, fresh
// settings and game state, a pause button that does what the play scene's
// does (button sound, then levelPauseLayer::open), a scene touch listener
// that counts the touches reaching the scene, a play-scene factory that
// records each hand-over and the host's analytics calls.

#include "app/AudioCtrl.h"
#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/base/Events.h"
#include "engine/base/Settings.h"
#include "engine/ui/Button.h"
#include "levels/LevelData.h"
#include "levels/levelLayer.h"
#include "play/PlayFixture.h"
#include "play/levelPauseLayer.h"
#include "play/levelPlayScene.h"
#include "support/HostRecorder.h"

#include <string>
#include <vector>

namespace test {

class PauseTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        eng::Settings::release(); // reopen in this test's writable folder
        LevelData::clearCache();
        TerisBoardModel::release();
        TerisChoiceModel::release();
        AudioCtrl::isEffectOn = true;
        levelLayer::setPlaySceneFactory([this]() -> eng::Scene* {
            started.push_back(GameState::instance()->nowLevel);
            reportsAtHandOver.push_back(dataReports().size());
            return eng::Scene::create();
        });
        if (withResources_ && haveShippedResources()) buildPlayScene();
    }
    void TearDown() override {
        // Back to the play module's own factory for the tests that follow.
        levelLayer::setPlaySceneFactory([]() -> eng::Scene* { return levelPlayScene::create(); });
        PlayFixture::TearDown();
        LevelData::clearCache();
        TerisBoardModel::release();
        TerisChoiceModel::release();
        eng::Settings::release();
        AudioCtrl::isEffectOn = true;
    }

    // The pause button in the top-left corner and a scene touch listener.
    void buildPlayScene() {
        pauseButton = eng::Button::create("btn_pause.png");
        ASSERT_NE(pauseButton, nullptr);
        pauseButton->setPosition(80, 1200);
        eng::Scene* scene = scene_;
        pauseButton->addClickEventListener([scene](eng::Node*) {
            AudioCtrl::playEffect(levelPauseLayer::kClickSound);
            levelPauseLayer::open(scene);
        });
        scene_->addChild(pauseButton, 5);

        auto* l = eng::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](eng::Touch*) {
            ++sceneTouches;
            return true;
        };
        eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene_);
        advance(1.0 / 60);
    }

    eng::Node* running() const { return eng::Director::instance()->getRunningScene(); }
    levelPauseLayer* layer() const {
        return running() ? dynamic_cast<levelPauseLayer*>(running()->getChildByName(levelPauseLayer::kLayerName))
                         : nullptr;
    }
    eng::Node* backdrop() const {
        return running() ? running()->getChildByName(levelPauseLayer::kBackdropName) : nullptr;
    }
    eng::Node* blur() const {
        return running() ? running()->getChildByName(SpecialEfficiency::kBlurNodeName) : nullptr;
    }
    int layersOnScene() const {
        int n = 0;
        for (eng::Node* c : scene_->getChildren()) n += c->getName() == levelPauseLayer::kLayerName;
        return n;
    }

    static eng::Vec2 centreOf(eng::Node* n) {
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace(eng::Vec2(s.width * 0.5f, s.height * 0.5f));
    }
    // A finger pressed and lifted, one frame apart.
    void tapAt(eng::Vec2 at) {
        eng::EventDispatcher* ev = eng::Director::instance()->getEventDispatcher();
        ev->dispatchTouch(eng::TouchPhase::Began, ++touchId_, at);
        advance(1.0 / 60);
        ev->dispatchTouch(eng::TouchPhase::Ended, touchId_, at);
        advance(1.0 / 60);
    }
    void tap(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        tapAt(centreOf(n));
    }
    // Taps the pause button and lets the panel settle.
    levelPauseLayer* openByButton() {
        tap(pauseButton);
        advance(0.5);
        return layer();
    }

    std::vector<eng::JavaCall> dataReports() const {
        std::vector<eng::JavaCall> out;
        for (const auto& c : host.calls())
            if (c.method == "DataReport8") out.push_back(c);
        return out;
    }
    static std::string textureOf(eng::Sprite* s) {
        return s && s->getTexture() ? s->getTexture()->getPath() : std::string();
    }
    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }

    eng::Button* pauseButton = nullptr;
    int sceneTouches = 0;
    std::vector<int> started;                // nowLevel at each hand-over
    std::vector<size_t> reportsAtHandOver;   // DataReport8 calls made before each hand-over
    HostRecorder host;
    int touchId_ = 0;
};

} // namespace test
