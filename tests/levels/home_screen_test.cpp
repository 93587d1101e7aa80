// The home scene, headless: what it builds from its layout and what its play
// button starts.

#include "MapFixture.h"

#include "app/AudioCtrl.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/Button.h"
#include "levels/chooseScene.h"

namespace {

using test::levelFile;

class HomeScreen : public test::MapSandbox {};

TEST_F(HomeScreen, ThePlayButtonReplacesTheLayoutsPlaceholders) {
    writePackaged(levelFile(1, 31));
    chooseScene* home = chooseScene::create();
    show(home);
    eng::Node* tree = home->getChildByName("chooseCsb");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree, home->layoutTree());
    EXPECT_EQ(tree->getLocalZOrder(), 2);
    for (const char* gone : {"Sprite_17", "Sprite_18", "Node_2"}) EXPECT_EQ(tree->getChildByName(gone), nullptr) << gone;

    // Sprite_18 is gone from the scene's tree, so a second, untouched copy of the layout supplies
    // the position that Node_1 is measured from.
    eng::Node* original = eng::LayoutReader::createNode("GameChoose_kelpo.csb");
    ASSERT_NE(original, nullptr);
    eng::Node* node1 = tree->getChildByName("Node_1");
    ASSERT_NE(node1, nullptr);
    EXPECT_EQ(node1->getPosition(), original->getChildByName("Sprite_18")->getPosition() + eng::Vec2(0, 120));
    ASSERT_NE(home->playButton(), nullptr);
    EXPECT_EQ(home->playButton()->getParent(), node1);
    EXPECT_FLOAT_EQ(home->playButton()->getZoomScale(), -0.04f);
}

TEST_F(HomeScreen, PlayStartsTheStoredLevelAfterTheDelay) {
    struct Case {
        const char* what;
        int stored; // 0: never stored (first launch)
        int best;
        int started; // 0: nothing starts, the home scene stays
    } cases[] = {
        {"first launch", 0, 0, 1},
        {"level 5 was started before", 5, 9, 5},
        {"stored level above the best level", 12, 3, 0},
        // Stored by a build that let the next button open placeholders.
        {"stored placeholder", 29, 30, 27},
    };
    // The first launch has to stay the first case: it stores no levels itself, while each later
    // case writes both keys and so overwrites what the one before left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the settings, the game state and the cached levels, so that each case reads its
        // own. The recorded starts and sounds last for the whole test and are cleared by hand.
        eng::Settings::release();
        GameState::release();
        LevelData::clearCache();
        started.clear();
        eng::Audio::silent()->calls.clear();
        const std::string todo = "\"levelName\":\"TODO\"";
        // Levels 28 to 30 are placeholders between real ones. A stored 29 must therefore go back
        // to 27, the nearest real level below, and not on to 31.
        writePackaged(levelFile(1, 31, {{28, todo}, {29, todo}, {30, todo}}));
        if (c.stored) settings().setInt("nowLevel", c.stored);
        if (c.best) settings().setInt("levelBest", c.best);
        chooseScene* home = chooseScene::create();
        show(home);

        tap(home->playButton());
        EXPECT_EQ(soundsPlayed("anjian.mp3"), 1);
        // At 0.1 s the button's node has shrunk but nothing has started; the further 0.15 s
        // carries the clock past the start delay.
        director->advance(0.1);
        EXPECT_NEAR(home->layoutTree()->getChildByName("Node_1")->getScale(), 0.96f, 0.01f);
        EXPECT_TRUE(started.empty());
        director->advance(0.15);
        if (c.started) {
            EXPECT_EQ(started, std::vector<int>{c.started});
            // The replaced scene may already be destroyed, so home is only compared as an address
            // here.
            EXPECT_NE(director->getRunningScene(), home);
        } else {
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(director->getRunningScene(), home);
            // When the start is refused the node must return to full size, since the player stays
            // on this screen.
            EXPECT_FLOAT_EQ(home->layoutTree()->getChildByName("Node_1")->getScale(), 1.0f);
        }
    }
}

// A settings store that cannot be opened must not leave the play button dead.
TEST_F(HomeScreen, PlayWorksOverADamagedSettingsStore) {
    writePackaged(levelFile(1, 31));
    const std::string store = eng::Settings::instance().path();
    // The path is fetched before this, and the store is let go before its file is overwritten, so
    // the next opening meets the damaged bytes.
    eng::Settings::release();
    ASSERT_TRUE(eng::Files::writeFile(store, std::string(4096, '\x5a')));
    chooseScene* home = chooseScene::create();
    show(home);
    tap(home->playButton());
    director->advance(0.3);
    // With nothing readable stored, play behaves as on a first launch and starts level 1.
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(settings().getInt("levelBest"), 1);
}

TEST_F(HomeScreen, TheSoundSwitchFollowsTheSettingWhenItOpens) {
    writePackaged(levelFile(1, 31));
    for (bool muted : {true, false}) {
        settings().setBool("effect", muted);
        // The "effect" setting is true when sound is off, the reverse of isEffectOn. Starting the
        // flag at the wrong value means that only the opening scene can make the check pass.
        AudioCtrl::isEffectOn = muted;
        show(chooseScene::create());
        EXPECT_EQ(AudioCtrl::isEffectOn, !muted);
    }
    // The flag is static and outlives this test, so it is left switched on for the next.
    AudioCtrl::isEffectOn = true;
}

} // namespace
