// Node trees built from layout files: names, types, common properties and the
// type-specific keys, headless.

#include "UiFixture.h"

#include "engine/layout/LayoutReader.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorLayer.h"
#include "engine/ui/Layer.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace {

using eng::Vec2;
using uitest::UiTest;

// Fixture that writes one large layout and the pictures it names before each test. Tests either
// load tree.csb or pass a small text of their own that relies on the same pictures.
class LayoutReaderTest : public UiTest {
protected:
    // The three kinds of picture differ in size (64x32, 100x40 and 20x24), so a node's content
    // size tells which one it got. "ic_1.png" is added as a frame and the others are written as
    // PNG files, a split the fallback test depends on.
    void SetUp() override {
        UiTest::SetUp();
        writePng("bg.png", 64, 32);
        writePng("btn.png", 100, 40);
        writePng("btn_on.png", 100, 40);
        addFrame("ic_1.png", 20, 24);
        writeText("tree.csb", kTree);
    }

    // The expected values in the tests are copied from here by hand, so change both together.
    // Pairs such as scale [2, 3] and skew [5, 6] differ on purpose-built axes: swapped x and y
    // would fail. Keys left out matter as well, since several tests check the default that a type
    // falls back to.
    static constexpr const char* kTree = R"({
      "layout": 1, "designSize": [720, 1280],
      "root": { "type": "Node", "name": "Root", "size": [720, 1280], "children": [
        { "type": "Sprite", "name": "bg", "image": {"file": "bg.png"}, "position": [360, 640],
          "anchor": [0, 1], "scale": [2, 3], "rotation": 30, "skew": [5, 6], "opacity": 128,
          "color": [10, 20, 30], "z": 5, "tag": 77, "flipX": true },
        { "type": "Node", "name": "top_bg", "position": [0, 1200], "z": -1, "children": [
          { "type": "Sprite", "name": "x1Logo", "image": {"frame": "ic_1.png"}, "visible": false },
          { "type": "Label", "name": "Text_10", "text": "12", "fontSize": 30, "hAlign": "right",
            "dimensions": [200, 0] },
          { "type": "Button", "name": "pgc_pause", "normal": {"file": "btn.png"},
            "pressed": {"file": "btn_on.png"}, "pressedAction": true, "zoomScale": -0.04,
            "swallowTouches": false, "enabled": false,
            "children": [ { "type": "Sprite", "name": "e_on_9", "image": {"file": "bg.png"} } ] }
        ]},
        { "type": "Scale9Sprite", "name": "panel", "image": {"file": "bg.png"}, "size": [300, 200],
          "insets": [8, 8, 8, 8] },
        { "type": "ColorLayer", "name": "shade", "color": [0, 0, 0], "opacity": 100, "size": [50, 60] },
        { "type": "Layer", "name": "layer" },
        { "type": "ProgressBar", "name": "bar", "image": {"file": "bg.png"}, "percent": 25,
          "direction": "rightToLeft" },
        { "type": "ScrollView", "name": "list", "size": [200, 100], "innerSize": [600, 100],
          "direction": "horizontal", "bounce": false, "inertia": false, "scrollBar": false,
          "backgroundColor": [255, 255, 255], "backgroundOpacity": 200,
          "children": [ { "type": "Sprite", "name": "item", "image": {"file": "bg.png"}, "position": [500, 50] } ] },
        { "type": "PageView", "name": "pages", "size": [300, 400], "currentPage": 1, "children": [
          { "type": "Node", "name": "p0" }, { "type": "Node", "name": "p1" }, { "type": "Node", "name": "p2" } ] }
      ]}
    })";
};

// Checks the keys shared by all node types on the "bg" sprite. In the file "bg" is the first child
// and "top_bg" the second, so finding them last and first at the end shows that z decides the
// order, not the file.
TEST_F(LayoutReaderTest, CommonPropertiesAndOrder) {
    eng::Node* root = eng::LayoutReader::createNode("tree.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "Root");
    EXPECT_EQ(root->getContentSize(), eng::Size(720, 1280));
    // The file gives the root no anchor, and a plain Node then has (0, 0). A Sprite without the
    // key gets (0.5, 0.5), as the next test shows.
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));

    auto* bg = root->getChildByName<eng::Sprite>("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getPosition(), Vec2(360, 640));
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0, 1));
    EXPECT_FLOAT_EQ(bg->getScaleX(), 2);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 3);
    EXPECT_FLOAT_EQ(bg->getRotation(), 30);
    EXPECT_FLOAT_EQ(bg->getSkewX(), 5);
    EXPECT_FLOAT_EQ(bg->getSkewY(), 6);
    EXPECT_EQ(bg->getOpacity(), 128);
    EXPECT_EQ(bg->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(bg->getLocalZOrder(), 5);
    EXPECT_EQ(bg->getTag(), 77);
    EXPECT_TRUE(bg->isFlippedX());
    // "bg" has no size key, so its size is that of the picture; the scale of 2 and 3 does not
    // enter the content size.
    EXPECT_EQ(bg->getContentSize(), eng::Size(64, 32));
    EXPECT_EQ(root->getChildByTag(77), bg);

    // Children are sorted by z: top_bg (z -1) first, bg (z 5) last.
    EXPECT_EQ(root->getChildren().front()->getName(), "top_bg");
    EXPECT_EQ(root->getChildren().back()->getName(), "bg");
    // The message is built only when the check fails, so errors()[0] is not read while the list is
    // empty.
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

// Goes through the type-specific keys one node at a time. Each lookup is asserted before use, so a
// missing node ends the test and does not lead to a null pointer.
TEST_F(LayoutReaderTest, NamedChildrenOfEveryType) {
    eng::Node* root = eng::LayoutReader::createNode("tree.csb");
    ASSERT_NE(root, nullptr);
    eng::Node* top = root->getChildByName("top_bg");
    ASSERT_NE(top, nullptr);

    auto* logo = top->getChildByName<eng::Sprite>("x1Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->isVisible());
    // An invisible sprite still loads its frame and takes its 20x24 size.
    EXPECT_EQ(logo->getContentSize(), eng::Size(20, 24));
    EXPECT_EQ(logo->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* text = top->getChildByName<eng::Label>("Text_10");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "12");
    EXPECT_EQ(text->getHorizontalAlignment(), eng::TextHAlignment::Right);
    // The width comes from "dimensions" [200, 0] and not from the short text "12".
    EXPECT_FLOAT_EQ(text->getContentSize().width, 200);

    auto* pause = top->getChildByName<eng::Button>("pgc_pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getContentSize(), eng::Size(100, 40));
    EXPECT_TRUE(pause->isPressedActionEnabled());
    // A negative zoom scale is a legal value and must come through unclamped.
    EXPECT_FLOAT_EQ(pause->getZoomScale(), -0.04f);
    EXPECT_FALSE(pause->isSwallowTouches());
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_TRUE(pause->hasPressedTexture());
    // The button is disabled, yet the file names no disabled picture, and the button must not
    // report one.
    EXPECT_FALSE(pause->hasDisabledTexture());
    ASSERT_EQ(pause->getChildrenCount(), 1u); // the icon only: pictures are not children
    EXPECT_NE(pause->getChildByName("e_on_9"), nullptr);

    auto* panel = root->getChildByName<eng::Scale9Sprite>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), eng::Size(300, 200));
    EXPECT_FLOAT_EQ(panel->getInsetLeft(), 8);

    auto* shade = root->getChildByName<eng::ColorLayer>("shade");
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getContentSize(), eng::Size(50, 60));
    EXPECT_EQ(shade->getOpacity(), 100);
    auto* layer = root->getChildByName<eng::Layer>("layer");
    ASSERT_NE(layer, nullptr);
    // Without a size key a Layer fills the visible area, whereas the other sized nodes in this
    // tree get their size from the file or a picture.
    EXPECT_EQ(layer->getContentSize(), director->getVisibleSize());

    auto* bar = root->getChildByName<eng::ProgressBar>("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 25);
    // The enum names the edge the bar starts from: "rightToLeft" in the file becomes Right.
    EXPECT_EQ(bar->getDirection(), eng::ProgressBar::Direction::Right);

    auto* list = root->getChildByName<eng::ScrollView>("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), eng::ScrollView::Direction::Horizontal);
    // "innerSize" goes to the scrolled container, while "size" [200, 100] is the view's own.
    EXPECT_EQ(list->getInnerContainerSize(), eng::Size(600, 100));
    EXPECT_FALSE(list->isBounceEnabled());
    EXPECT_FALSE(list->isInertiaScrollEnabled());
    EXPECT_FALSE(list->isScrollBarEnabled());
    EXPECT_TRUE(list->isBackGroundColorEnabled());
    EXPECT_EQ(list->getBackGroundColorOpacity(), 200);
    ASSERT_NE(list->getChildByName("item"), nullptr);
    // In the file "item" is a child of the list, but the reader puts it in the inner container so
    // that it scrolls. Looking it up by name on the list itself must still work.
    EXPECT_EQ(list->getChildByName("item")->getParent(), list->getInnerContainer());

    auto* pages = root->getChildByName<eng::PageView>("pages");
    ASSERT_NE(pages, nullptr);
    // Asserted because the lines below index page 2.
    ASSERT_EQ(pages->getPageCount(), 3u);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(pages->getPage(2)->getName(), "p2");
    // The pages give no size in the file and take the view's 300x400.
    EXPECT_EQ(pages->getPage(2)->getContentSize(), eng::Size(300, 400));
    // Pages lie side by side, one view width apart: page 2 starts at 2 * 300 = 600.
    EXPECT_EQ(pages->getPage(2)->getPosition(), Vec2(600, 0));
    // Showing page 1 moves the container left by one view width, 1 * 300, hence -300.
    EXPECT_EQ(pages->getInnerContainerPosition(), Vec2(-300, 0));
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

// A missing resource is not a broken file: the tree is still built and each named node stays, so
// code that looks nodes up by name keeps working. The five nodes cover a file, a frame, a button
// picture, a bitmap font and a font file.
TEST_F(LayoutReaderTest, MissingPicturesKeepTheNamedNodes) {
    const std::string text = R"({"layout":1,"root":{"type":"Node","children":[
        {"type":"Sprite","name":"a","image":{"file":"gone.png"},"size":[10,20]},
        {"type":"Sprite","name":"b","image":{"frame":"gone_frame.png"}},
        {"type":"Button","name":"c","normal":{"frame":"gone_btn.png"}},
        {"type":"BitmapLabel","name":"d","fnt":"gone.fnt","text":"7"},
        {"type":"Label","name":"e","font":"gone.ttf","text":"hi","fontSize":20}]}})";
    eng::Node* root = eng::LayoutReader::createNodeFromText(text, "missing.csb");
    ASSERT_NE(root, nullptr);
    for (const char* n : {"a", "b", "c", "d", "e"}) EXPECT_NE(root->getChildByName(n), nullptr) << n;
    // With no picture to measure, the size key alone decides.
    EXPECT_EQ(root->getChildByName("a")->getContentSize(), eng::Size(10, 20));
    auto* d = root->getChildByName<eng::Label>("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getString(), "7");
    EXPECT_EQ(root->getChildByName<eng::Label>("e")->getString(), "hi"); // in the default font
    // One line for each missing resource.
    EXPECT_EQ(errors().size(), 5u);
    // Each line must name the layout and not only the lost resource, so that the log leads back to
    // the file that asked for it.
    for (const auto& e : errors()) EXPECT_NE(e.find("missing.csb"), std::string::npos) << e;
}

// Each sprite asks for its picture under the wrong key: "btn.png" exists only as a file and
// "ic_1.png" was added only as a frame. The sizes 100x40 and 20x24 prove that the other source was
// used, and the empty log that falling back is not reported as an error.
TEST_F(LayoutReaderTest, FrameFallsBackToFileAndFileToFrame) {
    const std::string text = R"({"layout":1,"root":{"type":"Node","children":[
        {"type":"Sprite","name":"a","image":{"frame":"btn.png"}},
        {"type":"Sprite","name":"b","image":{"file":"ic_1.png"}}]}})";
    eng::Node* root = eng::LayoutReader::createNodeFromText(text, "fallback.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildByName("a")->getContentSize(), eng::Size(100, 40));
    EXPECT_EQ(root->getChildByName("b")->getContentSize(), eng::Size(20, 24));
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(LayoutReaderTest, ButtonInTheTreeReactsToTouches) {
    eng::Node* root = eng::LayoutReader::createNode("tree.csb");
    ASSERT_NE(root, nullptr);
    // The tree has to hang in the running scene before touches can reach the button.
    scene->addChild(root);
    auto* pause = root->getChildByName("top_bg")->getChildByName<eng::Button>("pgc_pause");
    // The file sets "enabled" to false, so the button is switched on before the tap.
    pause->setEnabled(true);
    int clicks = 0;
    // The listener holds a reference to the local counter, so no touch may reach the button once
    // this test body has ended.
    pause->addClickEventListener([&](eng::Node*) { ++clicks; });
    // (50, 20) is the middle of the 100x40 button in its own space. Converting it after the tree
    // is in the scene takes in the parents' offsets, such as top_bg at y 1200.
    Vec2 at = pause->convertToWorldSpace(Vec2(50, 20));
    tap(at);
    EXPECT_EQ(clicks, 1);
}

} // namespace
