// The back key: the back button of the screen that is showing, tapped. A
// tap goes through the same touch road as a finger, so whatever covers the
// button (a pause panel, a result screen, the wheel) takes it as it would a
// player's tap, and the button's own rules (input locks, a board in motion)
// hold.

#include "app/GameApp.h"

#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/ui/Button.h"
#include "levels/levelLayer.h"
#include "play/levelPlayScene.h"

namespace {

// A finger id no phone hands out, so a real finger on the screen keeps its
// own touch.
constexpr int kBackKeyTouch = -1;

eng::Button* backButtonOf(eng::Scene* scene) {
    if (auto* map = dynamic_cast<levelLayer*>(scene)) return map->backButton();
    if (auto* play = dynamic_cast<levelPlayScene*>(scene)) return play->backButton;
    return nullptr;
}

// On screen: in the running scene, visible with all its parents, enabled.
bool tappable(const eng::Button* b) {
    if (!b->isRunning() || !b->isEnabled() || !b->isTouchEnabled()) return false;
    for (const eng::Node* n = b; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

} // namespace

bool GameApp::backPressed() {
    if (!launched_) return false;
    eng::Director* d = eng::Director::instance();
    eng::Button* button = backButtonOf(d->getRunningScene());
    if (!button || !tappable(button)) return false;
    const eng::Size size = button->getContentSize();
    const eng::Vec2 at = button->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    eng::EventDispatcher* events = d->getEventDispatcher();
    events->dispatchTouch(eng::TouchPhase::Began, kBackKeyTouch, at);
    events->dispatchTouch(eng::TouchPhase::Ended, kBackKeyTouch, at);
    return true;
}
