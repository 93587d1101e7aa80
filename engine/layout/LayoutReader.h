#pragma once
// Reader of `.csb` layout files (format: FORMAT.md beside this header).
// Main thread only.
//
//   Node* root = LayoutReader::createNode("gamePauseLayer_kelpo.csb");
//   auto* btn = root->findDescendantByName("btnClose");
//
//   ActionTimeline* tl = LayoutReader::createTimeline("SplashLayer_kelpo.csb");
//   root->runAction(tl);
//   tl->play("animation1", true);
//
// Files are found through the search paths. A missing or broken file gives
// nullptr and one log line; it never throws or aborts. ccbi-only keys
// (`class`, member assignments, selectors) are ignored here.

#include "engine/layout/ActionTimeline.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {

class LayoutReader {
public:
    // The root of the file's node tree (autoreleased), or nullptr.
    static Node* createNode(const std::string& file);
    // A timeline of the file's animations, not yet running (autoreleased), or
    // nullptr. The file's `autoplay` animation starts when a node runs it.
    static ActionTimeline* createTimeline(const std::string& file);
    // The tree with its timeline already running on the root (under
    // ActionTimeline::kActionTag, see ActionTimeline::of).
    static Node* createNodeWithTimeline(const std::string& file);

    // The same from text already in memory; `nameForLog` names it in log lines.
    static Node* createNodeFromText(const std::string& text, const std::string& nameForLog);
    static ActionTimeline* createTimelineFromText(const std::string& text, const std::string& nameForLog);
};

} // namespace eng
