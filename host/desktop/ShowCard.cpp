/*
 * Keeps an opaque card with a countdown over the running scene while a simulated full-screen ad
 * plays. Everything goes through update(), which asks the network for the current show, removes
 * the card when there is none, and otherwise builds it, attaches it and refreshes its text.
 */
#include "ShowCard.h"

#include "ads/sim/SimAdNetwork.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/scene/Label.h"
#include "engine/ui/ColorLayer.h"

#include <cstdio>

namespace desktop {
namespace {

constexpr const char* kFont = "Comfortaa-Bold.ttf";

} // namespace

void ShowCard::build() {
    eng::Director* d = eng::Director::instance();
    const eng::Size v = d->getVisibleSize();
    eng::ColorLayer* card = eng::ColorLayer::create(eng::Color4B(20, 22, 30, 255), v.width, v.height);
    // card_ stays null, so update() gives up for this call and tries again on the next.
    if (!card) return;
    card->setPosition(d->getVisibleOrigin());
    card->setName(kName);
    label_ = eng::Label::createWithSystemFont("", kFont, 44, eng::Size(), eng::TextHAlignment::Center);
    if (label_) {
        label_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label_->setPosition(v.width / 2, v.height / 2);
        card->addChild(label_);
    }
    // The ad covers the game: no touch reaches it.
    auto* swallow = eng::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](eng::Touch*) { return true; };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, card);
    card_ = card;
}

void ShowCard::remove() {
    if (card_) card_->removeFromParent();
    card_ = nullptr;
    // The label is the card's child, so both pointers are dropped together.
    label_ = nullptr;
}

void ShowCard::update(const SimAdNetwork* ads) {
    SimAdNetwork::FullScreenShow show;
    eng::Scene* scene = eng::Director::instance()->getRunningScene();
    if (!ads || !scene || !ads->fullScreenShow(show)) {
        remove();
        return;
    }
    if (!card_) build();
    if (!card_) return;
    // A newly built card has no parent, so this branch also attaches it the first time.
    if (card_->getParent() != scene) {
        card_->removeFromParent(); // the scene was replaced during the show
        scene->addChild(card_.get(), kZOrder);
    }
    const int64_t left = show.endsAtMillis - eng::Clock::nowMillis();
    // Rounds up to whole seconds: 2001 ms shows 3, 1 ms shows 1, and a passed end shows 0.
    const int seconds = left > 0 ? int((left + 999) / 1000) : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%s\n%d", show.video ? "VIDEO PLAYING" : "AD PLAYING", seconds);
    // The label is set only when its text differs, about once a second.
    if (label_ && label_->getString() != text) label_->setString(text);
}

eng::Node* ShowCard::card() const { return card_.get(); }

std::string ShowCard::text() const { return label_ ? label_->getString() : std::string(); }

} // namespace desktop
