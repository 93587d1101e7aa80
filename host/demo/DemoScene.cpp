/*
 * Builds the showcase screen: init() reads the layout tree and two timelines, looks up the named
 * widgets and puts a blurred backdrop behind them. The backdrop is a separate node tree drawn into
 * a half-size texture and sent twice through the blur shader. The result stays in the last texture
 * until renderBackdrop() runs again, so frames in between repeat no blur. Button presses reach
 * onPlay(), which updates the score and its effects. useDemoSearchPaths() has to come first,
 * because files are opened by bare name.
 */
#include "DemoScene.h"

#include "engine/audio/Audio.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorLayer.h"

#include <random>

namespace demo {

namespace {

constexpr const char* kLayout = "demo.csb";
constexpr const char* kBlurShader = "example_Blur.fsh";
// The backdrop is blurred at half the design size: cheaper, and the
// upscaling adds to the softness.
constexpr int kPassW = 360, kPassH = 640;

// A board of coloured tiles and a few large gems: what the blur softens.
eng::Node* makeWorld() {
    eng::Node* world = eng::Node::create();
    world->setContentSize(eng::Size(720, 1280));
    world->addChild(eng::ColorLayer::create(eng::Color4B(34, 18, 74, 255), 720, 1280), -2);
    eng::ColorLayer* glow = eng::ColorLayer::create(eng::Color4B(90, 40, 140, 255), 720, 520);
    glow->setPosition(0, 760);
    world->addChild(glow, -1);

    static const eng::Color3B kColours[] = {{235, 80, 90},  {250, 165, 60}, {250, 220, 80}, {90, 200, 110},
                                            {80, 150, 240}, {170, 110, 240}, {240, 120, 200}};
    std::mt19937 rng(7); // the same board every run
    const int n = 9;
    const float cell = 78, x0 = 360 - cell * (n - 1) / 2.0f, y0 = 640 - cell * (n - 1) / 2.0f;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            // Every draw from rng shifts all later ones, so adding or removing a call changes the
            // rest of the board and the gems.
            if (rng() % 5 == 0) continue; // empty cells
            eng::Sprite* t = eng::Sprite::create("tile.png");
            // A missing picture is no failure: the world keeps its background and whatever was
            // added so far.
            if (!t) return world;
            // A 64 pixel tile becomes about 74 wide in a 78 pitch, leaving a gap of about 4.
            t->setScale(cell / 64.0f * 0.95f);
            t->setPosition(x0 + col * cell, y0 + row * cell);
            t->setColor(kColours[rng() % 7]);
            world->addChild(t);
        }
    for (int i = 0; i < 6; ++i) {
        eng::Sprite* g = eng::Sprite::create("gem.png");
        if (!g) break;
        g->setScale(2.5f + float(rng() % 30) / 10.0f);
        g->setPosition(float(rng() % 720), float(rng() % 1280));
        g->setColor(kColours[rng() % 7]);
        g->setOpacity(170);
        world->addChild(g, 1);
    }
    return world;
}

} // namespace

void useDemoSearchPaths(const std::string& assetsDir, const std::string& generatedDir) {
    eng::Files& f = eng::Files::instance();
    f.addSearchPath(generatedDir);
    f.addSearchPath(assetsDir);
    f.addSearchPath("/usr/share/fonts/truetype/dejavu/");
}

// Balances the retain() calls in buildBackdrop(). The null checks matter because init() can fail
// before it, and it can return early itself.
DemoScene::~DemoScene() {
    for (eng::RenderTexture* rt : passes_)
        if (rt) rt->release();
    for (eng::Sprite* s : passSprites_)
        if (s) s->release();
    if (world_) world_->release();
    if (blur_) blur_->release();
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    root_ = eng::LayoutReader::createNode(kLayout);
    if (!root_) return false;
    addChild(root_, 0);
    timeline_ = eng::LayoutReader::createTimeline(kLayout);
    if (timeline_) root_->runAction(timeline_); // the file autoplays "idle" in a loop
    // A second timeline for the score's "pop", so the idle loop keeps going.
    // Played before it runs, it starts with "pop" instead of the autoplay.
    pop_ = eng::LayoutReader::createTimeline(kLayout);
    if (pop_) {
        pop_->play("pop", false);
        root_->runAction(pop_);
    }

    // A name that is missing or belongs to another type gives null here, and onPlay() skips that
    // widget, so a changed layout still loads.
    scoreLabel_ = dynamic_cast<eng::Label*>(root_->findDescendantByName("score"));
    chargeText_ = dynamic_cast<eng::Label*>(root_->findDescendantByName("chargeText"));
    charge_ = dynamic_cast<eng::ProgressBar*>(root_->findDescendantByName("charge"));
    burst_ = dynamic_cast<eng::ParticleSystem*>(root_->findDescendantByName("burst"));
    if (auto* play = dynamic_cast<eng::Button*>(root_->findDescendantByName("btnPlay"))) {
        // The weak reference lets a click that arrives after the scene is gone do nothing.
        eng::Weak<DemoScene> self(this);
        play->addClickEventListener([self](eng::Node*) {
            if (DemoScene* s = self.get()) s->onPlay();
        });
    }

    buildBackdrop();
    // A rebuilt graphics context loses what the render textures held.
    auto* l = eng::EventListenerCustom::create("event_renderer_recreated", [this](void*) { renderBackdrop(); });
    eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    return true;
}

void DemoScene::buildBackdrop() {
    world_ = makeWorld();
    // The world is never added to the scene, only visited by hand, so this retain is what keeps it
    // alive.
    world_->retain();
    world_->setScale(float(kPassW) / 720.0f);

    blur_ = eng::ShaderProgram::createWithFragmentFile(kBlurShader);
    if (blur_) {
        blur_->retain();
        blur_->setUniformVec2("resolution", float(kPassW), float(kPassH));
        blur_->setUniformFloat("blurRadius", kBlurRadius);
        blur_->setUniformFloat("sampleNum", kBlurSamples);
    } else {
        eng::logError("demo: blur shader '%s' missing; the backdrop stays sharp", kBlurShader);
    }

    // Filled in order, so a non-null passes_[2] means the other two exist; renderBackdrop() tests
    // just that one. On failure backdrop_ stays null.
    for (auto*& rt : passes_) {
        rt = eng::RenderTexture::create(kPassW, kPassH);
        if (!rt) return;
        rt->retain();
    }
    // Each blur pass draws the previous texture through the shader. Render
    // targets keep the bottom row first, so the sprites are flipped to show
    // them upright.
    for (int i = 0; i < 2; ++i) {
        // Sprite 0 shows the world texture and is drawn into passes_[1]; sprite 1 shows that and
        // is drawn into passes_[2], which the backdrop displays. No pass reads the texture it is
        // writing.
        eng::Sprite* s = eng::Sprite::createWithTexture(passes_[i]->getTexture());
        s->retain();
        s->setFlippedY(true);
        s->setAnchorPoint(eng::Vec2(0, 0));
        s->setShaderProgram(blur_);
        passSprites_[i] = s;
    }
    backdrop_ = eng::Sprite::createWithTexture(passes_[2]->getTexture());
    backdrop_->setName("backdrop");
    backdrop_->setFlippedY(true);
    backdrop_->setAnchorPoint(eng::Vec2(0, 0));
    backdrop_->setScale(720.0f / float(kPassW));
    // Stacking runs from the blurred picture at -10 through a dark veil at -9 to the layout at 0.
    addChild(backdrop_, -10);
    addChild(eng::ColorLayer::create(eng::Color4B(8, 4, 24, 80), 720, 1280), -9);
    renderBackdrop();
}

void DemoScene::renderBackdrop() {
    eng::Renderer* r = eng::Director::instance()->getRenderer();
    if (!r || !world_ || !passes_[2]) return; // headless: the textures keep their clear colour
    const eng::Color4F clear{0, 0, 0, 1};
    // The order is fixed: each source shows what the pass before it finished, so end() must come
    // before the next visit.
    eng::Node* sources[3] = {world_, passSprites_[0], passSprites_[1]};
    for (int i = 0; i < 3; ++i) {
        passes_[i]->beginWithClear(clear);
        sources[i]->visit(r, eng::Affine::identity(), true);
        passes_[i]->end();
    }
}

void DemoScene::onPlay() {
    ++score_;
    if (scoreLabel_) scoreLabel_->setString(std::to_string(score_));
    if (pop_) pop_->play("pop", false);
    // The charge repeats every 11 presses: press 10 gives 100 and "charged!", press 11 gives 110 %
    // 110 = 0, and press 12 gives 10.
    int percent = (score_ * 10) % 110;
    if (charge_) charge_->setPercent(float(percent));
    if (chargeText_) chargeText_->setString(percent >= 100 ? "charged!" : "charge " + std::to_string(percent) + "%");
    if (burst_) burst_->resetSystem();
    eng::Audio::backend().playEffect("click.wav", false);
}

} // namespace demo
