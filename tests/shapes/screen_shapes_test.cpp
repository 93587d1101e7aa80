// Every screen on every portrait shape from 3:4 to 9:21: the game is
// launched in a window of that shape and played through its screens by
// taps, and on each screen every named button, bar and panel must lie
// inside the visible area (buttons inside the safe area, out of the notch
// and the gesture bar), backdrops must cover the whole frame, and the parts
// of the play screen must not overlap. Set SCREENSHOT_DIR to look at them.

#if defined(GAME_WITH_WINDOW)

#include "ShapesFixture.h"

#include "app/LoadingLayer.h"
#include "engine/base/Settings.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "levels/GameState.h"
#include "levels/chooseScene.h"
#include "levels/levelLayer.h"
#include "play/LevelGoals.h"
#include "play/LevelResult.h"
#include "play/Slyder.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/levelPauseLayer.h"
#include "play/levelPlayLead.h"
#include "play/levelPlayScene.h"
#include "play/levelPlaySly.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace test {
namespace {

enum class Need {
    Visible, // whole inside the visible area
    Safe,    // whole inside the safe area (buttons, bars)
    Covers,  // covers the whole visible area (backdrops, dimmers)
};

struct Item {
    std::string name;
    const eng::Node* node;
    Need need;
};

class ScreenShapes : public ShapesFixture, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        ShapesFixture::SetUp();
        if (!eng::Window::displayAvailable()) GTEST_SKIP() << "no display";
    }

    // Every item where it must be; the pairs named in `apart` do not overlap.
    void check(const char* screen, const std::vector<Item>& items,
               std::initializer_list<std::pair<const char*, const char*>> apart = {}) {
        const eng::Rect vis = visible(), safeArea = safe();
        auto find = [&](const char* name) -> const Item* {
            for (const Item& i : items)
                if (i.name == name) return &i;
            return nullptr;
        };
        for (const Item& i : items) {
            if (!i.node) {
                ADD_FAILURE() << screen << ": no " << i.name;
                continue;
            }
            const eng::Rect b = box(i.node);
            switch (i.need) {
            case Need::Visible:
                EXPECT_TRUE(inside(b, vis)) << screen << ": " << i.name << " " << text(b) << " outside " << text(vis);
                break;
            case Need::Safe:
                EXPECT_TRUE(inside(b, safeArea))
                    << screen << ": " << i.name << " " << text(b) << " outside the safe area " << text(safeArea);
                break;
            case Need::Covers:
                EXPECT_TRUE(inside(vis, b)) << screen << ": " << i.name << " " << text(b) << " leaves bands of "
                                            << text(vis);
                break;
            }
        }
        for (const auto& [a, b] : apart) {
            const Item *ia = find(a), *ib = find(b);
            ASSERT_TRUE(ia && ib && ia->node && ib->node) << screen << ": " << a << " / " << b;
            EXPECT_FALSE(overlap(box(ia->node), box(ib->node)))
                << screen << ": " << a << " " << text(box(ia->node)) << " overlaps " << b << " " << text(box(ib->node));
        }
    }
    // A picture with no band of the clear colour at its border.
    void look(const char* screen) {
        const eng::Image img = picture(screen);
        EXPECT_FALSE(bordersShowClear(img)) << screen << ": a band where nothing is drawn";
    }

    levelPlayScene* play() { return dynamic_cast<levelPlayScene*>(running()); }
    // Level 1 again without the guidance, its goal banner tapped away.
    levelPlayScene* restartLevel() {
        eng::Settings::instance().setInt(levelPlayLead::kStepKey, levelPlayLead::kDone);
        if (levelLayer* map = levelLayer::create()) map->jumpToLevelN(1);
        advance(0.5);
        if (!play()) return nullptr;
        tap(play()->getChildByName(goals::kMaskName));
        advance(1.0); // the banner's way out, the tray's slide in
        EXPECT_EQ(play()->getChildByName(goals::kBannerName), nullptr) << "the banner is gone";
        return play();
    }
    static const eng::Node* child(const eng::Node* parent, const char* name) {
        return parent ? parent->findDescendantByName(name) : nullptr;
    }
};

TEST_P(ScreenShapes, EveryScreenIsWholeAndWellPlaced) {
    ASSERT_TRUE(launch(GetParam()));

    // Splash.
    advance(0.3);
    ASSERT_NE(dynamic_cast<LoadingLayer*>(running()), nullptr);
    check("splash", {{"backdrop", child(running(), "bg"), Need::Covers},
                     {"logo", child(running(), "logo"), Need::Visible},
                     {"bar", child(running(), "bar"), Need::Visible},
                     {"text", child(running(), "Text_1"), Need::Visible}});
    look("splash");

    // Home.
    ASSERT_TRUE(pumpUntil([] { return dynamic_cast<chooseScene*>(running()) != nullptr; }));
    advance(0.5);
    auto* home = dynamic_cast<chooseScene*>(running());
    check("home", {{"backdrop", child(home, "background"), Need::Covers},
                   {"play button", home->playButton(), Need::Safe},
                   {"title", child(home, "title"), Need::Visible},
                   {"hint", child(home, "hint"), Need::Visible}});
    look("home");

    // Play, under the goal banner, then the guidance of a new player.
    tap(home->playButton());
    advance(0.8);
    levelPlayScene* scene = play();
    ASSERT_NE(scene, nullptr);
    const eng::Node* banner = child(scene, goals::kBannerName);
    check("banner", {{"banner", child(banner, "card"), Need::Visible},
                     {"map button", child(banner, "Button_8"), Need::Safe},
                     {"dimmer", child(scene, goals::kMaskName), Need::Covers}});
    look("banner");
    advance(3.2);
    const eng::Node* clip = child(scene, levelPlayLead::kClip);
    check("guidance", {{"overlay", clip ? clip->getChildren().empty() ? nullptr : clip->getChildren().front() : nullptr,
                        Need::Covers},
                       {"hole frame", child(scene, levelPlayLead::kFrame), Need::Visible},
                       {"hand", scene->hand, Need::Visible},
                       {"board", scene->board, Need::Visible}},
          {});
    if (const eng::Node* frame = child(scene, levelPlayLead::kFrame))
        EXPECT_TRUE(inside(box(frame), box(scene->board), 2)) << "the hole lies on the board";
    look("guidance");

    // Play.
    scene = restartLevel();
    ASSERT_NE(scene, nullptr);
    const eng::Node* bar = child(scene->layoutRoot, "top_bg");
    std::vector<Item> playItems = {
        {"backdrop", scene->background, Need::Covers},
        {"top bar", bar, Need::Safe},
        {"back button", scene->backButton, Need::Safe},
        {"pause button", scene->pauseButton, Need::Safe},
        {"level badge", child(bar, "levelBadge"), Need::Safe},
        {"goal bar", child(bar, "goalSlot"), Need::Safe},
        {"board", scene->board, Need::Visible},
        {"board frame", child(scene->layoutRoot, "pgc_board"), Need::Visible},
        {"tray", child(scene->layoutRoot, "trayBackdrop"), Need::Visible},
        {"wheel button", scene->slyButton, Need::Safe},
        {"charge bar", scene->slyBar, Need::Safe},
    };
    for (int i = 0; i < 3; ++i)
        playItems.push_back({"piece " + std::to_string(i), scene->tray->choiceAt(i), Need::Safe});
    check("play", playItems,
          {{"top bar", "board frame"}, {"board frame", "piece 0"}, {"board frame", "piece 1"},
           {"board frame", "piece 2"}, {"wheel button", "board frame"}, {"wheel button", "piece 2"}});
    look("play");

    // Pause.
    tap(scene->pauseButton);
    advance(0.6);
    auto* pause = dynamic_cast<levelPauseLayer*>(scene->getChildByName(levelPauseLayer::kLayerName));
    ASSERT_NE(pause, nullptr);
    check("pause", {{"panel", child(pause->panel(), "panel"), Need::Visible},
                    {"close", pause->closeButton(), Need::Safe},
                    {"resume", pause->resumeButton(), Need::Safe},
                    {"restart", pause->restartButton(), Need::Safe},
                    {"sound", pause->soundButton(), Need::Safe},
                    {"dimmer", child(scene, levelPauseLayer::kBackdropName), Need::Covers},
                    {"blur", child(scene, "spriteBlur"), Need::Covers}});
    look("pause");
    tap(pause->resumeButton());
    advance(0.6);
    ASSERT_EQ(scene->getChildByName(levelPauseLayer::kLayerName), nullptr) << "resumed";

    // Lucky wheel (free on level 1), then its prize.
    tap(scene->slyButton);
    advance(0.6);
    const Slyder* wheel = nullptr;
    for (const eng::Node* c : scene->getChildren())
        if (auto* w = dynamic_cast<const Slyder*>(c)) wheel = w;
    ASSERT_NE(wheel, nullptr) << "the wheel opened";
    check("wheel", {{"disc", child(wheel, Slyder::kDisc), Need::Visible},
                    {"rim", child(wheel, "rim"), Need::Visible},
                    {"title", child(wheel, "ribbon"), Need::Safe},
                    {"spin button", child(wheel, Slyder::kSpinButton), Need::Visible},
                    {"dimmer", child(scene, Slyder::kMask), Need::Covers}});
    look("wheel");

    // Failure, with the house-ad icon row.
    scene = restartLevel();
    ASSERT_NE(scene, nullptr);
    scene->levelOver = true;
    scene->touchLock = true;
    levelPlayScene::hooks().gameOverUI(*scene);
    advance(2.6);
    const eng::Node* failed = child(scene, result::kFailName);
    check("failure", {{"panel", child(failed, "panel"), Need::Visible},
                      {"continue", child(failed, "btnNext_0"), Need::Safe},
                      {"retry", child(failed, "btnNext"), Need::Safe},
                      {"give up", child(failed, "Button_5"), Need::Safe},
                      {"icon row", child(failed, "myScorll"), Need::Safe},
                      {"dimmer", child(scene, result::kMaskName), Need::Covers}});
    look("failure");

    // Success, with the house-ad icon row.
    scene = restartLevel();
    ASSERT_NE(scene, nullptr);
    GameState* gs = GameState::instance();
    gs->missionType = 1;
    gs->missionScore = 1;
    gs->collectCount = 1;
    scene->checkLevelSuccess();
    advance(2.6);
    const eng::Node* won = child(scene, result::kSuccessName);
    check("success", {{"panel", child(won, "panel"), Need::Visible},
                      {"next", child(won, "btnNext"), Need::Safe},
                      {"map", child(won, "Button_5"), Need::Safe},
                      {"icon row", child(won, "myScorll"), Need::Safe},
                      {"dimmer", child(scene, result::kSwallowName), Need::Covers}});
    look("success");

    // The level map, reached from the success panel.
    tap(child(won, "Button_5"));
    advance(0.6);
    auto* map = dynamic_cast<levelLayer*>(running());
    ASSERT_NE(map, nullptr);
    std::vector<Item> mapItems = {
        {"backdrop", child(map, "background"), Need::Covers},
        {"back button", map->backButton(), Need::Safe},
        {"left arrow", map->leftArrow(), Need::Safe},
        {"right arrow", map->rightArrow(), Need::Safe},
        {"page view", map->pageView(), Need::Visible},
    };
    if (const eng::Node* page = map->pageView()->getPage(map->currentPage()))
        for (const eng::Node* b : page->getChildren())
            if (b->getTag() >= 1) mapItems.push_back({"level " + std::to_string(b->getTag()), b, Need::Safe});
    check("map", mapItems, {{"back button", "page view"}, {"left arrow", "right arrow"}});
    look("map");

    // A house interstitial over the map.
    InterInstance::getInstance()->doshowInter(0);
    advance(1.0);
    const eng::Node* inter = running()->getChildByName("vuInter");
    ASSERT_NE(inter, nullptr);
    check("house", {{"close", child(inter, "close"), Need::Safe},
                    {"download", child(inter, "download"), Need::Safe},
                    {"picture", child(inter, "shot"), Need::Visible},
                    {"icon row", child(inter, "myScorll"), Need::Safe},
                    {"dimmer", child(inter, "dim"), Need::Covers}});
    look("house");
}

// 3:4 tablet; 9:16; 9:19.5 with a notch and a gesture bar; 9:21 with a
// punch-hole camera and a gesture bar.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes,
                         ::testing::Values(Shape{"3x4", 360, 480}, Shape{"9x16", 270, 480},
                                           Shape{"9x19.5", 240, 520, 22, 11}, Shape{"9x21", 240, 560, 16, 11}),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

} // namespace
} // namespace test

#endif // GAME_WITH_WINDOW
