/*
 * Reads JSON layout text into plain description structs and checks it on the way.
 * loadLayoutDocument fetches a file and hands its text to parseLayoutDocument, which checks the
 * version and then walks the DOM with one Parser: the design size, the node tree by recursion, and
 * the animations, whose names and links are checked once they are all read. Keys are looked up by
 * name, so unknown ones go unnoticed and absent optional ones leave the struct's defaults.
 * applyLayoutEase stands apart as pure math that maps a fraction of time to a fraction of change.
 */
#include "engine/layout/LayoutDocument.h"

#include "engine/base/Files.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

using Value = rapidjson::Value;

// Where a value sits in the document, for the error line. Only composed into
// text when something is wrong, so reading a valid file builds no strings.
struct Where {
    // `base` is a reference, so a Where must not outlive its string. Passing a temporary such as
    // at + ".scale" works because it lives until the whole call has returned. Base "root" with key
    // "size" prints as "root.size".
    Where(const std::string& b, const char* k = nullptr) : base(b), key(k) {}
    std::string str() const { return key ? base + "." + key : base; }
    const std::string& base;
    const char* key;
};

// Walks the DOM of one file. Every check failure records the first error and
// makes the walk return false; nothing below the failing value is read.
class Parser {
public:
    // Empty as long as nothing has failed; `fail` relies on that to keep the first message when
    // callers further up report again.
    std::string error;

    // Returns false in every case, so a check can end with `return fail(...)`.
    bool fail(const Where& where, const char* what) {
        if (error.empty()) error = where.str() + ": " + what;
        return false;
    }
    // Needed for literals: "animations" converts to std::string in one step, but reaching Where
    // would take two implicit conversions, which the language does not allow.
    bool fail(const std::string& where, const char* what) { return fail(Where(where), what); }

    // --- scalar readers: absent keys keep the default and succeed ----------------
    bool number(const Value& o, const char* key, float& out, const std::string& at,
                float lo = -1e9f, float hi = 1e9f) {
        // `o` must be a JSON object, as FindMember asserts on other types. That is why node,
        // animation, track, key and the event loop test IsObject before they read keys.
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return true;
        return numberValue(it->value, out, Where(at, key), lo, hi);
    }
    bool numberValue(const Value& v, float& out, const Where& at, float lo = -1e9f, float hi = 1e9f) {
        if (!v.IsNumber()) return fail(at, "expected a number");
        double d = v.GetDouble();
        // The finite test is not redundant: a NaN compares false with both bounds and would
        // otherwise pass. `out` is written only after the range check, so a refused number leaves
        // the default in place.
        if (!std::isfinite(d) || d < lo || d > hi) return fail(at, "number out of range");
        out = static_cast<float>(d);
        return true;
    }
    bool integer(const Value& o, const char* key, int& out, const std::string& at, int lo, int hi) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return true;
        return integerValue(it->value, out, Where(at, key), lo, hi);
    }
    bool integerValue(const Value& v, int& out, const Where& at, int lo, int hi) {
        // A value written as 1.0 is a double to rapidjson and is refused here.
        if (!v.IsInt64()) return fail(at, "expected an integer");
        int64_t i = v.GetInt64();
        // Compared in 64 bits before narrowing, so 4294967296 is refused instead of turning into
        // 0.
        if (i < lo || i > hi) return fail(at, "integer out of range");
        out = static_cast<int>(i);
        return true;
    }
    bool boolean(const Value& o, const char* key, bool& out, const std::string& at) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return true;
        if (!it->value.IsBool()) return fail(Where(at, key), "expected true or false");
        out = it->value.GetBool();
        return true;
    }
    bool string(const Value& o, const char* key, std::string& out, const std::string& at) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return true;
        return stringValue(it->value, out, Where(at, key));
    }
    bool stringValue(const Value& v, std::string& out, const Where& at) {
        if (!v.IsString()) return fail(at, "expected a string");
        // The length counts bytes, not characters. Assigning with an explicit length also keeps a
        // NUL inside the string, where a C string copy would stop.
        if (v.GetStringLength() > LayoutLimits::kMaxString) return fail(at, "string too long");
        out.assign(v.GetString(), v.GetStringLength());
        return true;
    }
    // Only the lower bound can be chosen; the upper one stays at 1e9. If the second number is bad,
    // `a` has already been overwritten, which is harmless because the whole document is then
    // rejected.
    bool pairValue(const Value& v, float& a, float& b, const Where& at, float lo = -1e9f) {
        if (!v.IsArray() || v.Size() != 2) return fail(at, "expected [x, y]");
        return numberValue(v[0], a, at, lo) && numberValue(v[1], b, at, lo);
    }
    bool vec2(const Value& o, const char* key, Vec2& out, bool* given, const std::string& at) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return true;
        // `given` lets a caller tell an explicit [0, 0] from an absent key. Callers that don't
        // care pass nullptr.
        if (given) *given = true;
        return pairValue(it->value, out.x, out.y, Where(at, key));
    }
    bool size(const Value& o, const char* key, Size& out, bool* given, const std::string& at) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return true;
        if (given) *given = true;
        // Unlike vec2, a size refuses negative numbers; 0 is allowed.
        return pairValue(it->value, out.width, out.height, Where(at, key), 0);
    }
    bool colorValue(const Value& v, Color3B& out, const Where& at) {
        if (!v.IsArray() || v.Size() != 3) return fail(at, "expected [r, g, b]");
        // Read into ints first, so `out` changes only when all three channels are integers from 0
        // to 255.
        int c[3];
        for (unsigned i = 0; i < 3; ++i)
            if (!integerValue(v[i], c[i], at, 0, 255)) return false;
        out = Color3B(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
        return true;
    }
    bool color(const Value& o, const char* key, Color3B& out, bool* given, const std::string& at) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) return true;
        if (given) *given = true;
        return colorValue(it->value, out, Where(at, key));
    }
    bool imageValue(const Value& v, LayoutImage& out, const Where& at) {
        if (!v.IsObject()) return fail(at, "expected {\"frame\": ...} or {\"file\": ...}");
        auto fr = v.FindMember("frame");
        auto fi = v.FindMember("file");
        // The two sides are equal when both keys are present or both are absent, and either case
        // is an error. After this test exactly one iterator is valid, which is what `isFrame`
        // picks between.
        if ((fr == v.MemberEnd()) == (fi == v.MemberEnd()))
            return fail(at, "an image names exactly one of \"frame\" and \"file\"");
        bool isFrame = fr != v.MemberEnd();
        if (!stringValue(isFrame ? fr->value : fi->value, out.name, at)) return false;
        if (out.name.empty()) return fail(at, "empty image name");
        out.source = isFrame ? LayoutImage::Source::Frame : LayoutImage::Source::File;
        return true;
    }
    bool image(const Value& o, const char* key, LayoutImage& out, const std::string& at, bool required) {
        auto it = o.FindMember(key);
        // Only here can an absent key be an error: a Button's "normal" and a ProgressBar's "image"
        // are required, the other images are optional.
        if (it == o.MemberEnd()) return required ? fail(Where(at, key), "missing") : true;
        return imageValue(it->value, out, Where(at, key));
    }
    // One of `names`; its index goes to `out`.
    bool choice(const Value& o, const char* key, std::initializer_list<const char*> names, int& out,
                const std::string& at) {
        std::string s;
        // Tested apart from `string`, which also succeeds for an absent key; without this an
        // absent key would be compared as "" and reported as an unknown value.
        if (o.FindMember(key) == o.MemberEnd()) return true;
        if (!string(o, key, s, at)) return false;
        int i = 0;
        for (const char* n : names) {
            // The position in the list is the stored value: for "left", "center", "right" the text
            // "right" gives 2. Reordering a caller's list changes what the fields mean to their
            // readers. Matching is case-sensitive.
            if (s == n) { out = i; return true; }
            ++i;
        }
        return fail(Where(at, key), "unknown value");
    }
    bool insets(const Value& o, LayoutNode& n, const std::string& at) {
        auto it = o.FindMember("insets");
        if (it == o.MemberEnd()) return true;
        const Value& v = it->value;
        if (!v.IsArray() || v.Size() != 4) return fail(at + ".insets", "expected [left, top, right, bottom]");
        for (unsigned i = 0; i < 4; ++i)
            if (!numberValue(v[i], n.insets[i], at + ".insets", 0)) return false;
        n.hasInsets = true;
        return true;
    }

    // --- nodes -----------------------------------------------------------------

    bool node(const Value& v, LayoutNode& n, const std::string& at, int depth) {
        // Checked on entry, before any recursion, so a deeply nested file cannot exhaust the
        // stack. The root enters with depth 1.
        if (depth > LayoutLimits::kMaxDepth) return fail(at, "nodes nested too deeply");
        // The count runs over the whole tree, not per parent, so many small branches reach the
        // limit as one large one does.
        if (++nodeCount_ > LayoutLimits::kMaxNodes) return fail(at, "too many nodes");
        if (!v.IsObject()) return fail(at, "expected a node object");
        auto t = v.FindMember("type");
        if (t == v.MemberEnd()) return fail(at, "node without \"type\"");
        if (!stringValue(t->value, n.typeName, at + ".type")) return false;
        // The type must be known before the other readers run, because `specific` chooses its keys
        // by n.type.
        if (!typeOf(n.typeName, n.type)) return fail(at + ".type", "unknown node type");
        std::string here = at;
        if (!string(v, "name", n.name, at)) return false;
        // Later errors carry the node's name as well as its index: "root.children[2]" becomes
        // "root.children[2](logo)". A node without a name keeps the bare path.
        if (!n.name.empty()) here = at + "(" + n.name + ")";
        if (!common(v, n, here) || !specific(v, n, here) || !ccbi(v, n, here)) return false;

        auto c = v.FindMember("children");
        if (c == v.MemberEnd()) return true;
        if (!c->value.IsArray()) return fail(here + ".children", "expected an array");
        // Sized once before the loop, so the references handed to the recursive calls are never
        // invalidated by the vector growing.
        n.children.resize(c->value.Size());
        for (unsigned i = 0; i < c->value.Size(); ++i) {
            if (!node(c->value[i], n.children[i], here + ".children[" + std::to_string(i) + "]", depth + 1))
                return false;
        }
        return true;
    }

    static bool typeOf(const std::string& s, LayoutNodeType& out) {
        static const std::pair<const char*, LayoutNodeType> kTypes[] = {
            {"Node", LayoutNodeType::Node}, {"Layer", LayoutNodeType::Layer},
            {"ColorLayer", LayoutNodeType::ColorLayer}, {"Sprite", LayoutNodeType::Sprite},
            {"Scale9Sprite", LayoutNodeType::Scale9Sprite}, {"Button", LayoutNodeType::Button},
            {"Label", LayoutNodeType::Label}, {"BitmapLabel", LayoutNodeType::BitmapLabel},
            {"ProgressBar", LayoutNodeType::ProgressBar}, {"ParticleSystem", LayoutNodeType::ParticleSystem},
            {"ScrollView", LayoutNodeType::ScrollView}, {"PageView", LayoutNodeType::PageView},
        };
        for (const auto& [name, type] : kTypes) {
            // The comparison is exact, and `out` is left alone when no entry matches. A new node
            // type needs an entry here and a case in `specific`.
            if (s == name) { out = type; return true; }
        }
        return false;
    }

    bool common(const Value& v, LayoutNode& n, const std::string& at) {
        // These keys apply to all node types. The chain stops at the first bad value. For anchor
        // and size the file's silence is recorded too, through hasAnchor and hasSize; position and
        // skew pass nullptr because their defaults serve as well as a given value.
        if (!integer(v, "tag", n.tag, at, INT32_MIN, INT32_MAX) || !vec2(v, "position", n.position, nullptr, at) ||
            !vec2(v, "anchor", n.anchor, &n.hasAnchor, at) || !size(v, "size", n.size, &n.hasSize, at) ||
            !number(v, "rotation", n.rotation, at) || !vec2(v, "skew", n.skew, nullptr, at) ||
            !boolean(v, "visible", n.visible, at) || !integer(v, "opacity", n.opacity, at, 0, 255) ||
            !color(v, "color", n.color, nullptr, at) || !boolean(v, "cascadeOpacity", n.cascadeOpacity, at) ||
            !boolean(v, "cascadeColor", n.cascadeColor, at) || !integer(v, "z", n.z, at, -1000000, 1000000))
            return false;
        auto s = v.FindMember("scale");
        if (s != v.MemberEnd()) {
            // Scale is either one number for both axes or a pair: 1.5 gives 1.5 and 1.5, [1, -1]
            // keeps x and flips y. Negative values pass because the default lower bound is -1e9.
            if (s->value.IsArray()) return pairValue(s->value, n.scaleX, n.scaleY, at + ".scale");
            if (!numberValue(s->value, n.scaleX, at + ".scale")) return false;
            n.scaleY = n.scaleX;
        }
        return true;
    }

    bool specific(const Value& v, LayoutNode& n, const std::string& at) {
        // Each case reads only the keys of its own type, so a key that belongs to another type,
        // such as "text" on a Sprite, is neither used nor reported.
        switch (n.type) {
        case LayoutNodeType::Node:
        case LayoutNodeType::Layer:
        case LayoutNodeType::ColorLayer:
            return true;
        case LayoutNodeType::Sprite: {
            int blend = 0;
            if (!image(v, "image", n.image, at, false) || !boolean(v, "flipX", n.flipX, at) ||
                !boolean(v, "flipY", n.flipY, at) || !choice(v, "blend", {"normal", "additive"}, blend, at))
                return false;
            // An absent "blend" leaves the index at 0, which is "normal".
            n.additive = blend == 1;
            return true;
        }
        case LayoutNodeType::Scale9Sprite:
            return image(v, "image", n.image, at, false) && insets(v, n, at);
        case LayoutNodeType::Button:
            // "normal" is the one image a button cannot do without. It goes to n.image, the field
            // sprites and bars use, while pressed and disabled have fields of their own.
            return image(v, "normal", n.image, at, true) && image(v, "pressed", n.pressed, at, false) &&
                   image(v, "disabled", n.disabled, at, false) && boolean(v, "scale9", n.scale9, at) &&
                   insets(v, n, at) && boolean(v, "pressedAction", n.pressedAction, at) &&
                   number(v, "zoomScale", n.zoomScale, at, -0.99f, 10.0f) && boolean(v, "enabled", n.enabled, at) &&
                   boolean(v, "bright", n.bright, at) && boolean(v, "touchEnabled", n.touchEnabled, at) &&
                   boolean(v, "swallowTouches", n.swallowTouches, at) && string(v, "title", n.title, at) &&
                   string(v, "titleFont", n.titleFont, at) &&
                   number(v, "titleFontSize", n.titleFontSize, at, 1, 512) &&
                   color(v, "titleColor", n.titleColor, nullptr, at);
        case LayoutNodeType::Label:
            // A font size of 0 is refused; the smallest is 0.01. Only "outlineColor" sets
            // hasOutline, so an "outlineWidth" on its own is stored but does not mark the label as
            // outlined.
            return string(v, "text", n.text, at) && string(v, "font", n.font, at) &&
                   number(v, "fontSize", n.fontSize, at, 0.01f, 512) &&
                   choice(v, "hAlign", {"left", "center", "right"}, n.hAlign, at) &&
                   choice(v, "vAlign", {"top", "center", "bottom"}, n.vAlign, at) &&
                   size(v, "dimensions", n.dimensions, nullptr, at) &&
                   color(v, "outlineColor", n.outlineColor, &n.hasOutline, at) &&
                   number(v, "outlineWidth", n.outlineWidth, at, 0, 64);
        case LayoutNodeType::BitmapLabel:
            // `string` accepts an absent key, so a required one needs its own test. "file" of a
            // ParticleSystem is handled the same way below.
            if (v.FindMember("fnt") == v.MemberEnd()) return fail(at + ".fnt", "missing");
            return string(v, "text", n.text, at) && string(v, "fnt", n.fnt, at) &&
                   choice(v, "hAlign", {"left", "center", "right"}, n.hAlign, at) &&
                   number(v, "maxLineWidth", n.maxLineWidth, at, 0);
        case LayoutNodeType::ProgressBar:
            // The bar cannot be drawn without its image, so it is required; percent is limited to
            // 0 to 100 rather than clamped, so 120 is an error.
            return image(v, "image", n.image, at, true) &&
                   choice(v, "direction", {"leftToRight", "rightToLeft", "bottomToTop", "topToBottom"},
                          n.barDirection, at) &&
                   number(v, "percent", n.percent, at, 0, 100);
        case LayoutNodeType::ParticleSystem:
            if (v.FindMember("file") == v.MemberEnd()) return fail(at + ".file", "missing");
            return string(v, "file", n.file, at) && boolean(v, "autoStart", n.autoStart, at) &&
                   choice(v, "positionType", {"free", "relative", "grouped"}, n.positionType, at);
        case LayoutNodeType::ScrollView:
            // hasInnerSize and hasBackground record whether the keys were present.
            // "backgroundOpacity" alone does not set hasBackground; only "backgroundColor" does.
            return choice(v, "direction", {"horizontal", "vertical", "both"}, n.scrollDirection, at) &&
                   size(v, "innerSize", n.innerSize, &n.hasInnerSize, at) && boolean(v, "bounce", n.bounce, at) &&
                   boolean(v, "inertia", n.inertia, at) && boolean(v, "scrollBar", n.scrollBar, at) &&
                   boolean(v, "clip", n.clip, at) &&
                   color(v, "backgroundColor", n.backgroundColor, &n.hasBackground, at) &&
                   integer(v, "backgroundOpacity", n.backgroundOpacity, at, 0, 255);
        case LayoutNodeType::PageView:
            // "direction" is not read for a PageView: 0 is the index of "horizontal" in the
            // ScrollView list above.
            n.scrollDirection = 0;
            return boolean(v, "bounce", n.bounce, at) && integer(v, "currentPage", n.currentPage, at, 0, 1000000) &&
                   boolean(v, "clip", n.clip, at);
        }
        return true;
    }

    bool ccbi(const Value& v, LayoutNode& n, const std::string& at) {
        // 0 stands for "root" in both lists, so a node that names no target has its member and
        // selector offered to the root of the layout.
        int memberTarget = 0, selectorTarget = 0;
        if (!string(v, "class", n.className, at) || !string(v, "memberVarAssignmentName", n.memberName, at) ||
            !choice(v, "memberVarAssignmentType", {"root", "owner"}, memberTarget, at) ||
            !string(v, "selector", n.selector, at) ||
            !choice(v, "selectorTarget", {"root", "owner"}, selectorTarget, at))
            return false;
        n.memberToOwner = memberTarget == 1;
        n.selectorToOwner = selectorTarget == 1;
        auto cp = v.FindMember("customProperties");
        if (cp == v.MemberEnd()) return true;
        if (!cp->value.IsObject()) return fail(at + ".customProperties", "expected an object");
        if (cp->value.MemberCount() > 1000) return fail(at + ".customProperties", "too many properties");
        // Entries are appended in file order, and a name that occurs twice gives two entries,
        // which the reader then offers one after the other.
        for (auto it = cp->value.MemberBegin(); it != cp->value.MemberEnd(); ++it) {
            std::string name;
            LayoutValue lv;
            std::string where = at + ".customProperties";
            if (!stringValue(it->name, name, where)) return false;
            if (it->value.IsBool()) {
                lv.type = LayoutValue::Type::Bool;
                lv.boolean = it->value.GetBool();
            } else if (it->value.IsNumber()) {
                lv.type = LayoutValue::Type::Number;
                lv.number = it->value.GetDouble();
                // Custom numbers stay doubles and have no range limit beyond being finite, unlike
                // the layout's own numbers, which stop at 1e9.
                if (!std::isfinite(lv.number)) return fail(where, "number out of range");
            } else if (it->value.IsString()) {
                lv.type = LayoutValue::Type::String;
                if (!stringValue(it->value, lv.string, where)) return false;
            } else {
                // Null, arrays and objects end up here, since LayoutValue has no way to hold them.
                return fail(where + "." + name, "expected a number, bool or string");
            }
            n.customProperties.emplace_back(std::move(name), std::move(lv));
        }
        return true;
    }

    // --- animations ----------------------------------------------------------------

    bool animations(const Value& doc, LayoutAnimationSet& set) {
        auto a = doc.FindMember("animations");
        if (a != doc.MemberEnd()) {
            if (!a->value.IsArray()) return fail("animations", "expected an array");
            if (a->value.Size() > LayoutLimits::kMaxAnimations) return fail("animations", "too many animations");
            set.animations.resize(a->value.Size());
            for (unsigned i = 0; i < a->value.Size(); ++i) {
                if (!animation(a->value[i], set.animations[i], "animations[" + std::to_string(i) + "]"))
                    return false;
                // Names must be unique because `find`, "autoplay" and "next" identify an animation
                // by name alone; a second one of the same name could never be reached. Comparing
                // with the earlier entries is enough, as each pair is met once.
                for (unsigned j = 0; j < i; ++j)
                    if (set.animations[j].name == set.animations[i].name)
                        return fail("animations[" + std::to_string(i) + "]", "duplicate animation name");
            }
        }
        if (!string(doc, "autoplay", set.autoplay, "document")) return false;
        // An empty name means no autoplay, so only a given name has to exist.
        if (!set.autoplay.empty() && !set.find(set.autoplay)) return fail("autoplay", "no animation of that name");
        // Done after all animations are read, so "next" may name one that comes later in the file:
        // "intro" can lead to "idle" even when "idle" is listed second. An animation may also name
        // itself.
        for (const auto& an : set.animations)
            if (!an.next.empty() && !set.find(an.next)) return fail(an.name + ".next", "no animation of that name");
        return true;
    }

    bool animation(const Value& v, LayoutAnimation& an, const std::string& at) {
        if (!v.IsObject()) return fail(at, "expected an animation object");
        if (v.FindMember("name") == v.MemberEnd()) return fail(at + ".name", "missing");
        if (!string(v, "name", an.name, at)) return false;
        std::string here = at + "(" + an.name + ")";
        // Remembered separately because a duration of 0 is legal and so cannot stand for an absent
        // key.
        bool hasDuration = v.FindMember("duration") != v.MemberEnd();
        if (!number(v, "duration", an.duration, here, 0, LayoutLimits::kMaxDuration) ||
            !boolean(v, "loop", an.loop, here) || !string(v, "next", an.next, here))
            return false;

        // Latest time of a key or event, needed for the duration check at the end.
        float last = 0;
        auto tr = v.FindMember("tracks");
        if (tr != v.MemberEnd()) {
            if (!tr->value.IsArray()) return fail(here + ".tracks", "expected an array");
            if (tr->value.Size() > LayoutLimits::kMaxTracks) return fail(here + ".tracks", "too many tracks");
            an.tracks.resize(tr->value.Size());
            for (unsigned i = 0; i < tr->value.Size(); ++i) {
                if (!track(tr->value[i], an.tracks[i], here + ".tracks[" + std::to_string(i) + "]")) return false;
                // back() is valid and holds the track's latest time because `track` refuses an
                // empty key list and decreasing times.
                last = std::max(last, an.tracks[i].keys.back().t);
            }
        }
        auto ev = v.FindMember("events");
        if (ev != v.MemberEnd()) {
            if (!ev->value.IsArray()) return fail(here + ".events", "expected an array");
            if (ev->value.Size() > LayoutLimits::kMaxEvents) return fail(here + ".events", "too many events");
            for (unsigned i = 0; i < ev->value.Size(); ++i) {
                const Value& e = ev->value[i];
                std::string where = here + ".events[" + std::to_string(i) + "]";
                // Both keys are required; without this test the readers below would accept their
                // absence and keep the defaults.
                if (!e.IsObject() || e.FindMember("t") == e.MemberEnd() || e.FindMember("name") == e.MemberEnd())
                    return fail(where, "expected {\"t\": seconds, \"name\": text}");
                LayoutEvent le;
                if (!number(e, "t", le.t, where, 0, LayoutLimits::kMaxDuration) || !string(e, "name", le.name, where))
                    return false;
                last = std::max(last, le.t);
                an.events.push_back(std::move(le));
            }
            // Events may be listed in any order, unlike keys. The stable sort puts them in time
            // order and keeps file order among those at the same time, so two events at 1.0 stay
            // as written.
            std::stable_sort(an.events.begin(), an.events.end(),
                             [](const LayoutEvent& a, const LayoutEvent& b) { return a.t < b.t; });
        }
        // Without a given duration the animation ends with its last key or event: keys up to 1.5
        // and an event at 2 give 2. A given duration may be longer than that but not shorter,
        // apart from a small tolerance for rounding.
        if (!hasDuration) an.duration = last;
        else if (last > an.duration + 1e-6f) return fail(here, "a key or event lies after the duration");
        return true;
    }

    static bool propertyOf(const std::string& s, LayoutProperty& p) {
        static const std::pair<const char*, LayoutProperty> kProps[] = {
            {"position", LayoutProperty::Position}, {"scale", LayoutProperty::Scale},
            {"rotation", LayoutProperty::Rotation}, {"skew", LayoutProperty::Skew},
            {"opacity", LayoutProperty::Opacity},   {"color", LayoutProperty::Color},
            {"visible", LayoutProperty::Visible},   {"frame", LayoutProperty::Frame},
        };
        for (const auto& [name, prop] : kProps) {
            if (s == name) { p = prop; return true; }
        }
        return false;
    }

    static bool easeOf(const std::string& s, LayoutEase& e) {
        static const std::pair<const char*, LayoutEase> kEases[] = {
            {"linear", LayoutEase::Linear},       {"instant", LayoutEase::Instant},
            {"sineIn", LayoutEase::SineIn},       {"sineOut", LayoutEase::SineOut},
            {"sineInOut", LayoutEase::SineInOut}, {"quadIn", LayoutEase::QuadIn},
            {"quadOut", LayoutEase::QuadOut},     {"quadInOut", LayoutEase::QuadInOut},
            {"cubicIn", LayoutEase::CubicIn},     {"cubicOut", LayoutEase::CubicOut},
            {"cubicInOut", LayoutEase::CubicInOut}, {"expoIn", LayoutEase::ExpoIn},
            {"expoOut", LayoutEase::ExpoOut},     {"expoInOut", LayoutEase::ExpoInOut},
            {"backIn", LayoutEase::BackIn},       {"backOut", LayoutEase::BackOut},
            {"bounceOut", LayoutEase::BounceOut}, {"elasticOut", LayoutEase::ElasticOut},
        };
        for (const auto& [name, ease] : kEases) {
            if (s == name) { e = ease; return true; }
        }
        return false;
    }

    bool track(const Value& v, LayoutTrack& tr, const std::string& at) {
        if (!v.IsObject()) return fail(at, "expected a track object");
        std::string prop;
        // An absent "node" is not an error here and leaves the field at its default.
        if (!string(v, "node", tr.node, at)) return false;
        if (v.FindMember("property") == v.MemberEnd()) return fail(at + ".property", "missing");
        if (!string(v, "property", prop, at)) return false;
        // Resolved before the keys, because the property decides what form each key's value must
        // have.
        if (!propertyOf(prop, tr.property)) return fail(at + ".property", "unknown property");
        auto k = v.FindMember("keys");
        // At least one key is a promise to `animation`, which calls back() on the list.
        if (k == v.MemberEnd() || !k->value.IsArray() || k->value.Empty())
            return fail(at + ".keys", "expected an array of at least one key");
        if (k->value.Size() > LayoutLimits::kMaxKeys) return fail(at + ".keys", "too many keys");
        tr.keys.resize(k->value.Size());
        for (unsigned i = 0; i < k->value.Size(); ++i) {
            std::string where = at + ".keys[" + std::to_string(i) + "]";
            if (!key(k->value[i], tr.property, tr.keys[i], where)) return false;
            // Equal times pass, so 0, 1, 1, 2 is accepted while 0, 2, 1 is not. Keys are never
            // sorted, so the file must list them in order.
            if (i > 0 && tr.keys[i].t < tr.keys[i - 1].t) return fail(where, "key times must not decrease");
        }
        return true;
    }

    bool key(const Value& v, LayoutProperty p, LayoutKey& key, const std::string& at) {
        if (!v.IsObject()) return fail(at, "expected a key object");
        if (v.FindMember("t") == v.MemberEnd()) return fail(at + ".t", "missing");
        if (!number(v, "t", key.t, at, 0, LayoutLimits::kMaxDuration)) return false;
        auto e = v.FindMember("ease");
        // Without "ease" the key keeps the default of LayoutKey.
        if (e != v.MemberEnd()) {
            std::string s;
            if (!stringValue(e->value, s, at + ".ease")) return false;
            if (!easeOf(s, key.ease)) return fail(at + ".ease", "unknown easing");
        }
        auto val = v.FindMember("value");
        if (val == v.MemberEnd()) return fail(at + ".value", "missing");
        const Value& x = val->value;
        std::string where = at + ".value";
        // The property decides where the value is kept: numbers go into v from index 0, "visible"
        // into flag and "frame" into image. Whoever reads a key must choose by the track's
        // property, since the other fields just hold defaults.
        switch (p) {
        case LayoutProperty::Position:
        case LayoutProperty::Skew:
            return pairValue(x, key.v[0], key.v[1], where);
        case LayoutProperty::Scale:
            // Same two forms as a node's "scale": 2 fills both axes with 2.
            if (x.IsArray()) return pairValue(x, key.v[0], key.v[1], where);
            if (!numberValue(x, key.v[0], where)) return false;
            key.v[1] = key.v[0];
            return true;
        case LayoutProperty::Rotation:
            return numberValue(x, key.v[0], where);
        case LayoutProperty::Opacity: {
            int o = 0;
            // Must be a whole number in the file, although it is kept as a float like the other
            // numeric values.
            if (!integerValue(x, o, where, 0, 255)) return false;
            key.v[0] = float(o);
            return true;
        }
        case LayoutProperty::Color: {
            Color3B c;
            if (!colorValue(x, c, where)) return false;
            key.v[0] = c.r; key.v[1] = c.g; key.v[2] = c.b;
            return true;
        }
        case LayoutProperty::Visible:
            if (!x.IsBool()) return fail(where, "expected true or false");
            key.flag = x.GetBool();
            return true;
        case LayoutProperty::Frame:
            // Despite the property's name, the value may be an image file as well as a frame, in
            // the same form as a node's image.
            return imageValue(x, key.image, where);
        }
        return true;
    }

private:
    // Never reset, so a Parser serves one document; parseLayoutDocument makes a new one each time.
    size_t nodeCount_ = 0;
};

} // namespace

// The result points into the `animations` vector, so it is valid only while the set lives and the
// vector is not changed. An unknown name gives nullptr.
const LayoutAnimation* LayoutAnimationSet::find(const std::string& name) const {
    for (const auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

float applyLayoutEase(LayoutEase e, float t) {
    // Only the input is clamped. The back and elastic curves leave the range 0 to 1 on purpose, so
    // callers must cope with results outside it.
    t = std::clamp(t, 0.0f, 1.0f);
    const float pi = kPi;
    switch (e) {
    case LayoutEase::Linear: return t;
    // Holds the start value for the whole stretch and switches at its very end: 0.99 still gives
    // 0.
    case LayoutEase::Instant: return t < 1 ? 0.0f : 1.0f;
    case LayoutEase::SineIn: return 1 - std::cos(t * pi / 2);
    case LayoutEase::SineOut: return std::sin(t * pi / 2);
    case LayoutEase::SineInOut: return -0.5f * (std::cos(pi * t) - 1);
    case LayoutEase::QuadIn: return t * t;
    case LayoutEase::QuadOut: return t * (2 - t);
    // Two parabolas that meet at 0.5: t = 0.25 gives 0.125, t = 0.5 gives 0.5 and t = 0.75 gives
    // 0.875.
    case LayoutEase::QuadInOut: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case LayoutEase::CubicIn: return t * t * t;
    case LayoutEase::CubicOut: { float u = t - 1; return u * u * u + 1; }
    case LayoutEase::CubicInOut: {
        if (t < 0.5f) return 4 * t * t * t;
        // `u` runs from -1 to 0 over the second half, so t = 0.75 gives u = -0.5 and a result of
        // 0.9375.
        float u = 2 * t - 2;
        return 0.5f * u * u * u + 1;
    }
    // The power never reaches 0: at t = 0 it would give 2^-10, about 0.001, and the value would
    // jump at the start. ExpoOut has the same gap at t = 1 and ExpoInOut at both ends, hence their
    // exact tests.
    case LayoutEase::ExpoIn: return t == 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
    case LayoutEase::ExpoOut: return t == 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
    case LayoutEase::ExpoInOut:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
    // Pulls back below 0 before it moves on: t = 0.5 gives about -0.088. BackOut mirrors this and
    // overshoots to about 1.088 at t = 0.5.
    case LayoutEase::BackIn: { const float s = 1.70158f; return t * t * ((s + 1) * t - s); }
    case LayoutEase::BackOut: { const float s = 1.70158f; float u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
    case LayoutEase::BounceOut: {
        // Four parabolas with the same factor, 7.5625 = 2.75 * 2.75. The first rises to 1 at t = 1
        // / 2.75; each later one is shifted to its own lowest point, at 0.75, 0.9375 and 0.984375,
        // so the bounces get smaller. At t = 1 the last gives 0.015625 + 0.984375 = 1.
        if (t < 1 / 2.75f) return 7.5625f * t * t;
        if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
        if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
        t -= 2.625f / 2.75f;
        return 7.5625f * t * t + 0.984375f;
    }
    case LayoutEase::ElasticOut:
        if (t == 0 || t == 1) return t;
        // A sine of period 0.3 that fades by powers of two around 1. At t = 0.15 it overshoots to
        // about 1.35. At t = 1 the formula would leave about 1.0005, so the ends are returned
        // exactly above.
        return std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * (2 * pi) / 0.3f) + 1;
    }
    return t;
}

// On failure `out` may be partly filled, so callers must drop it; both loadFromText and
// loadLayoutDocument do.
bool parseLayoutDocument(const std::string& text, LayoutDocument& out, std::string& error) {
    // Tested before parsing, so oversized text never reaches the JSON parser. Text that did not
    // come through loadLayoutDocument meets the limit only here.
    if (text.size() > LayoutLimits::kMaxFileBytes) {
        error = "file too large";
        return false;
    }
    rapidjson::Document doc;
    std::string why;
    if (!parseJson(doc, text, &why)) {
        error = "not JSON: " + why;
        return false;
    }
    Parser p;
    auto fail = [&](const std::string& e) { error = e; return false; };
    if (!doc.IsObject()) return fail("the document is not an object");
    auto ver = doc.FindMember("layout");
    // Only the integer 1 passes; 1.0, "1" and other versions are refused before anything else is
    // read.
    if (ver == doc.MemberEnd() || !ver->value.IsInt() || ver->value.GetInt() != 1)
        return fail("\"layout\" must be 1");
    auto root = doc.FindMember("root");
    if (root == doc.MemberEnd()) return fail("missing \"root\"");
    auto set = std::make_shared<LayoutAnimationSet>();
    // The `||` chain keeps the order and stops at the first step that fails, whose message is then
    // in p.error. The root starts the path at "root" and the depth at 1.
    if (!p.size(doc, "designSize", out.designSize, nullptr, "document") ||
        !p.node(root->value, out.root, "root", 1) || !p.animations(doc, *set))
        return fail(p.error);
    // Handed over only after all checks have passed. A document without animations still gets a
    // set, just an empty one, so a parsed document's pointer is never null.
    out.animations = std::move(set);
    return true;
}

std::shared_ptr<LayoutDocument> loadLayoutDocument(const std::string& file) {
    bool ok = false;
    // The limit is passed along with the path, and a single `ok` reports both a missing and an
    // oversized file, hence the wording of the log line.
    std::string text = Files::instance().readText(file, &ok, LayoutLimits::kMaxFileBytes);
    if (!ok) {
        logError("layout '%s': cannot read the file (missing or larger than %zu bytes)", file.c_str(),
                 LayoutLimits::kMaxFileBytes);
        return nullptr;
    }
    auto doc = std::make_shared<LayoutDocument>();
    std::string error;
    // The parser only returns its message, so the log line with the file name is written here and
    // callers need not log again.
    if (!parseLayoutDocument(text, *doc, error)) {
        logError("layout '%s': %s", file.c_str(), error.c_str());
        return nullptr;
    }
    return doc;
}

} // namespace eng
