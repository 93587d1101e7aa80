// Frame animations from name patterns, motion streaks over explicit time,
// and render textures headless (clear colour, PNG save, callbacks).

#include "engine/actions/Actions.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/Animation.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Shared stage for the effect tests: SetUp puts a four-frame sheet in the sprite frame cache and
// starts an empty scene. The tests then add nodes to that scene and move time by explicit amounts
// through the Director, so each expected frame or point count follows from arithmetic and not from
// the wall clock.
class Effects : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // Four frames "fx_00001.png".."fx_00004.png", 8 px wide each.
        writePng("fx.png", test::solidImage(32, 8, 0xffffffffu));
        std::string frames;
        // Frame i starts at x = (i - 1) * 8, so frame 3 gets {{16,0},{8,8}} and the fourth ends
        // exactly at the picture's 32 px width. A change to the frame count or size has to be made
        // in the picture too.
        for (int i = 1; i <= 4; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "fx_%05d.png", i);
            frames += std::string("<key>") + name + "</key><dict><key>frame</key><string>{{" +
                      std::to_string((i - 1) * 8) + ",0},{8,8}}</string></dict>";
        }
        writeText("fx.plist", "<plist><dict><key>frames</key><dict>" + frames +
                                  "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                  "<key>textureFileName</key><string>fx.png</string></dict></dict></plist>");
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("fx.plist"));
        scene_ = Scene::create();
        Director::instance()->runWithScene(scene_);
    }
    // Builds the name with the same pattern as SetUp, so only 1 to 4 name a frame of the sheet.
    SpriteFrame* frame(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "fx_%05d.png", i);
        return SpriteFrameCache::instance().getSpriteFrameByName(name);
    }
    Scene* scene_ = nullptr;
};

TEST_F(Effects, PatternAnimationTimesItsFrames) {
    // The last two arguments multiply to the time per frame: 0.5 * 0.2 = 0.1 s, hence 0.4 s for
    // the four frames.
    Animation* a = Animation::createFromPattern("fx_%05d.png", 1, 4, 0.5f, 0.2f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getFrames().size(), 4u);
    EXPECT_FLOAT_EQ(a->getDuration(), 4 * 0.5f * 0.2f);
    Animate* act = Animate::create(a);
    EXPECT_FLOAT_EQ(act->getDuration(), 0.4f);

    Sprite* s = Sprite::createWithSpriteFrameName("fx_00001.png");
    scene_->addChild(s);
    s->runAction(act);
    Director::instance()->advance(0.05); // first frame shown from the start
    EXPECT_TRUE(s->isFrameDisplayed(frame(1)));
    Director::instance()->advance(0.1);  // 0.15 s: second frame (0.1..0.2)
    EXPECT_TRUE(s->isFrameDisplayed(frame(2)));
    Director::instance()->advance(0.25); // done at 0.4 s: last frame stays
    EXPECT_TRUE(s->isFrameDisplayed(frame(4)));
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(Effects, LoopsAndRestoringTheOriginalFrame) {
    // Two frames of 0.1 s played three times take 0.6 s. The sprite starts on frame 4, which the
    // animation doesn't contain, so seeing it at the end can only mean it was restored.
    Animation* a = Animation::createFromPattern("fx_%05d.png", 1, 2, 1, 0.1f, 3);
    a->setRestoreOriginalFrame(true);
    Sprite* s = Sprite::createWithSpriteFrameName("fx_00004.png");
    scene_->addChild(s);
    s->runAction(Animate::create(a));
    // 0.25 s is 0.05 s into the second 0.2 s loop. The next steps reach 0.35 s, in that loop's
    // second frame, and 0.65 s, past the end.
    Director::instance()->advance(0.25); // second loop, first frame
    EXPECT_TRUE(s->isFrameDisplayed(frame(1)));
    Director::instance()->advance(0.1);
    EXPECT_TRUE(s->isFrameDisplayed(frame(2)));
    Director::instance()->advance(0.3);
    EXPECT_TRUE(s->isFrameDisplayed(frame(4))) << "restored after 3 loops of 0.2 s";
}

TEST_F(Effects, PatternsWithMissingFramesOrBadFormats) {
    test::LogCapture log;
    Animation* a = Animation::createFromPattern("fx_%05d.png", 0, 5, 1, 0.1f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getFrames().size(), 4u) << "0 and 5 are skipped";
    // One error covers both absent frames. It is counted here, before the refused calls below can
    // add lines of their own.
    EXPECT_EQ(log.errors.size(), 1u);
    // Refusals in turn: a pattern matching no frame, a conversion that isn't for an integer, two
    // conversions for one number, and a range whose first index is above its last.
    EXPECT_EQ(Animation::createFromPattern("none_%d.png", 1, 3, 1, 0.1f), nullptr);
    EXPECT_EQ(Animation::createFromPattern("fx_%s.png", 1, 3, 1, 0.1f), nullptr);
    EXPECT_EQ(Animation::createFromPattern("fx_%d_%d.png", 1, 3, 1, 0.1f), nullptr);
    EXPECT_EQ(Animation::createFromPattern("fx_%05d.png", 3, 1, 1, 0.1f), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
}

TEST_F(Effects, MotionStreakRecordsAndFadesPoints) {
    writePng("streak.png", test::solidImage(4, 4, 0xffffffffu));
    MotionStreak* m = MotionStreak::create(0.2f, 0.1f, 40, Color3B::white(), "streak.png");
    ASSERT_NE(m, nullptr);
    scene_->addChild(m);
    // Each step moves the streak 10 units before the frame runs, so every frame records one point.
    // The counts hold only while the oldest point is younger than the 0.2 s fade, so adding many
    // more frames here would break them.
    for (int i = 0; i < 10; ++i) {
        m->setPosition(float(i * 10), 0);
        Director::instance()->stepFrames(1);
    }
    EXPECT_EQ(m->pointCount(), 10u);
    Director::instance()->stepFrames(2); // standing still adds nothing
    EXPECT_EQ(m->pointCount(), 10u);
    HeadlessRenderer r;
    r.renderScene(scene_);
    ASSERT_EQ(r.records().size(), 1u);
    // Two vertices for each of the ten points.
    EXPECT_EQ(r.records()[0].vertexCount, 20u);
    Director::instance()->advance(0.25);
    EXPECT_EQ(m->pointCount(), 0u) << "faded after 0.2 s";
    test::LogCapture log;
    EXPECT_EQ(MotionStreak::create(0.2f, 0.1f, 40, Color3B::white(), "missing.png"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(Effects, RenderTextureHeadlessKeepsItsClearColourAndSaves) {
    RenderTexture* rt = RenderTexture::create(16, 8);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), Size(16, 8));
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 16);
    EXPECT_TRUE(rt->getSprite()->isFlippedY());
    rt->beginWithClear(1, 0, 0, 1);
    // The sprite is white, yet the picture read back below is pure red: headless, the target holds
    // just the clear colour, packed with red in the top byte and alpha in the lowest.
    rt->renderNode(Sprite::createWithSpriteFrameName("fx_00001.png"));
    rt->end();
    Image img = rt->newImage();
    ASSERT_EQ(img.width(), 16);
    EXPECT_EQ(img.pixelRGBA(3, 3), 0xff0000ffu);

    std::string savedPath = "unset";
    RenderTexture* seen = nullptr;
    // The lambda writes to locals by reference, so the frame that delivers the callback has to run
    // before this test returns.
    ASSERT_TRUE(rt->saveToFile("snap.png", true, [&](RenderTexture* t, const std::string& p) {
        seen = t;
        savedPath = p;
    }));
    EXPECT_EQ(RenderTexture::pendingSaves(), 1u);
    // Waiting finishes the file but doesn't report it. The callback comes with the next Director
    // frame, which is why savedPath is still "unset" after this call.
    RenderTexture::waitForSaves();
    EXPECT_EQ(savedPath, "unset") << "the callback comes on the main thread";
    Director::instance()->stepFrames(1);
    EXPECT_EQ(seen, rt);
    EXPECT_EQ(savedPath, Files::instance().writablePath() + "snap.png");
    EXPECT_EQ(RenderTexture::pendingSaves(), 0u);
    Image back;
    ASSERT_TRUE(back.initWithFile(savedPath));
    EXPECT_EQ(back.pixelRGBA(0, 0), 0xff0000ffu);
}

TEST_F(Effects, RenderTextureOutlivesItsSceneUntilTheSaveReports) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    scene_->addChild(rt);
    bool called = false;
    ASSERT_TRUE(rt->saveToFile("gone.png", false, [&](RenderTexture* t, const std::string& p) {
        called = true;
        EXPECT_EQ(t->getContentSize(), Size(4, 4)) << "still alive";
        EXPECT_FALSE(p.empty());
    }));
    // Taken out of the scene while the save is still unreported, so the scene no longer keeps the
    // texture alive when the callback reads its size.
    rt->removeFromParent();
    RenderTexture::waitForSaves();
    Director::instance()->stepFrames(1);
    EXPECT_TRUE(called);
}

TEST_F(Effects, RenderTextureDrawsIntoItsTargetOnTheRenderer) {
    HeadlessRenderer r;
    r.attachToDirector();
    RenderTexture* rt = RenderTexture::create(16, 16);
    // Drawn without an explicit begin and end, the node still goes to the target, and afterwards
    // the renderer is no longer in target mode.
    rt->renderNode(Sprite::createWithSpriteFrameName("fx_00001.png"));
    ASSERT_EQ(r.records().size(), 1u);
    EXPECT_TRUE(r.records()[0].toTarget);
    EXPECT_FALSE(r.isDrawingToTarget());
    r.detachFromDirector();
    test::LogCapture log;
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

} // namespace
