#pragma once
// The parsed and validated form of a layout file (format: FORMAT.md beside
// this header). Parsing builds no nodes, so a broken file is refused before
// anything is created. Thread-safe (no engine state is touched), which lets a
// loader parse on a worker.

#include "engine/math/Geometry.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// A picture by sprite-frame name or by image file.
struct LayoutImage {
    enum class Source { None, Frame, File };
    Source source = Source::None;
    std::string name;
    bool empty() const { return source == Source::None; }
};

// A value of a ccbi custom property.
struct LayoutValue {
    enum class Type { Number, Bool, String };
    Type type = Type::Number;
    double number = 0;
    bool boolean = false;
    std::string string;
};

enum class LayoutNodeType {
    Node, Layer, ColorLayer, Sprite, Scale9Sprite, Button, Label, BitmapLabel,
    ProgressBar, ParticleSystem, ScrollView, PageView,
};

struct LayoutNode {
    LayoutNodeType type = LayoutNodeType::Node;
    std::string typeName;

    // Common properties; has* tells "given" from "default".
    std::string name;
    int tag = -1;
    Vec2 position;
    bool hasAnchor = false;
    Vec2 anchor;
    bool hasSize = false;
    Size size;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    Vec2 skew;
    bool visible = true;
    int opacity = 255;
    Color3B color;
    bool cascadeOpacity = true, cascadeColor = false;
    int z = 0;
    std::vector<LayoutNode> children;

    // Pictures: Sprite/Scale9Sprite/ProgressBar `image`; Button normal,
    // pressed, disabled.
    LayoutImage image, pressed, disabled;
    bool flipX = false, flipY = false, additive = false;
    bool hasInsets = false;
    float insets[4] = {0, 0, 0, 0}; // left, top, right, bottom

    // Button.
    bool scale9 = false, pressedAction = false;
    float zoomScale = 0.1f;
    bool enabled = true, bright = true, touchEnabled = true, swallowTouches = true;
    std::string title, titleFont;
    float titleFontSize = 24;
    Color3B titleColor;

    // Label / BitmapLabel.
    std::string text, font, fnt;
    float fontSize = 24;
    int hAlign = 1, vAlign = 1; // 0 left/top, 1 center, 2 right/bottom
    Size dimensions;
    bool hasOutline = false;
    Color3B outlineColor;
    float outlineWidth = 0;
    float maxLineWidth = 0;

    // ProgressBar: 0 left, 1 right, 2 bottom, 3 top (the side it grows from).
    int barDirection = 0;
    float percent = 100;

    // ParticleSystem.
    std::string file;
    bool autoStart = true;
    int positionType = -1; // -1 the file's, 0 free, 1 relative, 2 grouped

    // ScrollView / PageView: direction 0 horizontal, 1 vertical, 2 both.
    int scrollDirection = 1;
    bool hasInnerSize = false;
    Size innerSize;
    bool bounce = true, inertia = true, scrollBar = true, clip = true;
    bool hasBackground = false;
    Color3B backgroundColor;
    int backgroundOpacity = 255;
    int currentPage = 0;

    // ccbi flavour.
    std::string className;
    std::string memberName;
    bool memberToOwner = false;
    std::string selector;
    bool selectorToOwner = false;
    std::vector<std::pair<std::string, LayoutValue>> customProperties;
};

// --- timelines -----------------------------------------------------------------

enum class LayoutEase {
    Linear, Instant, SineIn, SineOut, SineInOut, QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut, ExpoIn, ExpoOut, ExpoInOut, BackIn, BackOut,
    BounceOut, ElasticOut,
};
// The eased fraction for t in [0, 1].
float applyLayoutEase(LayoutEase e, float t);

enum class LayoutProperty { Position, Scale, Rotation, Skew, Opacity, Color, Visible, Frame };

struct LayoutKey {
    float t = 0;
    float v[3] = {0, 0, 0}; // numbers: position/scale/skew use 2, colour 3
    bool flag = false;      // visible
    LayoutImage image;      // frame
    LayoutEase ease = LayoutEase::Linear;
};

struct LayoutTrack {
    std::string node; // "" root, "a/b" path, else depth-first name
    LayoutProperty property = LayoutProperty::Position;
    std::vector<LayoutKey> keys; // at least one, t non-decreasing
};

struct LayoutEvent {
    float t = 0;
    std::string name;
};

struct LayoutAnimation {
    std::string name;
    float duration = 0;
    bool loop = false;
    std::string next;
    std::vector<LayoutTrack> tracks;
    std::vector<LayoutEvent> events; // sorted by t
};

struct LayoutAnimationSet {
    std::vector<LayoutAnimation> animations;
    std::string autoplay;
    const LayoutAnimation* find(const std::string& name) const;
};

struct LayoutDocument {
    Size designSize;
    LayoutNode root;
    // Shared with every timeline made from this document.
    std::shared_ptr<const LayoutAnimationSet> animations;
};

struct LayoutLimits {
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxNodes = 10000;
    static constexpr size_t kMaxAnimations = 256;
    static constexpr size_t kMaxTracks = 4096;
    static constexpr size_t kMaxKeys = 10000;
    static constexpr size_t kMaxEvents = 1000;
    static constexpr float kMaxDuration = 3600;
    static constexpr size_t kMaxString = 16384;
};

// Parses layout text. On failure returns false and sets `error` to one line
// (without the file name); `out` is then unspecified.
bool parseLayoutDocument(const std::string& text, LayoutDocument& out, std::string& error);

// Reads the file through the search paths and parses it. On failure logs one
// line naming the file and returns nullptr.
std::shared_ptr<LayoutDocument> loadLayoutDocument(const std::string& file);

} // namespace eng
