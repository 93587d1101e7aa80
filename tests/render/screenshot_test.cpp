// Renders a real scene in a GL ES 2 window (under Xvfb in CI) and checks the
// pixels read back: atlas sprites batched into one draw call, a label, a
// sprite with an inverted, alpha-tested stencil hole, and a render texture.

#if defined(GAME_WITH_WINDOW)

#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "support/ContentFiles.h"
#include "support/DemoScene.h"
#include "support/DrawCounter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

using namespace eng;

namespace {

// Opens a real window for each test, draws the running scene through frame() and compares single
// pixels through at(). Design space is 720 by 1280 with y up, while pictures count rows from the
// top; at() converts between them. Tests that draw into a render texture need the open window as
// well, because it owns the renderer.
class Screenshot : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // A skip leaves SetUp here and the test body does not run, but TearDown still does, so
        // close is then called on a window that was never opened.
        if (!Window::displayAvailable()) GTEST_SKIP() << "no display";
        Window::Options o;
        // Half of 720 by 1280 in both directions: the picture fills the window without bars, and
        // one pixel covers two design points.
        o.width = 360;
        o.height = 640;
        o.resizable = false;
        o.vsync = false;
        ASSERT_TRUE(window_.open(o));
        Director::instance()->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    }
    void TearDown() override {
        // The window and its GL context go before the base fixture is torn down, the reverse of
        // the order in SetUp.
        window_.close();
        ContentFixture::TearDown();
    }

    // Reads the window after drawing the running scene; pixel of a design
    // point (y up).
    Image frame() {
        GLRenderer* r = window_.renderer();
        // Draws directly, without stepping the director, so actions and queued callbacks do not
        // advance between two pictures.
        r->renderScene(Director::instance()->getRunningScene());
        Image img;
        // Must come before the swap, after which the contents of the back buffer are undefined. A
        // failed read is reported here.
        EXPECT_TRUE(r->readPixels(0, 0, window_.pixelWidth(), window_.pixelHeight(), &img));
        window_.swap();
        return img;
    }
    uint32_t at(const Image& img, float dx, float dy) const {
        // In a window 360 pixels wide k is 0.5, so design point (150, 1100) is column 75 and row
        // 640 - 1 - 550 = 89.
        float k = float(window_.pixelWidth()) / 720.0f;
        int px = int(dx * k), py = img.height() - 1 - int(dy * k);
        // Colours are 0xRRGGBBAA; the low byte is forced to ff, which is why the colours expected
        // through at() end in ff.
        return img.pixelRGBA(px, py) | 0xff; // the window's alpha is not what is checked
    }

    Window window_;
};

TEST_F(Screenshot, SceneDrawsAtlasLabelClipAndRenderTexture) {
    test::DemoScene demo = test::buildDemoScene(*this);
    // Stops here if the demo scene came back incomplete, since the label is dereferenced below.
    ASSERT_TRUE(demo.rt && demo.label);
    Label* label = demo.label;

    Image img = frame();
    ASSERT_FALSE(img.empty());
    // Set SCREENSHOT_DIR to keep the picture for a look.
    if (const char* dir = std::getenv("SCREENSHOT_DIR")) img.saveToPng(std::string(dir) + "/content_scene.png");

    EXPECT_EQ(at(img, 150, 1100), 0xff0000ffu) << "red atlas sprite";
    EXPECT_EQ(at(img, 400, 1100), 0x00ff00ffu) << "green atlas sprite";
    EXPECT_EQ(at(img, 275, 1100), 0x000000ffu) << "between the sprites";

    // Label: bright pixels inside its box, none just outside it.
    Rect box = label->getBoundingBox();
    int bright = 0;
    // Two design points are one pixel at this scale, so the loops visit about every pixel of the
    // box once. The shift by 24 leaves the red channel, enough to tell a bright glyph from the
    // black background.
    for (float x = box.minX(); x < box.maxX(); x += 2)
        for (float y = box.minY(); y < box.maxY(); y += 2)
            if ((at(img, x, y) >> 24) > 200) ++bright;
    EXPECT_GT(bright, 100) << "label glyphs";
    // 20 points left of the box is 10 pixels, clear of the smoothed edge of the first glyph.
    EXPECT_EQ(at(img, box.minX() - 20, box.midY()), 0x000000ffu);

    // Three points on one line, at x 310, 410 and 160, tell the cases apart: with an inverted
    // stencil the opaque part cuts a hole, while its transparent part and the area beyond it leave
    // the sprite visible.
    EXPECT_EQ(at(img, 360 - 50, 600), 0x000000ffu) << "hole where the stencil is opaque";
    EXPECT_EQ(at(img, 360 + 50, 600), 0xffff00ffu) << "no hole where the stencil is transparent";
    EXPECT_EQ(at(img, 360 - 200, 600), 0xffff00ffu) << "clipped sprite outside the stencil";

    // Points 32 to either side of the centre at (360, 250) fall in different quadrants. Their
    // colours differ between top and bottom and between left and right, so a picture flipped
    // either way would fail.
    EXPECT_EQ(at(img, 360 - 32, 250 + 32), 0x00ff00ffu) << "render texture, top-left quadrant";
    EXPECT_EQ(at(img, 360 - 32, 250 - 32), 0x0000ffffu) << "render texture, bottom-left quadrant";
    EXPECT_EQ(at(img, 360 + 32, 250 + 32), 0x0000ffffu) << "render texture, top-right quadrant";

    // red + green share the atlas: one call; label, stencil, yellow, rt.
    EXPECT_LE(window_.renderer()->lastFrameStats().drawCalls, 5u);
}

TEST_F(Screenshot, SavedRenderTextureMatchesWhatWasDrawn) {
    // White multiplied by a sprite colour gives exactly that colour, so the expected pixels follow
    // from setColor alone.
    writePng("white.png", test::solidImage(8, 8, 0xffffffffu));
    RenderTexture* rt = RenderTexture::create(64, 32);
    Sprite* s = Sprite::create("white.png");
    s->setColor(Color3B(255, 0, 0));
    s->setPosition(16, 16); // left half
    // 8 pixels times 2 is 16, centred on (16, 16): the sprite covers 8 to 24 both ways, so (16,
    // 16) is inside it and (48, 16) shows the clear colour.
    s->setScale(2);
    rt->beginWithClear(0, 0, 0, 1);
    // Visited by hand between beginWithClear and end, so the sprite is drawn into the texture
    // without belonging to a scene.
    s->visit(window_.renderer(), Affine::identity(), true);
    rt->end();
    Image img = rt->newImage();
    ASSERT_EQ(img.width(), 64);
    EXPECT_EQ(img.pixelRGBA(16, 16), 0xff0000ffu);
    EXPECT_EQ(img.pixelRGBA(48, 16), 0x000000ffu);

    std::string saved;
    ASSERT_TRUE(rt->saveToFile("shot.png", true, [&](RenderTexture*, const std::string& p) { saved = p; }));
    // Saving finishes in two steps: the wait lets the file be written, and the frame after it
    // delivers the callback that fills in saved. The callback holds a reference to that local, so
    // it has to run before the test returns.
    RenderTexture::waitForSaves();
    Director::instance()->stepFrames(1);
    ASSERT_FALSE(saved.empty());
    Image back;
    ASSERT_TRUE(back.initWithFile(saved));
    // The same two points as before saving: the file must hold the same colours in the same
    // places, neither mirrored nor shifted.
    EXPECT_EQ(back.pixelRGBA(16, 16), 0xff0000ffu);
    EXPECT_EQ(back.pixelRGBA(48, 16), 0x000000ffu);
}

// Follows one texture decoded from a file and one render target through three states: the first
// context, a rebuild under the same window, and a new window. The file texture has to come back by
// itself, while the test clears the render target again each time because its pixels have no file
// to be read from.
TEST_F(Screenshot, TexturesOutliveTheirContextAndUploadAgainInANewOne) {
    writePng("cyan.png", test::solidImage(8, 8, 0x00ffffffu));
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    Sprite* s = Sprite::create("cyan.png");
    s->setScale(20);
    s->setPosition(360, 640);
    scene->addChild(s);
    RenderTexture* rt = RenderTexture::create(64, 64);
    // Magenta differs from both the cyan sprite and the black background, so the two points
    // checked below cannot be mistaken for each other.
    rt->beginWithClear(1, 0, 1, 1);
    rt->end();
    rt->setPosition(0, 0);
    scene->addChild(rt);
    Image first = frame();
    EXPECT_EQ(at(first, 360, 640), 0x00ffffffu);
    EXPECT_EQ(at(first, 32, 32), 0xff00ffffu);
    EXPECT_FALSE(s->getTexture()->hasCpuPixels()) << "the new context decodes the file again";

    // A context rebuilt under the same window: decoded again, whole.
    window_.renderer()->contextRecreated();
    // The sprite is left alone on purpose; only the render target is filled again before the next
    // picture.
    rt->beginWithClear(1, 0, 1, 1);
    rt->end();
    Image rebuilt = frame();
    EXPECT_EQ(at(rebuilt, 360, 640), 0x00ffffffu) << "uploaded again after the rebuild";
    EXPECT_EQ(at(rebuilt, 32, 32), 0xff00ffffu) << "render target rebuilt";

    // A new window is a new GL context: the cached texture and the render
    // target must not use names of the old one.
    window_.close();
    Window::Options o;
    o.width = 360;
    o.height = 640;
    o.resizable = false;
    o.vsync = false;
    ASSERT_TRUE(window_.open(o));
    // Green instead of the earlier magenta, so contents left over from the old context could not
    // pass for the new ones.
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    Image second = frame();
    EXPECT_EQ(at(second, 360, 640), 0x00ffffffu) << "uploaded again";
    EXPECT_EQ(at(second, 32, 32), 0x00ff00ffu) << "render target rebuilt";
}

// A picture the cache loads goes to the GPU at once, in its smallest
// unchanged format, and keeps no CPU copy; drawn, it gives the very pixels
// the same picture gives from a texture made from its RGBA pixels.
TEST_F(Screenshot, PackedPicturesUploadAtOnceAndDrawUnchanged) {
    // Each colour pair fits its format without loss. Green 0x82 is the 6-bit value 32 widened: 32
    // * 4 + 32 / 16 = 130. The cutout has alpha 0 or 255, which one bit can hold. In steps.png
    // every channel is a doubled hex digit, so four bits each are enough, and alpha 0x77 rules out
    // a single alpha bit.
    struct Case { const char* file; uint32_t left, right; GpuFormat format; } cases[] = {
        {"opaque.png", 0x0082ffffu, 0xff0000ffu, GpuFormat::RGB565},
        {"cutout.png", 0xff00ffffu, 0x00000000u, GpuFormat::RGBA5551},
        {"steps.png", 0x11223377u, 0xccddeeffu, GpuFormat::RGBA4444},
    };
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    int row = 0;
    for (const auto& c : cases) {
        Image img(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The left eight columns take one colour and the right eight the other, giving one
                // hard edge down the middle.
                const uint32_t v = x < 8 ? c.left : c.right;
                uint8_t* p = &img.pixels()[size_t(y * 16 + x) * 4];
                // Stored as R, G, B, A from the high byte down, the same order the colour
                // constants are written in.
                p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
            }
        writePng(c.file, img);
        Texture* packed = TextureCache::instance().addImage(c.file);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(packed->gpuFormat(), c.format) << c.file;
        EXPECT_FALSE(packed->hasCpuPixels()) << c.file << ": uploaded at load, no copy kept";
        EXPECT_NE(packed->gpuName(), 0u) << c.file;
        Sprite* a = Sprite::createWithTexture(packed);
        // The reference sprite is made straight from the RGBA pixels in memory and does not go
        // through the cache.
        Sprite* b = Sprite::createWithTexture(Texture::createWithImage(img));
        for (Sprite* s : {a, b}) {
            // 16 pixels times 8 is 128 points, 64 to each side of the centre, so the offsets up to
            // 60 sampled below stay inside the sprite.
            s->setScale(8);
            scene->addChild(s);
        }
        // Rows are centred at y 200, 500 and 800 and columns at x 200 and 520, so sprites 128
        // points wide do not touch.
        a->setPosition(200, 200 + 300 * row);
        b->setPosition(520, 200 + 300 * row);
        ++row;
    }
    Image shot = frame();
    // Compares drawn with drawn rather than with constants, because the translucent colours of
    // steps.png are blended with the background. The columns lie 320 points or 160 whole pixels
    // apart, so both sprites are sampled at matching places, including across the edge.
    for (int r = 0; r < row; ++r)
        for (float dx = -60; dx <= 60; dx += 4)
            for (float dy = -60; dy <= 60; dy += 12)
                ASSERT_EQ(at(shot, 200 + dx, 200 + 300 * r + dy), at(shot, 520 + dx, 200 + 300 * r + dy))
                    << cases[r].file << " at " << dx << "," << dy;
}

// Decoding deferred to the loader thread: the texture has its size at once,
// draws nothing until its pixels arrive, then draws them; an asynchronous
// request for it answers once they are there; a file broken past its
// header stays empty.
TEST_F(Screenshot, DeferredDecodingDrawsOncePixelsArrive) {
    writePng("late.png", test::solidImage(8, 8, 0xff0000ffu));
    // Signature, then a whole IHDR chunk (length, type, 13 bytes, CRC).
    writeText("broken.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x08\0\0\0\x08\x08\x06\0\0\0"
                                        "\0\0\0\0",
                                        33) +
                                std::string(40, 'x'));
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    // Taken before loading and compared after it, to show that this thread decoded neither
    // picture.
    const unsigned decodes = Image::decodesOnThisThread();
    test::LogCapture log;
    Texture* late = nullptr;
    Texture* broken = nullptr;
    {
        // Deferral lasts as long as this object lives; the braces end it right after the two
        // loads.
        TextureCache::DeferDecoding defer;
        late = TextureCache::instance().addImage("late.png");
        // The header is whole and gives 8 by 8, so a texture can be made now; the damage comes to
        // light when the loader decodes the rest.
        broken = TextureCache::instance().addImage("broken.png");
    }
    ASSERT_NE(late, nullptr);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(Image::decodesOnThisThread(), decodes);
    EXPECT_EQ(late->getPixelsWide(), 8);
    EXPECT_FALSE(late->isReady());
    Texture* answered = nullptr;
    // Asks for a file whose decoding is still pending; it has to answer with the texture already
    // handed out, not with a second one.
    TextureCache::instance().addImageAsync("late.png", [&](Texture* t) { answered = t; });
    Sprite* s = Sprite::createWithTexture(late);
    s->setScale(20);
    s->setPosition(360, 640);
    scene->addChild(s);
    Sprite* b = Sprite::createWithTexture(broken);
    b->setScale(20);
    b->setPosition(100, 100);
    scene->addChild(b);
    // Black is expected only while the pixels are outstanding, hence the condition around this
    // picture.
    if (!late->isReady()) EXPECT_EQ(at(frame(), 360, 640), 0x000000ffu) << "nothing drawn yet";
    // The loader being done is not enough: the finished pixels reach the texture, and the waiting
    // request its answer, in the frame stepped next.
    TextureCache::instance().waitForLoader();
    Director::instance()->stepFrames(1); // delivers
    EXPECT_TRUE(late->isReady());
    EXPECT_EQ(answered, late);
    EXPECT_FALSE(late->hasCpuPixels());
    EXPECT_EQ(log.errors.size(), 1u) << "the broken file, once";
    Image shot = frame();
    EXPECT_EQ(at(shot, 360, 640), 0xff0000ffu);
    // The sprite would cover 160 points around (100, 100), so any pixels from the broken file
    // would show here.
    EXPECT_EQ(at(shot, 100, 100), 0x000000ffu) << "the broken picture draws nothing";
}

TEST_F(Screenshot, SpriteMadeFromARenderTextureIsUpright) {
    writePng("white.png", test::solidImage(8, 8, 0xffffffffu));
    RenderTexture* rt = RenderTexture::create(64, 64);
    Sprite* top = Sprite::create("white.png");
    top->setColor(Color3B(255, 0, 0));
    // 8 by 8 becomes 64 wide and 32 high; centred at y 48 it covers y 32 to 64.
    top->setScale(8, 4);
    top->setPosition(32, 48); // the upper half
    rt->beginWithClear(0, 0, 1, 1);
    rt->renderNode(top);
    rt->end();
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    Sprite* s = rt->makeSprite();
    ASSERT_NE(s, nullptr);
    // 64 points become 256, reaching 128 above and below y 640; the points 64 up and 64 down are
    // the middles of the two halves, and a flipped texture would swap their colours.
    s->setScale(4);
    s->setPosition(360, 640);
    scene->addChild(s);
    Image img = frame();
    EXPECT_EQ(at(img, 360, 640 + 64), 0xff0000ffu) << "red stays on top";
    EXPECT_EQ(at(img, 360, 640 - 64), 0x0000ffffu);
}

// Drives a fragment shader through its uniforms and checks the colour that comes out, then does
// the same with the game's blur shader if that file is found. Both shaders are drawn on the same
// sprite, one after the other.
TEST_F(Screenshot, ShaderFromAFileWithFloatAndVec2Uniforms) {
    writePng("white.png", test::solidImage(8, 8, 0xffffffffu));
    writeText("tint.fsh",
              "varying vec2 v_texCoord;\nvarying vec4 v_color;\nuniform sampler2D u_texture;\n"
              "uniform float red;\nuniform vec2 greenBlue;\n"
              "void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * vec4(red, greenBlue, 1.0); }\n");
    ShaderProgram* p = ShaderProgram::createWithFragmentFile("tint.fsh");
    ASSERT_NE(p, nullptr);
    // White times (red, greenBlue, 1) is (1, 0, 1), or magenta; changing greenBlue to (1, 0) below
    // makes it yellow.
    p->setUniformFloat("red", 1.0f);
    p->setUniformVec2("greenBlue", Vec2(0.0f, 1.0f));
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    Sprite* a = Sprite::create("white.png");
    a->setShaderProgram(p);
    a->setScale(20);
    a->setPosition(200, 640);
    scene->addChild(a);
    Image img = frame();
    // Asked after a frame has been drawn with the program, so that the shader has really been used
    // by then.
    EXPECT_FALSE(p->isBroken());
    EXPECT_EQ(at(img, 200, 640), 0xff00ffffu);
    p->setUniformVec2("greenBlue", Vec2(1.0f, 0.0f));
    img = frame();
    EXPECT_EQ(at(img, 200, 640), 0xffff00ffu) << "a changed uniform reaches the next frame";

    // The game's blur shader, when the resources are there, compiles and
    // keeps a flat colour flat.
    std::string blur = std::string(GAME_SOURCE_DIR) + "/Resources/Shaders/example_Blur.fsh";
    // The environment variable takes precedence over the source tree, for resources kept
    // elsewhere.
    if (const char* env = std::getenv("GAME_RESOURCES_DIR")) blur = std::string(env) + "/Shaders/example_Blur.fsh";
    // Without the file the test ends here as passed, with the uniform checks above already made.
    if (!Files::isFile(blur)) return;
    ShaderProgram* b = ShaderProgram::createWithFragmentFile(blur);
    ASSERT_NE(b, nullptr);
    // The resolution matches the 8 by 8 texture the sprite uses.
    b->setUniformVec2("resolution", Vec2(8, 8));
    b->setUniformFloat("blurRadius", 5);
    b->setUniformFloat("sampleNum", 5);
    a->setShaderProgram(b);
    // The tint shader ignored v_color, so the sprite's colour starts to matter here. Averaging
    // equal samples gives the same value, so the blur has to leave this blue as it is.
    a->setColor(Color3B(0, 0, 255));
    img = frame();
    EXPECT_FALSE(b->isBroken()) << "example_Blur.fsh compiles as GLSL ES 1.00";
    EXPECT_EQ(at(img, 200, 640), 0x0000ffffu);
}

} // namespace

namespace {

// The mouse is the single touch, in design points; resizing reapplies the
// resolution policy.
class WindowInput : public test::ContentFixture {
protected:
    // Unlike the screenshot window, this one is not set to a fixed size, since the last test
    // resizes it.
    void SetUp() override {
        ContentFixture::SetUp();
        if (!Window::displayAvailable()) GTEST_SKIP() << "no display";
        Window::Options o;
        o.width = 360;
        o.height = 640;
        o.vsync = false;
        o.backgroundWaitMs = 1;
        ASSERT_TRUE(window_.open(o));
        Director::instance()->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    }
    void TearDown() override {
        window_.close();
        ContentFixture::TearDown();
    }
    // Puts a made-up window event into SDL's queue, to be handled at the next poll. The window id
    // is that of the current GL window, so the window must be open. SDL copies the event, so the
    // local may go out of scope.
    void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&e);
    }
    // Coordinates are window positions with y down. SDL_Event is a union, so motion and button
    // events must fill in their own member; anything other than motion is sent as the left button.
    void push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        }
        SDL_PushEvent(&e);
    }
    Window window_;
};

TEST_F(WindowInput, ContextHasTheRequestedBuffers) {
    struct Case { SDL_GLattr attr; int want; const char* name; } cases[] = {
        {SDL_GL_RED_SIZE, 8, "red"}, {SDL_GL_GREEN_SIZE, 8, "green"}, {SDL_GL_BLUE_SIZE, 8, "blue"},
        {SDL_GL_ALPHA_SIZE, 8, "alpha"}, {SDL_GL_DEPTH_SIZE, 24, "depth"}, {SDL_GL_STENCIL_SIZE, 8, "stencil"},
        {SDL_GL_MULTISAMPLESAMPLES, 0, "samples"}, {SDL_GL_CONTEXT_MAJOR_VERSION, 2, "GL ES major"},
    };
    for (const auto& c : cases) {
        // -1 is no value the table expects, so an attribute that was never written cannot pass.
        int v = -1;
        ASSERT_EQ(SDL_GL_GetAttribute(c.attr, &v), 0) << c.name;
        EXPECT_EQ(v, c.want) << c.name;
    }
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_ES);
}

TEST_F(WindowInput, MouseIsOneTouchInDesignPoints) {
    Scene* scene = Scene::create();
    Director::instance()->runWithScene(scene);
    std::vector<std::pair<TouchPhase, Vec2>> seen;
    auto* l = EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so its move and its end come to this listener as well.
    l->onTouchBegan = [&](Touch* t) { seen.push_back({TouchPhase::Began, t->getLocation()}); return true; };
    l->onTouchMoved = [&](Touch* t) { seen.push_back({TouchPhase::Moved, t->getLocation()}); };
    l->onTouchEnded = [&](Touch* t) { seen.push_back({TouchPhase::Ended, t->getLocation()}); };
    Director::instance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);

    push(SDL_MOUSEMOTION, 10, 10); // not pressed: no touch
    push(SDL_MOUSEBUTTONDOWN, 90, 160);
    push(SDL_MOUSEMOTION, 180, 320);
    push(SDL_MOUSEBUTTONUP, 180, 320);
    ASSERT_TRUE(window_.pollEvents());
    // Four events went in and three touches come out, because the motion before the press counts
    // for nothing.
    ASSERT_EQ(seen.size(), 3u);
    float k = 720.0f / float(window_.pixelWidth()); // design points per pixel
    EXPECT_EQ(seen[0].first, TouchPhase::Began);
    // With k = 2, pixel (90, 160) is design point (180, 1280 - 320 = 960). The tolerance of 1
    // point is half a pixel.
    EXPECT_NEAR(seen[0].second.x, 90 * k, 1);
    EXPECT_NEAR(seen[0].second.y, 1280 - 160 * k, 1) << "y up in design space";
    EXPECT_EQ(seen[1].first, TouchPhase::Moved);
    EXPECT_NEAR(seen[1].second.x, 360, 1);
    EXPECT_NEAR(seen[1].second.y, 640, 1);
    EXPECT_EQ(seen[2].first, TouchPhase::Ended);
}

using test::DrawCounter;

// Counts draws and presented frames over single turns of the window's loop, first in the
// foreground and then around two ways of pausing. Both counters must stand still while paused and
// go up by exactly one on the first turn back.
TEST_F(WindowInput, BackgroundDrawsAndPresentsNothingAndTheFirstFrameBackDraws) {
    Scene* scene = Scene::create();
    DrawCounter* counter = DrawCounter::create();
    scene->addChild(counter);
    Director::instance()->runWithScene(scene);
    int backgrounds = 0, foregrounds = 0;
    window_.onBackground = [&] { ++backgrounds; Director::instance()->pause(); };
    window_.onForeground = [&] { ++foregrounds; Director::instance()->resume(); };
    // One turn of the loop; returns whether it drew. The window must not ask to quit in any of
    // them.
    auto turn = [&] {
        bool drew = false;
        EXPECT_TRUE(window_.runOnce(&drew));
        return drew;
    };

    EXPECT_TRUE(turn());
    const uint64_t presented = window_.presentedFrames();
    const int draws = counter->draws;
    EXPECT_EQ(draws, 1);

    struct Case {
        const char* what;
        std::function<void()> enter, leave;
    } cases[] = {
        {"minimised", [&] { pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },
         [&] { pushWindowEvent(SDL_WINDOWEVENT_RESTORED); }},
        // A host that pauses the game without hiding the window.
        {"director paused", [] { Director::instance()->pause(); }, [] { Director::instance()->resume(); }},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since every return to the foreground adds a frame to both
        // counters.
        const uint64_t before = window_.presentedFrames();
        const int drawsBefore = counter->draws;
        c.enter();
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(turn()) << c.what;
        EXPECT_TRUE(window_.inBackground()) << c.what;
        EXPECT_EQ(window_.presentedFrames(), before) << c.what;
        EXPECT_EQ(counter->draws, drawsBefore) << c.what;
        c.leave();
        EXPECT_TRUE(turn()) << c.what << ": the first turn back draws";
        EXPECT_EQ(window_.presentedFrames(), before + 1) << c.what;
        EXPECT_EQ(counter->draws, drawsBefore + 1) << c.what;
    }
    // One each, from minimising and restoring; pausing the director directly does not go through
    // the window's callbacks.
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(foregrounds, 1);
    EXPECT_GT(presented, 0u);
}

TEST_F(WindowInput, ResizeReappliesThePolicy) {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 480, 640);
    // The X server answers asynchronously; poll a bounded number of rounds
    // for the size change to arrive.
    for (int i = 0; i < 200 && window_.pixelWidth() != 480; ++i) {
        window_.pollEvents();
        SDL_PumpEvents();
    }
    // A display may refuse or ignore the new size, which says nothing about the policy, so the
    // test is skipped rather than failed.
    if (window_.pixelWidth() != 480) GTEST_SKIP() << "the display did not resize the window";
    Director* d = Director::instance();
    EXPECT_EQ(d->getFrameSize(), Size(480, 640));
    // ShowAll: 720 x 1280 fits by height (0.5 px per point), bars left and right.
    EXPECT_FLOAT_EQ(d->getScaleX(), 0.5f);
    // By width 480 / 720 would allow 0.67, by height 640 / 1280 allows 0.5, and the smaller wins.
    // The picture is then 720 * 0.5 = 360 pixels wide, and the 120 left over are split into bars
    // of 60.
    Renderer::Viewport v = window_.renderer()->screenViewport();
    EXPECT_EQ(v.w, 360);
    EXPECT_EQ(v.h, 640);
    EXPECT_EQ(v.x, 60);
    EXPECT_EQ(v.y, 0);
}

} // namespace

#endif // GAME_WITH_WINDOW
