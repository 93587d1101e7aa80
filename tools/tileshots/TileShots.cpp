// Draws every tile kind as the tile view shows it (plain, grey, gift look,
// locks, countdown digits 1 to 5, kinds without a picture) under a caption,
// plus a few effects of the catalogue caught mid-animation, and saves the
// window as tiles.png; then covers the same screen with the blurred backdrop
// and saves backdrop.png. Fixed 1/60 s steps: the same pictures every run.
//
//   tile_shots <Resources dir> <output dir>

#include "app/GameApp.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ColorLayer.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisTile.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace eng;

namespace {

constexpr float kCell = 100;       // grid pitch, design units
constexpr float kTileSize = 78;    // size handed to the tile views
constexpr const char* kFont = "Comfortaa-Bold.ttf";

void caption(Node* parent, const std::string& text, Vec2 at) {
    if (Label* l = Label::createWithTTF(text, kFont, 18)) {
        l->setAnchorPoint(Vec2(0.5f, 1));
        l->setPosition(at);
        parent->addChild(l, 50);
    }
}

bool save(Window& window, const std::string& path) {
    GLRenderer* r = window.renderer();
    r->renderScene(Director::instance()->getRunningScene());
    Image img;
    bool ok = r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img) && img.saveToPng(path);
    window.swap();
    std::fprintf(ok ? stdout : stderr, "tile_shots: %s %s\n", ok ? "saved" : "cannot save", path.c_str());
    return ok;
}

void steps(int n) {
    for (int i = 0; i < n; ++i) Director::instance()->mainLoopStep(1.0f / 60.0f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tile_shots <Resources dir> <output dir>\n");
        return 2;
    }
    const std::string res = argv[1], out = std::string(argv[2]) + "/";
    std::vector<std::string> paths = GameApp::resourceSearchPaths(res);
    Files::instance().setSearchPaths(paths);
    Files::createDirectories(out);
    Files::instance().setWritablePath(out);

    Window window;
    Window::Options o;
    o.width = 720;
    o.height = 1280;
    o.resizable = false;
    o.vsync = false;
    if (!window.open(o)) {
        std::fprintf(stderr, "tile_shots: no GL ES 2 window (run under xvfb-run)\n");
        return 1;
    }
    Director* d = Director::instance();
    d->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    SpecialEfficiency::loadSharedSpriteSheet();
    GameState::instance()->boardSize = 8;

    Scene* scene = Scene::create();
    d->runWithScene(scene);
    scene->addChild(ColorLayer::create(Color4B(46, 52, 84, 255), 720, 1280), -10);

    // Rows of plain kinds: every kind 1..49 that has a picture, then kinds
    // without one (drawn as nothing).
    struct Item {
        TerisTileDefine def;
        std::string text;
    };
    std::vector<Item> items;
    for (int k = 1; k <= 49; ++k)
        if (!TerisTile::pictureName(k).empty() && k != 42 && k != 43 && k != 44) items.push_back({{k, 1}, std::to_string(k)});
    items.push_back({{7, 1}, "7 (none)"});
    items.push_back({{3, 2}, "3 grey"});
    items.push_back({{26, 2}, "26 grey"});
    const int perRow = 9;
    const float pitch = 80, x0 = 40, y0 = 1230;
    for (size_t i = 0; i < items.size(); ++i) {
        const Vec2 at(x0 + pitch * float(i % perRow), y0 - 95 * float(i / perRow) - 40);
        TerisTile* t = TerisTile::create(items[i].def, Size(kTileSize, kTileSize));
        if (!t) continue;
        t->setScale(0.85f);
        t->setPosition(at);
        scene->addChild(t);
        caption(scene, items[i].text, at - Vec2(0, 36));
    }
    const float x0b = 60;
    float y = y0 - 95 * float((items.size() + perRow - 1) / perRow) - 45;

    // Countdown digits 5..1 on a plain bomb, and a two-lock bomb that lost
    // one lock (27 after 26), then both (25 after 26).
    for (int c = 5; c >= 1; --c) {
        const Vec2 at(x0b + kCell * float(5 - c), y);
        TerisTile* t = TerisTile::create({25, 1}, Size(kTileSize, kTileSize));
        if (!t) continue;
        if (auto* tex = dynamic_cast<Sprite*>(t->getChildByName(TerisTile::kCounter))) {
            tex->setSpriteFrame(std::to_string(c) + ".png");
            tex->setTag(c);
        }
        t->setPosition(at);
        scene->addChild(t);
        caption(scene, "25: " + std::to_string(c), at - Vec2(0, 42));
    }
    {
        TerisTile* t = TerisTile::create({26, 1}, Size(kTileSize, kTileSize));
        t->updateSpeColor(27);
        t->setPosition(x0b + kCell * 5, y);
        scene->addChild(t);
        caption(scene, "26>27", Vec2(x0b + kCell * 5, y - 42));
        TerisTile* u = TerisTile::create({26, 1}, Size(kTileSize, kTileSize));
        u->updateSpeColor(27);
        u->updateSpeColor(25);
        u->setPosition(x0b + kCell * 6, y);
        scene->addChild(u);
        caption(scene, "26>25", Vec2(x0b + kCell * 6, y - 42));
    }
    y -= kCell + 20;

    // Gift look: a dragged gift piece as the tray shows it (piece scale 1,
    // tiles at 0.8, the gift keeping its own enlarged scale), drawn at 0.6
    // to fit three side by side.
    const float cell = 78;
    for (int g = 0; g < 3; ++g) {
        const float gx = x0b + 230 * float(g), gy = y - 130;
        Node* piece = Node::create();
        piece->setPosition(gx, gy);
        piece->setScale(0.6f);
        scene->addChild(piece);
        for (int c = 0; c < 4; ++c) {
            // Built as gift blocks; the special cell turns into the gift
            // once in the piece, as the tray does it.
            TerisTile* b = TerisTile::create({46, 1}, Size(cell - 2, cell - 2));
            if (!b) continue;
            b->setPosition(float(c % 2) * cell, float(c / 2) * cell);
            b->setScale(0.8f);
            piece->addChild(b, 2);
            if (c == 0) b->updateSpeColor(42 + g);
        }
        caption(scene, std::to_string(42 + g) + " gift", Vec2(gx + cell * 0.3f, gy - 70));
    }
    y -= 270;

    // Effects mid-animation.
    struct Fx {
        const char* text;
        const char* startFrame;
        ActionInterval* (*make)();
    };
    const Fx fx[] = {
        {"limBoom", "z_1_1.png", SpecialEfficiency::levelLimBoom},
        {"green", "ic_28.png", [] { return SpecialEfficiency::levelTrafficLightAc(28); }},
        {"drop 3", "ic_3.png", [] { return SpecialEfficiency::levelTileDrop(3); }},
        {"gift turn", "ic_42.png", SpecialEfficiency::giftTurn1},
        {"fireworks", "ic_1.png", SpecialEfficiency::congraAniCreate},
        {"rock", "ic_27.png", SpecialEfficiency::RockL},
    };
    for (size_t i = 0; i < sizeof fx / sizeof fx[0]; ++i) {
        ActionInterval* a = fx[i].make(); // loads the effect's sheet
        Sprite* s = SpecialEfficiency::createSpriteWithPlist(fx[i].startFrame);
        if (!s) continue;
        const Vec2 at(x0b + 20 + 118 * float(i), y);
        s->setPosition(at);
        scene->addChild(s, 5);
        if (a) s->runAction(a);
        caption(scene, fx[i].text, at - Vec2(0, 70));
    }
    // A lightning beam across the bottom, and two particle effects.
    if (Sprite* beam = Sprite::createWithSpriteFrameName("fight1.png")) {
        beam->setPosition(360, 70);
        scene->addChild(beam, 4);
        beam->runAction(SpecialEfficiency::levelFightAnimationCreate());
    }
    if (ParticleSystem* p = SpecialEfficiency::levelParticleNomal(1)) {
        p->setPosition(200, 180);
        scene->addChild(p, 6);
    }
    if (ParticleSystem* p = SpecialEfficiency::particleOverBrokenCreate()) {
        p->setPosition(520, 180);
        scene->addChild(p, 6);
    }

    steps(20); // a third of a second: every effect is mid-way
    int status = save(window, out + "tiles.png") ? 0 : 1;

    // The blurred backdrop as the pause and result screens put it up.
    SpecialEfficiency::addSpriteBlurer(9);
    steps(1);
    if (!save(window, out + "backdrop.png")) status = 1;

    Director::release();
    window.close();
    return status;
}
