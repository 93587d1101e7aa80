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

// The backdrop is blurred at a quarter of the screen's size and shown four
// times as large: the shader's cost goes with the pixels it fills (a full
// size pass of 11 x 11 samples held a frame for most of a second on a
// software rasteriser), and the enlargement with linear filtering softens
// it further. In the small picture's pixels: a radius of 1.5 (6 screen
// units) with 2 samples to each side.
constexpr float kBackdropScale = 0.25f;
constexpr float kBackdropBlurRadius = 1.5f;
constexpr float kBackdropBlurSamples = 2;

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
    const eng::Size win = d->getWinSize();
    eng::RenderTexture* shot =
        eng::RenderTexture::create(roundUp(win.width * kBackdropScale), roundUp(win.height * kBackdropScale));
    if (!shot) return nullptr;
    // The scene drawn scaled down, its own scale put back at once.
    const float sx = scene->getScaleX(), sy = scene->getScaleY();
    scene->setScale(sx * kBackdropScale, sy * kBackdropScale);
    shot->beginWithClear(0, 0, 0, 0);
    shot->renderNode(scene);
    shot->end();
    scene->setScale(sx, sy);
    eng::RenderTexture* blurred = SpriteBlurer(shot->getSprite(), kBackdropBlurRadius, kBackdropBlurSamples);
    if (!blurred) return nullptr;
    eng::Sprite* sp = eng::Sprite::createWithSpriteFrame(blurred->getSprite()->getSpriteFrame());
    if (!sp) return nullptr;
    sp->setFlippedY(!sp->isFlippedY());
    const eng::Size small = sp->getContentSize();
    if (small.width > 0 && small.height > 0) sp->setScale(win.width / small.width, win.height / small.height);
    sp->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sp->setPosition(win.width / 2, win.height / 2);
    sp->setName(kBlurNodeName);
    scene->addChild(sp, z);
    return sp;
}
