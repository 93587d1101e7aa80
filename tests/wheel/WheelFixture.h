#pragma once
// A real level with the wheel button module installed (the play-scene
// fixture empties every hook), helpers to open the wheel and to let it run.

#include "engine/base/Settings.h"
#include "engine/scene/ProgressBar.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "play/Slyder.h"
#include "play/levelPlaySly.h"
#include "playscene/PlaySceneFixture.h"

#include <cstdlib>

namespace test {

class WheelTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        levelPlaySly::installSlyHooks();
    }
    // Starts level n with the wheel charged from the start ("levelad_pop"
    // at or above the level and the best level).
    levelPlayScene* startCharged(int n) {
        eng::Settings::instance().setInt("levelBest", n);
        eng::Settings::instance().setInt("levelad_pop", n);
        return start(n);
    }
    eng::Node* mask() const { return running() ? running()->getChildByName(Slyder::kMask) : nullptr; }
    eng::Node* running() const { return eng::Director::instance()->getRunningScene(); }
    Slyder* openWheel(unsigned seed) {
        std::srand(seed);
        return levelPlaySly::addSlyFunc(*scene);
    }
    // The segment that rand() gives first after srand(seed).
    static int drawFor(unsigned seed) {
        std::srand(seed);
        return std::rand() % 6;
    }
    bool wheelOpen() const {
        for (eng::Node* c : scene->getChildren())
            if (dynamic_cast<Slyder*>(c)) return true;
        return false;
    }
};

} // namespace test
