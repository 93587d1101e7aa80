#pragma once
// The level map scene: the campaign as pages of twelve level buttons, with
// the best level's page and the pages after it shown, locked levels greyed,
// and a marker on the level most recently started.
//
// Creating one performs the per-attempt reset of the game state, which
// precedes every level start; jumpToLevelN then loads a level into the game
// state and the board and choice models and hands over to the play scene. A
// map created only to start a level is never shown, so its screen is built
// when the map is first shown (or its screen is first asked for), and each
// page of level buttons when that page first comes into view (or is asked
// for): starting a level builds no screen at all.
//
// The screen is built in levelLayerScreen.cpp.

#include "engine/base/Object.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "levels/LevelData.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class Button;
class PageView;
class Sprite;
} // namespace eng

class levelLayer : public eng::Scene {
public:
    static levelLayer* create();
    // resetAttempt(); the screen (initUI(), loadLevelInfo(), addNewLogo() and
    // the page of nowLevel shown) follows when first needed.
    bool init() override;
    void onEnter() override;

    // The reset that creating a level map performs, without the screen.
    static void resetAttempt();

    // Starts level n (1-based) or does nothing when it may not be started.
    void jumpToLevelN(int n);
    // What jumpToLevelN does before it changes the scene: the button sound,
    // the game state, the stored layout and the board and tray models of
    // level n. False (nothing done) when level n may not be started.
    static bool loadLevelN(int n);
    // Whether jumpToLevelN(n) would start a level: n is unlocked ("levelBest"),
    // below the last entry of the level data and not a placeholder.
    static bool canStartLevel(int n);
    // n, or when entry n is a placeholder the nearest level below it that
    // is not (n when there is none).
    static int realLevelAtOrBelow(int n);

    // Fills GameState::baseRate for level nowLevel from the "levelData" array.
    static void loadBaseRate(const rapidjson::Value& levels);
    // Copies one weight from the level's "baseRate" into GameState::baseRate.
    static void saveToMap(const std::string& key, const rapidjson::Value& levels);
    // Compact JSON text of a value (no whitespace). Numbers read as
    // infinities (beyond the double range) are written as the largest double.
    static std::string JsonToString(const rapidjson::Value& value);

    // The last step of a level start builds the play scene. The play module
    // installs its factory here; without one the level is loaded but the
    // running scene stays.
    using PlaySceneFactory = std::function<eng::Scene*()>;
    static void setPlaySceneFactory(PlaySceneFactory f);

    // Every level start that passes its checks is a new attempt. When a
    // seed source is installed, it is asked first, before the start changes
    // anything, and the shared random engines (the mt19937 and the C
    // library's rand()) are seeded with its answer, so that the attempt is
    // given by its level, its seed and its input. A host that records
    // attempts installs one that draws and keeps the seed; a replay gives
    // back the recorded one. Without a source the engines run on.
    using AttemptSeedSource = std::function<uint32_t(int level)>;
    static void setAttemptSeedSource(AttemptSeedSource source);

    // The 21 spawn-weight names in table order, with their defaults.
    struct Weight {
        const char* key;
        int value;
    };
    static const Weight kDefaultWeights[21];

    // --- the screen -------------------------------------------------------
    // Background, header, back button and the (empty) page view.
    void initUI();
    // Reads the level data and makes the pages of level buttons (each filled
    // when first shown); adds the page arrows.
    void loadLevelInfo();
    // Puts the marker on the button of level nowLevel (clamped to the last
    // startable level); when that button is not where it should be, the map
    // opens on page 0 without a marker.
    void addNewLogo();

    // Touch handler of a numbered level button (open or locked): on release,
    // while input is enabled, locks input for kInputLockTime and starts the
    // level of the button's tag.
    void toLevelEvent(eng::Node* button, eng::WidgetTouch event);
    // Touch handler of a placeholder ("TODO") button: nothing.
    void todoEvent(eng::Node* button, eng::WidgetTouch event);

    // Slot position (0..11) of the grid in the page's coordinates.
    eng::Vec2 convertPagePos(int slot, eng::Node* page, const eng::Size& buttonSize) const;
    // Adds the label with the level number at `position` of the page.
    void getLevelNum(int number, const eng::Vec2& position, eng::Node* page);

    // The screen, built by the first of these calls if not shown yet.
    eng::PageView* pageView() { return screen().pageView_; }
    eng::Button* backButton() { return screen().back_; }
    eng::Button* leftArrow() { return screen().left_; }
    eng::Button* rightArrow() { return screen().right_; }
    // The marker while it is on the map, else nullptr.
    eng::Sprite* marker() { return screen().marker_.get(); }
    // The page shown when the map was built.
    int currentPage() { return screen().currentPage_; }
    bool inputEnabled() const { return inputEnabled_; }

    static constexpr int kLevelsPerPage = 12;
    static constexpr float kInputLockTime = 0.3f; // seconds
    static constexpr float kPageHeight = 925;     // design units
    static constexpr float kViewHeight = 900;     // design units
    static constexpr float kHeaderY = 1120;       // the header's foot on a screen 1280 high
    static constexpr float kDesignHeight = 1280;

    // A new screen size while the map shows: the map is built again for
    // it, on the page it was showing.
    bool relayout() override;

private:
    // Builds the screen once; answers this map.
    levelLayer& screen();
    // The level buttons of page `index` (the page view's filler).
    void fillPage(eng::Node* page, int index);
    void onBack();
    void lockInput();
    // Shows the page of nowLevel (page 0 when the marker found no button)
    // and remembers it as the current page.
    void showStartPage();

    eng::PageView* pageView_ = nullptr; // child of this scene
    eng::Button* back_ = nullptr;       // child of this scene
    eng::Button* left_ = nullptr;
    eng::Button* right_ = nullptr;
    eng::Weak<eng::Sprite> marker_;
    eng::Vec2 pagerPoint_;
    int currentPage_ = 0;
    bool inputEnabled_ = true;
    bool openOnFirstPage_ = false; // set by addNewLogo when the marker found no button
    bool screenBuilt_ = false;
    int best_ = 0;            // "levelBest" when the pages were made
    LevelData::Doc levelDoc_; // the level data the map shows
};
