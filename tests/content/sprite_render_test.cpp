// Sprites as drawn: flips, stretch, texture and frame swaps, nine-slice
// quads, and the batching of the headless renderer (the same batches the GL
// backend sends as draw calls).

#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Checks how sprites become textured quads and how a headless renderer groups those quads into
// batches. Set-up writes a two-colour sheet and two plain pictures of different sizes, so a test
// can pick sprites that share a texture or do not. Geometry tests ask a sprite for its quads under
// the identity transform, while batching tests build a scene, draw it once and read the records.
// The renderer belongs to the fixture, so its records and statistics are those of the frame drawn
// last.
class SpriteDraw : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        writeTwoColourSheet();
        writePng("a.png", test::solidImage(20, 10, 0xffffffffu));
        writePng("b.png", test::solidImage(8, 8, 0xffffffffu));
        // The files have to exist before the sheet is loaded. A fatal failure here makes gtest
        // skip the test body, so no test runs without its frames.
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    }
    void TearDown() override {
        // Runs after every test, also those that never attached, and comes before the base class
        // takes down what it set up.
        renderer_.detachFromDirector();
        ContentFixture::TearDown();
    }
    // Draws the scene for one frame and answers the batches.
    const std::vector<HeadlessRenderer::Record>& drawFrame(Scene* scene) {
        // The answer is a reference to a list; callers that keep it write auto recs, which copies
        // the vector.
        renderer_.renderScene(scene);
        return renderer_.records();
    }
    HeadlessRenderer renderer_;
};

TEST_F(SpriteDraw, FlipMirrorsTexCoordsInsideTheContentBox) {
    Sprite* s = Sprite::create("a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The unflipped quad is the reference for both flips below.
    Quad plain = s->buildQuad(Affine::identity());
    s->setFlippedX(true);
    Quad fx = s->buildQuad(Affine::identity());
    // Positions stay and only u trades sides, so a flipped sprite covers the same place.
    EXPECT_FLOAT_EQ(fx.tl.x, plain.tl.x);
    EXPECT_FLOAT_EQ(fx.tl.u, plain.tr.u);
    EXPECT_FLOAT_EQ(fx.tr.u, plain.tl.u);
    // The horizontal flip is undone first, so the next quad shows the vertical flip alone.
    s->setFlippedX(false);
    s->setFlippedY(true);
    Quad fy = s->buildQuad(Affine::identity());
    EXPECT_FLOAT_EQ(fy.tl.v, plain.bl.v);
    EXPECT_FLOAT_EQ(fy.bl.v, plain.tl.v);
}

TEST_F(SpriteDraw, ContentSizeStretchesAndFrameSwapResetsIt) {
    Sprite* s = Sprite::createWithSpriteFrameName("red.png");
    s->setContentSize(Size(64, 16));
    Quad q = s->buildQuad(Affine::identity());
    // The identity transform leaves the quad in content units, so its edges measure the 64x16 just
    // set.
    EXPECT_FLOAT_EQ(q.br.x - q.bl.x, 64);
    EXPECT_FLOAT_EQ(q.tl.y - q.bl.y, 16);
    s->setSpriteFrame("green.png");
    // The swap drops the 64x16 stretch and takes the frame's own 32x32.
    EXPECT_EQ(s->getContentSize(), Size(32, 32));
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("green.png")));
    // The quad is a plain value and has to be built again after the swap; the green frame starts
    // half way across the sheet, hence u of 0.5.
    q = s->buildQuad(Affine::identity());
    EXPECT_FLOAT_EQ(q.tl.u, 0.5f);
    // Unknown frame: logged, nothing changes.
    test::LogCapture log;
    s->setSpriteFrame("nope.png");
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().getSpriteFrameByName("green.png")));
}

TEST_F(SpriteDraw, TextureSwapKeepsTheRectFileSwapShowsTheWholeFile) {
    Sprite* s = Sprite::create("a.png", Rect(0, 0, 5, 5));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(5, 5));
    Texture* b = TextureCache::instance().addImage("b.png");
    // The overload taking a texture keeps the 5x5 rect, although b.png is 8x8.
    s->setTexture(b);
    EXPECT_EQ(s->getTexture(), b);
    EXPECT_EQ(s->getTextureRect().size, Size(5, 5));
    // The overload taking a file name drops the rect, so the size becomes the full 20x10 of a.png.
    s->setTexture("a.png");
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
}

TEST_F(SpriteDraw, ColourAndOpacityReachTheVertices) {
    Scene* scene = Scene::create();
    Node* panel = Node::create();
    scene->addChild(panel);
    Sprite* s = Sprite::create("a.png");
    panel->addChild(s);
    s->setColor(Color3B(10, 20, 30));
    panel->setOpacity(128);
    s->setOpacity(128);
    drawFrame(scene);
    Quad q = s->buildQuad(Affine::identity());
    // Red is still 10 with an alpha near 64, so the vertex colour is not multiplied by alpha; that
    // would give about 3.
    EXPECT_EQ(q.tl.color.r, 10);
    EXPECT_EQ(q.tl.color.a, s->getDisplayedOpacity());
    // Parent and sprite opacities multiply: 128 * 128 / 255 is about 64.25, and the tolerance of 1
    // leaves the rounding open.
    EXPECT_NEAR(s->getDisplayedOpacity(), 64, 1);
}

TEST_F(SpriteDraw, ConsecutiveQuadsOfOneStateShareADrawCall) {
    Scene* scene = Scene::create();
    for (int i = 0; i < 50; ++i) {
        // The frames alternate but come from one sheet, so the texture never changes between
        // neighbours. Position and rotation differ per sprite and must not split the batch.
        Sprite* s = Sprite::createWithSpriteFrameName(i % 2 ? "red.png" : "green.png");
        s->setPosition(float(i), float(i));
        s->setRotation(float(i * 7));
        scene->addChild(s);
    }
    auto recs = drawFrame(scene);
    ASSERT_EQ(recs.size(), 1u) << "one atlas, one program, one blend";
    // Four vertices and six indices (two triangles) per quad: 50 sprites give 200 and 300.
    EXPECT_EQ(recs[0].vertexCount, 200u);
    EXPECT_EQ(recs[0].indexCount, 300u);
    EXPECT_EQ(renderer_.lastFrameStats().drawCalls, 1u);
    EXPECT_EQ(renderer_.lastFrameStats().quads, 50u);
}

TEST_F(SpriteDraw, StateChangesEndTheBatch) {
    Scene* scene = Scene::create();
    // Answers the sprite so that its state can be changed after it joined the scene; what counts
    // is the state at drawing time.
    auto add = [&](Sprite* s) { scene->addChild(s); return s; };
    add(Sprite::createWithSpriteFrameName("red.png"));
    add(Sprite::create("a.png"));                        // other texture
    add(Sprite::create("a.png"));                        // same: joins
    add(Sprite::create("a.png"))->setBlendFunc(BlendFunc::additive());
    Sprite* custom = add(Sprite::create("a.png"));
    // Built from the standard sources, yet a program of its own: batches compare the program, not
    // its text.
    ShaderProgram* p = ShaderProgram::createWithSources(ShaderProgram::standardVertexSource(),
                                                        ShaderProgram::standardFragmentSource());
    custom->setShaderProgram(p);
    Sprite* hidden = add(Sprite::create("b.png"));
    hidden->setOpacity(0);                               // not drawn at all
    add(Sprite::create("a.png"))->setVisible(false);     // not drawn at all
    auto recs = drawFrame(scene);
    // Expected batches: the sheet sprite, two a.png sprites together (8 vertices), the additive
    // one, the custom program. The last two sprites add nothing, otherwise b.png would make a
    // fifth.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[1].vertexCount, 8u);
    EXPECT_EQ(recs[2].blend, BlendFunc::additive());
    EXPECT_EQ(recs[3].program, p);
}

TEST_F(SpriteDraw, SettingAUniformSplitsBatchesOfThatProgram) {
    ShaderProgram* p = ShaderProgram::createWithSources(ShaderProgram::standardVertexSource(),
                                                        "uniform float k; void main() { gl_FragColor = vec4(k); }");
    ASSERT_NE(p, nullptr);
    Quad q{};
    // Quads are handed over directly, without a scene, so the test opens and closes the frame
    // itself.
    renderer_.beginFrame();
    // Set before any quad is waiting, so it splits nothing; the two quads that follow share one
    // batch.
    p->setUniformFloat("k", 1);
    renderer_.drawQuad(q, nullptr, p, BlendFunc());
    renderer_.drawQuad(q, nullptr, p, BlendFunc());
    // Changes the program while two quads wait. They must go out with the values they were drawn
    // under, so the third quad starts a second batch.
    p->setUniformVec2("size", Vec2(3, 4));
    renderer_.drawQuad(q, nullptr, p, BlendFunc());
    renderer_.endFrame();
    ASSERT_EQ(renderer_.records().size(), 2u);
    EXPECT_EQ(renderer_.records()[0].vertexCount, 8u);
    ShaderProgram::Uniform u;
    ASSERT_TRUE(p->getUniform("size", &u));
    // The count is in floats: a Vec2 stores two, and f[1] is its y.
    EXPECT_EQ(u.count, 2);
    EXPECT_FLOAT_EQ(u.f[1], 4);
    // A fragment shader without precision gets the default one prepended.
    EXPECT_EQ(p->fragmentSource().rfind("precision mediump float;", 0), 0u);
}

TEST_F(SpriteDraw, AttachedToTheDirectorEachFrameIsOneRendererFrame) {
    renderer_.attachToDirector();
    Scene* scene = Scene::create();
    scene->addChild(Sprite::create("a.png"));
    scene->addChild(Sprite::create("b.png"));
    Director::instance()->runWithScene(scene);
    Director::instance()->stepFrames(3);
    // Two textures make two calls. After three frames the figure is still 2 and not 6, so
    // statistics start over with each frame.
    EXPECT_EQ(renderer_.lastFrameStats().drawCalls, 2u);
    EXPECT_FALSE(renderer_.isInFrame());
}

TEST_F(SpriteDraw, NineSliceKeepsCornersAndStretchesTheMiddle) {
    writePng("panel.png", test::solidImage(30, 30, 0xffffffffu));
    Scale9Sprite* s = Scale9Sprite::create("panel.png");
    ASSERT_NE(s, nullptr);
    // Insets of 10 on a 30x30 picture leave a middle of 10x10 pixels to stretch.
    s->setInsets(10, 10, 10, 10);
    s->setContentSize(Size(100, 50));
    Quad quads[9];
    // Index 0 is the top-left corner and index 4 the centre. With y pointing up, the top edge lies
    // at 50.
    ASSERT_EQ(s->buildQuads(Affine::identity(), quads), 9u);
    // Top-left corner: 10x10 at the top-left, texture 0..10 px.
    EXPECT_FLOAT_EQ(quads[0].tl.x, 0);
    EXPECT_FLOAT_EQ(quads[0].tl.y, 50);
    EXPECT_FLOAT_EQ(quads[0].br.x, 10);
    EXPECT_FLOAT_EQ(quads[0].br.y, 40);
    EXPECT_FLOAT_EQ(quads[0].br.u, 10.0f / 30);
    // Centre: stretched to 80x30, texture 10..20 px.
    EXPECT_FLOAT_EQ(quads[4].br.x - quads[4].tl.x, 80);
    // The caps take 20 from each direction: 100 - 20 = 80 wide and 50 - 20 = 30 high.
    EXPECT_FLOAT_EQ(quads[4].tl.y - quads[4].br.y, 30);
    EXPECT_FLOAT_EQ(quads[4].tl.u, 10.0f / 30);
    EXPECT_FLOAT_EQ(quads[4].br.u, 20.0f / 30);
    // Smaller than the caps: caps shrink, no centre.
    s->setContentSize(Size(10, 50));
    // A width of 10 cannot hold caps of 10 + 10, so each shrinks to 5 and the middle column
    // vanishes. The height of 50 still has room for three rows: 2 columns * 3 rows = 6 quads.
    size_t n = s->buildQuads(Affine::identity(), quads);
    EXPECT_EQ(n, 6u);
    EXPECT_FLOAT_EQ(quads[0].br.x, 5);
    // The cap rectangle form of the same insets.
    Rect c = s->getCapInsets();
    // The rectangle is measured on the picture, 30 - 10 - 10 = 10 each way, and the shrunken caps
    // above do not alter it.
    EXPECT_EQ(c.origin, Vec2(10, 10));
    EXPECT_EQ(c.size, Size(10, 10));
}

TEST_F(SpriteDraw, NineSliceDrawsAsOneBatch) {
    writePng("panel.png", test::solidImage(30, 30, 0xffffffffu));
    Scene* scene = Scene::create();
    Scale9Sprite* s = Scale9Sprite::create("panel.png", Rect(10, 10, 10, 10));
    s->setContentSize(Size(200, 100));
    scene->addChild(s);
    auto recs = drawFrame(scene);
    ASSERT_EQ(recs.size(), 1u);
    // Nine quads of four vertices, all with the same texture, program and blend.
    EXPECT_EQ(recs[0].vertexCount, 36u);
}

} // namespace
