// The level map's screen: header, back button, pages of level buttons, page
// arrows and the current-level marker.

#include "levels/levelLayer.h"

#include "app/ContentScale.h"
#include "engine/base/Director.h"
#include "engine/base/Settings.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"
#include "levels/chooseScene.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

const char* const kLevelFont = "fonts/guankashuzi.fnt";
const char* const kOpenButton = "c_checkpoint1.png";
const char* const kButtonShadow = "c_checkpoint2.png";
const char* const kLockedButton = "c_checkpoint3.png";

// The level number of a "levelName": its leading decimal digits, 0 when it
// has none (such a button starts nothing, level 0 never starts).
int levelNumberOf(const rapidjson::Value& entry) {
    const rapidjson::Value* name = leveljson::member(entry, "levelName");
    if (!name || !name->IsString()) return 0;
    errno = 0;
    long v = std::strtol(name->GetString(), nullptr, 10);
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return 0;
    return static_cast<int>(v);
}

// The page of a level; levels below 1 (bad stored values) count as page 0,
// where no button carries their number.
int pageOf(int level) { return level >= 1 ? (level - 1) / levelLayer::kLevelsPerPage : 0; }

} // namespace

void levelLayer::initUI() {
    using eng::Vec2;
    const eng::Size vis = screenkit::visibleSize();
    // The header hangs from the top of the safe area (at 1120 of a 1280
    // high screen), the pages are centred on the safe area, and the
    // backdrop covers the whole screen.
    const Vec2 centre = screenkit::safeCentre();
    const float s = g_scaleForContent;

    if (eng::Sprite* bg = screenkit::addSprite(this, "b_beijing.png", screenkit::visibleCentre(), 1)) {
        bg->setName("background");
        screenkit::coverVisible(bg);
    }

    back_ = screenkit::makeButton("d_zuo1.png");
    back_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(back_, 3);
    eng::Weak<levelLayer> self(this);
    back_->addClickEventListener([self](eng::Node*) {
        if (levelLayer* map = self.get()) map->onBack();
    });

    const Vec2 leatherAt(vis.width * 0.5f, screenkit::safeRect().maxY() - (kDesignHeight - kHeaderY) * s);
    if (eng::Sprite* leather = screenkit::addSprite(this, "c_leather.png", leatherAt, 2, Vec2(0.5f, 0))) {
        leather->setName("header");
        leather->setScale(s);
        screenkit::bleedTopBar(leather);
    }
    if (eng::Sprite* logo = screenkit::addSprite(this, "c_levellogo.png", leatherAt + Vec2(0, 80 * s), 3))
        logo->setScale(s);

    back_->setPosition(leatherAt + Vec2(-220, 80 * s));
    const eng::Size bs = back_->getContentSize();
    screenkit::addSprite(back_, "d_logo3.png", Vec2(bs.width * 0.5f, bs.height * 0.5f), 2);
    screenkit::addSprite(this, "d_zuo.png", back_->getPosition(), 2);

    pageView_ = eng::PageView::create();
    pageView_->setScale(s);
    pageView_->setContentSize(eng::Size(vis.width, kViewHeight));
    pageView_->setAnchorPoint(Vec2(0.5f, 0.5f));
    pageView_->setPosition(centre);
    pageView_->setBounceEnabled(true);
    addChild(pageView_, 2);

    // The arrows sit under the page view: half its height below the centre,
    // less a margin (900 / 1.8 = 500).
    pagerPoint_ = Vec2(vis.width * 0.5f, centre.y - kViewHeight / 1.8f * s);
}

void levelLayer::loadLevelInfo() {
    using eng::Vec2;
    GameState* gs = GameState::instance();
    levelDoc_ = LevelData::choose();
    const rapidjson::Value* levels = LevelData::levels(levelDoc_);
    const int count = levels ? static_cast<int>(levels->Size()) : 0;
    const int pageCount = (count + kLevelsPerPage - 1) / kLevelsPerPage;
    gs->levelCount = count;

    eng::Weak<levelLayer> self(this);
    auto arrow = [&](const Vec2& at, bool next) {
        eng::Button* b = screenkit::makeButton("c_button1.png");
        b->setAnchorPoint(Vec2(0.5f, 0.5f));
        b->setPosition(at);
        if (next) b->setScaleX(-1); // the picture points left
        b->addClickEventListener([self, next](eng::Node*) {
            levelLayer* map = self.get();
            if (!map || !map->pageView_) return;
            screenkit::playButtonSound();
            if (next) map->pageView_->scrollToNextPage();
            else map->pageView_->scrollToPreviousPage();
        });
        addChild(b, 4);
        return b;
    };
    right_ = arrow(pagerPoint_ + Vec2(120, 0), true);
    left_ = arrow(pagerPoint_ + Vec2(-120, 0), false);
    screenkit::addSprite(this, "d_zuo.png", right_->getPosition(), 3);
    screenkit::addSprite(this, "d_zuo.png", left_->getPosition(), 2);

    best_ = eng::Settings::instance().getInt("levelBest", 0);
    // Pages past the best level's page and the ones ahead of it stay out of
    // the view; they are not made, as nothing could ever show them.
    // (64-bit: the stored best level is outside data and may be anything.)
    const long long lastShown = (static_cast<long long>(best_) - 1) / kLevelsPerPage + gs->mapPagesAhead;
    const eng::Size vis = screenkit::visibleSize();
    pageView_->setPageFiller([self](eng::Node* page, int index) {
        if (levelLayer* map = self.get()) map->fillPage(page, index);
    });
    for (int i = 0; i < pageCount && i <= lastShown; ++i) {
        eng::Node* page = eng::Node::create();
        page->setContentSize(eng::Size(vis.width, kPageHeight));
        page->setAnchorPoint(Vec2(0, 0));
        page->setTag(i);
        pageView_->insertPage(page, i);
    }
}

void levelLayer::fillPage(eng::Node* page, int i) {
    using eng::Vec2;
    const rapidjson::Value* levels = LevelData::levels(levelDoc_);
    const int count = levels ? static_cast<int>(levels->Size()) : 0;
    eng::Weak<levelLayer> self(this);
    for (int j = 0; j < kLevelsPerPage; ++j) {
        const int k = kLevelsPerPage * i + j;
        if (k >= count) break;
        const rapidjson::Value& entry = (*levels)[static_cast<rapidjson::SizeType>(k)];

        eng::Button* button = screenkit::makeButton(kOpenButton, kOpenButton, kOpenButton);
        const eng::Size size = button->getContentSize();
        // In the page's own space, as a page is laid out at the origin
        // before the view places it.
        const Vec2 at = convertPagePos(j, nullptr, size);
        button->setAnchorPoint(Vec2(0.5f, 0.5f));
        button->setPosition(at);
        // The touch goes on to the listeners under the button too; drags
        // reach the page view through the button either way.
        button->setSwallowTouches(false);
        page->addChild(button, 2);
        eng::Sprite* shadow = screenkit::addSprite(page, kButtonShadow, at + Vec2(0, -8), 1);

        if (!leveljson::isPlaceholder(entry)) {
            const int number = levelNumberOf(entry);
            button->setTag(number);
            getLevelNum(number, at + Vec2(0, size.height * 0.5f), page);
            button->addTouchEventListener([self](eng::Node* sender, eng::WidgetTouch e) {
                if (levelLayer* map = self.get()) map->toLevelEvent(sender, e);
            });
            if (k >= best_) { // not unlocked yet: greyed, and jumpToLevelN refuses it
                button->loadTextureNormal(kLockedButton);
                button->loadTexturePressed(kLockedButton);
                button->setLocalZOrder(3);
            }
        } else {
            button->loadTextureNormal(kLockedButton);
            button->loadTexturePressed(kLockedButton);
            button->setLocalZOrder(3);
            button->addTouchEventListener([self](eng::Node* sender, eng::WidgetTouch e) {
                if (levelLayer* map = self.get()) map->todoEvent(sender, e);
            });
            if (shadow) shadow->setVisible(false);
        }
    }
}

eng::Vec2 levelLayer::convertPagePos(int slot, eng::Node* page, const eng::Size& buttonSize) const {
    const float w = buttonSize.width;
    const float mid = screenkit::visibleSize().width * 0.5f;
    const int column = slot % 3, row = slot / 3;
    const float x = column == 0 ? mid - 1.3f * w : column == 1 ? mid : mid + 1.3f * w;
    const float y = 700.0f - 180.0f * static_cast<float>(row);
    // A page not in a view yet: its own transform applies.
    return page ? page->convertToNodeSpace(eng::Vec2(x, y)) : eng::Vec2(x, y);
}

void levelLayer::getLevelNum(int number, const eng::Vec2& position, eng::Node* page) {
    if (!page) return;
    eng::Label* label = eng::Label::createWithBMFont(kLevelFont, std::to_string(number));
    if (!label) return; // the font is missing: logged by the engine
    label->setPosition(position);
    page->addChild(label, 2);
}

void levelLayer::addNewLogo() {
    GameState* gs = GameState::instance();
    if (gs->nowLevel == 0) return;
    screenkit::loadSharedSheet();

    eng::Node* page = pageView_->getPage(pageOf(gs->nowLevel));
    eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("ic_now.png");
    if (mark && page) {
        page->addChild(mark, 3);
        marker_ = eng::Weak<eng::Sprite>(mark);
    }

    // The last entry never starts, so the marker goes no further than the one
    // before it. Without level data there is nothing to clamp to.
    if (gs->levelCount > 0 && gs->nowLevel >= gs->levelCount - 1) gs->nowLevel = gs->levelCount - 1;

    page = pageView_->getPage(pageOf(gs->nowLevel));
    eng::Node* button = page && gs->nowLevel >= 1 ? page->getChildByTag(gs->nowLevel) : nullptr;
    if (button && dynamic_cast<eng::Button*>(button)) {
        if (eng::Sprite* m = marker_.get()) m->setPosition(button->getPosition() + eng::Vec2(60, 140));
        return;
    }
    openOnFirstPage_ = true;
    pageView_->setCurrentPageIndex(0);
    if (eng::Sprite* m = marker_.get()) m->removeFromParent();
    marker_ = eng::Weak<eng::Sprite>();
}

void levelLayer::showStartPage() {
    const int page = openOnFirstPage_ ? 0 : pageOf(GameState::instance()->nowLevel);
    pageView_->setCurrentPageIndex(page);
    currentPage_ = pageView_->getCurrentPageIndex();
}

void levelLayer::lockInput() {
    inputEnabled_ = false;
    scheduleOnce([this](float) { inputEnabled_ = true; }, kInputLockTime, "unlockInput");
}

void levelLayer::toLevelEvent(eng::Node* button, eng::WidgetTouch event) {
    if (event != eng::WidgetTouch::Ended || !inputEnabled_ || !button) return;
    lockInput();
    jumpToLevelN(button->getTag());
}

void levelLayer::todoEvent(eng::Node*, eng::WidgetTouch) {}

void levelLayer::onBack() {
    if (!inputEnabled_) return;
    inputEnabled_ = false;
    // The scheduled call belongs to this scene and dies with it.
    scheduleOnce(
        [this](float) {
            inputEnabled_ = true;
            screenkit::playButtonSound();
            eng::Director::instance()->replaceScene(chooseScene::create());
        },
        kInputLockTime, "backHome");
}
