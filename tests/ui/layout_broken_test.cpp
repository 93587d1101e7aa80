// Layout files come from downloaded creatives too: every broken file must
// give nullptr and exactly one log line, never a crash, a hang or a
// half-built tree.

#include "UiFixture.h"

#include "engine/layout/CcbReader.h"
#include "engine/layout/LayoutReader.h"

#include <random>

namespace {

using uitest::UiTest;

// One bad document with its label. The label is a plain pointer, which is enough because the list
// below fills it from string literals that outlive every copy of the case.
struct Broken {
    const char* what;
    std::string text;
};

// Builds a chain of single children below a root node, so the tree has depth + 1 levels. Each
// object is left open while the next "children" key is appended, and the closers are gathered
// apart and added at the end. For depth 1 the result is
// {"type":"Node","children":[{"type":"Node"}]}; for depth 0 it is the bare root.
std::string nested(int depth) {
    std::string s = "{\"type\":\"Node\"";
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += ",\"children\":[{\"type\":\"Node\"";
        close += "}]";
    }
    return s + open + close + "}";
}

// Pastes raw JSON into a version 1 document without escaping or checking it, which is what lets a
// case put a wrong value in. A non-empty extra lands straight after the root value, so it must
// bring its own leading comma, as in ,"animations":{}.
std::string doc(const std::string& root, const std::string& extra = "") {
    return "{\"layout\":1,\"root\":" + root + extra + "}";
}

// Most cases wrap one fault in an otherwise minimal document, so a case that stops being refused
// points at the rule that was lost. A new case has to be refused by all three readers in the test
// below, also when its fault sits in the animations and not in the node tree.
std::vector<Broken> brokenFiles() {
    std::vector<Broken> v = {
        {"empty text", ""},
        {"not json", "<xml/>"},
        {"truncated", "{\"layout\":1,\"root\":{\"type\":\"Node\""},
        {"array document", "[1,2,3]"},
        {"missing version", "{\"root\":{\"type\":\"Node\"}}"},
        {"version two", "{\"layout\":2,\"root\":{\"type\":\"Node\"}}"},
        {"missing root", "{\"layout\":1}"},
        {"root not object", doc("[]")},
        {"node without type", doc("{\"name\":\"a\"}")},
        {"unknown type", doc("{\"type\":\"Widget3D\"}")},
        {"type not string", doc("{\"type\":7}")},
        {"name not string", doc("{\"type\":\"Node\",\"name\":5}")},
        {"position one number", doc("{\"type\":\"Node\",\"position\":[1]}")},
        {"position strings", doc("{\"type\":\"Node\",\"position\":[\"1\",\"2\"]}")},
        {"negative size", doc("{\"type\":\"Node\",\"size\":[-1,2]}")},
        {"opacity 300", doc("{\"type\":\"Node\",\"opacity\":300}")},
        {"opacity fraction", doc("{\"type\":\"Node\",\"opacity\":0.5}")},
        {"colour of two", doc("{\"type\":\"Node\",\"color\":[1,2]}")},
        {"colour channel 256", doc("{\"type\":\"Node\",\"color\":[1,2,256]}")},
        {"huge number", doc("{\"type\":\"Node\",\"rotation\":1e300}")},
        {"children not array", doc("{\"type\":\"Node\",\"children\":{}}")},
        {"bad child", doc("{\"type\":\"Node\",\"children\":[{\"type\":\"Node\"},{\"type\":\"Nope\"}]}")},
        {"image with both keys", doc("{\"type\":\"Sprite\",\"image\":{\"frame\":\"a\",\"file\":\"b\"}}")},
        {"image with none", doc("{\"type\":\"Sprite\",\"image\":{}}")},
        {"image empty name", doc("{\"type\":\"Sprite\",\"image\":{\"file\":\"\"}}")},
        {"button without normal", doc("{\"type\":\"Button\"}")},
        {"bitmap label without fnt", doc("{\"type\":\"BitmapLabel\",\"text\":\"1\"}")},
        {"label font size zero", doc("{\"type\":\"Label\",\"fontSize\":0}")},
        {"label unknown alignment", doc("{\"type\":\"Label\",\"hAlign\":\"middle\"}")},
        {"scroll direction", doc("{\"type\":\"ScrollView\",\"direction\":\"diagonal\"}")},
        {"progress percent 101", doc("{\"type\":\"ProgressBar\",\"image\":{\"file\":\"a.png\"},\"percent\":101}")},
        {"too deep", doc(nested(80))},
        {"animations not array", doc("{\"type\":\"Node\"}", ",\"animations\":{}")},
        {"animation without name", doc("{\"type\":\"Node\"}", ",\"animations\":[{}]")},
        {"duplicate animation", doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\"},{\"name\":\"a\"}]")},
        {"autoplay unknown", doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\"}],\"autoplay\":\"b\"")},
        {"next unknown", doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\",\"next\":\"z\"}]")},
        {"unknown property",
         doc("{\"type\":\"Node\"}",
             ",\"animations\":[{\"name\":\"a\",\"tracks\":[{\"property\":\"size\",\"keys\":[{\"t\":0,\"value\":1}]}]}]")},
        {"track without keys", doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\",\"tracks\":[{\"property\":\"rotation\"}]}]")},
        {"keys going back",
         doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\",\"tracks\":[{\"property\":\"rotation\",\"keys\":"
                                    "[{\"t\":1,\"value\":0},{\"t\":0.5,\"value\":1}]}]}]")},
        {"key after duration",
         doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\",\"duration\":0.5,\"tracks\":[{\"property\":"
                                    "\"rotation\",\"keys\":[{\"t\":1,\"value\":0}]}]}]")},
        {"negative key time",
         doc("{\"type\":\"Node\"}",
             ",\"animations\":[{\"name\":\"a\",\"tracks\":[{\"property\":\"rotation\",\"keys\":[{\"t\":-1,\"value\":0}]}]}]")},
        {"visible as number",
         doc("{\"type\":\"Node\"}",
             ",\"animations\":[{\"name\":\"a\",\"tracks\":[{\"property\":\"visible\",\"keys\":[{\"t\":0,\"value\":1}]}]}]")},
        {"unknown easing",
         doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\",\"tracks\":[{\"property\":\"rotation\",\"keys\":"
                                    "[{\"t\":0,\"value\":0,\"ease\":\"wobble\"}]}]}]")},
        {"duration over an hour", doc("{\"type\":\"Node\"}", ",\"animations\":[{\"name\":\"a\",\"duration\":4000}]")},
        {"member target", doc("{\"type\":\"Node\",\"memberVarAssignmentName\":\"m\",\"memberVarAssignmentType\":\"parent\"}")},
        {"custom property object", doc("{\"type\":\"Node\",\"customProperties\":{\"a\":{}}}")},
    };
    // Deep JSON nesting outside the node tree: the iterative parser takes it
    // without recursion; the document is then refused for its unknown root.
    v.push_back({"deep arrays", "{\"layout\":1,\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}"});
    // 5u << 20 is 5,242,880 letters, above four megabytes (4,194,304). The JSON is well formed and
    // the node has a legal type, so size is what the case is about.
    v.push_back({"over four megabytes", doc("{\"type\":\"Node\",\"name\":\"" + std::string(5u << 20, 'a') + "\"}")});
    return v;
}

// Takes WithParamInterface and not TestWithParam, since UiTest already brings the googletest base
// class and a second one would clash.
class BrokenLayout : public UiTest, public ::testing::WithParamInterface<Broken> {};

// Feeds the same text to three entry points and counts the log after each one. The counts are per
// call only because the log is cleared in between; without that the second check would see two
// lines.
TEST_P(BrokenLayout, IsRefusedWithOneLogLine) {
    const Broken& b = GetParam();
    EXPECT_EQ(eng::LayoutReader::createNodeFromText(b.text, "broken.csb"), nullptr);
    // An ASSERT, because the next line reads errors()[0] and would run past an empty list if
    // nothing had been logged.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("broken.csb"), std::string::npos) << errors()[0];
    clearErrors();

    // The timeline reader must refuse faults outside the animations too: "opacity 300" has no
    // animation at all, yet no timeline may come back. In the same way the node reader above has
    // to refuse a duplicate animation name.
    EXPECT_EQ(eng::LayoutReader::createTimelineFromText(b.text, "broken.csb"), nullptr);
    EXPECT_EQ(errors().size(), 1u);
    clearErrors();

    // CcbReader gets the same JSON text, only under a .ccbi name, so it has to apply the same
    // rules as LayoutReader.
    auto* reader = eng::CcbReader::create(nullptr);
    EXPECT_EQ(reader->loadFromText(b.text, "broken.ccbi"), nullptr);
    EXPECT_EQ(errors().size(), 1u);
}

// The last argument supplies the test names. Googletest wants those unique within the suite, so
// give each new case a label of its own.
INSTANTIATE_TEST_SUITE_P(Files, BrokenLayout, ::testing::ValuesIn(brokenFiles()), uitest::ByWhat());

// The log is not cleared between the calls, so the two lines are one from each reader.
TEST_F(UiTest, MissingFileIsOneLogLine) {
    EXPECT_EQ(eng::LayoutReader::createNode("nowhere.csb"), nullptr);
    EXPECT_EQ(eng::LayoutReader::createTimeline("nowhere.csb"), nullptr);
    EXPECT_EQ(errors().size(), 2u);
}

// The accepting side of the depth rule: nested(63) is 63 children below a root, 64 levels in all,
// while the "too deep" case has 81. Moving the limit means changing both tests.
TEST_F(UiTest, NestingAtTheLimitIsAccepted) {
    eng::Node* root = eng::LayoutReader::createNodeFromText(doc(nested(63)), "deep.csb");
    ASSERT_NE(root, nullptr);
    int depth = 1;
    // Counts the root as 1 and steps down while there is exactly one child. The innermost node has
    // none, which ends the walk, so a tree cut short would give a smaller depth.
    for (eng::Node* n = root; n->getChildrenCount() == 1; n = n->getChildren()[0]) ++depth;
    EXPECT_EQ(depth, 64);
    EXPECT_TRUE(errors().empty());
}

// Random byte damage to a valid file with every feature: whatever comes out,
// the reader answers (a tree or nullptr) without crashing, and a refusal is
// one line.
TEST_F(UiTest, DamagedFilesNeverCrash) {
    // The pictures and the font named here are not created by this test. A missing resource is
    // logged without refusing the tree, so the loop below checks the line count only when no tree
    // comes back.
    const std::string valid = R"({"layout":1,"designSize":[720,1280],"root":{"type":"Layer","class":"X","name":"r",
      "children":[{"type":"Sprite","name":"s","image":{"frame":"f.png"},"position":[1,2],"scale":[1,2]},
      {"type":"Button","name":"b","normal":{"file":"n.png"},"pressedAction":true,"selector":"go"},
      {"type":"Label","name":"l","text":"hi","fontSize":20,"hAlign":"left","memberVarAssignmentName":"m"},
      {"type":"BitmapLabel","name":"bl","fnt":"x.fnt","text":"1"},
      {"type":"ScrollView","size":[10,10],"innerSize":[100,10],"direction":"horizontal","children":[{"type":"Node"}]},
      {"type":"PageView","size":[10,10],"children":[{"type":"Node"},{"type":"Node"}]}]},
      "animations":[{"name":"a","loop":true,"tracks":[{"node":"s","property":"position","keys":[{"t":0,"value":[0,0]},
      {"t":1,"value":[5,5],"ease":"sineInOut"}]},{"node":"b","property":"visible","keys":[{"t":0.5,"value":false}]}],
      "events":[{"t":0.2,"name":"e"}]}],"autoplay":"a"})";
    // The undamaged text must load first, otherwise refusals in the loop would say nothing about
    // the damage.
    ASSERT_NE(eng::LayoutReader::createNodeFromText(valid, "valid.csb"), nullptr);
    // The fixed seed gives the same 1500 texts on every run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    // Mostly characters that mean something in JSON, so edits hit the structure and not just the
    // names. The minus is a plain character here, not a range. The "sizeof(junk) - 1" below leaves
    // out the terminating zero.
    const char junk[] = "{}[],:\"0-9.e\\ xtfn";
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string s = valid;
        // One to four edits, each applied to the result of the one before.
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The size cannot reach zero: four edits remove at most 32 bytes of a text many times
            // longer. So the modulo is valid and the position lies inside the string.
            size_t at = rng() % s.size();
            switch (rng() % 3) {
            case 0: s[at] = junk[rng() % (sizeof(junk) - 1)]; break;
            // Removes one to eight bytes; std::string::erase stops at the end of the text when
            // fewer are left.
            case 1: s.erase(at, 1 + rng() % 8); break;
            default: s.insert(at, 1, junk[rng() % (sizeof(junk) - 1)]); break;
            }
        }
        // Drops the lines of the previous round, including those of its timeline call, so that the
        // count below belongs to this text alone.
        clearErrors();
        eng::Node* n = eng::LayoutReader::createNodeFromText(s, "damaged.csb");
        if (!n) {
            ++refused;
            EXPECT_EQ(errors().size(), 1u) << s;
        }
        // Read from the same damaged text, but the test does not demand that both calls agree,
        // hence the check of both pointers before use.
        auto* tl = eng::LayoutReader::createTimelineFromText(s, "damaged.csb");
        if (n && tl) {
            // Accepted damage has to survive running as well, so the timeline is played for two
            // frames inside the scene. An edit may have renamed the animation or a track's node,
            // so play("a") and the tracks can meet names that no longer match.
            n->runAction(tl);
            tl->play("a", true);
            scene->addChild(n);
            director->stepFrames(2);
            // Takes the tree out again so that the scene does not gather one for each accepted
            // round.
            n->removeFromParent();
        }
        // Frees the round's autoreleased objects, so they do not pile up over 1500 rounds and
        // tearing down odd trees is tried too. It must stay after the last use of n and tl, which
        // are raw pointers that this loop does not retain.
        eng::AutoreleasePool::instance().drain();
    }
    // More than a third of the rounds must end in a refusal. If the edits became too mild, the
    // one-line check above would hardly run and the test would pass without proving much.
    EXPECT_GT(refused, 500);
}

} // namespace
