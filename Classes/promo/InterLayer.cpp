#include "promo/InterLayer.h"

#include "app/AudioCtrl.h"
#include "app/PlatformBridge.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/layout/ActionTimeline.h"
#include "promo/InterInstance.h"

#include <string>

bool InterLayer::onAssignMember(eng::Object* target, const std::string& memberName, eng::Node* node) {
    if (target != this || memberName != "urlget") return false;
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return false;
    urlLabel_ = eng::Weak<eng::Label>(label);
    return true;
}

eng::Widget::ClickCallback InterLayer::onResolveClick(eng::Object* target, const std::string& selector) {
    if (target != this) return {};
    eng::Weak<InterLayer> self(this);
    if (selector == "onCloseClick")
        return [self](eng::Node*) {
            if (InterLayer* layer = self.get()) layer->onCloseClick();
        };
    if (selector == "onDownloadClick")
        return [self](eng::Node*) {
            if (InterLayer* layer = self.get()) layer->onDownloadClick();
        };
    return {};
}

void InterLayer::onNodeLoaded(eng::ActionTimeline*) {
    eng::Audio::backend().stopAll();
    AudioCtrl::musicId = eng::kInvalidAudioId;
    const eng::Size& size = getContentSize();
    InterInstance::getInstance()->addIconList(this, eng::Vec2(size.width / 2, size.height / 2 - 500));
    // A full-screen ad: touches that none of its own buttons or icons take
    // end here instead of reaching the screen beneath. The listener is bound
    // to the layer and goes with it.
    auto* blocker = eng::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [this](eng::Touch*) { return isVisible(); };
    eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, this);
}

void InterLayer::onCloseClick() {
    // A second tap while the layer is going away would start the music twice.
    if (closing_) return;
    closing_ = true;
    if (eng::ActionTimeline* timeline = eng::ActionTimeline::of(this))
        if (timeline->hasAnimation("close")) timeline->play("close", false);
    runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::RemoveSelf::create()}));
    AudioCtrl::playMusic("music/bgm.mp3", true);
}

std::string InterLayer::storeLink() const {
    const InterInstance* inter = InterInstance::getInstance();
    std::string link = urlLabel_ ? urlLabel_->getString() : std::string();
    link += "&referrer=";
    const std::string sep = ">>";
    link += inter->country + sep + inter->language + sep + inter->advertisingId + sep + inter->userId + sep +
            std::to_string(inter->currentAdId) + sep + inter->packageName + sep + inter->deviceId;
    return link;
}

void InterLayer::onDownloadClick() {
    InterInstance::getInstance()->upToServer("click");
    // Only handed to the host, which opens the store page; never opened here.
    const std::string link = storeLink();
    jumpGp(link.c_str());
}
