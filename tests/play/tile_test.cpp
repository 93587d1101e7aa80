// The tile view: a definition's picture and layers, redraws only on change,
// the grey and gift looks, locks, the tap reaction and the break animation.

#include "PlayFixture.h"

#include "engine/base/Events.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "play/TerisTile.h"

#include <algorithm>
#include <set>

using test::PlayFixture;

namespace {

// The base of the gift numbers further down: at content scale 1 the look adds 12 to each side,
// which makes 82, and moves the tile by half of 70 plus 4.
const eng::Size kSize(70, 70);

// Puts tiles on the running scene and reads back what they show through their children's names,
// frames and z orders.
class TileTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // The base SetUp has already run at this point, so the TearDown that still follows a skip
        // finds everything in place.
        if (!test::haveShippedResources()) GTEST_SKIP() << "no shipped resources";
    }
    // The tile stands at (360, 640), the point the tap tests touch. The scene owns it, so the
    // pointer should not be used after removeFromParent.
    TerisTile* tile(TerisColor k, TerisState s = kStateOccupied) {
        TerisTile* t = TerisTile::create(TerisTileDefine(k, s), kSize);
        EXPECT_NE(t, nullptr);
        if (t) {
            t->setPosition(360, 640);
            scene_->addChild(t);
        }
        return t;
    }
    // A set hides duplicates: two children of the same name look like one. Tests that care about
    // doubles count the children themselves.
    static std::set<std::string> names(const eng::Node* n) {
        std::set<std::string> out;
        for (eng::Node* c : n->getChildren())
            if (!c->getName().empty()) out.insert(c->getName());
        return out;
    }
    static int unnamed(const eng::Node* n) {
        return int(std::count_if(n->getChildren().begin(), n->getChildren().end(),
                                 [](eng::Node* c) { return c->getName().empty(); }));
    }
    // Gives an empty string for null, for a node that is no sprite and for a sprite without a
    // frame, so a missing layer shows up as a failed comparison and not as a crash.
    static std::string frameOf(const eng::Node* n) {
        auto* s = dynamic_cast<const eng::Sprite*>(n);
        return s && s->getSpriteFrame() ? s->getSpriteFrame()->getName() : std::string();
    }
    // Uses touch id 0 throughout, so a Began needs its Ended before the next tap starts.
    void touch(eng::TouchPhase p, eng::Vec2 at) {
        eng::Director::instance()->getEventDispatcher()->dispatchTouch(p, 0, at);
    }
};

} // namespace

// Definition -> picture, named children and unnamed layers.
TEST_F(TileTest, EveryKindDrawsItsPictureAndLayers) {
    struct Case {
        TerisColor kind;
        const char* picture;
        std::set<std::string> named;
        int layers; // unnamed children (underlays, glow, fuse)
    };
    // Kinds 26, 27 and 25 show a bomb with two locks, one lock and none; the button is there only
    // while a lock is left.
    const std::vector<Case> cases = {
        {1, "ic_1.png", {}, 0},
        {2, "ic_2.png", {}, 1},
        {3, "ic_3.png", {"shadow", "scaleBt"}, 0},
        {4, "ic_4.png", {}, 1},
        {5, "ic_5.png", {"scaleBt"}, 0},
        {10, "ic_10.png", {}, 1},
        {11, "ic_11.png", {}, 0},
        {18, "ic_18.png", {"scaleBt"}, 1},
        {19, "ic_19.png", {}, 0},
        {25, "ic_25.png", {"Tex"}, 0},
        {26, "ic_26.png", {"Tex", "Left", "Right", "btRock"}, 0},
        {27, "ic_27.png", {"Tex", "Right", "btRock"}, 0},
        {28, "ic_28.png", {"shadow", "scaleBt"}, 0},
        {29, "ic_29.png", {"shadow", "scaleBt"}, 0},
        {30, "ic_30.png", {"shadow", "scaleBt"}, 0},
        {31, "ic_31.png", {}, 0},
        {41, "ic_41.png", {}, 0},
        {42, "ic_42.png", {}, 0},
        {43, "ic_43.png", {}, 0},
        {44, "ic_44.png", {}, 3},
        {45, "ic_45.png", {}, 0},
        {46, "ic_46.png", {}, 0},
        {47, "ic_47.png", {}, 0},
        {48, "ic_48.png", {}, 1},
        {49, "ic_49.png", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TerisTile* t = tile(c.kind);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->shownPicture(), c.picture);
        EXPECT_EQ(frameOf(t), c.picture);
        EXPECT_EQ(names(t), c.named);
        EXPECT_EQ(unnamed(t), c.layers);
        // Whether the child has to exist was settled by the names above; this only checks its
        // place when it does.
        if (eng::Node* shadow = t->getChildByName("shadow")) {
            EXPECT_EQ(shadow->getLocalZOrder(), 2);
            EXPECT_EQ(shadow->getPosition(), eng::Vec2(t->getContentSize().width / 2, t->getContentSize().height / 2));
        }
        if (eng::Node* tex = t->getChildByName("Tex")) {
            // The tag holds the count that the picture shows, here 5 with 5.png.
            EXPECT_EQ(tex->getTag(), 5);
            EXPECT_EQ(tex->getLocalZOrder(), 10);
            EXPECT_EQ(frameOf(tex), "5.png");
        }
        t->removeFromParent();
    }
}

TEST_F(TileTest, LayersHaveTheirPicturesAndOrder) {
    TerisTile* duck = tile(3);
    EXPECT_EQ(frameOf(duck->getChildByName("shadow")), "ic_3_1.png");
    EXPECT_EQ(frameOf(duck->getChildByName("scaleBt")), "ic_41.png");
    EXPECT_EQ(duck->getChildByName("scaleBt")->getLocalZOrder(), 5);
    TerisTile* frozen = tile(10);
    // Kind 10 has a single child, so front() is its underlay; z -1 puts it behind the tile's own
    // picture.
    EXPECT_EQ(frameOf(frozen->getChildren().front()), "ic_3.png");
    EXPECT_EQ(frozen->getChildren().front()->getLocalZOrder(), -1);
    TerisTile* ice = tile(2);
    EXPECT_EQ(frameOf(ice->getChildren().front()), "ic_1.png");
    TerisTile* crystal = tile(48);
    EXPECT_EQ(frameOf(crystal->getChildren().front()), "ic_48_1.png");
    TerisTile* lamp = tile(29);
    EXPECT_EQ(frameOf(lamp->getChildByName("shadow")), "ic_29_1.png");

    TerisTile* bomb = tile(26);
    EXPECT_EQ(bomb->getChildByName("Left")->getLocalZOrder(), 12);
    EXPECT_EQ(bomb->getChildByName("Right")->getLocalZOrder(), 11);
    // The right lock is mirrored by a negative scale.
    EXPECT_FLOAT_EQ(bomb->getChildByName("Right")->getScaleX(), -1);
    auto* bt = dynamic_cast<eng::Button*>(bomb->getChildByName("btRock"));
    ASSERT_NE(bt, nullptr);
    // Fully transparent, yet it still takes taps, as the lock button test shows.
    EXPECT_EQ(bt->getOpacity(), 0);
    EXPECT_EQ(bt->getLocalZOrder(), 12);
}

TEST_F(TileTest, GoalKindsCarriedByPiecesShowTheirPicture) {
    for (TerisColor k : {6, 20, 32, 36, 37, 40}) {
        SCOPED_TRACE(k);
        TerisTile* t = tile(k);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->shownPicture(), "ic_" + std::to_string(k) + ".png");
        EXPECT_EQ(frameOf(t), t->shownPicture());
    }
}

TEST_F(TileTest, KindsWithoutPictureShowNothingAndDoNotCrash) {
    // Covers gaps between the known kinds as well as zero, a negative number and values past the
    // end.
    for (TerisColor k : {7, 8, 9, 12, 0, -1, 50, 100000}) {
        SCOPED_TRACE(k);
        TerisTile* t = tile(k);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->shownPicture(), "");
        EXPECT_EQ(t->getChildrenCount(), 0u);
    }
    // A tile that had a picture and turns into a kind without one shows
    // nothing of its own any more.
    TerisTile* t = tile(1);
    // Going to a blank kind must not stick: the picture has to come back with the next known kind.
    t->updateSpeColor(7);
    EXPECT_EQ(t->shownPicture(), "");
    t->updateSpeColor(1);
    EXPECT_EQ(t->shownPicture(), "ic_1.png");
}

TEST_F(TileTest, EqualDefinitionChangesNothingNotEvenTheSize) {
    TerisTile* t = tile(3);
    // The new name serves as a mark. A redraw would replace this child, and the mark would be gone
    // with it.
    t->getChildByName("shadow")->setName("marked");
    // The definition equals the one shown, so the call ends early and the new size is dropped too.
    // With kind 5 below, both are taken over.
    t->updateDefine(TerisTileDefine(3, 1), eng::Size(10, 10));
    EXPECT_EQ(t->tileSize(), kSize);
    EXPECT_NE(t->getChildByName("marked"), nullptr); // no redraw happened
    t->updateDefine(TerisTileDefine(5, 1), eng::Size(10, 10));
    EXPECT_EQ(t->tileSize(), eng::Size(10, 10));
    EXPECT_EQ(t->shownPicture(), "ic_5.png");
}

TEST_F(TileTest, GreyPieceLosesAndRegainsItsLook) {
    TerisTile* t = tile(3);
    t->updateUsable(false);
    // Only the state turns to 2; the kind stays 3, which is what lets the full look be rebuilt
    // later.
    EXPECT_EQ(t->tileDefine(), TerisTileDefine(3, 2));
    EXPECT_EQ(frameOf(t), "ic_graysquare.png");
    EXPECT_EQ(t->getChildByName("shadow"), nullptr);
    t->updateUsable(true);
    EXPECT_EQ(frameOf(t), "ic_3.png");
    EXPECT_NE(t->getChildByName("shadow"), nullptr);
    // Repeated switching must not pile up tap areas, or one tap would set off several reactions.
    // Comparing names as a set would miss that, hence the count below.
    for (int i = 0; i < 4; ++i) {
        t->updateUsable(false);
        t->updateUsable(true);
    }
    int areas = 0;
    for (eng::Node* c : t->getChildren()) areas += c->getName() == "scaleBt";
    EXPECT_EQ(areas, 1);
    // Every kind in state 2 is the grey square.
    TerisTile* g = tile(44, kStateUnusable);
    EXPECT_EQ(frameOf(g), "ic_graysquare.png");
    // The grey state wins over the look of kind 44, so the tile does not get the gift name either.
    EXPECT_EQ(g->getName(), "");
}

TEST_F(TileTest, LockedBombLosesItsLocksOneByOne) {
    TerisTile* t = tile(26);
    // A value other than the initial 5 shows whether the counter survives: a counter built anew
    // would carry 5 again.
    t->getChildByName("Tex")->setTag(3); // counted down by the board
    t->updateSpeColor(27);
    // An opened lock is made transparent and stays a child, so looking it up by name still works.
    // The left one goes first, the right one with kind 25.
    EXPECT_EQ(t->getChildByName("Left")->getOpacity(), 0);
    EXPECT_EQ(t->getChildByName("Right")->getOpacity(), 255);
    EXPECT_NE(t->getChildByName("btRock"), nullptr);
    EXPECT_EQ(t->getChildByName("Tex")->getTag(), 3);
    t->updateSpeColor(25);
    EXPECT_EQ(t->getChildByName("Left")->getOpacity(), 0);
    EXPECT_EQ(t->getChildByName("Right")->getOpacity(), 0);
    EXPECT_EQ(t->getChildByName("Tex")->getTag(), 3);
    int counters = 0;
    for (eng::Node* c : t->getChildren()) counters += c->getName() == "Tex";
    EXPECT_EQ(counters, 1);
}

TEST_F(TileTest, LockButtonShakesTheLocksWithOneSound) {
    TerisTile* t = tile(26);
    advance(1.0 / 60); // the button takes touches once running
    clearSounds();
    touch(eng::TouchPhase::Began, eng::Vec2(360, 640));
    touch(eng::TouchPhase::Ended, eng::Vec2(360, 640));
    // Both locks run an animation of their own, but the sound must be heard once, not once per
    // lock.
    EXPECT_EQ(sounds(), std::vector<std::string>{"tielianhuangdong.mp3"});
    EXPECT_EQ(t->getChildByName("Right")->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(t->getChildByName("Left")->getNumberOfRunningActions(), 1u);
    advance(0.1);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(frameOf(t->getChildByName("Right")).rfind("z_playlock", 0), 0u);

    TerisTile* one = tile(27);
    // Moved away from the first tile, so that the tap reaches this one alone.
    one->setPosition(100, 100);
    advance(1.0 / 60);
    touch(eng::TouchPhase::Began, eng::Vec2(100, 100));
    touch(eng::TouchPhase::Ended, eng::Vec2(100, 100));
    EXPECT_EQ(one->getChildByName("Right")->getNumberOfRunningActions(), 1u);
}

TEST_F(TileTest, GiftLookEnlargesAndNamesTheTile) {
    struct Case { TerisColor kind; int giftKind; int fuse; };
    for (Case c : {Case{42, 1, 0}, Case{43, 2, 0}, Case{44, 3, 3}}) {
        SCOPED_TRACE(c.kind);
        // Set before the change of kind, because the look clears it once it has been applied.
        GameState::instance()->giftPending = true;
        TerisTile* t = TerisTile::create(TerisTileDefine(1, 1), kSize);
        t->setPosition(100, 200);
        scene_->addChild(t, 2);
        t->updateSpeColor(c.kind);
        EXPECT_EQ(t->getName(), "isGift");
        // The z order of 2 the tile was added with, raised by 5.
        EXPECT_EQ(t->getLocalZOrder(), 7);
        EXPECT_FLOAT_EQ(t->getScaleX(), 2.3f);
        EXPECT_FLOAT_EQ(t->getScaleY(), 2.3f);
        EXPECT_EQ(t->getContentSize(), eng::Size(82, 82));
        // Half the tile size plus 4 in both directions, so the tile ends up at (139, 239).
        EXPECT_EQ(t->getPosition(), eng::Vec2(100 + 35 + 4, 200 + 35 + 4));
        EXPECT_FALSE(GameState::instance()->giftPending);
        EXPECT_EQ(GameState::instance()->giftKind, c.giftKind);
        EXPECT_EQ(int(t->getChildrenCount()), c.fuse);
    }
}

TEST_F(TileTest, GiftLookScalesWithTheContentScale) {
    g_scaleForContent = 0.5f;
    TerisTile* t = TerisTile::create(TerisTileDefine(46, 1), kSize);
    t->setPosition(100, 200);
    scene_->addChild(t, 2);
    t->updateSpeColor(43);
    // At content scale 0.5 the additions are halved: 12 becomes 6, the shift of 35 becomes 17.5
    // and the 4 becomes 2. The tile ends up at (119.5, 219.5).
    EXPECT_EQ(t->getContentSize(), eng::Size(70 + 6, 70 + 6));
    EXPECT_EQ(t->getPosition(), eng::Vec2(100 + 17.5f + 2, 200 + 17.5f + 2));
    EXPECT_FLOAT_EQ(t->getScaleX(), 2.3f); // the look multiplies, whatever the content scale
}

TEST_F(TileTest, DynamiteFuseIsPlacedOnTheEnlargedTile) {
    TerisTile* t = tile(44);
    ASSERT_EQ(t->getChildrenCount(), 3u);
    const auto& ch = t->getChildren(); // sorted by z: body -1, rope 2, spark 3
    EXPECT_EQ(frameOf(ch[0]), "e_explosive4.png");
    EXPECT_EQ(ch[0]->getContentSize(), eng::Size(82, 82));
    EXPECT_EQ(frameOf(ch[1]), "e_explosive2.png");
    EXPECT_FLOAT_EQ(ch[1]->getScale(), 0.6f);
    // The rope and spark positions come from the enlarged side of 82, not from 70: here about 35.7
    // across and 71.3 up.
    EXPECT_NEAR(ch[1]->getPositionX(), 82 / 2.3f, 1e-3);
    EXPECT_NEAR(ch[1]->getPositionY(), 82 / 1.15f, 1e-3);
    eng::Node* spark = ch[2];
    EXPECT_EQ(frameOf(spark), "e_explosive3.png");
    EXPECT_NEAR(spark->getPositionX(), 82 / 3.05f, 1e-3);
    EXPECT_NEAR(spark->getPositionY(), 82 / 1.01f, 1e-3);
    // One pulse takes 0.2 s: full size and dimmed to 200 halfway, back to 0.7 and 255 at its end.
    advance(0.1);
    EXPECT_NEAR(spark->getScale(), 1.0f, 1e-3);
    EXPECT_EQ(spark->getOpacity(), 200);
    advance(0.1);
    EXPECT_NEAR(spark->getScale(), 0.7f, 1e-3);
    EXPECT_EQ(spark->getOpacity(), 255);
    advance(1);
    EXPECT_EQ(spark->getNumberOfRunningActions(), 1u); // forever
}

TEST_F(TileTest, LightningGlowPulsesOnce) {
    TerisTile* t = tile(18);
    eng::Node* glow = nullptr;
    // The glow has no name, so it is found by its frame.
    for (eng::Node* c : t->getChildren())
        if (frameOf(c) == "ic_18C.png") glow = c;
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getLocalZOrder(), 2);
    // Grows to 1.2 in 0.3 s and is back at 1.0 after 0.6 s, with no action left running.
    advance(0.3);
    EXPECT_NEAR(glow->getScale(), 1.2f, 1e-3);
    advance(0.3);
    EXPECT_NEAR(glow->getScale(), 1.0f, 1e-3);
    EXPECT_EQ(glow->getNumberOfRunningActions(), 0u);
}

TEST_F(TileTest, ChangingTileSpinsForever) {
    TerisTile* t = tile(31);
    advance(0.5); // rotation frames last 0.4 s each
    EXPECT_EQ(frameOf(t), "rotation_00001.png");
    // After 2.5 s two rounds of 1.2 s are over, so an action still running shows that the spin
    // repeats.
    advance(2.0);
    EXPECT_EQ(t->getNumberOfRunningActions(), 1u);
}

TEST_F(TileTest, TapReactionBouncesTheTile) {
    // base is the scale the bounce settles at: 0.75, 0.675 and 0.6 for boards of 8, 9 and 10. The
    // factor for 9 is 0.9 here, while scaleSetting uses 0.88.
    struct Case { TerisColor kind; int board; float base; std::vector<std::string> sound; };
    g_scaleForContent = 0.75f;
    const std::vector<Case> cases = {
        {3, 8, 0.75f, {"duck.mp3"}},
        {5, 9, 0.75f * 0.9f, {"tangguodianji.mp3"}},
        {18, 10, 0.75f * 0.8f, {}},
        {29, 8, 0.75f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GameState::instance()->boardSize = c.board;
        TerisTile* t = TerisTile::create(TerisTileDefine(c.kind, 1), kSize);
        t->setPosition(200, 300);
        scene_->addChild(t, 0);
        advance(1.0 / 60);
        clearSounds();
        const int z0 = t->getLocalZOrder();

        touch(eng::TouchPhase::Began, eng::Vec2(600, 1100)); // outside: nothing
        touch(eng::TouchPhase::Ended, eng::Vec2(600, 1100));
        advance(0.05);
        EXPECT_FLOAT_EQ(t->getScale(), 1.0f);

        // The reaction starts on Began; the Ended comes only after the bounce is over.
        touch(eng::TouchPhase::Began, eng::Vec2(200, 300));
        advance(1.0 / 60);
        // The tile is lifted by 100 while it bounces and drops back to its old order at the end.
        EXPECT_EQ(t->getLocalZOrder(), z0 + 100);
        EXPECT_EQ(sounds(), c.sound);
        // Completes the first 0.1 s, counting the frame already run, and so lands on the peak of
        // 1.1. Another 0.1 s brings the tile to base, not to the 1.0 it had before the tap.
        advance(0.1 - 1.0 / 60);
        EXPECT_NEAR(t->getScale(), 1.1f, 1e-3);
        advance(0.1);
        EXPECT_NEAR(t->getScale(), c.base, 1e-3);
        EXPECT_EQ(t->getLocalZOrder(), z0);
        touch(eng::TouchPhase::Ended, eng::Vec2(200, 300));
        t->removeFromParent();
    }
}

TEST_F(TileTest, TapDoesNotSwallowTheTouch) {
    TerisTile* t = tile(3);
    (void)t;
    int below = 0;
    auto* l = eng::EventListenerTouchOneByOne::create();
    // Stands for whatever lies under the tile: it must still get the Began exactly once.
    l->onTouchBegan = [&](eng::Touch*) { ++below; return true; };
    eng::Director::instance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    advance(1.0 / 60);
    touch(eng::TouchPhase::Began, eng::Vec2(360, 640));
    touch(eng::TouchPhase::Ended, eng::Vec2(360, 640));
    EXPECT_EQ(below, 1);
}

TEST_F(TileTest, WonLevelBreaksTheTileOnTheNextUpdate) {
    TerisTile* t = tile(3);
    GameState::instance()->boardPhase = 1;
    // With the board phase at 1 the new kind is not drawn. The call arranges the break instead,
    // which starts with the next frame.
    t->updateSpeColor(5);
    EXPECT_EQ(frameOf(t), "ic_3.png"); // picture unchanged
    advance(1.0 / 60);
    EXPECT_EQ(t->getNumberOfRunningActions(), 1u); // the break animation
    // Counts the bursts in the scene and, on the way, checks that each lies at the tile's position
    // with z 10.
    auto particles = [&] {
        int n = 0;
        for (eng::Node* c : scene_->getChildren())
            if (dynamic_cast<eng::ParticleSystem*>(c)) {
                ++n;
                EXPECT_EQ(c->getLocalZOrder(), 10);
                EXPECT_EQ(c->getPosition(), eng::Vec2(360, 640));
            }
        return n;
    };
    // Counting the first frame, the checks fall at about 0.47 s (no burst yet), 0.57 s (one burst,
    // tile still whole before it) and 0.77 s (tile shrunk to nothing).
    advance(0.45);
    EXPECT_EQ(particles(), 0);
    EXPECT_FLOAT_EQ(t->getScale(), 1);
    advance(0.1);
    EXPECT_EQ(particles(), 1);
    advance(0.2);
    EXPECT_NEAR(t->getScale(), 0, 1e-4);
    advance(3); // the burst leaves once its particles are gone
    EXPECT_EQ(particles(), 0);
}

TEST_F(TileTest, SuppressedBreakAnimationDoesNotRun) {
    TerisTile* t = tile(1);
    GameState::instance()->boardPhase = 1;
    t->updateSpeColor(2);
    GameState::instance()->suppressBreakAnim = true; // set before the next update
    // Long enough for the whole break to have run, had it started.
    advance(1.5);
    EXPECT_FLOAT_EQ(t->getScale(), 1);
    EXPECT_EQ(frameOf(t), "ic_1.png");
    for (eng::Node* c : scene_->getChildren()) EXPECT_EQ(dynamic_cast<eng::ParticleSystem*>(c), nullptr);
}

TEST_F(TileTest, BreakAnimationOfARemovedTileNeverFires) {
    TerisTile* t = tile(1);
    t->runAction(t->brokenAction());
    // Removed before the action has made a single step. The burst goes into the scene and not into
    // the tile, so the scene is where a late one would show.
    t->removeFromParent();
    advance(1);
    for (eng::Node* c : scene_->getChildren()) EXPECT_EQ(dynamic_cast<eng::ParticleSystem*>(c), nullptr);
}

// Without the shared sheet (no resources at all) a tile still builds.
class TileWithoutResources : public PlayFixture {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which reads the flag there to choose the search
        // paths.
        withResources_ = false;
        PlayFixture::SetUp();
    }
};

TEST_F(TileWithoutResources, TileBuildsWithoutPictures) {
    // Picks kinds that build different parts: a plain picture, shadow and tap area, glow, locks
    // with a button, fuse and the spinning animation.
    for (TerisColor k : {1, 3, 18, 26, 44, 31}) {
        TerisTile* t = TerisTile::create(TerisTileDefine(k, 1), kSize);
        ASSERT_NE(t, nullptr);
        scene_->addChild(t);
        t->updateUsable(false);
    }
    // Lets actions started while building run on nodes that have no frames.
    advance(1);
}
