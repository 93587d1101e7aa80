// The renderer's own rules, headless: the screen viewport of each resolution
// policy, batches over the 16-bit index limit, clips kept per render target,
// and bad geometry refused.

#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/Sprite.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Adds nothing to the base fixture beyond a suite name. The second unnamed namespace further down
// is the same one, so its tests can use this class too.
class Rendering : public test::ContentFixture {};

TEST_F(Rendering, ScreenViewportFollowsThePolicy) {
    // The design size is 720 x 1280. ShowAll takes the smaller of the two scales: a frame of 1000
    // x 1280 gives min(1.39, 1) = 1, so 720 wide with (1000 - 720) / 2 = 140 at each side.
    // NoBorder takes the larger: 1280 x 1.39 is about 1778 high, and (1280 - 1778) / 2 = -249 puts
    // the overflow outside the frame. The other three fill the frame.
    struct Case { ResolutionPolicy p; float fw, fh; int x, y, w, h; } cases[] = {
        {ResolutionPolicy::ShowAll, 720, 1280, 0, 0, 720, 1280},
        {ResolutionPolicy::ShowAll, 1000, 1280, 140, 0, 720, 1280},   // bars left and right
        {ResolutionPolicy::ShowAll, 360, 1280, 0, 320, 360, 640},     // bars top and bottom
        {ResolutionPolicy::ExactFit, 360, 1280, 0, 0, 360, 1280},
        {ResolutionPolicy::NoBorder, 1000, 1280, 0, -249, 1000, 1778}, // cropped top and bottom
        {ResolutionPolicy::FixedHeight, 1000, 1280, 0, 0, 1000, 1280},
        {ResolutionPolicy::FixedWidth, 720, 1000, 0, 0, 720, 1000},
    };
    // One renderer serves all cases and is made before the sizes are set, so screenViewport has to
    // follow later changes in the Director.
    HeadlessRenderer r;
    for (const auto& c : cases) {
        Director* d = Director::instance();
        d->setFrameSize(c.fw, c.fh);
        d->setDesignResolutionSize(720, 1280, c.p);
        Renderer::Viewport v = r.screenViewport();
        // A tolerance of one pixel allows either way of rounding, as in the NoBorder height of
        // 1777.8.
        EXPECT_NEAR(v.x, c.x, 1) << int(c.p) << " " << c.fw << "x" << c.fh;
        EXPECT_NEAR(v.y, c.y, 1) << int(c.p) << " " << c.fw << "x" << c.fh;
        EXPECT_NEAR(v.w, c.w, 1) << int(c.p) << " " << c.fw << "x" << c.fh;
        EXPECT_NEAR(v.h, c.h, 1) << int(c.p) << " " << c.fw << "x" << c.fh;
    }
}

TEST_F(Rendering, HugeBatchesSplitAtTheIndexLimit) {
    HeadlessRenderer r;
    // Each quad has 4 vertices, 80000 in all. A 16-bit index reaches 65535, so one batch holds at
    // most 65536 vertices, or 16384 quads, and the other 3616 quads at least need a second batch.
    std::vector<Quad> quads(20000);
    r.beginFrame();
    r.drawQuads(quads.data(), quads.size(), nullptr, nullptr, BlendFunc());
    r.endFrame();
    ASSERT_EQ(r.records().size(), 2u);
    EXPECT_LE(r.records()[0].vertexCount, 65536u);
    EXPECT_EQ(r.records()[0].vertexCount + r.records()[1].vertexCount, 80000u);
    // The statistics count quads as they were submitted, so the split does not change the number.
    EXPECT_EQ(r.lastFrameStats().quads, 20000u);
}

TEST_F(Rendering, TrianglesJoinOneBatchWithRebasedIndices) {
    HeadlessRenderer r;
    Vertex v[3];
    const uint16_t good[3] = {0, 1, 2};
    r.beginFrame();
    r.drawTriangles(v, 3, good, 3, nullptr, nullptr, BlendFunc());
    // The same indices 0, 1, 2 are passed again. In the shared batch they have to become 3, 4, 5,
    // or the second triangle would repeat the first one's vertices. Texture, program and blend are
    // equal in both calls, which lets them join.
    r.drawTriangles(v, 3, good, 3, nullptr, nullptr, BlendFunc());
    r.endFrame();
    ASSERT_EQ(r.records().size(), 1u);
    EXPECT_EQ(r.records()[0].vertexCount, 6u);
    EXPECT_EQ(r.records()[0].indexCount, 6u);
}

TEST_F(Rendering, RenderTargetsHaveTheirOwnClips) {
    HeadlessRenderer r;
    RenderTarget t;
    t.sizeInPoints = Size(10, 10);
    Quad q{};
    r.beginFrame();
    // Quads drawn between beginStencil and endStencil write the clip shape; after endStencil
    // drawing is tested against it until popStencil. Both calls need their partner before the
    // frame ends.
    r.beginStencil(false, 1);
    r.drawQuad(q, nullptr, nullptr, BlendFunc());
    r.endStencil();
    // The target is pushed while the screen's clip is still active, so that clip has to be set
    // aside here and given back by popTarget.
    r.pushTarget(&t, nullptr);
    EXPECT_EQ(r.stencilDepth(), 0) << "a target starts unclipped";
    r.drawQuad(q, nullptr, nullptr, BlendFunc());
    r.popTarget();
    EXPECT_EQ(r.stencilDepth(), 1) << "the screen's clip is back";
    r.drawQuad(q, nullptr, nullptr, BlendFunc());
    r.popStencil();
    r.endFrame();
    using S = HeadlessRenderer::Stencil;
    const auto& rec = r.records();
    // The quads are identical, but stencil state and target differ between them, so they may not
    // be merged into one batch.
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[0].stencil, S::Write);
    EXPECT_EQ(rec[1].stencil, S::Off);
    EXPECT_TRUE(rec[1].toTarget);
    EXPECT_EQ(rec[2].stencil, S::Test);
    EXPECT_FALSE(rec[2].toTarget);
}

TEST_F(Rendering, BrokenProgramsAreSkipped) {
    HeadlessRenderer r;
    ShaderProgram* p = ShaderProgram::createWithSources(ShaderProgram::standardVertexSource(),
                                                        ShaderProgram::standardFragmentSource());
    // The sources are the standard ones, so this flag alone makes the quad vanish. A broken
    // program drops the draw; it does not fall back to the default that a null program gets.
    p->setBroken(true);
    Quad q{};
    r.beginFrame();
    r.drawQuad(q, nullptr, p, BlendFunc());
    r.endFrame();
    EXPECT_TRUE(r.records().empty());
    // Capturing starts only here, so the count of 2 covers the empty sources and the missing file,
    // and nothing from the drawing above.
    test::LogCapture log;
    EXPECT_EQ(ShaderProgram::createWithSources("", ""), nullptr);
    EXPECT_EQ(ShaderProgram::createWithFragmentFile("missing.fsh"), nullptr);
    EXPECT_EQ(log.errors.size(), 2u);
    writeText("blur.fsh", "uniform vec2 resolution; void main() { gl_FragColor = vec4(resolution, 0.0, 1.0); }");
    ShaderProgram* f = ShaderProgram::createWithFragmentFile("blur.fsh");
    ASSERT_NE(f, nullptr);
    // A fragment file supplies only half of a program; the other half is the standard vertex
    // source.
    EXPECT_EQ(f->vertexSource(), ShaderProgram::standardVertexSource());
    EXPECT_NE(ShaderCache::instance().getProgram(shaders::kPositionTextureColorNoMVP), nullptr);
    EXPECT_EQ(ShaderCache::instance().getProgram("NoSuchProgram"), nullptr);
}

} // namespace

namespace {

TEST_F(Rendering, SpritesOutsideTheViewAreNotDrawn) {
    writePng("s.png", test::solidImage(10, 10, 0xffffffffu));
    Scene* scene = Scene::create();
    // A sprite of 10 x 10 reaches 5 to each side of its position, and the view is 720 x 1280. At x
    // = -4 it ends at 1 and shows; at -6 it ends at -1 and is dropped. At 726 it starts at 721,
    // past the edge, while at (724, 1284) its corner at (719, 1279) is still inside.
    struct Case { float x, y; bool drawn; } cases[] = {
        {360, 640, true}, {-4, 640, true} /* half in */, {-6, 640, false}, {726, 10, false},
        {360, 1290, false}, {360, -5.5f, false}, {724, 1284, true},
    };
    HeadlessRenderer r;
    for (const auto& c : cases) {
        // Clears the sprite of the case before, so the record count speaks for one sprite only.
        scene->removeAllChildren();
        Sprite* s = Sprite::create("s.png");
        s->setPosition(c.x, c.y);
        scene->addChild(s);
        r.renderScene(scene);
        EXPECT_EQ(r.records().size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
    }
    // A render target shows its own area.
    RenderTarget t;
    t.sizeInPoints = Size(20, 20);
    Sprite* s = Sprite::create("s.png");
    // The sprite covers 95 to 105 both ways: within the screen's view, but beyond the 20 x 20
    // target. It would be drawn if the culling still used the screen while a target is pushed.
    s->setPosition(100, 100);
    r.beginFrame();
    r.pushTarget(&t, nullptr);
    // The sprite has no scene, so it is visited by hand, between beginFrame and endFrame; the
    // identity transform makes its own position the position in the target.
    s->visit(&r, Affine::identity(), true);
    r.popTarget();
    r.endFrame();
    EXPECT_TRUE(r.records().empty());
}

} // namespace
