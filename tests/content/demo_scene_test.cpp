// The screenshot test's scene, headless: the same nodes, sizes, lifecycle and
// batches, with nothing drawn.

#include "engine/render/HeadlessRenderer.h"
#include "support/DemoScene.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class DemoHeadless : public test::ContentFixture {};

TEST_F(DemoHeadless, SameSceneRunsWithoutAWindow) {
    test::DemoScene d = test::buildDemoScene(*this);
    ASSERT_TRUE(d.scene && d.label && d.rt);
    Director::instance()->stepFrames(2); // the director alone draws nothing

    Rect red = d.red->getBoundingBox();
    EXPECT_EQ(red.size, Size(128, 128)) << "32 px frame scaled by 4";
    EXPECT_EQ(red.origin, Vec2(150 - 64, 1100 - 64));
    EXPECT_GT(d.label->getContentSize().width, 200);
    EXPECT_TRUE(d.hole->isRunning()) << "the stencil runs with its clipping node";
    EXPECT_TRUE(d.clip->isInverted());
    EXPECT_FLOAT_EQ(d.clip->getAlphaThreshold(), 0.5f);
    Image rt = d.rt->newImage();
    ASSERT_EQ(rt.width(), 128);
    EXPECT_EQ(rt.pixelRGBA(100, 100), 0x0000ffffu) << "the clear colour headless";

    // Attached to the headless renderer, the frame batches as on the GPU
    // (the TTF label is the one node that needs a GPU to draw).
    HeadlessRenderer r;
    r.attachToDirector();
    Director::instance()->stepFrames(1);
    using S = HeadlessRenderer::Stencil;
    const auto& rec = r.records();
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec[0].vertexCount, 8u) << "both atlas sprites in one batch";
    EXPECT_EQ(rec[1].stencil, S::Write);
    EXPECT_EQ(rec[2].stencil, S::Test);
    EXPECT_EQ(rec[3].texture, d.rt->getTexture());
    r.detachFromDirector();
}

} // namespace
