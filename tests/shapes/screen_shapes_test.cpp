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
#include "engine/render/Texture.h"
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

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace test {
namespace {

enum class Need {
    Visible, // whole inside the visible area
    Safe,    // whole inside the safe area (buttons, bars)
    Top,     // reaches the top of the safe area (a bar), its foot inside it
    Bottom,  // inside the safe area, near its bottom (not floating above it)
    Covers,  // covers the whole visible area (backdrops, dimmers)
};

// How far above the safe area's bottom the tray may end: its own margin in
// the design is 85 units.
constexpr float kBottomMargin = 100;

struct Item {
    std::string name;
    const eng::Node* node;
    Need need;
};

class ScreenChecks : public ShapesFixture {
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
            case Need::Top:
                EXPECT_TRUE(b.maxY() >= safeArea.maxY() - 2 && b.minY() >= safeArea.minY() &&
                            b.minX() >= vis.minX() - 0.5f && b.maxX() <= vis.maxX() + 0.5f)
                    << screen << ": " << i.name << " " << text(b) << " not at the top of " << text(safeArea);
                break;
            case Need::Bottom:
                EXPECT_TRUE(inside(b, safeArea) && b.minY() <= safeArea.minY() + kBottomMargin)
                    << screen << ": " << i.name << " " << text(b) << " not at the bottom of " << text(safeArea);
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

    // --- what each screen shows, and where it must be ---------------------------
    void checkHome(const char* screen) {
        auto* home = dynamic_cast<chooseScene*>(running());
        ASSERT_NE(home, nullptr) << screen;
        check(screen, {{"backdrop", child(home, "background"), Need::Covers},
                       {"play button", home->playButton(), Need::Safe},
                       {"title", child(home, "title"), Need::Visible},
                       {"hint", child(home, "hint"), Need::Visible}});
    }
    void checkPlay(const char* screen) {
        levelPlayScene* scene = play();
        ASSERT_NE(scene, nullptr) << screen;
        const eng::Node* bar = child(scene->layoutRoot, "top_bg");
        std::vector<Item> items = {
            {"backdrop", scene->background, Need::Covers},
            {"top bar", bar, Need::Top},
            {"back button", scene->backButton, Need::Safe},
            {"pause button", scene->pauseButton, Need::Safe},
            {"level badge", child(bar, "levelBadge"), Need::Safe},
            {"goal bar", child(bar, "goalSlot"), Need::Safe},
            {"board", scene->board, Need::Visible},
            {"board frame", child(scene->layoutRoot, "pgc_board"), Need::Visible},
            {"tray", child(scene->layoutRoot, "trayBackdrop"), Need::Bottom},
            {"wheel button", scene->slyButton, Need::Safe},
            {"charge bar", scene->slyBar, Need::Safe},
        };
        for (int i = 0; i < 3; ++i) items.push_back({"piece " + std::to_string(i), scene->tray->choiceAt(i), Need::Safe});
        check(screen, items,
              {{"top bar", "board frame"}, {"board frame", "piece 0"}, {"board frame", "piece 1"},
               {"board frame", "piece 2"}, {"wheel button", "board frame"}, {"wheel button", "piece 2"}});
    }
    void checkMap(const char* screen) {
        auto* map = dynamic_cast<levelLayer*>(running());
        ASSERT_NE(map, nullptr) << screen;
        std::vector<Item> items = {
            {"backdrop", child(map, "background"), Need::Covers},
            {"header", child(map, "header"), Need::Top},
            {"back button", map->backButton(), Need::Safe},
            {"left arrow", map->leftArrow(), Need::Safe},
            {"right arrow", map->rightArrow(), Need::Safe},
            {"page view", map->pageView(), Need::Visible},
        };
        if (const eng::Node* page = map->pageView()->getPage(map->currentPage()))
            for (const eng::Node* b : page->getChildren())
                if (b->getTag() >= 1) items.push_back({"level " + std::to_string(b->getTag()), b, Need::Safe});
        check(screen, items, {{"back button", "page view"}, {"left arrow", "right arrow"}});
    }
    void checkHouse(const char* screen) {
        const eng::Node* inter = running()->getChildByName("vuInter");
        ASSERT_NE(inter, nullptr) << screen;
        check(screen, {{"close", child(inter, "close"), Need::Safe},
                       {"download", child(inter, "download"), Need::Safe},
                       {"picture", child(inter, "shot"), Need::Visible},
                       {"icon row", child(inter, "myScorll"), Need::Safe},
                       {"dimmer", child(inter, "dim"), Need::Covers}});
    }
    void checkPause(const char* screen) {
        auto* pause = dynamic_cast<levelPauseLayer*>(running()->getChildByName(levelPauseLayer::kLayerName));
        ASSERT_NE(pause, nullptr) << screen;
        check(screen, {{"panel", child(pause->panel(), "panel"), Need::Visible},
                       {"close", pause->closeButton(), Need::Safe},
                       {"resume", pause->resumeButton(), Need::Safe},
                       {"restart", pause->restartButton(), Need::Safe},
                       {"sound", pause->soundButton(), Need::Safe},
                       {"dimmer", child(running(), levelPauseLayer::kBackdropName), Need::Covers},
                       {"blur", child(running(), "spriteBlur"), Need::Covers}});
    }
};

class ScreenShapes : public ScreenChecks, public ::testing::WithParamInterface<Shape> {};

TEST_P(ScreenShapes, EveryScreenIsWholeAndWellPlaced) {
    ASSERT_TRUE(launch(GetParam()));

    // Splash (its pictures are decoded on the loader thread: let them arrive).
    advance(0.3);
    eng::TextureCache::instance().waitForLoader();
    advance(1.0 / 60);
    ASSERT_NE(dynamic_cast<LoadingLayer*>(running()), nullptr);
    check("splash", {{"backdrop", child(running(), "bg"), Need::Covers},
                     {"logo", child(running(), "logo"), Need::Visible},
                     {"bar", child(running(), "bar"), Need::Visible},
                     {"text", child(running(), "Text_1"), Need::Visible}});
    look("splash");

    // Home.
    ASSERT_TRUE(pumpUntil([] { return dynamic_cast<chooseScene*>(running()) != nullptr; }));
    advance(0.5);
    checkHome("home");
    auto* home = dynamic_cast<chooseScene*>(running());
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
    checkPlay("play");
    look("play");

    // Pause.
    tap(scene->pauseButton);
    advance(0.6);
    checkPause("pause");
    auto* pause = dynamic_cast<levelPauseLayer*>(scene->getChildByName(levelPauseLayer::kLayerName));
    ASSERT_NE(pause, nullptr);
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
    checkMap("map");
    look("map");

    // A house interstitial over the map.
    InterInstance::getInstance()->doshowInter(0);
    advance(1.0);
    checkHouse("house");
    look("house");
}

// The window resized while the game runs (a desktop window, split screen, a
// foldable). The home screen and the map re-lay for the new size; the play
// screen keeps its layout, shown whole, letterboxed and centred, with taps
// still landing on its buttons, until the player leaves it; every screen
// opened after the change is laid out for the new size.
class LiveResize : public ScreenChecks {
protected:
    // The letterboxed picture: bands of the clear colour on the two sides
    // the layout does not fill, the scene in the middle.
    void expectLetterboxed(const eng::Image& img) {
        const eng::Size laidFor = running()->layout().visible;
        const float k = std::min(float(img.width()) / laidFor.width, float(img.height()) / laidFor.height);
        const int bandX = int((float(img.width()) - laidFor.width * k) / 2);
        const int bandY = int((float(img.height()) - laidFor.height * k) / 2);
        auto clear = [&](int x, int y) { return (img.pixelRGBA(x, y) | 0xff) == kClear; };
        ASSERT_TRUE(bandX > 4 || bandY > 4) << "the shape changed enough to need bands";
        if (bandX > 4) {
            EXPECT_TRUE(clear(bandX / 2, img.height() / 2) && clear(img.width() - 1 - bandX / 2, img.height() / 2));
            EXPECT_FALSE(clear(bandX + 2, img.height() / 2) || clear(img.width() - 3 - bandX, img.height() / 2));
        } else {
            EXPECT_TRUE(clear(img.width() / 2, bandY / 2) && clear(img.width() / 2, img.height() - 1 - bandY / 2));
            EXPECT_FALSE(clear(img.width() / 2, bandY + 2) || clear(img.width() / 2, img.height() - 3 - bandY));
        }
    }
};

TEST_F(LiveResize, ScreensFollowTheWindow) {
    ASSERT_TRUE(launch(Shape{"resize", 270, 480}, true));
    ASSERT_TRUE(pumpUntil([] { return dynamic_cast<chooseScene*>(running()) != nullptr; }));
    advance(0.2);
    const float before = g_scaleForContent;

    // Home, re-laid for a tablet and then for a tall phone.
    if (!resize(360, 480)) GTEST_SKIP() << "the display did not resize the window";
    EXPECT_FALSE(director()->isLetterboxed());
    EXPECT_FLOAT_EQ(g_scaleForContent, 0.75f) << "3:4: fixed width, 960 / 1280";
    checkHome("home at 3:4");
    look("home_3x4");
    ASSERT_TRUE(resize(240, 560));
    EXPECT_NE(g_scaleForContent, before);
    checkHome("home at 9:21");
    look("home_9x21");

    // Play, built for 9:21, then the window becomes 3:4.
    tap(dynamic_cast<chooseScene*>(running())->playButton());
    advance(0.5);
    ASSERT_NE(play(), nullptr);
    tap(play()->getChildByName(goals::kMaskName));
    advance(1.0);
    checkPlay("play at 9:21");
    ASSERT_TRUE(resize(360, 480));
    EXPECT_TRUE(director()->isLetterboxed());
    checkPlay("play letterboxed");
    expectLetterboxed(picture("play_letterboxed"));
    // A tap through the window still lands on the pause button, and the
    // panel it opens fits the letterboxed screen.
    tap(play()->pauseButton);
    advance(0.6);
    checkPause("pause letterboxed");
    expectLetterboxed(picture("pause_letterboxed"));
    tap(dynamic_cast<levelPauseLayer*>(play()->getChildByName(levelPauseLayer::kLayerName))->resumeButton());
    advance(0.6);

    // Leaving the level: the map and the next play screen are built for 3:4.
    tap(play()->backButton);
    advance(0.2);
    EXPECT_FALSE(director()->isLetterboxed());
    checkMap("map after the resize");
    look("map_3x4");
    auto* map = dynamic_cast<levelLayer*>(running());
    ASSERT_NE(map, nullptr);
    tap(map->pageView()->getPage(map->currentPage())->getChildByTag(1));
    advance(0.5);
    ASSERT_NE(play(), nullptr) << "level 1 started from the map";
    tap(play()->getChildByName(goals::kMaskName));
    advance(1.0);
    EXPECT_FALSE(director()->isLetterboxed());
    checkPlay("play after the resize");
    look("play_3x4");

    // The map re-lays too while it shows.
    tap(play()->backButton);
    advance(0.2);
    ASSERT_TRUE(resize(240, 520));
    EXPECT_FALSE(director()->isLetterboxed());
    checkMap("map at 9:19.5");
    look("map_9x19_5");

    // A house interstitial showing over the map is fitted again.
    InterInstance::getInstance()->doshowInter(0);
    advance(1.0);
    ASSERT_TRUE(resize(360, 480));
    checkHouse("house after a resize");
    checkMap("map under the house interstitial");
    look("house_3x4");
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
