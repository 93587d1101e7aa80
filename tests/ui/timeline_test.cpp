// Timelines of layout files, stepped by the director at exact frame times.

#include "UiFixture.h"

#include "engine/layout/LayoutReader.h"
#include "engine/scene/Sprite.h"

namespace {

using eng::Vec2;
using uitest::UiTest;

// 60 frames per second: frame k ends at k/60 s.
constexpr const char* kFile = R"({
  "layout": 1,
  "root": { "type": "Node", "name": "Root", "children": [
    { "type": "Sprite", "name": "logo", "position": [0, 0] },
    { "type": "Node", "name": "top_bg", "children": [ { "type": "Node", "name": "Text_10" } ] },
    { "type": "Node", "name": "other", "children": [ { "type": "Node", "name": "Text_10" } ] }
  ]},
  "animations": [
    { "name": "move", "duration": 1.0, "tracks": [
      { "node": "logo", "property": "position",
        "keys": [ {"t": 0, "value": [0, 0]}, {"t": 1, "value": [60, 120]} ] },
      { "node": "logo", "property": "opacity",
        "keys": [ {"t": 0.5, "value": 255}, {"t": 1, "value": 0} ] },
      { "node": "other/Text_10", "property": "visible",
        "keys": [ {"t": 0, "value": false}, {"t": 0.25, "value": true} ] },
      { "property": "rotation", "keys": [ {"t": 0, "value": 0, "ease": "instant"}, {"t": 0.5, "value": 90} ] }
    ], "events": [ {"t": 0.5, "name": "half"}, {"t": 1.0, "name": "end"} ] },
    { "name": "pulse", "duration": 0.5, "loop": true, "tracks": [
      { "node": "logo", "property": "scale",
        "keys": [ {"t": 0, "value": 1, "ease": "sineIn"}, {"t": 0.25, "value": [2, 3]}, {"t": 0.5, "value": 1} ] }
    ], "events": [ {"t": 0, "name": "tick"} ] },
    { "name": "intro", "duration": 0.1, "next": "pulse", "tracks": [
      { "node": "Text_10", "property": "skew", "keys": [ {"t": 0, "value": [0, 0]}, {"t": 0.1, "value": [10, 0]} ] }
    ] },
    { "name": "frames", "duration": 0.3, "tracks": [
      { "node": "logo", "property": "frame",
        "keys": [ {"t": 0, "value": {"frame": "f1.png"}}, {"t": 0.1, "value": {"frame": "f2.png"}},
                  {"t": 0.2, "value": {"file": "f3.png"}} ] }
    ] }
  ],
  "autoplay": "intro"
})";

// The same text is read twice, once for the nodes and once for the timeline. The two meet only
// when a test calls root->runAction(tl), so each test chooses whether play() comes before or after
// that.
class TimelineTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = eng::LayoutReader::createNodeFromText(kFile, "anim.csb");
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        logo = root->getChildByName("logo");
        tl = eng::LayoutReader::createTimelineFromText(kFile, "anim.csb");
        ASSERT_NE(tl, nullptr);
    }
    eng::Node* root = nullptr;
    eng::Node* logo = nullptr;
    eng::ActionTimeline* tl = nullptr;
};

TEST_F(TimelineTest, PlayedOnceHitsKeysAtFrameTimes) {
    root->runAction(tl);
    std::vector<std::string> events, ends;
    tl->setEventCallback([&](const std::string& e) { events.push_back(e); });
    tl->setAnimationEndCallback([&](const std::string& e) { ends.push_back(e); });
    tl->play("move", false);
    // Time 0 is applied at once.
    EXPECT_EQ(logo->getPosition(), Vec2(0, 0));
    // The opacity track has no key before 0.5 s, and up to there the node shows 255.
    EXPECT_EQ(logo->getOpacity(), 255);
    // The path "other/Text_10" picks one of two nodes that share a name; the one under "top_bg"
    // must stay untouched.
    EXPECT_FALSE(root->getChildByName("other")->getChildByName("Text_10")->isVisible());
    EXPECT_TRUE(root->getChildByName("top_bg")->getChildByName("Text_10")->isVisible());

    // A quarter of the way from (0, 0) to (60, 120) is (15, 30). The visible key at 0.25 falls
    // exactly on this frame and must already count.
    director->stepFrames(15); // 0.25 s
    EXPECT_NEAR(logo->getPositionX(), 15, 1e-3);
    EXPECT_NEAR(logo->getPositionY(), 30, 1e-3);
    EXPECT_TRUE(root->getChildByName("other")->getChildByName("Text_10")->isVisible());
    EXPECT_FLOAT_EQ(root->getRotation(), 0); // "instant" holds until the next key
    EXPECT_TRUE(events.empty());

    director->stepFrames(15); // 0.5 s
    EXPECT_FLOAT_EQ(root->getRotation(), 90);
    EXPECT_EQ(events, std::vector<std::string>{"half"});
    director->stepFrames(15); // 0.75 s: opacity half way from 255 to 0
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(logo->getOpacity(), 128, 1);

    director->stepFrames(15); // 1.0 s: the end
    EXPECT_EQ(logo->getPosition(), Vec2(60, 120));
    EXPECT_EQ(logo->getOpacity(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"half", "end"}));
    EXPECT_EQ(ends, std::vector<std::string>{"move"});
    EXPECT_FALSE(tl->isPlaying());

    // Stopped: the nodes stay where the animation left them.
    logo->setPosition(1, 1);
    // A stopped timeline writes nothing more, so a position set by hand survives.
    director->stepFrames(10);
    EXPECT_EQ(logo->getPosition(), Vec2(1, 1));
}

TEST_F(TimelineTest, LoopWrapsAndEasesEachPass) {
    root->runAction(tl);
    int ticks = 0, passes = 0;
    // The callbacks must be in place before play(), because the event at time 0 fires inside that
    // call.
    tl->setEventCallback([&](const std::string& e) { ticks += e == "tick"; });
    tl->setAnimationEndCallback([&](const std::string&) { ++passes; });
    tl->play("pulse", true);
    EXPECT_EQ(ticks, 1);
    director->stepFrames(15); // 0.25 s: the eased key itself
    EXPECT_FLOAT_EQ(logo->getScaleX(), 2);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 3);
    // Frame 30 is both the end of one pass and time 0 of the next, so the end callback and the
    // "tick" event each fire here.
    director->stepFrames(15); // 0.5 s: wrapped to 0
    EXPECT_FLOAT_EQ(logo->getScaleX(), 1);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(ticks, 2);
    director->stepFrames(8); // 0.1333 s into the second pass: sineIn of 8/15
    // The segment to the key at 0.25 s is 15 frames long, and 8 of them have passed. sineIn gives
    // 1 - cos(48 degrees), about 0.331, so the x scale is about 1.331.
    float f = 1 - std::cos((8.0f / 15.0f) * eng::kPi / 2);
    EXPECT_NEAR(logo->getScaleX(), 1 + f, 1e-4);
    // 600 frames at 30 a pass make 20 more ends, 21 with the first. The 8 frames already run keep
    // the count away from a wrap.
    director->advance(10.0); // 20 more passes
    EXPECT_EQ(passes, 21);
    EXPECT_TRUE(tl->isPlaying());
}

TEST_F(TimelineTest, AutoplayChainsIntoTheNextAnimation) {
    root->runAction(tl); // autoplay "intro" starts here
    EXPECT_EQ(tl->currentAnimation(), "intro");
    director->stepFrames(6); // 0.1 s: intro ends, pulse (looped in the file) starts
    // A bare name is the first node of that name, depth first.
    EXPECT_FLOAT_EQ(root->getChildByName("top_bg")->getChildByName("Text_10")->getSkewX(), 10);
    // The second "Text_10" keeps its skew, since a bare name drives one node and not every match.
    EXPECT_FLOAT_EQ(root->getChildByName("other")->getChildByName("Text_10")->getSkewX(), 0);
    EXPECT_EQ(tl->currentAnimation(), "pulse");
    // Four lengths of "pulse". It keeps going because its own "loop" flag is set, although no
    // play() call asked for it.
    director->advance(2.0);
    EXPECT_EQ(tl->currentAnimation(), "pulse");
}

TEST_F(TimelineTest, PlayBeforeRunStartsWithTheNode) {
    // Without a node to run on, the request is only remembered and currentAnimation() stays empty.
    // The clock starts at runAction, so 30 frames later x is 60 * 0.5 = 30.
    tl->play("move", false);
    EXPECT_EQ(tl->currentAnimation(), "");
    root->runAction(tl);
    EXPECT_EQ(tl->currentAnimation(), "move"); // wins over the autoplay
    director->stepFrames(30);
    EXPECT_NEAR(logo->getPositionX(), 30, 1e-3);
    EXPECT_EQ(eng::ActionTimeline::of(root), tl);
}

TEST_F(TimelineTest, RemovedNodesAreSkippedAndTheTimelineDiesWithItsRoot) {
    root->runAction(tl);
    tl->play("pulse", true);
    logo->removeFromParent();
    director->stepFrames(20); // the track's node is gone: nothing to touch
    // Names are looked up again on play(). The tracks for "logo" find nothing, while the rotation
    // track, which names no node and so drives the root, still reaches 90 at 0.5 s.
    tl->play("move", false);  // re-resolved: logo no longer found
    director->stepFrames(30);
    EXPECT_NEAR(root->getRotation(), 90, 1e-3);

    bool called = false;
    tl->setAnimationEndCallback([&](const std::string&) { called = true; });
    root->removeFromParent(); // cleanup stops the timeline
    // "move" had 30 frames left, so a timeline still running would reach its end within these 60
    // and set called.
    director->stepFrames(60);
    EXPECT_FALSE(called);
}

TEST_F(TimelineTest, FrameTrackSwapsPictures) {
    // Three different sizes let the content size tell which picture is shown. The first two are
    // registered as frames and the third is a plain file, matching the "frame" and "file" forms of
    // the keys.
    addFrame("f1.png", 10, 10);
    addFrame("f2.png", 20, 20);
    writePng("f3.png", 30, 30);
    root->runAction(tl);
    tl->play("frames", false);
    EXPECT_EQ(logo->getContentSize(), eng::Size(10, 10));
    director->stepFrames(6);
    EXPECT_EQ(logo->getContentSize(), eng::Size(20, 20));
    director->stepFrames(6);
    EXPECT_EQ(logo->getContentSize(), eng::Size(30, 30));
    // The message is evaluated only when the check fails, so errors()[0] is read only if there is
    // an entry.
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(TimelineTest, UnknownNameAndGotoTime) {
    root->runAction(tl);
    // An unknown name reports one error and leaves the autoplayed "intro" current.
    tl->play("nope", true);
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(tl->currentAnimation(), "intro");
    // gotoTime applies the pose at that time, 60 * 0.5 = 30, without playing, so the 30 frames
    // after it change nothing.
    tl->gotoTime("move", 0.5f);
    EXPECT_NEAR(logo->getPositionX(), 30, 1e-3);
    EXPECT_FALSE(tl->isPlaying());
    director->stepFrames(30);
    EXPECT_NEAR(logo->getPositionX(), 30, 1e-3);
    EXPECT_FLOAT_EQ(tl->duration("pulse"), 0.5f);
    EXPECT_EQ(tl->animationNames().size(), 4u);
}

TEST_F(TimelineTest, EndCallbackMayStartAnotherAnimation) {
    root->runAction(tl);
    tl->setAnimationEndCallback([&](const std::string& name) {
        // "pulse" reports its end through this same callback, so without the name test it would
        // start itself again.
        if (name == "move") tl->play("pulse", false);
    });
    tl->play("move", false);
    director->advance(1.0);
    EXPECT_EQ(tl->currentAnimation(), "pulse");
    // Passing false to play() overrides the "loop" flag in the file: "pulse" ends after one pass
    // of 0.5 s and nothing is current.
    director->advance(0.5);
    EXPECT_EQ(tl->currentAnimation(), "");
}

} // namespace
