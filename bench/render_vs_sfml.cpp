// Our renderer against SFML 2.5 drawing the same N moving, rotating sprites
// from one atlas in a 720 x 1280 window, in one run:
//   1. ours: scene-graph sprites, batched (expected: one draw call a frame);
//   2. SFML drawing every sprite with its own draw call;
//   3. SFML drawing one vertex array of the same quads.
// Prints frames per second of each, the ratios, and our draw calls a frame.
// Run under Xvfb with Mesa's software GL, e.g.
//   xvfb-run -a -s "-screen 0 1280x1440x24" build/bench_render_vs_sfml [N] [frames]
// A plain program rather than a Google Benchmark: each measurement owns a
// window and a GL context for its whole run.

#include <cstdio>

#if defined(GAME_WITH_WINDOW)

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

#include <SFML/Graphics.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kWidth = 720, kHeight = 1280;
int kFrameSide = 16;             // atlas frames, pixels (third argument)
constexpr int kFrames = 4;       // frames in the atlas (one row)

// The shared motion: every implementation draws exactly these sprites.
struct Body {
    float x, y, vx, vy, angle, spin;
    int frame;
};

std::vector<Body> makeBodies(int n) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(0, kWidth), py(0, kHeight), v(-200, 200), spin(-180, 180);
    std::vector<Body> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[size_t(i)] = {px(rng), py(rng), v(rng), v(rng), 0, spin(rng), i % kFrames};
    return b;
}

void step(std::vector<Body>& bodies, float dt) {
    for (auto& b : bodies) {
        b.x += b.vx * dt;
        b.y += b.vy * dt;
        if (b.x < 0 || b.x > kWidth) b.vx = -b.vx;
        if (b.y < 0 || b.y > kHeight) b.vy = -b.vy;
        b.angle += b.spin * dt;
    }
}

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f; // fixed motion step, so every run moves the same

struct Result {
    double fps = 0;
    double drawCalls = 0;
};

Result runOurs(const std::string& dir, int n, int frames, int warmup) {
    using namespace eng;
    Files::instance().setSearchPaths({dir});
    Director* d = Director::instance();
    Window win;
    Window::Options o;
    o.title = "ours";
    o.width = kWidth;
    o.height = kHeight;
    o.resizable = false;
    o.vsync = false;
    if (!win.open(o)) {
        std::fprintf(stderr, "ours: no window\n");
        return {};
    }
    d->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::ShowAll);
    if (!SpriteFrameCache::instance().addSpriteFramesWithFile("atlas.plist")) return {};
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<Body> bodies = makeBodies(n);
    std::vector<Sprite*> sprites;
    for (const auto& b : bodies) {
        Sprite* s = Sprite::createWithSpriteFrameName("f" + std::to_string(b.frame) + ".png");
        scene->addChild(s);
        sprites.push_back(s);
    }
    auto frame = [&] {
        step(bodies, kDt);
        for (size_t i = 0; i < bodies.size(); ++i) {
            sprites[i]->setPosition(bodies[i].x, bodies[i].y);
            sprites[i]->setRotation(bodies[i].angle);
        }
        win.pollEvents();
        win.renderer()->beginFrame();
        d->mainLoopStep(kDt); // draws, ends the frame and swaps
    };
    for (int i = 0; i < warmup; ++i) frame();
    double calls = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
        calls += win.renderer()->lastFrameStats().drawCalls;
    }
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    Director::release();
    SpriteFrameCache::reset();
    TextureCache::reset();
    win.close();
    return {frames / secs, calls / frames};
}

// mode 0: one draw per sprite; mode 1: one vertex array.
Result runSfml(const std::string& dir, int n, int frames, int warmup, int mode) {
    sf::ContextSettings cs(24, 8, 0);
    sf::RenderWindow win(sf::VideoMode(kWidth, kHeight), "sfml", sf::Style::Titlebar | sf::Style::Close, cs);
    win.setVerticalSyncEnabled(false);
    sf::Texture tex;
    if (!tex.loadFromFile(dir + "/atlas.png")) return {};
    tex.setSmooth(true); // our textures filter linearly too
    std::vector<Body> bodies = makeBodies(n);
    std::vector<sf::Sprite> sprites;
    for (const auto& b : bodies) {
        sf::Sprite s(tex, sf::IntRect(b.frame * kFrameSide, 0, kFrameSide, kFrameSide));
        s.setOrigin(kFrameSide / 2.0f, kFrameSide / 2.0f);
        sprites.push_back(s);
    }
    sf::VertexArray va(sf::Quads, size_t(n) * 4);
    auto frame = [&] {
        sf::Event e;
        while (win.pollEvent(e)) {}
        step(bodies, kDt);
        win.clear(sf::Color::Black);
        for (size_t i = 0; i < bodies.size(); ++i) {
            // SFML's y points down: mirror so both draw the same picture.
            sprites[i].setPosition(bodies[i].x, kHeight - bodies[i].y);
            sprites[i].setRotation(bodies[i].angle);
        }
        if (mode == 0) {
            for (const auto& s : sprites) win.draw(s);
        } else {
            for (size_t i = 0; i < sprites.size(); ++i) {
                const sf::Transform& t = sprites[i].getTransform();
                const float u = float(bodies[i].frame * kFrameSide), s = float(kFrameSide);
                sf::Vertex* q = &va[i * 4];
                q[0] = sf::Vertex(t.transformPoint(0, 0), sf::Vector2f(u, 0));
                q[1] = sf::Vertex(t.transformPoint(s, 0), sf::Vector2f(u + s, 0));
                q[2] = sf::Vertex(t.transformPoint(s, s), sf::Vector2f(u + s, s));
                q[3] = sf::Vertex(t.transformPoint(0, s), sf::Vector2f(u, s));
            }
            win.draw(va, &tex);
        }
        win.display();
    };
    for (int i = 0; i < warmup; ++i) frame();
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    win.close();
    return {frames / secs, mode == 0 ? double(n) : 1.0};
}

bool writeAtlas(const std::string& dir) {
    eng::Image img(kFrameSide * kFrames, kFrameSide);
    static const uint8_t colours[kFrames][3] = {{230, 60, 60}, {60, 200, 80}, {70, 110, 240}, {240, 210, 60}};
    for (int y = 0; y < kFrameSide; ++y)
        for (int x = 0; x < kFrameSide * kFrames; ++x) {
            uint8_t* p = &img.pixels()[(size_t(y) * size_t(img.width()) + size_t(x)) * 4];
            const uint8_t* c = colours[x / kFrameSide];
            int lx = x % kFrameSide - kFrameSide / 2, ly = y - kFrameSide / 2;
            bool inside = lx * lx + ly * ly < (kFrameSide / 2) * (kFrameSide / 2);
            p[0] = c[0]; p[1] = c[1]; p[2] = c[2]; p[3] = inside ? 255 : 0;
        }
    if (!img.saveToPng(dir + "/atlas.png")) return false;
    std::string frames;
    for (int i = 0; i < kFrames; ++i)
        frames += "<key>f" + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{" +
                  std::to_string(i * kFrameSide) + ",0},{" + std::to_string(kFrameSide) + "," +
                  std::to_string(kFrameSide) + "}}</string></dict>";
    return eng::Files::writeFile(dir + "/atlas.plist",
                                 "<plist><dict><key>frames</key><dict>" + frames +
                                     "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                     "<key>textureFileName</key><string>atlas.png</string></dict></dict></plist>");
}

} // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    kFrameSide = argc > 3 ? std::atoi(argv[3]) : 16;
    if (n <= 0 || n > 16000 || frames <= 0 || kFrameSide < 2 || kFrameSide > 256) {
        std::fprintf(stderr, "usage: %s [sprites 1..16000] [frames] [sprite side in pixels 2..256]\n", argv[0]);
        return 2;
    }
    if (!eng::Window::displayAvailable()) {
        std::printf("render_vs_sfml: no display (run under xvfb-run); skipped\n");
        return 0;
    }
    char tmpl[] = "/tmp/bench-render-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir || !writeAtlas(dir)) {
        std::fprintf(stderr, "cannot write the atlas\n");
        return 1;
    }
    const int warmup = 30;
    // BENCH_ONLY=ours|sprites|array runs one variant (for profiling).
    const char* only = std::getenv("BENCH_ONLY");
    auto want = [&](const char* v) { return !only || std::string(only) == v; };
    // The machine may be shared: the three variants take turns over a few
    // rounds and each keeps its best round, so a burst of outside load does
    // not land on one variant only.
    const int rounds = 3;
    Result ours, perSprite, array;
    auto best = [](Result& into, const Result& r) { if (r.fps > into.fps) into = r; };
    for (int round = 0; round < rounds; ++round) {
        if (want("ours")) best(ours, runOurs(dir, n, frames, warmup));
        if (want("sprites")) best(perSprite, runSfml(dir, n, frames, warmup, 0));
        if (want("array")) best(array, runSfml(dir, n, frames, warmup, 1));
    }
    std::printf("sprites: %d of %dx%d px, window %dx%d, best of %d rounds of %d frames\n", n, kFrameSide,
                kFrameSide, kWidth, kHeight, rounds, frames);
    std::printf("ours (batched scene graph):   %8.1f fps, %.1f draw calls/frame\n", ours.fps, ours.drawCalls);
    std::printf("SFML one draw per sprite:     %8.1f fps, %.0f draw calls/frame\n", perSprite.fps, perSprite.drawCalls);
    std::printf("SFML one vertex array:        %8.1f fps, 1 draw call/frame\n", array.fps);
    if (perSprite.fps > 0 && array.fps > 0) {
        std::printf("ratio ours / SFML per sprite:   %.2f (aim >= 2)\n", ours.fps / perSprite.fps);
        std::printf("ratio ours / SFML vertex array: %.2f (aim >= 0.8)\n", ours.fps / array.fps);
    }
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (std::system(cleanup.c_str()) != 0) {}
    return 0;
}

#else

int main() {
    std::printf("render_vs_sfml: built without the window backend (GAME_WITH_WINDOW=OFF)\n");
    return 0;
}

#endif
