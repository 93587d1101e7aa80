// The level map screen, headless: which pages are shown, open, locked and
// placeholder buttons, the current-level marker, touches on the buttons, the
// arrows and the back button.

#include "MapFixture.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "levels/chooseScene.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

using test::levelFile;
using test::namedLevelFile;

// Builds a map from a given file and progress, then finds its buttons by level or by grid
// position, so that touches and pictures can be checked without a display.
class MapScreen : public test::MapSandbox {
protected:
    // Everything is written before showMap, because the map reads it while it is built. A nowLevel
    // of 0 leaves the stored setting as it is instead of writing 0.
    levelLayer* mapWith(const std::string& file, int best, int nowLevel) {
        writePackaged(file);
        settings().setInt("levelBest", best);
        if (nowLevel) settings().setInt("nowLevel", nowLevel);
        return showMap();
    }
    // The button in slot `slot` of page `page`, found by where it sits (the
    // grid position a page gets before it joins the view).
    eng::Button* buttonAt(levelLayer* map, int page, int slot) {
        eng::Node* p = map->pageView()->getPage(page);
        if (!p) return nullptr;
        for (eng::Node* c : p->getChildren())
            if (auto* b = dynamic_cast<eng::Button*>(c))
                if (b->getPosition() == map->convertPagePos(slot, nullptr, b->getContentSize())) return b;
        return nullptr;
    }
    // Twelve levels fit on a page and buttons are tagged with their level: 14 is on page (14 - 1)
    // / 12 = 1. Null means that the page is not shown.
    eng::Button* levelButton(levelLayer* map, int level) {
        eng::Node* p = map->pageView()->getPage((level - 1) / 12);
        return p ? dynamic_cast<eng::Button*>(p->getChildByTag(level)) : nullptr;
    }
    // A missing button or picture gives an empty path, so the comparison fails instead of the test
    // crashing.
    static std::string picture(eng::Button* b) {
        return b && b->getNormalRenderer() && b->getNormalRenderer()->getTexture()
                   ? b->getNormalRenderer()->getTexture()->getPath()
                   : std::string();
    }
    static bool endsWith(const std::string& s, const std::string& tail) {
        // The length is compared first, as the unsigned subtraction would wrap around for a string
        // shorter than the tail.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    template <class T> static int count(eng::Node* page) {
        int n = 0;
        for (eng::Node* c : page->getChildren())
            if (dynamic_cast<T*>(c)) ++n;
        return n;
    }
};

// The best level's page and up to three after it are shown, as far as entries exist. 61 entries
// fill six pages: a best level of 12 is on page 0 and shows four, 13 is on page 1 and shows five.
TEST_F(MapScreen, PagesUpToThreeBeyondTheBestLevelsPageAreShown) {
    struct Case { int entries, best, pages; } cases[] = {
        {30, 1, 3}, {61, 1, 4}, {61, 12, 4}, {61, 13, 5}, {5, 1, 1}, {0, 1, 0},
    };
    for (const auto& c : cases) {
        // Each case writes a new file, which cached data would hide.
        LevelData::clearCache();
        levelLayer* map = mapWith(levelFile(1, c.entries), c.best, 0);
        SCOPED_TRACE(std::to_string(c.entries) + " entries, best " + std::to_string(c.best));
        EXPECT_EQ(gs().levelCount, c.entries);
        ASSERT_EQ(static_cast<int>(map->pageView()->getPageCount()), c.pages);
        for (int i = 0; i < c.pages; ++i) {
            eng::Node* page = map->pageView()->getPage(i);
            EXPECT_EQ(page->getTag(), i);
            // The last page holds the rest: with 30 entries, page 2 has 30 - 24 = 6 buttons.
            int onPage = std::min(12, c.entries - 12 * i);
            EXPECT_EQ(count<eng::Button>(page), onPage) << "page " << i;
            EXPECT_EQ(count<eng::Label>(page), onPage) << "page " << i;
        }
    }
}

// The best level itself is open: with a best of 7, level 8 is the first locked one. A touch on it
// starts nothing, plays nothing and leaves the map running.
TEST_F(MapScreen, LevelsFromTheBestOnAreLockedAndStartNothing) {
    levelLayer* map = mapWith(levelFile(1, 20), 7, 0);
    for (int level = 1; level <= 12; ++level) {
        eng::Button* b = levelButton(map, level);
        ASSERT_NE(b, nullptr) << level;
        bool open = level <= 7;
        EXPECT_TRUE(endsWith(picture(b), open ? "c_checkpoint1.png" : "c_checkpoint3.png")) << level;
        EXPECT_EQ(b->getLocalZOrder(), open ? 2 : 3) << level;
    }
    tap(levelButton(map, 8));
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(soundsPlayed("anjian.mp3"), 0);
    EXPECT_EQ(director->getRunningScene(), map);

    // Longer than the input lock, so the next tap cannot be lost to one.
    director->advance(0.35);
    tap(levelButton(map, 7));
    EXPECT_EQ(started, std::vector<int>{7});
    EXPECT_EQ(soundsPlayed("anjian.mp3"), 1);
    EXPECT_NE(director->getRunningScene(), map);
}

TEST_F(MapScreen, PlaceholdersAreLockedWithoutNumberAndInert) {
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.push_back(std::to_string(i));
    names.push_back("TODO");
    names.push_back("TODO");
    // A best level of 100 opens every real level here, so a locked picture can come only from the
    // placeholder name.
    levelLayer* map = mapWith(namedLevelFile(names), 100, 0);
    eng::Node* page = map->pageView()->getPage(0);
    EXPECT_EQ(count<eng::Label>(page), 10);
    for (int slot : {10, 11}) {
        eng::Button* b = buttonAt(map, 0, slot);
        ASSERT_NE(b, nullptr) << slot;
        EXPECT_TRUE(endsWith(picture(b), "c_checkpoint3.png"));
        EXPECT_EQ(b->getLocalZOrder(), 3);
        // The shadow under a placeholder is hidden; open levels keep theirs.
        eng::Node* shadow = nullptr;
        for (eng::Node* c : page->getChildren())
            if (dynamic_cast<eng::Sprite*>(c) && c->getPosition() == b->getPosition() + eng::Vec2(0, -8)) shadow = c;
        ASSERT_NE(shadow, nullptr);
        EXPECT_FALSE(shadow->isVisible());
        tap(b);
        // Touching a placeholder must not take the input lock either, or the rest of the map would
        // stop responding for a while.
        EXPECT_TRUE(map->inputEnabled());
    }
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(soundsPlayed("anjian.mp3"), 0);
}

// The marker needs a current level whose page is shown and whose name equals its position. Failing
// that, there is no marker and the map opens on page 0.
TEST_F(MapScreen, MarkerSitsOnTheCurrentLevelOrTheMapOpensOnPageZero) {
    auto renamed = [](int entries, int level, const std::string& name) {
        std::vector<std::string> names;
        for (int i = 1; i <= entries; ++i) names.push_back(i == level ? name : std::to_string(i));
        return namedLevelFile(names);
    };
    // Level 30 is on page (30 - 1) / 12 = 2. Level 50 is on page 4, while a best level of 1 shows
    // pages 0 to 3. INT_MIN checks that a senseless stored value passes through without a marker.
    struct Case {
        const char* what;
        std::string file;
        int best, stored;
        int nowLevel; // after the map was built
        bool marker;
        int page;
    } cases[] = {
        {"level 8", levelFile(1, 31), 8, 8, 8, true, 0},
        {"stored past the last startable level is clamped", levelFile(1, 31), 100, 31, 30, true, 2},
        {"a level name that is not its position", renamed(30, 17, "99"), 100, 17, 17, false, 0},
        {"a page not shown yet", levelFile(1, 61), 1, 50, 50, false, 0},
        {"never started", levelFile(1, 30), 100, 0, 0, false, 0},
        {"a broken stored level", levelFile(1, 30), 100, INT_MIN, INT_MIN, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelData::clearCache();
        // The game state keeps a level already chosen over the stored one, so the state of the
        // previous case has to go.
        GameState::release();
        // Needed for the cases that store 0, because mapWith then leaves the value of the case
        // before in place.
        settings().setInt("nowLevel", 0);
        levelLayer* map = mapWith(c.file, c.best, c.stored);
        EXPECT_EQ(gs().nowLevel, c.nowLevel);
        EXPECT_EQ(map->currentPage(), c.page);
        EXPECT_EQ(map->pageView()->getCurrentPageIndex(), c.page);
        eng::Sprite* m = map->marker();
        ASSERT_EQ(m != nullptr, c.marker);
        if (m) {
            eng::Button* b = levelButton(map, c.nowLevel);
            ASSERT_NE(b, nullptr);
            // Both positions are relative to the parent, so comparing them makes sense only when
            // the parent is the same.
            EXPECT_EQ(m->getParent(), b->getParent());
            EXPECT_EQ(m->getPosition(), b->getPosition() + eng::Vec2(60, 140));
            EXPECT_EQ(m->getLocalZOrder(), 3);
        }
    }
}

TEST_F(MapScreen, TouchesWithinTheInputLockStartOneLevel) {
    playSceneReplaces = false; // the map stays running, so a second touch can reach it
    levelLayer* map = mapWith(levelFile(1, 20), 10, 0);
    tap(levelButton(map, 3));
    director->advance(0.2);
    tap(levelButton(map, 4));
    EXPECT_EQ(started, std::vector<int>{3});
    director->advance(0.35);
    tap(levelButton(map, 4));
    EXPECT_EQ(started, (std::vector<int>{3, 4}));
}

// The drag begins on a level button, and the release must count as a page turn, not as a touch on
// that level.
TEST_F(MapScreen, DraggingOverTheButtonsTurnsThePageWithoutStartingALevel) {
    levelLayer* map = mapWith(levelFile(1, 30), 30, 0);
    drag(levelButton(map, 2), -400);
    // Gives the page time to finish scrolling before its index is read.
    director->advance(0.5);
    EXPECT_EQ(map->pageView()->getCurrentPageIndex(), 1);
    EXPECT_TRUE(started.empty());
    // The buttons of the page turned to are reachable.
    tap(levelButton(map, 14));
    EXPECT_EQ(started, std::vector<int>{14});
}

TEST_F(MapScreen, ArrowsTurnPagesWithinThePagesShown) {
    levelLayer* map = mapWith(levelFile(1, 30), 1, 0);
    // 30 entries make pages 0 to 2, so the third touch on the right arrow stays on 2.
    int expected[] = {1, 2, 2};
    for (int want : expected) {
        tap(map->rightArrow());
        director->advance(0.5);
        EXPECT_EQ(map->pageView()->getCurrentPageIndex(), want);
    }
    tap(map->leftArrow());
    director->advance(0.5);
    EXPECT_EQ(map->pageView()->getCurrentPageIndex(), 1);
    // Four touches, four sounds: the one that could not turn the page is heard as well.
    EXPECT_EQ(soundsPlayed("anjian.mp3"), 4);
}

// The first touch locks input at once, but the scene changes and the sound plays only when the
// lock ends, between 0.2 and 0.35 seconds later. The second touch and the touch on a level have no
// effect.
TEST_F(MapScreen, BackButtonGoesHomeAfterTheInputLock) {
    levelLayer* map = mapWith(levelFile(1, 20), 10, 0);
    tap(map->backButton());
    tap(map->backButton());
    tap(levelButton(map, 2)); // input is locked while going home
    director->advance(0.2);
    EXPECT_EQ(director->getRunningScene(), map);
    EXPECT_EQ(soundsPlayed("anjian.mp3"), 0);
    director->advance(0.15);
    EXPECT_NE(dynamic_cast<chooseScene*>(director->getRunningScene()), nullptr);
    EXPECT_EQ(soundsPlayed("anjian.mp3"), 1);
    EXPECT_TRUE(started.empty());
}

// A map made to start a level builds no screen; a shown map fills the pages
// around the one shown, and the others as they come into view or are asked
// for.
TEST_F(MapScreen, ScreenAndPagesAreBuiltWhenFirstShown) {
    writePackaged(levelFile(1, 72));
    settings().setInt("levelBest", 72);
    // This map never joins a scene, so the reference keeps it alive for the checks below.
    eng::RefPtr<levelLayer> starter(levelLayer::create());
    starter->jumpToLevelN(3);
    EXPECT_EQ(started, std::vector<int>{3});
    EXPECT_EQ(starter->getChildrenCount(), 0u) << "the map that only starts a level has no screen";

    settings().setInt("nowLevel", 1);
    levelLayer* map = showMap();
    eng::Node* inner = map->pageView()->getInnerContainer();
    // Looks at the container's children directly, because getPage fills the page it returns and
    // would change the result.
    auto filled = [&] {
        std::vector<int> out;
        for (eng::Node* page : inner->getChildren())
            if (page->getChildrenCount() > 0) out.push_back(page->getTag());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Page 0 is in view, and page 1 is filled ahead of it.
    EXPECT_EQ(filled(), (std::vector<int>{0, 1}));
    tap(map->rightArrow());
    director->advance(0.5);
    EXPECT_EQ(filled(), (std::vector<int>{0, 1, 2}));
    // Level 61 is on page (61 - 1) / 12 = 5. Asking for it fills that page alone; 3 and 4 stay
    // empty.
    ASSERT_NE(levelButton(map, 61), nullptr) << "a page asked for is filled";
    EXPECT_EQ(filled(), (std::vector<int>{0, 1, 2, 5}));
}

// Without pictures, fonts or level data the map is still built.
TEST_F(MapScreen, MissingResourcesLeaveAWorkingEmptyMap) {
    // Leaves just the sandbox's own directories, where no level file has been written.
    eng::Files::instance().setSearchPaths({res_, writable_});
    levelLayer* map = showMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->pageView()->getPageCount(), 0u);
    EXPECT_EQ(gs().levelCount, 0);
    EXPECT_EQ(map->marker(), nullptr);
    // With no pages at all, an arrow has nowhere to go, and the touch must still be handled
    // without a crash.
    tap(map->rightArrow());
    director->advance(0.5);
}

} // namespace
