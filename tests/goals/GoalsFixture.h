#pragma once
// A real level started through level loading with the goal and result
// operations installed, analytics calls recorded by the in-process host, and
// taps on the buttons of the result screens.

#include "engine/base/Director.h"
#include "engine/platform/JavaBridge.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "play/LevelGoals.h"
#include "play/LevelResult.h"
#include "playscene/PlaySceneFixture.h"

#include <string>
#include <vector>

namespace test {

class GoalsTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        goals::installHooks();
        if (auto* reg = eng::JavaBridge::registry()) reg->calls.clear();
    }
    GameState& gs() { return *GameState::instance(); }
    // Starts level n and lets the goal banner pass and the tray fill.
    levelPlayScene* start(int n) {
        if (!PlaySceneTest::start(n)) return nullptr;
        advance(2.5);
        return scene;
    }

    // Data reports of this event name, each as its string arguments.
    std::vector<std::vector<std::string>> reports(const std::string& event) const {
        std::vector<std::vector<std::string>> out;
        auto* reg = eng::JavaBridge::registry();
        if (!reg) return out;
        for (const auto& c : reg->calls) {
            if (c.method.rfind("DataReport", 0) != 0 || c.args.empty()) continue;
            std::vector<std::string> args;
            for (const auto& a : c.args) {
                const std::string* s = std::get_if<std::string>(&a);
                args.push_back(s ? *s : "");
            }
            if (args[0] == event) out.push_back(args);
        }
        return out;
    }
    eng::Node* child(const char* name) { return scene ? scene->getChildByName(name) : nullptr; }
    eng::Button* button(eng::Node* panel, const char* name) {
        return panel ? panel->getChildByName<eng::Button>(name) : nullptr;
    }
    // A finger down and up on the button's centre.
    void tap(eng::Button* b, int id = 7) {
        ASSERT_NE(b, nullptr);
        const eng::Size s = b->getContentSize();
        const eng::Vec2 p = b->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
        touch(eng::TouchPhase::Began, p, id);
        touch(eng::TouchPhase::Ended, p, id);
    }
    // Opens the failure screen the way the failure test does.
    eng::Node* fail() {
        scene->levelOver = true;
        scene->touchLock = true;
        levelPlayScene::hooks().gameOverUI(*scene);
        advance(1.5); // the panel has arrived and its buttons have grown
        return child(result::kFailName);
    }
};

} // namespace test
