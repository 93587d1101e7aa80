#include "promo/VuIcon.h"

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/ui/ScrollView.h"
#include "promo/CreativeFiles.h"
#include "promo/InterInstance.h"

#include <cmath>

namespace {

InterInstance* inter() { return InterInstance::getInstance(); }

// The point is not clipped away by an enclosing scroll view (an icon scrolled
// out of the row's viewport cannot be tapped).
bool visibleInRow(const eng::Node* node, const eng::Vec2& worldPoint) {
    for (const eng::Node* n = node->getParent(); n; n = n->getParent()) {
        auto* sv = dynamic_cast<const eng::ScrollView*>(n);
        if (sv && sv->isClippingEnabled() && !sv->hitTest(worldPoint)) return false;
    }
    return true;
}

} // namespace

VuIcon::~VuIcon() = default;

bool VuIcon::onAssignMember(eng::Object* target, const std::string& memberName, eng::Node* node) {
    if (target != this || !node) return false;
    if (memberName == "btnSp") {
        btnSp_ = eng::Weak<eng::Node>(node);
        return true;
    }
    if (memberName == "tag") {
        tag_ = eng::Weak<eng::Node>(node);
        return true;
    }
    return false;
}

void VuIcon::onNodeLoaded(eng::ActionTimeline*) {
    eng::Node* button = btnSp_.get();
    if (!button) return;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    // The listener is bound to "btnSp" and removed with it, so `this` (its
    // ancestor) outlives every call.
    listener->onTouchBegan = [this](eng::Touch* t) { return onTouchBegan(t); };
    listener->onTouchEnded = [this](eng::Touch* t) { onTouchEnded(t); };
    eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
}

bool VuIcon::onTouchBegan(eng::Touch* touch) {
    eng::Node* button = btnSp_.get();
    if (!button) return false;
    startX_ = touch->getLocation().x;
    const eng::Vec2 p = button->convertToNodeSpace(touch->getLocation());
    const eng::Size& s = button->getContentSize();
    return eng::Rect(0, 0, s.width, s.height).containsPoint(p) && visibleInRow(button, touch->getLocation());
}

void VuIcon::onTouchEnded(eng::Touch* touch) {
    if (std::fabs(touch->getLocation().x - startX_) >= kTapSlop) return;
    eng::Node* tag = tag_.get();
    eng::Node* button = btnSp_.get();
    if (!tag || !tag->getParent() || !button) return;
    const std::string& indexText = tag->getParent()->getName();
    if (!promo::isPlainFileName(indexText) || promo::parseDecimal(indexText) < 0) return;
    if (std::to_string(promo::parseDecimal(indexText)) != indexText) return;
    const int index = int(promo::parseDecimal(indexText));

    eng::Scene* scene = eng::Director::instance()->getRunningScene();
    if (!scene) return;
    InterInstance* ads = inter();
    eng::Node* shown = scene->getChildByName("vuInter");
    if (!shown) {
        ads->placeName = "VuOverBanner";
        ads->doshowInter(index);
        ads->iconTapsAllowed = false;
        blocking_ = true;
        eng::Weak<VuIcon> self(this);
        button->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([self] {
                                                     if (VuIcon* icon = self.get()) icon->releaseTapBlock();
                                                 })}));
        return;
    }
    if (!ads->iconTapsAllowed) return;
    // The shown interstitial fades out and goes; then the tapped one shows.
    // The hand-over runs on the scene: this icon may live on the one leaving.
    eng::Weak<eng::Node> old(shown);
    shown->runAction(eng::FadeOut::create(0.5f));
    scene->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([old, index] {
                                                if (eng::Node* n = old.get()) n->removeFromParent();
                                                inter()->doshowInter(index);
                                            })}));
}

void VuIcon::releaseTapBlock() {
    if (!blocking_) return;
    blocking_ = false;
    inter()->iconTapsAllowed = true;
}

void VuIcon::cleanup() {
    // An icon removed before its 0.5 s are up (the row rebuilds its icons,
    // the screen goes away) must not leave icon taps blocked for good.
    releaseTapBlock();
    eng::Layer::cleanup();
}
