// The lucky wheel: its look, the video before the spin, the spin and the prize.

#include "play/Slyder.h"

#include "ads/AdUtils.h"
#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/layout/LayoutReader.h"
#include "levels/GameState.h"
#include "levels/ScreenKit.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kPrizeTable[6] = {1, 2, 3, 1, 3, 2};

eng::Scene* runningScene() { return eng::Director::instance()->getRunningScene(); }

VideoAdUtils* videoAds() { return AdUtils::instance()->getVideoAdUtils(); }

void preloadVideo() {
    if (VideoAdUtils* v = videoAds()) v->preload(Slyder::kVideoPlace);
}

// Scale 0, then up to 1.2 in 0.3 s and back to 1 in 0.1 s.
void popIn(eng::Node* n) {
    if (!n) return;
    n->setScale(0);
    n->runAction(eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.2f), eng::ScaleTo::create(0.1f, 1.0f)}));
}

} // namespace

int Slyder::giftKindOf(int segment) { return segment >= 0 && segment < 6 ? kPrizeTable[segment] : 3; }

Slyder* Slyder::create(bool free) { return eng::createObject<Slyder>(free); }

bool Slyder::init(bool free) {
    if (!eng::Sprite::init()) return false;
    free_ = free;
    initSlyderCsb();
    if (!layout_) return false;
    slyderRotaAnima();
    return true;
}

void Slyder::initSlyderCsb() {
    layout_ = eng::LayoutReader::createNode(kLayoutFile);
    if (!layout_) return;
    addChild(layout_, kLayoutZ);
    layout_->setScale(g_scaleForContent);
    // The wheel sits at the scene's origin; its layout, drawn for the
    // design size, is centred on the safe area.
    layout_->setPosition(screenkit::designOrigin(g_scaleForContent));
    wheel_ = layout_->getChildByName(kDisc);
    lamp_ = wheel_ ? wheel_->getChildByName<eng::Sprite>(kLamp) : nullptr;
    closeButton_ = layout_->getChildByName(kCloseButton);
    spinButton_ = layout_->getChildByName(kSpinButton);

    popIn(wheel_);
    popIn(spinButton_);

    if (lamp_) {
        eng::Weak<eng::Sprite> lamp(lamp_);
        auto to = [lamp](const char* file) {
            return eng::CallFunc::create([lamp, file] {
                if (eng::Sprite* l = lamp.get()) l->setTexture(file);
            });
        };
        lamp_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {to("e_turntable_lamp2.png"), eng::DelayTime::create(0.3f), to("e_turntable_lamp1.png"),
             eng::DelayTime::create(0.3f)})));
    }
}

void Slyder::slyderRotaAnima() {
    if (closeButton_) {
        closeButton_->removeFromParent();
        closeButton_ = nullptr;
    }
    VideoAdUtils* video = free_ ? nullptr : videoAds();
    if (!video) {
        // A free spin, or no ad layer at all: nothing stands between the
        // player and the spin.
        StartRotation(spinButton_);
        return;
    }
    eng::Weak<Slyder> self(this);
    video->showVideo(
        kVideoPlace,
        [self] {
            if (Slyder* s = self.get()) s->onVideoClosed();
        },
        [self] {
            if (Slyder* s = self.get()) s->onVideoReward();
        });
}

void Slyder::onVideoClosed() {
    // The host may report the close after the reward as well; by then the
    // wheel is spinning and the close means nothing.
    if (rewarded_) return;
    preloadVideo();
    if (eng::Scene* scene = runningScene()) {
        if (eng::Node* mask = scene->getChildByName(kMask)) mask->removeFromParent();
    }
    if (spinButton_) spinButton_->stopAllActions();
    removeFromParent();
}

void Slyder::onVideoReward() {
    if (rewarded_) return;
    rewarded_ = true;
    preloadVideo();
    StartRotation(spinButton_);
}

void Slyder::StartRotation(eng::Node* spinButton) {
    if (spinning_) return; // one prize per opening
    spinning_ = true;
    int c = rand() % 6;
    GameState* gs = GameState::instance();
    if (gs->nowLevel == 1 && !gs->wheelFirstSpinDone) {
        gs->wheelFirstSpinDone = true;
        c = 0; // the first spin of the first level always wins the hammer
    }
    segment_ = c;

    if (spinButton) {
        if (eng::Node* needle = spinButton->getChildByName(kNeedlePlay)) needle->removeFromParent();
        spinButton->runAction(eng::Sequence::create(
            {eng::CallFunc::create([] { AudioCtrl::playEffect("zhuanpanhuode.mp3"); }), eng::DelayTime::create(3.7f),
             eng::CallFunc::create([] { AudioCtrl::playEffect("zhuanpanyinxiao.mp3"); })}));
    }

    eng::Weak<Slyder> self(this);
    auto spin = eng::EaseSineInOut::create(eng::RotateBy::create(kSpinTime, kFullTurns + kSegmentAngle * c));
    auto lampCall = eng::CallFunc::create([self] {
        if (Slyder* s = self.get()) s->lampCall();
    });
    auto prizeCall = eng::CallFunc::create([self, c] {
        eng::Audio::backend().stopAll();
        if (Slyder* s = self.get()) s->giftType(c);
    });
    eng::Node* disc = wheel_ ? wheel_ : this;
    disc->runAction(eng::Sequence::create(
        {spin, eng::DelayTime::create(0.2f), lampCall, eng::DelayTime::create(0.1f), prizeCall}));
}

void Slyder::lampCall() {
    if (!lamp_ || !wheel_) return;
    lamp_->setOpacity(0);
    for (const char* file : {"e_turntable_lamp1.png", "e_turntable_lamp2.png"}) {
        eng::Sprite* copy = eng::Sprite::create(file);
        if (!copy) continue;
        copy->setPosition(lamp_->getPosition());
        wheel_->addChild(copy, kLampCopyZ);
        copy->runAction(eng::Blink::create(0.7f, 5));
    }
}
