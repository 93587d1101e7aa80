// Our renderer against SFML 2.5 drawing the same N moving, rotating sprites
// from one atlas in a 720 x 1280 window, in one run:
//   1. ours: scene-graph sprites, batched (expected: one draw call a frame,
//      more past 16,383 sprites);
//   2. SFML drawing every sprite with its own draw call;
//   3. SFML drawing one vertex array of the same quads;
//   4. the driver's floor: the same quads from plain GL ES 2 calls, one
//      draw call a frame with the same shaders and vertex layout as our
//      renderer and no scene graph at all. No renderer that sends these
//      triangles can spend less of the driver's time; the row shows how much
//      of each side's figure is the driver's own.
// The four take turns over several rounds; the table shows medians of the
// rounds: frames per second, and the main thread's CPU time per frame (with
// a software rasteriser the frame rate is the rasteriser's; the CPU time is
// what each spends to get its picture drawn). After each run the frame is
// read back, and each side must have drawn the same picture (the bodies move
// the same way, so after the same number of frames they are in the same
// places). Run under Xvfb with Mesa's software GL, e.g.
//   xvfb-run -a -s "-screen 0 1280x1440x24" build/bench_render_vs_sfml [N] [frames] [px]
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

#include <GLES2/gl2.h>
#include <SFML/Graphics.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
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

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The picture one run left, as RGB rows top first.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

struct Result {
    double fps = 0;
    double cpuMs = 0; // main-thread CPU per frame
    double drawCalls = 0;
    Picture picture;
};

// Frame rate and main-thread CPU per frame over `frames` frames, after
// `warmup` frames that are not counted.
template <class Frame>
Result timeFrames(Frame& frame, int frames, int warmup) {
    for (int i = 0; i < warmup; ++i) frame();
    auto t0 = Clock::now();
    const double c0 = threadSeconds();
    for (int i = 0; i < frames; ++i) frame();
    const double cpu = threadSeconds() - c0;
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    Result r;
    r.fps = frames / secs;
    r.cpuMs = cpu * 1e3 / frames;
    return r;
}

// The window every engine-side run draws in: fixed size, no vertical sync.
eng::Window::Options windowOptions(const char* title) {
    eng::Window::Options o;
    o.title = title;
    o.width = kWidth;
    o.height = kHeight;
    o.resizable = false;
    o.vsync = false;
    return o;
}

Result runOurs(const std::string& dir, int n, int frames, int warmup) {
    using namespace eng;
    Files::instance().setSearchPaths({dir});
    Director* d = Director::instance();
    Window win;
    if (!win.open(windowOptions("ours"))) {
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
    double calls = 0;
    int counted = 0;
    auto countedFrame = [&] {
        frame();
        calls += win.renderer()->lastFrameStats().drawCalls;
        ++counted;
    };
    Result r = timeFrames(countedFrame, frames, warmup);
    r.drawCalls = calls / counted;
    // The last state once more, read back before it is presented.
    win.renderer()->renderScene(scene);
    Image shot;
    if (win.renderer()->readPixels(0, 0, win.pixelWidth(), win.pixelHeight(), &shot)) {
        r.picture.w = shot.width();
        r.picture.h = shot.height();
        for (size_t i = 0; i < shot.pixels().size(); i += 4)
            r.picture.rgb.insert(r.picture.rgb.end(), shot.pixels().begin() + std::ptrdiff_t(i),
                                 shot.pixels().begin() + std::ptrdiff_t(i + 3));
    }
    win.swap();
    Director::release();
    SpriteFrameCache::reset();
    TextureCache::reset();
    win.close();
    return r;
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
    auto draw = [&] {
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
    };
    auto frame = [&] {
        sf::Event e;
        while (win.pollEvent(e)) {}
        step(bodies, kDt);
        draw();
        win.display();
    };
    Result r = timeFrames(frame, frames, warmup);
    r.drawCalls = mode == 0 ? double(n) : 1.0;
    // The last state once more, read back before it is presented.
    draw();
    sf::Texture grab;
    if (grab.create(kWidth, kHeight)) {
        grab.update(win);
        const sf::Image shot = grab.copyToImage();
        r.picture.w = int(shot.getSize().x);
        r.picture.h = int(shot.getSize().y);
        const uint8_t* px = shot.getPixelsPtr();
        for (size_t i = 0; i < size_t(r.picture.w) * size_t(r.picture.h); ++i)
            r.picture.rgb.insert(r.picture.rgb.end(), px + i * 4, px + i * 4 + 3);
    }
    win.display();
    win.close();
    return r;
}

// The floor: what the driver alone costs for these quads (see the top).
Result runFloor(const std::string& dir, int n, int frames, int warmup) {
    using namespace eng;
    Window win; // the same kind of context as ours; its renderer stays idle
    Image atlas;
    if (!win.open(windowOptions("floor")) || !atlas.initWithFile(dir + "/atlas.png")) return {};
    auto shader = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint prog = glCreateProgram();
    GLuint vs = shader(GL_VERTEX_SHADER,
                       "attribute vec2 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;"
                       "uniform mat4 u_mvp; varying vec2 v_texCoord; varying vec4 v_color;"
                       "void main() { gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);"
                       " v_texCoord = a_texCoord; v_color = a_color; }");
    GLuint fs = shader(GL_FRAGMENT_SHADER,
                       "precision mediump float; uniform sampler2D u_texture;"
                       "varying vec2 v_texCoord; varying vec4 v_color;"
                       "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }");
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glBindAttribLocation(prog, 0, "a_position");
    glBindAttribLocation(prog, 1, "a_texCoord");
    glBindAttribLocation(prog, 2, "a_color");
    glLinkProgram(prog);
    glUseProgram(prog);
    const float mvp[16] = {2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(prog, "u_mvp"), 1, GL_FALSE, mvp);
    glUniform1i(glGetUniformLocation(prog, "u_texture"), 0);
    GLuint tex = 0, vbo = 0, ibo = 0;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlas.width(), atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Quads in draws of at most 16,383 (16-bit indices), like ours.
    constexpr size_t kMaxQuads = 65532 / 4;
    std::vector<uint16_t> idx;
    for (size_t q = 0; q < kMaxQuads; ++q) {
        const uint16_t b = uint16_t(q * 4);
        for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)})
            idx.push_back(i);
    }
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    struct V {
        float x, y, u, v;
        uint8_t rgba[4];
    };
    std::vector<Body> bodies = makeBodies(n);
    std::vector<V> verts(size_t(n) * 4);
    const float h = kFrameSide / 2.0f, du = 1.0f / kFrames;
    auto draw = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (size_t i = 0; i < bodies.size(); ++i) {
            // Turned clockwise about the centre, as a node's rotation turns it.
            const float rad = -bodies[i].angle * 3.14159265358979f / 180.0f;
            const float c = std::cos(rad), s = std::sin(rad), x = bodies[i].x, y = bodies[i].y;
            const float u0 = float(bodies[i].frame) * du, u1 = u0 + du;
            auto at = [&](float lx, float ly, float u, float v) {
                return V{x + c * lx - s * ly, y + s * lx + c * ly, u, v, {255, 255, 255, 255}};
            };
            V* q = &verts[i * 4];
            q[0] = at(-h, h, u0, 0); // top left, bottom left, top right, bottom right
            q[1] = at(-h, -h, u0, 1);
            q[2] = at(h, h, u1, 0);
            q[3] = at(h, -h, u1, 1);
        }
        for (size_t first = 0; first < bodies.size(); first += kMaxQuads) {
            const size_t quads = std::min(kMaxQuads, bodies.size() - first);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads * 4 * sizeof(V)), &verts[first * 4], GL_STREAM_DRAW);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, x)));
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, u)));
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                                  reinterpret_cast<void*>(offsetof(V, rgba)));
            glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
        }
    };
    auto frame = [&] {
        win.pollEvents();
        step(bodies, kDt);
        draw();
        win.swap();
    };
    Result r = timeFrames(frame, frames, warmup);
    r.drawCalls = double((size_t(n) + kMaxQuads - 1) / kMaxQuads);
    draw();
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    r.picture.w = kWidth;
    r.picture.h = kHeight;
    for (int y = kHeight - 1; y >= 0; --y) // GL rows are bottom-up
        for (int x = 0; x < kWidth; ++x)
            r.picture.rgb.insert(r.picture.rgb.end(), &px[(size_t(y) * kWidth + size_t(x)) * 4],
                                 &px[(size_t(y) * kWidth + size_t(x)) * 4 + 3]);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteTextures(1, &tex);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteProgram(prog);
    win.swap();
    Director::release();
    win.close();
    return r;
}

// Whether `p` shows the sprites `ref` shows: as many lit pixels (within a
// tenth) and, over 16 x 16 blocks, the same mean colour (within 16 of 255
// a channel; the two rasterise edges their own way).
bool samePicture(const Picture& p, const Picture& ref) {
    if (p.w != ref.w || p.h != ref.h || p.rgb.size() != ref.rgb.size() || p.rgb.empty()) return false;
    auto lit = [](const Picture& q) {
        size_t n = 0;
        for (size_t i = 0; i < q.rgb.size(); i += 3) n += (q.rgb[i] | q.rgb[i + 1] | q.rgb[i + 2]) > 24;
        return double(n);
    };
    const double a = lit(p), b = lit(ref);
    if (b < 100 || std::fabs(a - b) > 0.1 * b) return false;
    constexpr int kBlock = 16;
    for (int by = 0; by + kBlock <= p.h; by += kBlock)
        for (int bx = 0; bx + kBlock <= p.w; bx += kBlock)
            for (int c = 0; c < 3; ++c) {
                double sa = 0, sb = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const size_t i = (size_t(y) * size_t(p.w) + size_t(x)) * 3 + size_t(c);
                        sa += p.rgb[i];
                        sb += ref.rgb[i];
                    }
                if (std::fabs(sa - sb) / (kBlock * kBlock) > 16) return false;
            }
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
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
    if (n <= 0 || n > 100000 || frames <= 0 || kFrameSide < 2 || kFrameSide > 256) {
        std::fprintf(stderr, "usage: %s [sprites 1..100000] [frames] [sprite side in pixels 2..256]\n", argv[0]);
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
    // BENCH_ONLY=ours|sprites|array|floor runs one variant (for profiling).
    const char* only = std::getenv("BENCH_ONLY");
    auto want = [&](const char* v) { return !only || std::string(only) == v; };
    // The machine may be shared: the four take turns, and each figure is the
    // median of its rounds, so a burst of outside load lands on all alike.
    const int rounds = 5;
    struct Series {
        std::vector<double> fps, cpu, ratioSprites, ratioArray, floorSprites;
        double drawCalls = 0;
        bool sameAsSprites = true, sameAsArray = true, ran = false;
    } ours, perSprite, array, floor;
    for (int round = 0; round < rounds; ++round) {
        Result o, p, a, f;
        if (want("ours")) o = runOurs(dir, n, frames, warmup);
        if (want("sprites")) p = runSfml(dir, n, frames, warmup, 0);
        if (want("array")) a = runSfml(dir, n, frames, warmup, 1);
        if (want("floor")) f = runFloor(dir, n, frames, warmup);
        for (auto [series, r] :
             {std::pair<Series*, Result*>{&ours, &o}, {&perSprite, &p}, {&array, &a}, {&floor, &f}}) {
            if (r->fps <= 0) continue;
            series->ran = true;
            series->fps.push_back(r->fps);
            series->cpu.push_back(r->cpuMs);
            series->drawCalls = r->drawCalls;
        }
        if (o.fps > 0 && p.fps > 0) {
            ours.ratioSprites.push_back(o.cpuMs / p.cpuMs);
            ours.sameAsSprites = ours.sameAsSprites && samePicture(o.picture, p.picture);
        }
        if (o.fps > 0 && a.fps > 0) {
            ours.ratioArray.push_back(o.cpuMs / a.cpuMs);
            ours.sameAsArray = ours.sameAsArray && samePicture(o.picture, a.picture);
        }
        if (f.fps > 0 && p.fps > 0) {
            floor.floorSprites.push_back(f.cpuMs / p.cpuMs);
            floor.sameAsSprites = floor.sameAsSprites && samePicture(f.picture, p.picture);
        }
        if (o.fps > 0 && f.fps > 0) ours.floorSprites.push_back(o.cpuMs / f.cpuMs);
    }
    std::printf("sprites: %d of %dx%d px, window %dx%d, medians of %d alternating rounds of %d frames\n", n,
                kFrameSide, kFrameSide, kWidth, kHeight, rounds, frames);
    std::printf("%-30s %10s %16s %14s\n", "", "fps", "main-thread CPU", "draw calls");
    std::printf("%-30s %10s %16s %14s\n", "", "", "ms per frame", "per frame");
    auto row = [](const char* name, const Series& s) {
        if (!s.ran) return;
        std::printf("%-30s %10.1f %16.3f %14.1f\n", name, median(s.fps), median(s.cpu), s.drawCalls);
    };
    row("ours (batched scene graph)", ours);
    row("SFML one draw per sprite", perSprite);
    row("SFML one vertex array", array);
    row("plain GL, one draw (floor)", floor);
    if (!ours.ratioSprites.empty())
        std::printf("main-thread CPU, ours / SFML per sprite:   %.2f (aim <= 0.5); same picture: %s\n",
                    median(ours.ratioSprites), ours.sameAsSprites ? "yes" : "NO");
    if (!ours.ratioArray.empty())
        std::printf("main-thread CPU, ours / SFML vertex array: %.2f (aim <= 1.0); same picture: %s\n",
                    median(ours.ratioArray), ours.sameAsArray ? "yes" : "NO");
    if (!floor.floorSprites.empty())
        std::printf("main-thread CPU, floor / SFML per sprite:  %.2f (the lowest any renderer of these quads "
                    "reaches); same picture: %s\n",
                    median(floor.floorSprites), floor.sameAsSprites ? "yes" : "NO");
    if (!ours.floorSprites.empty())
        std::printf("main-thread CPU, ours / floor:             %.2f\n", median(ours.floorSprites));
    eng::Files::removeDirectory(dir);
    return 0;
}
#else

int main() {
    std::printf("render_vs_sfml: built without the window backend (GAME_WITH_WINDOW=OFF)\n");
    return 0;
}

#endif
