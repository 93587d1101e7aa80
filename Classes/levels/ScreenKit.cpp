#include "levels/ScreenKit.h"

#include "app/AudioCtrl.h"
#include "engine/base/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"

namespace screenkit {

eng::Size visibleSize() { return eng::Director::instance()->getVisibleSize(); }

eng::Vec2 visibleCentre() {
    eng::Director* d = eng::Director::instance();
    eng::Size s = d->getVisibleSize();
    eng::Vec2 o = d->getVisibleOrigin();
    return eng::Vec2(o.x + s.width * 0.5f, o.y + s.height * 0.5f);
}

eng::Sprite* addSprite(eng::Node* parent, const std::string& file, const eng::Vec2& position, int z,
                       const eng::Vec2& anchor) {
    eng::Sprite* sp = eng::Sprite::create(file);
    if (!sp) return nullptr;
    sp->setAnchorPoint(anchor);
    sp->setPosition(position);
    if (parent) parent->addChild(sp, z);
    return sp;
}

eng::Button* makeButton(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    eng::Button* b = eng::Button::create(normal, pressed, disabled);
    if (!b) return nullptr;
    b->setPressedActionEnabled(true);
    b->setZoomScale(kButtonZoom);
    return b;
}

bool loadSharedSheet() {
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::instance();
    if (cache.isSpriteFramesWithFileLoaded(kSharedSheet)) return true;
    return cache.addSpriteFramesWithFile(kSharedSheet);
}

void playButtonSound() { AudioCtrl::playEffect(kButtonSound); }

} // namespace screenkit
