#pragma once
// The scene of the screenshot test, built the same way for the GL window and
// for the headless tests: two atlas sprites, a TTF label, a yellow sprite
// with an inverted, alpha-tested stencil hole, and a render texture (blue,
// with a green square in its top-left quadrant). Design space 720 x 1280.

#include "engine/base/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "support/ContentFiles.h"

namespace test {

struct DemoScene {
    eng::Scene* scene = nullptr;
    eng::Sprite* red = nullptr;
    eng::Sprite* green = nullptr;
    eng::Label* label = nullptr;
    eng::ClippingNode* clip = nullptr;
    eng::Sprite* hole = nullptr;
    eng::Sprite* yellow = nullptr;
    eng::RenderTexture* rt = nullptr;
};

// Writes the pictures into the fixture's folder and runs the scene. The
// render texture is drawn with the director's renderer (none headless).
inline DemoScene buildDemoScene(const ContentFixture& f) {
    using namespace eng;
    DemoScene d;
    f.writeTwoColourSheet();
    if (!SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist")) return d;
    f.writePng("yellow.png", solidImage(16, 16, 0xffff00ffu));
    // Left half opaque, right half transparent: with an alpha threshold only
    // the left half cuts the hole.
    f.writePng("halfhole.png", makeImage(16, 16, [](int x, int) { return x < 8 ? 0xffffffffu : 0xffffff00u; }));

    d.scene = Scene::create();
    Director::instance()->runWithScene(d.scene);

    d.red = Sprite::createWithSpriteFrameName("red.png");
    d.green = Sprite::createWithSpriteFrameName("green.png");
    d.red->setScale(4);
    d.green->setScale(4);
    d.red->setPosition(150, 1100);
    d.green->setPosition(400, 1100);
    d.scene->addChild(d.red);
    d.scene->addChild(d.green);

    d.label = Label::createWithTTF("HELLO", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 96);
    if (!d.label) return d;
    d.label->setPosition(360, 900);
    d.scene->addChild(d.label);

    d.hole = Sprite::create("halfhole.png");
    d.hole->setScale(200.0f / 16.0f);
    d.clip = ClippingNode::create(d.hole);
    d.clip->setInverted(true);
    d.clip->setAlphaThreshold(0.5f);
    d.clip->setPosition(360, 600);
    d.yellow = Sprite::create("yellow.png");
    d.yellow->setScale(500.0f / 16.0f, 300.0f / 16.0f);
    d.clip->addChild(d.yellow);
    d.scene->addChild(d.clip);

    d.rt = RenderTexture::create(128, 128);
    if (!d.rt) return d;
    Sprite* mark = Sprite::createWithSpriteFrameName("green.png");
    mark->setPosition(32, 96);
    d.rt->beginWithClear(0, 0, 1, 1);
    d.rt->renderNode(mark);
    d.rt->end();
    d.rt->setAnchorPoint(Vec2(0.5f, 0.5f));
    d.rt->setPosition(360, 250);
    d.scene->addChild(d.rt);
    return d;
}

} // namespace test
