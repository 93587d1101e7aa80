#pragma once
// What a phone shows while the simulated ad network plays a full-screen ad
// (a rewarded video or an interstitial): a plain card over the whole screen,
// "VIDEO PLAYING" or "AD PLAYING" with the seconds left, that takes every
// touch, from the show until the ad closes. Without it a tester would see
// the game stand still for the length of the show.
//
// The card is a node on the running scene, above everything; it follows a
// scene that is replaced during the show and leaves with the show. Main
// thread only; update() runs once per frame, before the frame is drawn.

#include "engine/base/Object.h"

#include <string>

class SimAdNetwork;
namespace eng {
class Label;
class Node;
} // namespace eng

namespace desktop {

class ShowCard {
public:
    static constexpr int kZOrder = 1 << 20; // over anything a game scene holds
    static constexpr const char* kName = "hostShowCard";

    // Shows, updates or removes the card from the network's state.
    void update(const SimAdNetwork* ads);
    // The card while it is on screen, else nullptr.
    eng::Node* card() const;
    // The text shown, "" without a card.
    std::string text() const;

private:
    void build();
    void remove();

    eng::RefPtr<eng::Node> card_;
    eng::Label* label_ = nullptr; // child of card_
};

} // namespace desktop
