// The effects catalogue: which frames, timings, sounds and particle settings
// each effect is built with, the random flight paths, snapshots and the blur.

#include "PlayFixture.h"

#include "engine/base/Events.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "play/SpriteBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

using test::PlayFixture;

namespace {

using Factory = std::function<eng::ActionInterval*()>;

// One row of the table. The test that walks the table runs make once and reads everything else off
// the action it gets back, so a new animation needs only a new row.
struct AnimCase {
    const char* what;
    // Takes no arguments, so factories that need a kind, a variant count or a direction are
    // wrapped in a lambda that fixes them.
    Factory make;
    const char* firstFrame;
    const char* lastFrame;
    int frames;
    // For the fight row this is 24 frames of 0.1 units at 0.5 s a unit, which makes 1.2 s.
    float seconds; // frames x delay units x seconds per unit
    // Null means the factory must play nothing at all: the expected list then stays empty and is
    // compared with all that was recorded.
    const char* sound;
};

using SE = SpecialEfficiency;

// The table is built on the first call and lives as long as the process, so the reference handed
// out stays valid.
const std::vector<AnimCase>& animCases() {
    // Some rows are there for how an argument is mapped, such as kind 27 using the sheet of 25 or
    // drop 11 the sheet of 3. Their plain durations are the same products already worked out: 8 *
    // 0.1 * 0.4 is 0.32, 10 * 0.1 * 0.4 is 0.4 and 15 * 0.1 * 0.6 is 0.9.
    static const std::vector<AnimCase> cases = {
        {"fight", SE::levelFightAnimationCreate, "shandian2_00000.png", "shandian2_00023.png", 24, 24 * 0.1f * 0.5f, "shandiantexiao.mp3"},
        {"rotation", SE::levelRotationAnimationCreate, "rotation_00000.png", "rotation_00002.png", 3, 3 * 0.2f * 2.0f, nullptr},
        {"fireworks", SE::congraAniCreate, "f_fireworks_1.png", "f_fireworks_36.png", 36, 36 * 0.1f * 0.2f, nullptr},
        {"redline", SE::levelRedLine, "redline_00000.png", "redline_00022.png", 23, 23 * 0.1f * 0.7f, nullptr},
        {"pigPlay", SE::levelPigPlayCreate, "z_pigplay_1.png", "z_pigplay_30.png", 30, 30 * 0.15f * 0.3f, nullptr},
        {"boss10", SE::levelBoss10Create, "z_pigdefault_1.png", "z_pigdefault_12.png", 12, 12 * 0.2f * 0.4f, nullptr},
        {"boss20", SE::levelBoss20Create, "z_phonograph_horn1.png", "z_phonograph_horn16.png", 16, 16 * 0.2f * 0.4f, nullptr},
        {"goldPlay", SE::levelGoldPlayCreate, "z_goldplay_1.png", "z_goldplay_30.png", 30, 30 * 0.1f * 0.2f, nullptr},
        {"coinBreak", SE::levelCoinBreak, "z_pigbroken_1.png", "z_pigbroken_5.png", 5, 5 * 0.2f * 0.4f, nullptr},
        {"drop1 of 1", [] { return SE::levelTileBrokenNormal(1, 1); }, "drop1_1_1.png", "drop1_1_8.png", 8, 8 * 0.1f * 0.4f, nullptr},
        {"locked bomb breaks as 25", [] { return SE::levelTileBrokenNormal(1, 27); }, "drop25_1_1.png", "drop25_1_8.png", 8, 0.32f, nullptr},
        {"variant count 0 reads as 1", [] { return SE::levelTileBrokenNormal(0, 26); }, "drop25_1_1.png", "drop25_1_8.png", 8, 0.32f, nullptr},
        {"drop 5", [] { return SE::levelTileDrop(5); }, "drop5_1.png", "drop5_10.png", 10, 10 * 0.1f * 0.4f, nullptr},
        {"drop 11 uses 3", [] { return SE::levelTileDrop(11); }, "drop3_1.png", "drop3_10.png", 10, 0.4f, nullptr},
        {"drop 31 is green light", [] { return SE::levelTileDrop(31); }, "z_drop_green_1.png", "z_drop_green_10.png", 10, 0.4f, nullptr},
        {"light 29 red", [] { return SE::levelTrafficLightAc(29); }, "z_drop_red_1.png", "z_drop_red_10.png", 10, 0.4f, nullptr},
        {"light 28 green", [] { return SE::levelTrafficLightAc(28); }, "z_drop_green_1.png", "z_drop_green_10.png", 10, 0.4f, nullptr},
        {"light 30 yellow", [] { return SE::levelTrafficLightAc(30); }, "z_drop_yellow_1.png", "z_drop_yellow_10.png", 10, 0.4f, nullptr},
        {"light -7 yellow", [] { return SE::levelTrafficLightAc(-7); }, "z_drop_yellow_1.png", "z_drop_yellow_10.png", 10, 0.4f, nullptr},
        {"up 3", [] { return SE::levelTileUp(3); }, "up3_1.png", "up3_28.png", 28, 28 * 0.1f * 0.2f, nullptr},
        {"limBoom", SE::levelLimBoom, "z_1_1.png", "z_1_42.png", 42, 42 * 0.1f * 0.4f, nullptr},
        {"rock", SE::RockL, "z_playlock1.png", "z_playlock16.png", 16, 16 * 0.1f * 0.4f, "tielianhuangdong.mp3"},
        {"lockDrop 2", [] { return SE::lockDrop(2); }, "z_drop2_1.png", "z_drop2_10.png", 10, 10 * 0.1f * 0.6f, "tielianduankai.mp3"},
        {"giftTurn1", SE::giftTurn1, "q_giftturn1_1.png", "q_giftturn1_10.png", 10, 10 * 0.1f * 0.6f, nullptr},
        {"giftTurn2", SE::giftTurn2, "e_base1_1.png", "e_base1_36.png", 36, 36 * 0.15f * 0.6f, nullptr},
        {"giftTurn3", SE::giftTurn3, "e_explosive_broken1.png", "e_explosive_broken8.png", 8, 8 * 0.2f * 0.4f, nullptr},
        {"giftDirec right", [] { return SE::giftDirec("right"); }, "q_gift_right1_1.png", "q_gift_right1_15.png", 15, 15 * 0.1f * 0.6f, nullptr},
        {"giftDirec up", [] { return SE::giftDirec("up"); }, "q_gift_up1_1.png", "q_gift_up1_15.png", 15, 0.9f, nullptr},
        {"giftDrop1", SE::giftDrop1, "q_gift_drop1_1.png", "q_gift_drop1_10.png", 10, 10 * 0.1f * 0.6f, nullptr},
        {"giftDrop2", SE::giftDrop2, "e_diao1_1.png", "e_diao1_10.png", 10, 10 * 0.15f * 0.6f, nullptr},
        {"daodan", SE::daodanAni, "e_missile_down1_1.png", "e_missile_down1_10.png", 10, 10 * 0.3f * 0.4f, nullptr},
        {"smoke", SE::daodanyanwu, "fumes_00000.png", "fumes_00047.png", 48, 48 * 0.1f * 0.3f, nullptr},
        {"fire", SE::daodanFire, "test1_00000.png", "test1_00015.png", 16, 16 * 0.18f * 0.3f, nullptr},
        {"phonograph", SE::phonograph, "z_phonograph_drop1_1.png", "z_phonograph_drop1_10.png", 10, 10 * 0.2f * 0.4f, nullptr},
    };
    return cases;
}

} // namespace

TEST_F(PlayFixture, EveryAnimationHasItsFramesTimingAndSound) {
    PLAY_REQUIRE_RESOURCES();
    for (const AnimCase& c : animCases()) {
        SCOPED_TRACE(c.what);
        // The recorder keeps growing across the loop. Without this, the sound of the fight row
        // would still be in the list when the rotation row expects none.
        clearSounds();
        eng::ActionInterval* a = c.make();
        auto* anim = dynamic_cast<eng::Animate*>(a);
        // A factory that finds no sheet returns a plain delay instead of an Animate, so this also
        // proves that the sheet was loaded. It has to stop the test, because the next line
        // dereferences the pointer.
        ASSERT_NE(anim, nullptr);
        const auto& frames = anim->getAnimation()->getFrames();
        // Also fatal: front() and back() below are undefined on an empty list.
        ASSERT_EQ(int(frames.size()), c.frames);
        EXPECT_EQ(frames.front().frame->getName(), c.firstFrame);
        EXPECT_EQ(frames.back().frame->getName(), c.lastFrame);
        EXPECT_EQ(anim->getAnimation()->getLoops(), 1u);
        EXPECT_NEAR(anim->getDuration(), c.seconds, 1e-4);
        std::vector<std::string> expected;
        if (c.sound) expected.push_back(c.sound);
        // The whole list is compared, so a sound played twice fails as well as a missing or an
        // unexpected one.
        EXPECT_EQ(sounds(), expected);
    }
}

TEST_F(PlayFixture, RandomVariantsStayInTheirRange) {
    PLAY_REQUIRE_RESOURCES();
    std::set<std::string> pig, explosive, drop1, drop25;
    // A fixed seed makes the run repeatable with the same C library. With 300 rounds, the chance
    // that one of seven equally likely variants never turns up is about 1 in 10 to the 20th.
    srand(11);
    for (int i = 0; i < 300; ++i) {
        // The first frame's name is enough to tell which sheet was drawn. The static_cast holds
        // only while the sheets are there, since a missing sheet yields a delay; the resource
        // guard above keeps that case out.
        auto first = [](eng::ActionInterval* a) {
            return static_cast<eng::Animate*>(a)->getAnimation()->getFrames().front().frame->getName();
        };
        pig.insert(first(SE::levelBossSuccessCreate()));
        explosive.insert(first(SE::explosiveBroken()));
        // The first argument is the number of variants to draw from, the second the kind: 7 and 1
        // give seven different drop1 sheets, 3 and 26 give drop25_1 to drop25_3.
        drop1.insert(first(SE::levelTileBrokenNormal(7, 1)));
        drop25.insert(first(SE::levelTileBrokenNormal(3, 26)));
    }
    // rand() % 6 + 1: the sheet of variant 7 exists but is never drawn.
    EXPECT_EQ(pig, (std::set<std::string>{"y_pigbroken1_1.png", "y_pigbroken2_1.png", "y_pigbroken3_1.png",
                                          "y_pigbroken4_1.png", "y_pigbroken5_1.png", "y_pigbroken6_1.png"}));
    // Six different names together with the presence of number 6 show that the draw reaches its
    // upper end.
    EXPECT_EQ(explosive.size(), 6u);
    EXPECT_EQ(explosive.count("e_explosive_broken6_1.png"), 1u);
    EXPECT_EQ(drop1.size(), 7u);
    // Catches a draw that runs one past the variant count.
    EXPECT_EQ(drop1.count("drop1_8_1.png"), 0u);
    EXPECT_EQ(drop25, (std::set<std::string>{"drop25_1_1.png", "drop25_2_1.png", "drop25_3_1.png"}));
}

TEST_F(PlayFixture, AnimationShowsItsFramesOverTime) {
    PLAY_REQUIRE_RESOURCES();
    ASSERT_TRUE(SE::loadSharedSpriteSheet());
    eng::Sprite* s = SE::createSpriteWithPlist("ic_31.png");
    ASSERT_NE(s, nullptr);
    scene_->addChild(s);
    // The frames change at 0.4 and 0.8 s and the action ends at 1.2 s. The checks fall at 0.5 s
    // (second frame), 1.0 s (third frame) and 1.3 s (finished), well away from the changes.
    s->runAction(SE::levelRotationAnimationCreate()); // 3 frames of 0.4 s
    advance(0.5);
    EXPECT_EQ(s->getSpriteFrame()->getName(), "rotation_00001.png");
    advance(0.5);
    EXPECT_EQ(s->getSpriteFrame()->getName(), "rotation_00002.png");
    advance(0.3);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

// No sheet, no frames: the effect still lasts its time, so sequences around it
// keep their timing, and nothing crashes.
TEST_F(PlayFixture, MissingSheetGivesADelayOfTheSameDuration) {
    eng::ActionInterval* up = SE::levelTileUp(5); // no "up5.plist" is shipped
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(dynamic_cast<eng::Animate*>(up), nullptr);
    EXPECT_NEAR(up->getDuration(), 28 * 0.1f * 0.2f, 1e-4);
    // A direction holding path parts and percent signs still yields an action of 0.9 s, the same
    // as the valid directions in the table.
    eng::ActionInterval* odd = SE::giftDirec("../%s%n");
    ASSERT_NE(odd, nullptr);
    EXPECT_NEAR(odd->getDuration(), 0.9f, 1e-4);

    eng::Sprite* s = eng::Sprite::create();
    scene_->addChild(s);
    bool done = false;
    s->runAction(eng::Sequence::create({up, eng::CallFunc::create([&] { done = true; })}));
    // The delay of 0.56 s lies between the two checks, at 0.5 s and 0.6 s, so the callback must
    // come neither early nor late.
    advance(0.5);
    EXPECT_FALSE(done);
    advance(0.1);
    EXPECT_TRUE(done);
}

TEST_F(PlayFixture, ParticlesGetTheirLifeScaleAndColour) {
    PLAY_REQUIRE_RESOURCES();
    eng::ParticleSystem* p = SE::levelParticleNomal(2);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getScale(), 1);
    EXPECT_FLOAT_EQ(p->getLife(), 1);
    EXPECT_FLOAT_EQ(p->getLifeVar(), 1);

    eng::ParticleSystem* over = SE::particleOverBrokenCreate();
    ASSERT_NE(over, nullptr);
    EXPECT_FLOAT_EQ(over->getLife(), 1);
    // Start and end colour must both be the same opaque grey, 203 / 255 or about 0.796 in each
    // channel.
    for (const eng::Color4F& c : {over->getStartColor(), over->getEndColor()}) {
        EXPECT_NEAR(c.r, 203 / 255.0f, 1e-6);
        EXPECT_NEAR(c.g, 203 / 255.0f, 1e-6);
        EXPECT_NEAR(c.b, 203 / 255.0f, 1e-6);
        EXPECT_FLOAT_EQ(c.a, 1);
    }
}

TEST_F(PlayFixture, MissingParticleFileGivesAnInertSystem) {
    eng::ParticleSystem* p = SE::levelParticleNomal(9);
    ASSERT_NE(p, nullptr);
    scene_->addChild(p, 3);
    p->stopSystem();
    // A reset would normally set a system emitting again. With no file behind it, the count must
    // still be zero after half a second in a running scene.
    p->resetSystem();
    advance(0.5);
    EXPECT_EQ(p->getParticleCount(), 0);
}

// The paths draw rand() in a fixed order: the branch first, then r1, r2, r3.
TEST_F(PlayFixture, FlightPathsFollowTheirDraws) {
    for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
        SCOPED_TRACE(seed);
        srand(seed);
        // Replays what the factory is going to draw: the same seed gives the same numbers, so they
        // are taken here first and the seed is set again before the call. Each initialiser
        // finishes before the next begins, which keeps the draws in order; as arguments of one
        // call their order would be unspecified.
        int which = rand() % 3, r1 = rand(), r2 = rand(), r3 = rand();
        srand(seed);
        // Nothing of 123 or 456 shows up in the expected values: the path starts at 0, 0 and ends
        // 1000 below, whatever point is passed.
        eng::BezierConfig b = SE::tileBz(eng::Vec2(123, 456));
        EXPECT_EQ(b.controlPoint1, eng::Vec2(0, 0));
        EXPECT_FLOAT_EQ(b.endPosition.y, -1000);
        // Branch 0 rises to the left and branch 2 mirrors it to the right. With r1 = 310, r2 = 42
        // and r3 = 170, branch 0 has its control point at (-10, 542) and ends at x = -20.
        if (which == 0) {
            EXPECT_EQ(b.controlPoint2, eng::Vec2(float(-(r1 % 150)), float(r2 % 100 + 500)));
            EXPECT_FLOAT_EQ(b.endPosition.x, float(-(r3 % 150)));
        } else if (which == 1) {
            // This branch has no rise: the control point lies 0 to 99 to the left and 0 to 99
            // below the start, while the end may be up to 249 to the left.
            EXPECT_EQ(b.controlPoint2, eng::Vec2(float(-(r1 % 100)), float(-(r2 % 100))));
            EXPECT_FLOAT_EQ(b.endPosition.x, float(-(r3 % 250)));
        } else {
            EXPECT_EQ(b.controlPoint2, eng::Vec2(float(r1 % 150), float(r2 % 100 + 500)));
            EXPECT_FLOAT_EQ(b.endPosition.x, float(r3 % 150));
        }

        const eng::Vec2 from(100, 200), to(400, 1100);
        srand(seed);
        // Only two draws follow the branch, because the end is given by the caller. The comma
        // operator works from left to right, so the order holds here too.
        which = rand() % 3, r1 = rand(), r2 = rand();
        srand(seed);
        eng::BezierConfig up = SE::tileBzUp(from, to);
        // The end is an offset from the start, here (300, 900). daodanBz below gives the target
        // itself, so the two results cannot be used with the same kind of move.
        EXPECT_EQ(up.endPosition, to - from);
        EXPECT_EQ(up.controlPoint1, eng::Vec2(0, 0));
        const eng::Vec2 want = which == 0   ? eng::Vec2(float(-(r1 % 150)), float(r2 % 100 + 300))
                               : which == 1 ? eng::Vec2(float(-(r1 % 100)), float(r2 % 200))
                                            : eng::Vec2(float(r1 % 150), float(r2 % 100 + 300));
        EXPECT_EQ(up.controlPoint2, want);

        srand(seed);
        // The first draw decides the side by its parity: odd puts the second control point to the
        // right of the target, even to the left.
        const bool odd = rand() % 2 != 0;
        r1 = rand(), r2 = rand();
        srand(seed);
        eng::BezierConfig m = SE::daodanBz(from, to);
        EXPECT_EQ(m.endPosition, to);
        EXPECT_EQ(m.controlPoint1, from);
        // With an odd first draw, r1 = 450 and r2 = 250 the point is the target plus (150, 50),
        // which is (550, 1150).
        EXPECT_EQ(m.controlPoint2, to + eng::Vec2(odd ? float(r1 % 300) : float(-(r1 % 300)), float(r2 % 200)));
    }
    // No seed is set, as this path is the same on each call: its second control point lies 300 to
    // the left of the start and 300 above it.
    eng::BezierConfig note = SE::yinfuBz(eng::Vec2(10, 20), eng::Vec2(500, 900));
    EXPECT_EQ(note.endPosition, eng::Vec2(500, 900));
    EXPECT_EQ(note.controlPoint1, eng::Vec2(10, 20));
    EXPECT_EQ(note.controlPoint2, eng::Vec2(-290, 320));
}

TEST_F(PlayFixture, ScaleSettingFollowsTheBoardSize) {
    g_scaleForContent = 0.75f;
    struct Case { int board; float scale; };
    // Sizes 8, 9 and 10 have a factor of their own, giving 0.75, 0.66 and 0.6. For 7, 0 and 11 the
    // node keeps the scale it came with.
    for (Case c : {Case{8, 0.75f}, Case{9, 0.75f * 0.88f}, Case{10, 0.75f * 0.8f}, Case{7, 0.5f}, Case{0, 0.5f},
                   Case{11, 0.5f}}) {
        SCOPED_TRACE(c.board);
        GameState::instance()->boardSize = c.board;
        eng::Node* n = eng::Node::create();
        // Differs from the three computed scales, so a node left alone can be told from one that
        // was set.
        n->setScale(0.5f);
        SE::scaleSetting(n);
        EXPECT_FLOAT_EQ(n->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(n->getScaleY(), c.scale);
    }
    // Null must be accepted; getting past this line is the whole check.
    SE::scaleSetting(nullptr);
}

TEST_F(PlayFixture, NowTimeIsWholeSecondsOfTheGameClock) {
    // In milliseconds. The 999 must be cut off, not rounded up; 2 ms later the clock stands at
    // 1700000001001 and the second has changed.
    eng::Clock::useManual(1700000000999);
    EXPECT_EQ(SE::getNowTime(), 1700000000);
    eng::Clock::advance(0.002);
    EXPECT_EQ(SE::getNowTime(), 1700000001);
}

TEST_F(PlayFixture, SavedSnapshotsAreNumberedForTheProcess) {
    // The counter is not reset between tests, so the numbers below are taken relative to where it
    // stands now.
    const int before = SE::snapshotCounter();
    std::vector<std::string> paths;
    auto keep = [&](eng::RenderTexture* rt, const std::string& path) {
        EXPECT_NE(rt, nullptr);
        paths.push_back(path);
    };
    eng::RenderTexture* a = SE::ScreenShot(true, keep);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContentSize(), eng::Director::instance()->getWinSize());
    SE::ScreenShot(true, keep);
    EXPECT_TRUE(paths.empty()); // written on a worker, called back later
    // Both steps are needed before counting: the wait lets the writers finish, and the frame after
    // it runs the callbacks on the main thread.
    eng::RenderTexture::waitForSaves();
    advance(1.0 / 60);
    ASSERT_EQ(paths.size(), 2u);
    // The zero padding makes text order equal to number order for numbers of up to four digits.
    std::sort(paths.begin(), paths.end()); // writers finish in any order
    char first[32], second[32];
    std::snprintf(first, sizeof first, "ScreenShot_%04d.png", before + 1);
    std::snprintf(second, sizeof second, "ScreenShot_%04d.png", before + 2);
    EXPECT_EQ(paths[0], dir_.path() + "/" + first);
    EXPECT_EQ(paths[1], dir_.path() + "/" + second);
    EXPECT_TRUE(std::filesystem::exists(paths[0]));
    // Run alone (one process per test under ctest) the first file is 0001.
    if (before == 0) {
        EXPECT_EQ(std::string(first), "ScreenShot_0001.png");
    }

    // Without saving, the callback runs before ScreenShot returns, gets an empty path and uses up
    // no number.
    bool called = false;
    SE::ScreenShot(false, [&](eng::RenderTexture* rt, const std::string& path) {
        called = rt != nullptr && path.empty();
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(SE::snapshotCounter(), before + 2);
    SE::ScreenShot(true, nullptr); // no callback: still numbered and written
    EXPECT_EQ(SE::snapshotCounter(), before + 3);
}

TEST_F(PlayFixture, BlurredBackdropIsNamedCentredAndOnTop) {
    PLAY_REQUIRE_RESOURCES();
    eng::Sprite* bd = SE::addSpriteBlurer(9);
    ASSERT_NE(bd, nullptr);
    EXPECT_EQ(scene_->getChildByName("spriteBlur"), bd);
    EXPECT_EQ(bd->getLocalZOrder(), 9);
    const eng::Size win = eng::Director::instance()->getWinSize();
    // It covers the screen (drawn from a smaller picture, enlarged).
    EXPECT_EQ(bd->getBoundingBox().size, win);
    EXPECT_EQ(bd->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(bd->getPosition(), eng::Vec2(win.width / 2, win.height / 2));
    scene_->removeChildByName("spriteBlur");
    EXPECT_EQ(scene_->getChildByName("spriteBlur"), nullptr);
}

TEST_F(PlayFixture, NoBackdropWithoutARunningScene) {
    // The fixture has already started a scene, so the director has to go to reach this state. The
    // fixture's teardown releases it once more.
    eng::Director::release();
    EXPECT_EQ(SE::addSpriteBlurer(9), nullptr);
}

TEST_F(PlayFixture, BlurSpriteKeepsItsUniformsAcrossAContextRebuild) {
    PLAY_REQUIRE_RESOURCES();
    // The fixture empties the frame cache after each test, so the sheet must be loaded again
    // before a frame is looked up by name.
    SE::loadSharedSpriteSheet();
    eng::Sprite* src = eng::Sprite::createWithSpriteFrameName("ic_1.png");
    ASSERT_NE(src, nullptr);
    SpriteBlur* b = SpriteBlur::create(src, 5, 5);
    ASSERT_NE(b, nullptr);
    // The sprite is never added to a scene. This reference keeps it alive until the release
    // further down, which decides when it dies.
    b->retain();
    // Asks the sprite for its program on each call, so the same helper reads the new program after
    // the rebuild.
    auto uniform = [&](const char* name, int i = 0) {
        eng::ShaderProgram::Uniform u;
        EXPECT_TRUE(b->getShaderProgram() && b->getShaderProgram()->getUniform(name, &u)) << name;
        return u.f[i];
    };
    ASSERT_NE(b->getShaderProgram(), nullptr);
    const eng::Size px = b->getTexture()->getContentSizeInPixels();
    EXPECT_FLOAT_EQ(uniform("resolution", 0), px.width);
    EXPECT_FLOAT_EQ(uniform("resolution", 1), px.height);
    EXPECT_FLOAT_EQ(uniform("blurRadius"), 5);
    EXPECT_FLOAT_EQ(uniform("sampleNum"), 5);
    b->setBlurRadius(8);
    b->setBlurSampleNum(3);
    EXPECT_FLOAT_EQ(uniform("blurRadius"), 8);
    EXPECT_FLOAT_EQ(uniform("sampleNum"), 3);

    eng::ShaderProgram* old = b->getShaderProgram();
    // Keeps the old program's memory in use. If it were freed, the new program could land at the
    // same address and the comparison below would fail for no reason.
    old->retain();
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
    EXPECT_NE(b->getShaderProgram(), old);
    // 8 and 3 came through the setters, 5 and 5 through create. The rebuild must carry over the
    // current values, not the first ones.
    EXPECT_FLOAT_EQ(uniform("blurRadius"), 8);
    EXPECT_FLOAT_EQ(uniform("sampleNum"), 3);
    old->release();

    // Once the sprite is gone, the event reaches nothing of it.
    b->release();
    // Drops references still waiting in the pool, so the sprite is gone before the event is sent.
    // A listener left behind would then be called for a dead object.
    eng::AutoreleasePool::instance().drain();
    eng::Director::instance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
}

TEST_F(PlayFixture, BlurOfNothingIsNothing) {
    EXPECT_EQ(SpriteBlur::create(nullptr, 5, 5), nullptr);
    EXPECT_EQ(SE::SpriteBlurer(nullptr, 5, 5), nullptr);
    // A sprite without a picture counts as nothing too, just like a null one.
    EXPECT_EQ(SE::SpriteBlurer(eng::Sprite::create(), 5, 5), nullptr);
}

TEST_F(PlayFixture, UnknownFrameGivesNoSprite) {
    // The caller gets null and not an empty sprite, so the result has to be checked before use.
    EXPECT_EQ(SE::createSpriteWithPlist("no_such_frame.png"), nullptr);
}
