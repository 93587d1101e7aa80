#pragma once
// Reader of `.ccbi` layout files: the layout format of FORMAT.md with custom
// classes, member assignments, selectors and an autoplayed animation
// (section 6). Main thread only.
//
//   class VuIcon : public eng::Layer, public eng::LayoutMemberAssigner,
//                  public eng::LayoutNodeLoaded { ... };
//
//   auto* lib = eng::NodeLoaderLibrary::createWithStandardLoaders();
//   lib->registerNodeLoader("VuIcon", eng::NodeLoaderFor<VuIcon>::create());
//   auto* reader = eng::CcbReader::create(lib);
//   eng::Node* icon = reader->load("VuIconAd_3.ccbi", owner);
//
// A missing or broken file gives nullptr and one log line. Unresolved classes,
// members and selectors log one line each and the layout still loads.

#include "engine/base/Object.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutDocument.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <map>
#include <string>

namespace eng {

class Node;

// Implemented by objects that take nodes assigned by name ("root" or
// "owner" targets). Answer true when the node was taken.
class LayoutMemberAssigner {
public:
    virtual ~LayoutMemberAssigner() = default;
    virtual bool onAssignMember(Object* target, const std::string& memberName, Node* node) = 0;
    // `customProperties` of a custom-class node, offered to the node itself.
    virtual bool onAssignCustomProperty(const std::string& name, const LayoutValue& value) { return false; }
};

// Implemented by objects that provide button handlers by selector name.
// Return an empty function for an unknown name.
class LayoutSelectorResolver {
public:
    virtual ~LayoutSelectorResolver() = default;
    virtual Widget::ClickCallback onResolveClick(Object* target, const std::string& selector) = 0;
};

// Implemented by custom classes that finish their setup once the whole
// layout exists (members assigned, selectors wired, timeline running).
class LayoutNodeLoaded {
public:
    virtual ~LayoutNodeLoaded() = default;
    virtual void onNodeLoaded(ActionTimeline* animations) = 0;
};

// Creates the node of a custom class.
class NodeLoader : public Object {
public:
    // A new autoreleased node, or nullptr.
    virtual Node* createNode(const LayoutNode& description) = 0;
};

// The loader of class T (T::create()).
template <class T>
class NodeLoaderFor : public NodeLoader {
public:
    static NodeLoaderFor* create() { return createObject<NodeLoaderFor>(); }
    bool init() { return true; }
    Node* createNode(const LayoutNode&) override { return T::create(); }
};

// Loaders by class name. The library retains its loaders.
class NodeLoaderLibrary : public Object {
public:
    static NodeLoaderLibrary* create();
    // With loaders for the built-in type names ("Node", "Layer", "Sprite",
    // "Button", ...) registered, so a `class` naming one of them works.
    static NodeLoaderLibrary* createWithStandardLoaders();
    bool init() { return true; }
    ~NodeLoaderLibrary() override;

    // Replaces a loader already registered under the name.
    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    NodeLoader* getNodeLoader(const std::string& className) const;
    void purge();

private:
    std::map<std::string, NodeLoader*> loaders_;
};

class CcbReader : public Object {
public:
    // The reader retains the library.
    static CcbReader* create(NodeLoaderLibrary* library);
    bool init(NodeLoaderLibrary* library);
    ~CcbReader() override;

    // Builds the layout with `owner` as the "owner" target of member
    // assignments and selectors (may be null).
    Node* load(const std::string& file, Object* owner = nullptr);
    Node* loadFromText(const std::string& text, const std::string& nameForLog, Object* owner = nullptr);
    Node* loadDocument(const LayoutDocument& doc, const std::string& nameForLog, Object* owner);

    NodeLoaderLibrary* getLibrary() const { return library_; }
    // The timeline of the last loaded root (weak: it lives with that root).
    ActionTimeline* getAnimationManager() const { return lastTimeline_.get(); }

private:
    NodeLoaderLibrary* library_ = nullptr;
    Weak<ActionTimeline> lastTimeline_;
};

} // namespace eng
