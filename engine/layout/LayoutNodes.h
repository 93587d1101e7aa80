#pragma once
// Internal to engine/layout: turns validated layout descriptions into nodes.
// Shared by the csb and ccbi readers and by the timeline. Main thread only.

#include "engine/layout/LayoutDocument.h"

#include <functional>
#include <string>

namespace eng {

class Node;
class Sprite;

struct LayoutBuildHooks {
    // File name for log lines.
    std::string file;
    // Creates the node of a description that names a custom class; nullptr
    // builds the plain type. Called only when `className` is not empty.
    std::function<Node*(const LayoutNode&)> createCustom;
    // Called for every node once its own properties are set, before its
    // children are built (document order).
    std::function<void(const LayoutNode&, Node*)> created;
    // Called for every node after its children are set (children first).
    std::function<void(const LayoutNode&, Node*)> built;
};

// Builds the tree (autoreleased root). Never fails on a valid description:
// missing pictures or fonts leave the node without them (one log line each).
Node* buildLayoutTree(const LayoutNode& desc, const LayoutBuildHooks& hooks);

// Sets a sprite's picture from a frame (falling back to a file of that name)
// or a file. False, with one log line, when neither exists.
bool applyLayoutImage(Sprite* sprite, const LayoutImage& image, const std::string& fileForLog);
// The `frame` property of timelines: sprites only, others are left alone.
void applyLayoutFrame(Node* node, const LayoutImage& image);

// Finds a track's node below `root`: "" the root itself, "a/b" a path of
// child names, anything else the first node of that name depth first.
Node* resolveLayoutPath(Node* root, const std::string& path);

} // namespace eng
