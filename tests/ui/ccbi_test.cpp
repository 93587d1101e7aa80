// The ccbi flavour: custom classes through loaders, member assignment,
// selectors, custom properties, load order and the autoplayed sequence.

#include "UiFixture.h"

#include "engine/layout/CcbReader.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layer.h"

namespace {

using eng::Vec2;
using uitest::UiTest;

std::vector<std::string>* g_order = nullptr;

// Stands in for the game's house-interstitial layer.
class TestInter : public eng::Layer, public eng::LayoutMemberAssigner, public eng::LayoutSelectorResolver,
                  public eng::LayoutNodeLoaded {
public:
    ENG_CREATE_FUNC(TestInter)
    bool onAssignMember(eng::Object* target, const std::string& name, eng::Node* node) override {
        if (target != this) return false;
        if (name == "urlget") {
            url = dynamic_cast<eng::Label*>(node);
            return url != nullptr;
        }
        return false;
    }
    bool onAssignCustomProperty(const std::string& name, const eng::LayoutValue& v) override {
        if (name == "delay" && v.type == eng::LayoutValue::Type::Number) { delay = v.number; return true; }
        return false;
    }
    eng::Widget::ClickCallback onResolveClick(eng::Object*, const std::string& selector) override {
        if (selector == "onCloseClick") return [this](eng::Node*) { ++closes; };
        return {};
    }
    void onNodeLoaded(eng::ActionTimeline* animations) override {
        loadedWith = animations;
        urlAtLoad = url ? url->getString() : "";
        if (g_order) g_order->push_back("inter");
    }
    eng::Label* url = nullptr;
    double delay = 0;
    int closes = 0;
    eng::ActionTimeline* loadedWith = nullptr;
    std::string urlAtLoad;
};

class TestIconSprite : public eng::Sprite, public eng::LayoutNodeLoaded {
public:
    ENG_CREATE_FUNC(TestIconSprite)
    void onNodeLoaded(eng::ActionTimeline*) override {
        if (g_order) g_order->push_back("icon:" + getName());
    }
};

// The object passed as owner.
class Owner : public eng::Object, public eng::LayoutMemberAssigner, public eng::LayoutSelectorResolver {
public:
    bool onAssignMember(eng::Object*, const std::string& name, eng::Node* node) override {
        members.emplace_back(name, node);
        return name != "refused";
    }
    eng::Widget::ClickCallback onResolveClick(eng::Object*, const std::string& selector) override {
        if (selector == "onDownloadClick") return [this](eng::Node*) { ++downloads; };
        return {};
    }
    std::vector<std::pair<std::string, eng::Node*>> members;
    int downloads = 0;
};

constexpr const char* kInter = R"({
  "layout": 1,
  "root": { "type": "Layer", "class": "InterLayer", "name": "inter", "size": [720, 1280],
    "customProperties": { "delay": 2.5 },
    "children": [
      { "type": "Sprite", "class": "VuIcon", "name": "a", "image": {"file": "pic.png"}, "position": [100, 100],
        "memberVarAssignmentName": "btnSp", "memberVarAssignmentType": "owner" },
      { "type": "Label", "name": "url", "text": "market://x", "visible": false,
        "memberVarAssignmentName": "urlget" },
      { "type": "Button", "name": "close", "position": [600, 1200], "normal": {"file": "pic.png"},
        "selector": "onCloseClick" },
      { "type": "Button", "name": "download", "position": [360, 200], "normal": {"file": "pic.png"},
        "selector": "onDownloadClick", "selectorTarget": "owner" },
      { "type": "Node", "name": "holder", "children": [
        { "type": "Sprite", "class": "VuIcon", "name": "b", "image": {"file": "pic.png"} } ] }
    ]},
  "animations": [
    { "name": "open", "duration": 0.5, "tracks": [
      { "property": "opacity", "keys": [ {"t": 0, "value": 0}, {"t": 0.5, "value": 255} ] } ] },
    { "name": "close", "duration": 0.5, "tracks": [
      { "property": "scale", "keys": [ {"t": 0, "value": 1}, {"t": 0.5, "value": 0} ] } ] }
  ],
  "autoplay": "open"
})";

class CcbiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        writePng("pic.png", 80, 40);
        writeText("VuInterstitialAd_3.ccbi", kInter);
        lib = eng::NodeLoaderLibrary::createWithStandardLoaders();
        lib->registerNodeLoader("InterLayer", eng::NodeLoaderFor<TestInter>::create());
        lib->registerNodeLoader("VuIcon", eng::NodeLoaderFor<TestIconSprite>::create());
        reader = eng::CcbReader::create(lib);
        owner = new Owner;
        g_order = &order;
    }
    void TearDown() override {
        g_order = nullptr;
        owner->release();
        UiTest::TearDown();
    }
    eng::NodeLoaderLibrary* lib = nullptr;
    eng::CcbReader* reader = nullptr;
    Owner* owner = nullptr;
    std::vector<std::string> order;
};

TEST_F(CcbiTest, CustomClassesMembersSelectorsAndOrder) {
    eng::Node* root = reader->load("VuInterstitialAd_3.ccbi", owner);
    ASSERT_NE(root, nullptr);
    auto* inter = dynamic_cast<TestInter*>(root);
    ASSERT_NE(inter, nullptr);
    EXPECT_EQ(inter->getName(), "inter");
    EXPECT_EQ(inter->getContentSize(), eng::Size(720, 1280));
    EXPECT_DOUBLE_EQ(inter->delay, 2.5);

    // Members: the label to the root, the sprite to the owner; both set before
    // onNodeLoaded runs.
    ASSERT_NE(inter->url, nullptr);
    EXPECT_EQ(inter->urlAtLoad, "market://x");
    ASSERT_EQ(owner->members.size(), 1u);
    EXPECT_EQ(owner->members[0].first, "btnSp");
    EXPECT_NE(dynamic_cast<TestIconSprite*>(owner->members[0].second), nullptr);
    EXPECT_EQ(owner->members[0].second->getContentSize(), eng::Size(80, 40));

    // Custom classes are told children first, the root last.
    EXPECT_EQ(order, (std::vector<std::string>{"icon:a", "icon:b", "inter"}));

    // The autoplayed sequence runs on the root's timeline.
    ASSERT_NE(inter->loadedWith, nullptr);
    EXPECT_EQ(eng::ActionTimeline::of(root), inter->loadedWith);
    EXPECT_EQ(reader->getAnimationManager(), inter->loadedWith);
    EXPECT_EQ(root->getOpacity(), 0);
    scene->addChild(root, 103);
    director->stepFrames(15);
    EXPECT_EQ(root->getOpacity(), 128);

    // Selectors: on the root and on the owner.
    tap(root->getChildByName("close")->convertToWorldSpace(Vec2(40, 20)));
    tap(root->getChildByName("download")->convertToWorldSpace(Vec2(40, 20)));
    EXPECT_EQ(inter->closes, 1);
    EXPECT_EQ(owner->downloads, 1);

    // Named sequences play by name.
    inter->loadedWith->play("close", false);
    director->stepFrames(30);
    EXPECT_FLOAT_EQ(root->getScale(), 0);
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(CcbiTest, UnresolvedPartsLogAndTheLayoutStillLoads) {
    const std::string text = R"({"layout":1,"root":{"type":"Layer","class":"Unknown","name":"r","children":[
        {"type":"Label","name":"m","memberVarAssignmentName":"refused","memberVarAssignmentType":"owner"},
        {"type":"Label","name":"n","memberVarAssignmentName":"nobody"},
        {"type":"Button","name":"b","normal":{"file":"pic.png"},"selector":"onMissing","selectorTarget":"owner"},
        {"type":"Button","class":"InterLayer","name":"wrongBase","normal":{"file":"pic.png"}}]}})";
    eng::Node* root = reader->loadFromText(text, "partial.ccbi", owner);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(dynamic_cast<TestInter*>(root), nullptr);    // unknown class: built as its type
    EXPECT_NE(dynamic_cast<eng::Layer*>(root), nullptr);
    EXPECT_NE(root->getChildByName<eng::Button>("wrongBase"), nullptr); // a Layer class is no Button
    // Unknown class, refused member, member without a taker, selector, wrong base.
    EXPECT_EQ(errors().size(), 5u);
}

TEST_F(CcbiTest, NoOwnerMeansOwnerTargetsAreSkipped) {
    eng::Node* root = reader->load("VuInterstitialAd_3.ccbi", nullptr);
    ASSERT_NE(root, nullptr);
    // btnSp and onDownloadClick target the owner.
    EXPECT_EQ(errors().size(), 2u);
    EXPECT_NE(dynamic_cast<TestInter*>(root)->url, nullptr);
}

TEST_F(CcbiTest, LibraryReplacesAndForgetsLoaders) {
    EXPECT_NE(lib->getNodeLoader("Sprite"), nullptr);
    lib->registerNodeLoader("InterLayer", eng::NodeLoaderFor<eng::Layer>::create());
    eng::Node* root = reader->load("VuInterstitialAd_3.ccbi", owner);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(dynamic_cast<TestInter*>(root), nullptr);
    lib->unregisterNodeLoader("InterLayer");
    EXPECT_EQ(lib->getNodeLoader("InterLayer"), nullptr);
}

} // namespace
