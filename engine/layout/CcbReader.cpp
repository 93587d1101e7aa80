/*
 * Turns a parsed layout document into a live node tree and connects it to the game's objects. A
 * load parses the text, has buildLayoutTree create the nodes through hooks that ask the loader
 * library for custom classes, then makes separate passes over the recorded nodes: members and
 * custom properties, selectors, the timeline, and last the loaded callbacks. That order lets a
 * selector resolver or loaded callback use members assigned earlier. A load gives nullptr when the
 * document cannot be read or parsed or the root cannot be created.
 */
#include "engine/layout/CcbReader.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutNodes.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorLayer.h"
#include "engine/ui/Layer.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

#include <vector>

namespace eng {

namespace {

// A node made by a custom loader must be usable as the description's base
// type, or the type's properties could not apply.
bool fitsType(Node* n, LayoutNodeType t) {
    // Node and Layer descriptions accept a node of whatever class, so a custom class derived
    // straight from Node may stand in for a Layer. BitmapLabel is checked against Label, the class
    // both label types share here.
    switch (t) {
    case LayoutNodeType::Node:
    case LayoutNodeType::Layer: return true;
    case LayoutNodeType::ColorLayer: return dynamic_cast<ColorLayer*>(n) != nullptr;
    case LayoutNodeType::Sprite: return dynamic_cast<Sprite*>(n) != nullptr;
    case LayoutNodeType::Scale9Sprite: return dynamic_cast<Scale9Sprite*>(n) != nullptr;
    case LayoutNodeType::Button: return dynamic_cast<Button*>(n) != nullptr;
    case LayoutNodeType::Label:
    case LayoutNodeType::BitmapLabel: return dynamic_cast<Label*>(n) != nullptr;
    case LayoutNodeType::ProgressBar: return dynamic_cast<ProgressBar*>(n) != nullptr;
    case LayoutNodeType::ParticleSystem: return dynamic_cast<ParticleSystem*>(n) != nullptr;
    case LayoutNodeType::ScrollView: return dynamic_cast<ScrollView*>(n) != nullptr;
    case LayoutNodeType::PageView: return dynamic_cast<PageView*>(n) != nullptr;
    }
    return false;
}

// Makes a T with its own defaults; the description passed to createNode is ignored.
template <class T>
class PlainLoader : public NodeLoader {
public:
    static PlainLoader* create() { return createObject<PlainLoader>(); }
    bool init() { return true; }
    Node* createNode(const LayoutNode&) override { return T::create(); }
};

// `desc` points into the LayoutDocument being loaded, so a Record must not outlive it. `node`
// holds a reference, so a node that some callback takes out of the tree stays valid for the later
// passes.
struct Record {
    const LayoutNode* desc;
    RefPtr<Node> node;
};

} // namespace

// --- library ---------------------------------------------------------------------------

NodeLoaderLibrary* NodeLoaderLibrary::create() { return createObject<NodeLoaderLibrary>(); }

// BitmapLabel, ProgressBar and ParticleSystem get no loader here; a `class` naming one of them
// needs its own registration.
NodeLoaderLibrary* NodeLoaderLibrary::createWithStandardLoaders() {
    NodeLoaderLibrary* lib = create();
    if (!lib) return nullptr;
    lib->registerNodeLoader("Node", PlainLoader<Node>::create());
    lib->registerNodeLoader("Layer", PlainLoader<Layer>::create());
    lib->registerNodeLoader("ColorLayer", PlainLoader<ColorLayer>::create());
    lib->registerNodeLoader("Sprite", PlainLoader<Sprite>::create());
    lib->registerNodeLoader("Scale9Sprite", PlainLoader<Scale9Sprite>::create());
    lib->registerNodeLoader("Button", PlainLoader<Button>::create());
    lib->registerNodeLoader("Label", PlainLoader<Label>::create());
    lib->registerNodeLoader("ScrollView", PlainLoader<ScrollView>::create());
    lib->registerNodeLoader("PageView", PlainLoader<PageView>::create());
    return lib;
}

NodeLoaderLibrary::~NodeLoaderLibrary() { purge(); }

void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
    ENG_ASSERT(loader != nullptr, "NodeLoaderLibrary::registerNodeLoader: null loader");
    if (!loader) return;
    // Retained before the old loader is released: registering the same loader again under its name
    // takes its count from 1 to 2 and back to 1, never through 0.
    loader->retain();
    auto it = loaders_.find(className);
    if (it != loaders_.end()) {
        it->second->release();
        it->second = loader;
    } else {
        loaders_[className] = loader;
    }
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) {
    auto it = loaders_.find(className);
    if (it == loaders_.end()) return;
    it->second->release();
    loaders_.erase(it);
}

// The pointer is borrowed: it stays valid only while the loader is registered or the caller
// retains it.
NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    auto it = loaders_.find(className);
    return it == loaders_.end() ? nullptr : it->second;
}

void NodeLoaderLibrary::purge() {
    for (auto& [name, loader] : loaders_) loader->release();
    loaders_.clear();
}

// --- reader ------------------------------------------------------------------------------

CcbReader* CcbReader::create(NodeLoaderLibrary* library) { return createObject<CcbReader>(library); }

bool CcbReader::init(NodeLoaderLibrary* library) {
    // A null library means a private one with the standard loaders. Either way the reader holds
    // one reference, which the destructor gives back.
    library_ = library ? library : NodeLoaderLibrary::createWithStandardLoaders();
    if (!library_) return false;
    library_->retain();
    return true;
}

CcbReader::~CcbReader() {
    // `library_` is still null when init failed before the retain.
    if (library_) library_->release();
}

Node* CcbReader::load(const std::string& file, Object* owner) {
    // The document is kept alive for the whole call because the records point into it. Afterwards
    // only its animation set is needed, and the timeline takes that by shared_ptr.
    auto doc = loadLayoutDocument(file);
    return doc ? loadDocument(*doc, file, owner) : nullptr;
}

Node* CcbReader::loadFromText(const std::string& text, const std::string& nameForLog, Object* owner) {
    LayoutDocument doc;
    std::string error;
    if (!parseLayoutDocument(text, doc, error)) {
        logError("layout '%s': %s", nameForLog.c_str(), error.c_str());
        return nullptr;
    }
    return loadDocument(doc, nameForLog, owner);
}

Node* CcbReader::loadDocument(const LayoutDocument& doc, const std::string& name, Object* owner) {
    std::vector<Record> created; // document order
    std::vector<Record> loaded;  // children before parents
    // Assigners and resolvers called below could release the last other reference to the owner,
    // which is still used as a raw target in later passes.
    RefPtr<Object> keepOwner(owner);

    LayoutBuildHooks hooks;
    hooks.file = name;
    // Returning nullptr asks the builder to fall back to the built-in type, so a bad class costs
    // the custom behaviour but not the node.
    hooks.createCustom = [&](const LayoutNode& d) -> Node* {
        NodeLoader* loader = library_->getNodeLoader(d.className);
        if (!loader) {
            logError("layout '%s': no loader for class '%s'; built as %s", name.c_str(), d.className.c_str(),
                     d.typeName.c_str());
            return nullptr;
        }
        Node* n = loader->createNode(d);
        if (n && !fitsType(n, d.type)) {
            logError("layout '%s': class '%s' is not a %s; built as %s", name.c_str(), d.className.c_str(),
                     d.typeName.c_str(), d.typeName.c_str());
            return nullptr; // autoreleased, freed at the end of the frame
        }
        return n;
    };
    hooks.created = [&](const LayoutNode& d, Node* n) { created.push_back({&d, RefPtr<Node>(n)}); };
    // Nodes arrive here as they are finished, so a parent's onNodeLoaded runs after those of its
    // custom children. Nodes without a class are not recorded and get no such call.
    hooks.built = [&](const LayoutNode& d, Node* n) {
        if (!d.className.empty()) loaded.push_back({&d, RefPtr<Node>(n)});
    };

    Node* root = buildLayoutTree(doc.root, hooks);
    if (!root) {
        logError("layout '%s': the root could not be created", name.c_str());
        return nullptr;
    }
    // Keeps the root alive while foreign code runs in the passes below.
    RefPtr<Node> keepRoot(root);

    auto targetOf = [&](bool toOwner) -> Object* { return toOwner ? owner : root; };
    auto targetName = [](bool toOwner) { return toOwner ? "owner" : "root"; };

    // Member assignments and custom properties, in document order.
    for (const Record& r : created) {
        const LayoutNode& d = *r.desc;
        // A null owner, a target that takes no members and a refused name all end in the same log
        // line. The node stays in the tree regardless.
        if (!d.memberName.empty()) {
            Object* target = targetOf(d.memberToOwner);
            auto* assigner = dynamic_cast<LayoutMemberAssigner*>(target);
            if (!target || !assigner || !assigner->onAssignMember(target, d.memberName, r.node.get()))
                logError("layout '%s': member '%s' was not taken by the %s", name.c_str(), d.memberName.c_str(),
                         targetName(d.memberToOwner));
        }
        if (!d.customProperties.empty()) {
            auto* self = dynamic_cast<LayoutMemberAssigner*>(r.node.get());
            // Each property is offered separately, so one refusal does not stop the rest.
            for (const auto& [prop, value] : d.customProperties) {
                if (!self || !self->onAssignCustomProperty(prop, value))
                    logError("layout '%s': custom property '%s' of '%s' was not taken", name.c_str(), prop.c_str(),
                             d.name.c_str());
            }
        }
    }

    // Selectors.
    for (const Record& r : created) {
        const LayoutNode& d = *r.desc;
        if (d.selector.empty()) continue;
        auto* button = dynamic_cast<Widget*>(r.node.get());
        Object* target = targetOf(d.selectorToOwner);
        auto* resolver = dynamic_cast<LayoutSelectorResolver*>(target);
        Widget::ClickCallback cb;
        // `cb` stays empty if the node is no Widget, the target is null or it resolves no
        // selectors, so the single test below covers these cases and an unknown name.
        if (button && target && resolver) cb = resolver->onResolveClick(target, d.selector);
        if (!cb) {
            logError("layout '%s': selector '%s' of '%s' not resolved by the %s", name.c_str(), d.selector.c_str(),
                     d.name.c_str(), targetName(d.selectorToOwner));
            continue;
        }
        button->addClickEventListener(std::move(cb));
    }

    // The timeline (its autoplay animation starts now).
    ActionTimeline* tl = ActionTimeline::create(doc.animations);
    // Without a timeline `lastTimeline_` becomes empty and the callbacks below receive nullptr.
    if (tl) root->runAction(tl);
    lastTimeline_ = Weak<ActionTimeline>(tl);

    for (const Record& r : loaded) {
        if (auto* l = dynamic_cast<LayoutNodeLoaded*>(r.node.get())) l->onNodeLoaded(tl);
    }
    return root;
}

} // namespace eng
