// The lucky wheel's prize: the won picture flies to the middle and the gift
// goes to the play scene.

#include "play/Slyder.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "levels/GameState.h"

#include <string>

// Runs at the end of the spin sequence with the segment it landed on. The prize sprite goes on the
// scene rather than on the wheel, and the whole sequence runs on it, so it plays on after the
// wheel is removed halfway through.
void Slyder::giftType(int c) {
    eng::Director* d = eng::Director::instance();
    eng::Scene* scene = d->getRunningScene();
    if (!scene) return;
    const eng::Size v = d->getVisibleSize();
    const eng::Vec2 middle(v.width / 2, v.height / 2);
    const float s = g_scaleForContent;

    eng::Sprite* prize = nullptr;
    if (wheel_) {
        if (auto* pic = wheel_->getChildByName<eng::Sprite>("gift" + std::to_string(c)))
            prize = eng::Sprite::createWithSpriteFrame(pic->getSpriteFrame());
    }
    // An empty sprite stands in for a missing picture, because the sequence that hands over the
    // gift needs a node to run on.
    if (!prize) prize = eng::Sprite::create();
    prize->setPosition(middle + eng::Vec2(0, 300));
    prize->setOpacity(0);
    scene->addChild(prize, kPrizeZ);

    eng::Sprite* glow = eng::Sprite::create("e_turntable_props_light.png");
    if (!glow) glow = eng::Sprite::create();
    const eng::Size ps = prize->getContentSize();
    // Child positions count from the parent's lower-left corner, so half the content size centres
    // the glow; z -1 draws it behind the picture.
    glow->setPosition(ps.width / 2, ps.height / 2);
    glow->setOpacity(0);
    prize->addChild(glow, -1);

    eng::Weak<Slyder> self(this);
    eng::Weak<eng::Sprite> weakPrize(prize), weakGlow(glow);
    auto reveal = eng::CallFunc::create([self, weakPrize, weakGlow] {
        if (Slyder* w = self.get()) w->removeFromParent();
        if (eng::Sprite* p = weakPrize.get()) p->setOpacity(255);
        if (eng::Sprite* g = weakGlow.get()) g->setOpacity(255);
        AudioCtrl::playEffect("zhuanpanzhuandong.mp3");
    });
    // Uses no wheel pointer, since reveal has already removed the wheel: c is captured by value
    // and giftKindOf is static. Segment 4, for example, gives kind 3, dynamite.
    auto handOver = eng::CallFunc::create([weakGlow, c] {
        if (eng::Sprite* g = weakGlow.get()) g->runAction(eng::FadeOut::create(0.4f));
        GameState::instance()->wheelGiftKind = giftKindOf(c);
        if (eng::Scene* sc = eng::Director::instance()->getRunningScene()) {
            if (eng::Node* mask = sc->getChildByName(kMask))
                mask->runAction(eng::Sequence::create({eng::FadeOut::create(0.7f), eng::RemoveSelf::create()}));
        }
    });
    // Reveal comes at 1.4 s, the flight to the middle ends at 1.9 s, and the gift is handed over
    // at 2.4 s, as the 0.45 s exit starts.
    prize->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.7f),
        eng::CallFunc::create([] { AudioCtrl::playEffect("duihao.mp3"); }),
        eng::DelayTime::create(0.7f),
        reveal,
        eng::Spawn::create({eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.7f), eng::ScaleTo::create(0.2f, 1.5f)}),
                            eng::EaseCubicIn::create(eng::MoveTo::create(0.5f, middle))}),
        eng::DelayTime::create(0.5f),
        eng::Spawn::create({eng::Sequence::create({eng::MoveBy::create(0.2f, eng::Vec2(0, 50)),
                                                   eng::MoveBy::create(0.25f, eng::Vec2(0, -350 * s))}),
                            eng::ScaleTo::create(0.25f, 1.2f), eng::FadeOut::create(0.45f), handOver}),
        eng::RemoveSelf::create(),
    }));
}
