/*
 * Turns a layout, read from a file or from text in memory, into a node tree, a timeline or both.
 * Each entry point first gets a parsed document, null on failure, then hands it to build or
 * timeline, which turn null into a nullptr result. No document is kept here between calls.
 */
#include "engine/layout/LayoutReader.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutNodes.h"

namespace eng {

namespace {

std::shared_ptr<LayoutDocument> parseText(const std::string& text, const std::string& name) {
    auto doc = std::make_shared<LayoutDocument>();
    std::string error;
    // On a parse error the half-filled document is dropped, so callers get a complete one or none.
    if (!parseLayoutDocument(text, *doc, error)) {
        logError("layout '%s': %s", name.c_str(), error.c_str());
        return nullptr;
    }
    return doc;
}

Node* build(const std::shared_ptr<LayoutDocument>& doc, const std::string& name) {
    if (!doc) return nullptr;
    // Only the log name is set; with createCustom empty, nodes that name a custom class are built
    // as the plain type.
    LayoutBuildHooks hooks;
    hooks.file = name;
    return buildLayoutTree(doc->root, hooks);
}

ActionTimeline* timeline(const std::shared_ptr<LayoutDocument>& doc) {
    return doc ? ActionTimeline::create(doc->animations) : nullptr;
}

} // namespace

Node* LayoutReader::createNode(const std::string& file) { return build(loadLayoutDocument(file), file); }

ActionTimeline* LayoutReader::createTimeline(const std::string& file) { return timeline(loadLayoutDocument(file)); }

Node* LayoutReader::createNodeWithTimeline(const std::string& file) {
    // One load serves both steps, so the tree and its timeline come from the same document.
    auto doc = loadLayoutDocument(file);
    Node* root = build(doc, file);
    if (root) {
        if (ActionTimeline* tl = timeline(doc)) root->runAction(tl);
    }
    return root;
}

Node* LayoutReader::createNodeFromText(const std::string& text, const std::string& nameForLog) {
    return build(parseText(text, nameForLog), nameForLog);
}

ActionTimeline* LayoutReader::createTimelineFromText(const std::string& text, const std::string& nameForLog) {
    return timeline(parseText(text, nameForLog));
}

} // namespace eng
