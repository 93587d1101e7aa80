// Screen snapshots and blurred backdrops of the effects catalogue.

#include "play/EffectsCatalogue.h"

#include "engine/base/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "play/SpriteBlur.h"

#include <cmath>
#include <cstdio>

namespace {

// Saved snapshots of this process; the first file is number 0001.
int g_snapshotCounter = 0;

constexpr float kBackdropBlurRadius = 5;
constexpr float kBackdropBlurSamples = 5;

int roundUp(float v) { return int(std::ceil(v - 0.001f)); }

} // namespace

int SpecialEfficiency::snapshotCounter() { return g_snapshotCounter; }

eng::RenderTexture* SpecialEfficiency::ScreenShot(bool save, SnapshotCallback callback) {
    eng::Director* d = eng::Director::instance();
    const eng::Size win = d->getWinSize();
    eng::RenderTexture* rt = eng::RenderTexture::create(roundUp(win.width), roundUp(win.height));
    if (!rt) return nullptr;
    rt->beginWithClear(0, 0, 0, 0);
    if (eng::Scene* scene = d->getRunningScene()) rt->renderNode(scene);
    rt->end();
    if (save) {
        ++g_snapshotCounter;
        char name[32];
        std::snprintf(name, sizeof name, "ScreenShot_%04d.png", g_snapshotCounter);
        if (callback) {
            rt->saveToFile(name, true, [callback](eng::RenderTexture* t, const std::string& path) {
                callback(t, path);
            });
        } else {
            rt->saveToFile(name, true);
        }
    } else if (callback) {
        callback(rt, std::string());
    }
    return rt;
}

eng::RenderTexture* SpecialEfficiency::SpriteBlurer(eng::Sprite* sprite, float radius, float samples) {
    SpriteBlur* blur = SpriteBlur::create(sprite, radius, samples);
    if (!blur) return nullptr;
    // Render targets keep the bottom row first: the raw frame is upside down
    // until flipped.
    blur->setFlippedY(!blur->isFlippedY());
    const eng::Size size = blur->getContentSize();
    blur->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    blur->setPosition(size.width / 2, size.height / 2);
    eng::RenderTexture* rt = eng::RenderTexture::create(roundUp(size.width), roundUp(size.height));
    if (!rt) return nullptr;
    rt->beginWithClear(0, 0, 0, 0);
    rt->renderNode(blur);
    rt->end();
    return rt;
}

eng::Sprite* SpecialEfficiency::addSpriteBlurer(int z) {
    eng::Director* d = eng::Director::instance();
    eng::Scene* scene = d->getRunningScene();
    if (!scene) return nullptr;
    eng::RenderTexture* shot = ScreenShot(false, nullptr);
    if (!shot) return nullptr;
    eng::RenderTexture* blurred = SpriteBlurer(shot->getSprite(), kBackdropBlurRadius, kBackdropBlurSamples);
    if (!blurred) return nullptr;
    eng::Sprite* sp = eng::Sprite::createWithSpriteFrame(blurred->getSprite()->getSpriteFrame());
    if (!sp) return nullptr;
    sp->setFlippedY(!sp->isFlippedY());
    const eng::Size win = d->getWinSize();
    sp->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sp->setPosition(win.width / 2, win.height / 2);
    sp->setName(kBlurNodeName);
    scene->addChild(sp, z);
    return sp;
}
