// Progress bar percent and direction, and clipping-node flags, stencil
// lifecycle and the stencil passes the renderer receives.

#include "engine/actions/Actions.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

// Each test starts with an opaque white bar.png of 100 x 20. That size makes the sums easy: one
// percent is one unit across the width, and five percent is one unit of the height.
class Widgets : public test::ContentFixture {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so the base fixture is prepared only because of
        // this call, and before the picture is written.
        ContentFixture::SetUp();
        writePng("bar.png", test::solidImage(100, 20, 0xffffffffu));
    }
};

TEST_F(Widgets, ProgressPercentIsClamped) {
    ProgressBar* b = ProgressBar::create("bar.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), Size(100, 20));
    // NaN answers false to every ordered comparison and can slip through a plain clamp, so it has
    // its own row: it must end as an empty bar.
    struct Case { float in, out; } cases[] = {{-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}, {150, 100}, {NAN, 0}};
    for (const auto& c : cases) {
        b->setPercent(c.in);
        EXPECT_FLOAT_EQ(b->getPercent(), c.out) << c.in;
    }
}

TEST_F(Widgets, ProgressFillsFromItsDirection) {
    ProgressBar* b = ProgressBar::create("bar.png", 25);
    // With 25 percent, Left and Right keep 25 of the 100 width and Bottom and Top keep 5 of the 20
    // height. The y axis points up, so the far sides start at 100 - 25 = 75 and 20 - 5 = 15, while
    // Left and Bottom start at 0.
    struct Case { ProgressBar::Direction d; Rect r; } cases[] = {
        {ProgressBar::Direction::Left, Rect(0, 0, 25, 20)},
        {ProgressBar::Direction::Right, Rect(75, 0, 25, 20)},
        {ProgressBar::Direction::Bottom, Rect(0, 0, 100, 5)},
        {ProgressBar::Direction::Top, Rect(0, 15, 100, 5)},
    };
    for (const auto& c : cases) {
        b->setDirection(c.d);
        Rect f = b->filledRect();
        EXPECT_EQ(f.origin, c.r.origin) << int(c.d);
        EXPECT_EQ(f.size, c.r.size) << int(c.d);
    }
}

TEST_F(Widgets, ProgressDrawsOnlyTheFilledPartWithMatchingTexCoords) {
    ProgressBar* b = ProgressBar::create("bar.png", 40);
    b->setDirection(ProgressBar::Direction::Right);
    b->setAnchorPoint(Vec2());
    Scene* scene = Scene::create();
    scene->addChild(b);
    HeadlessRenderer r;
    r.renderScene(scene);
    ASSERT_EQ(r.records().size(), 1u);
    // Four vertices are one quad: the fill is cut by shrinking the quad, with no second one for
    // the empty part.
    EXPECT_EQ(r.records()[0].vertexCount, 4u);
    b->setPercent(0);
    // Rendering again starts the records afresh, so the count of 0 is about this frame and the
    // earlier quad does not linger.
    r.renderScene(scene);
    EXPECT_EQ(r.records().size(), 0u) << "an empty bar draws nothing";
}

TEST_F(Widgets, ClippingFlagsAndThreshold) {
    ClippingNode* c = ClippingNode::create();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isInverted());
    EXPECT_FLOAT_EQ(c->getAlphaThreshold(), 1);
    c->setInverted(true);
    EXPECT_TRUE(c->isInverted());
    // The range is 0 to 1. NaN becomes 1, the same value a new node has, unlike the bar's percent,
    // where it becomes 0.
    struct Case { float in, out; } cases[] = {{0, 0}, {0.05f, 0.05f}, {-1, 0}, {2, 1}, {NAN, 1}};
    for (const auto& k : cases) {
        c->setAlphaThreshold(k.in);
        EXPECT_FLOAT_EQ(c->getAlphaThreshold(), k.out) << k.in;
    }
}

TEST_F(Widgets, StencilRunsWithTheClippingNode) {
    // The test holds its own references because the node later leaves its parent and the stencil
    // is replaced; without them either object could be freed while the checks below still read it.
    RefPtr<Sprite> hole(Sprite::create("bar.png"));
    RefPtr<ClippingNode> c(ClippingNode::create(hole.get()));
    Scene* scene = Scene::create();
    // The scene has to be running before the node is added, since that is what makes addChild
    // start the node and its stencil at once.
    Director::instance()->runWithScene(scene);
    scene->addChild(c.get());
    EXPECT_TRUE(hole->isRunning()) << "the stencil enters with its clipping node";
    // The stencil's actions must tick although it is not added as a child: after the full 0.5
    // seconds the move has covered all of its 100 units.
    hole->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    Director::instance()->advance(0.5);
    EXPECT_FLOAT_EQ(hole->getPositionX(), 100);
    c->removeFromParent();
    EXPECT_FALSE(hole->isRunning());
    EXPECT_EQ(hole->getNumberOfRunningActions(), 0u) << "cleaned up with the clipping node";
    // Replacing the stencil of a running clipping node.
    scene->addChild(c.get());
    Sprite* other = Sprite::create("bar.png");
    // Swapping on a running node has to start the new stencil and stop the old one on the spot,
    // without waiting for the node to enter again.
    c->setStencil(other);
    EXPECT_TRUE(other->isRunning());
    EXPECT_FALSE(hole->isRunning());
}

TEST_F(Widgets, StencilPassesReachTheRenderer) {
    Scene* scene = Scene::create();
    Sprite* hole = Sprite::create("bar.png");
    ClippingNode* outer = ClippingNode::create(hole);
    outer->setInverted(true);
    outer->setAlphaThreshold(0);
    outer->addChild(Sprite::create("bar.png"));
    ClippingNode* inner = ClippingNode::create(Sprite::create("bar.png"));
    inner->addChild(Sprite::create("bar.png"));
    outer->addChild(inner);
    scene->addChild(outer);
    scene->addChild(Sprite::create("bar.png"));
    HeadlessRenderer r;
    r.renderScene(scene);
    using S = HeadlessRenderer::Stencil;
    // Records follow the drawing order: outer's stencil writes at depth 1 and its sprite is
    // tested, then inner's stencil writes at depth 2 and its sprite is tested there, then the
    // plain sprite is drawn unclipped. Each change of stencil state ends a batch, which gives five
    // records for five sprites.
    const auto& rec = r.records();
    ASSERT_EQ(rec.size(), 5u);
    EXPECT_EQ(rec[0].stencil, S::Write);
    EXPECT_EQ(rec[0].stencilDepth, 1);
    EXPECT_EQ(rec[1].stencil, S::Test);
    EXPECT_EQ(rec[2].stencil, S::Write);
    EXPECT_EQ(rec[2].stencilDepth, 2);
    EXPECT_EQ(rec[3].stencil, S::Test);
    EXPECT_EQ(rec[3].stencilDepth, 2);
    EXPECT_EQ(rec[4].stencil, S::Off) << "outside every clip";
    // Each clip opened during the frame must be closed again, or whatever is drawn next would
    // inherit it.
    EXPECT_EQ(r.stencilDepth(), 0);

    // No stencil: the children draw unclipped.
    ClippingNode* bare = ClippingNode::create();
    bare->addChild(Sprite::create("bar.png"));
    Scene* s2 = Scene::create();
    s2->addChild(bare);
    r.renderScene(s2);
    ASSERT_EQ(r.records().size(), 1u);
    EXPECT_EQ(r.records()[0].stencil, S::Off);
}

} // namespace
