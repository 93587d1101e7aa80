// Layout files: ".csb" node trees read by eng::LayoutReader and ".ccbi"
// layouts read by eng::CcbReader. A reader answers null or a whole tree;
// the tree is then visited, put on a running scene, its animations played
// for a while and drawn through the headless renderer.

#include "FuzzDrivers.h"
#include "FuzzWorld.h"

#include "engine/base/Director.h"
#include "engine/base/Object.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/CcbReader.h"
#include "engine/layout/LayoutDocument.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/Node.h"

namespace fuzz {

namespace {

std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Every node of the tree, without recursion (the reader bounds the depth;
// this walk does not rely on it).
size_t visitTree(eng::Node* root, const char* where) {
    size_t count = 0;
    std::vector<eng::Node*> todo{root};
    while (!todo.empty()) {
        eng::Node* n = todo.back();
        todo.pop_back();
        ++count;
        (void)n->getName();
        (void)n->getBoundingBox();
        (void)n->convertToWorldSpace(eng::Vec2(1, 1));
        for (eng::Node* c : n->getChildren()) {
            FUZZ_EXPECT(c && c->getParent() == n, std::string(where) + ": a child that is not its parent's");
            if (c) todo.push_back(c);
        }
    }
    FUZZ_EXPECT(count <= eng::LayoutLimits::kMaxNodes + 1, std::string(where) + ": more nodes than the limit");
    return count;
}

// The tree on a running scene, every animation played, frames drawn.
void runTree(eng::Node* root, eng::ActionTimeline* timeline, const char* where) {
    eng::HeadlessRenderer renderer;
    eng::Director* d = eng::Director::instance();
    d->setRenderer(&renderer);
    eng::Scene* scene = eng::Scene::create();
    d->runWithScene(scene);
    scene->addChild(root);
    if (timeline) {
        if (!eng::ActionTimeline::of(root)) root->runAction(timeline);
        for (const std::string& name : timeline->animationNames()) {
            timeline->play(name, true);
            for (int i = 0; i < 6; ++i) d->advance(0.25);
            const float len = timeline->duration(name);
            timeline->gotoTime(name, len / 2);
            timeline->gotoTime(name, len * 2);
        }
        timeline->play("no such animation", false);
        timeline->stopPlayback();
    }
    d->advance(1.0 / 60);
    visitTree(root, where);
    d->setRenderer(nullptr);
    eng::Director::release();
    eng::AutoreleasePool::instance().drain();
}

// Takes every member and answers every selector, as the game's classes do.
class Owner : public eng::Object, public eng::LayoutMemberAssigner, public eng::LayoutSelectorResolver {
public:
    bool onAssignMember(eng::Object*, const std::string&, eng::Node* node) override {
        members.push_back(node);
        return true;
    }
    bool onAssignCustomProperty(const std::string&, const eng::LayoutValue&) override { return true; }
    eng::Widget::ClickCallback onResolveClick(eng::Object*, const std::string&) override {
        return [](eng::Node*) {};
    }
    std::vector<eng::RefPtr<eng::Node>> members;
};

} // namespace

void layoutCsbDriver(const uint8_t* data, size_t size) {
    const std::string t = text(data, size);
    eng::LayoutDocument doc;
    std::string error;
    const bool parsed = eng::parseLayoutDocument(t, doc, error);
    eng::Node* root = eng::LayoutReader::createNodeFromText(t, "fuzz.csb");
    FUZZ_EXPECT((root != nullptr) == parsed, "layoutCsb: the reader and the parser disagree");
    eng::ActionTimeline* tl = eng::LayoutReader::createTimelineFromText(t, "fuzz.csb");
    if (root) {
        eng::RefPtr<eng::Node> keep(root);
        visitTree(root, "layoutCsb");
        runTree(root, tl, "layoutCsb");
    }
    eng::AutoreleasePool::instance().drain();
}

void layoutCcbiDriver(const uint8_t* data, size_t size) {
    const std::string t = text(data, size);
    {
        eng::RefPtr<Owner> owner(new Owner());
        owner->release(); // the RefPtr holds the only reference
        eng::CcbReader* reader = eng::CcbReader::create(eng::NodeLoaderLibrary::createWithStandardLoaders());
        eng::RefPtr<eng::CcbReader> keepReader(reader);
        eng::Node* root = reader ? reader->loadFromText(t, "fuzz.ccbi", owner.get()) : nullptr;
        if (root) {
            eng::RefPtr<eng::Node> keep(root);
            visitTree(root, "layoutCcbi");
            runTree(root, reader->getAnimationManager(), "layoutCcbi");
        }
        owner->members.clear();
    }
    eng::AutoreleasePool::instance().drain();
}

// The committed corpus holds the layouts of the reader's own tests; these
// add the smallest documents of each flavour.
std::vector<std::string> layoutCsbSeeds() {
    return {R"({"layout":1,"designSize":[720,1280],"autoplay":"a","root":{"type":"Node","name":"Root","children":[
      {"type":"Sprite","name":"s","image":{"frame":"none.png"},"position":[1,2]},
      {"type":"Label","name":"l","text":"hi","fontSize":20}]},
      "animations":[{"name":"a","duration":1,"loop":true,"next":"b",
        "tracks":[{"node":"s","property":"position","keys":[{"t":0,"value":[0,0]},{"t":1,"value":[10,10],"ease":"sineIn"}]},
                  {"node":"l","property":"visible","keys":[{"t":0,"value":false},{"t":0.5,"value":true}]}],
        "events":[{"t":0.5,"name":"half"}]},
        {"name":"b","duration":0.5,"tracks":[{"property":"opacity","keys":[{"t":0,"value":0},{"t":0.5,"value":255}]}]}]})"};
}

std::vector<std::string> layoutCcbiSeeds() {
    return {R"({"layout":1,"root":{"type":"Layer","class":"Layer","name":"inter","size":[720,1280],
      "customProperties":{"delay":2.5,"on":true,"who":"x"},
      "children":[{"type":"Button","name":"close","normal":{"file":"none.png"},"selector":"onCloseClick",
        "selectorTarget":"owner"},{"type":"Label","name":"url","text":"u","member":"urlget","memberTarget":"owner"}]}})"};
}

} // namespace fuzz
