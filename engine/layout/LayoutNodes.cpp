/*
 * Turns a parsed layout description into live scene nodes. The build walks the description depth
 * first: a node comes from the custom-class hook or from a factory switch on its type, receives
 * the shared properties, then the ones that depend on its size, and only then its children. Caller
 * hooks run before and after the children are added. Pictures resolve against the sprite-frame
 * cache and the search paths, and a missing one is logged while the tree still gets built. The
 * same sprite code later serves timeline frame keys, and a path lookup finds built nodes by name.
 */
#include "engine/layout/LayoutNodes.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorLayer.h"
#include "engine/ui/Layer.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace eng {

namespace {

// Values other than 0 and 2 centre the text, so the default 1 and an out-of-range number behave
// alike.
TextHAlignment hAlignOf(int a) {
    return a == 0 ? TextHAlignment::Left : a == 2 ? TextHAlignment::Right : TextHAlignment::Center;
}
TextVAlignment vAlignOf(int a) {
    return a == 0 ? TextVAlignment::Top : a == 2 ? TextVAlignment::Bottom : TextVAlignment::Center;
}

// Null also for a File image whose name happens to be in the cache; callers then go on to
// imageExists.
SpriteFrame* frameOf(const LayoutImage& image) {
    if (image.source != LayoutImage::Source::Frame) return nullptr;
    return SpriteFrameCache::instance().getSpriteFrameByName(image.name);
}

// A frame of the cache or a file of the search paths by that name. Checked
// before the content classes are asked, so each missing resource is one log
// line naming the layout (not a second one from the class).
bool imageExists(const LayoutImage& image) {
    return !image.empty() && (SpriteFrameCache::instance().getSpriteFrameByName(image.name) ||
                              Files::instance().exists(image.name));
}

// Decides the default anchor in applyCommon: (0, 0) for these types, the middle for the rest.
bool isContainer(LayoutNodeType t) {
    return t == LayoutNodeType::Node || t == LayoutNodeType::Layer || t == LayoutNodeType::ColorLayer ||
           t == LayoutNodeType::ScrollView || t == LayoutNodeType::PageView;
}

// A node of the plain type. Missing resources give an empty node of the
// right class, so every name the game looks up is there.
Node* createPlain(const LayoutNode& d, const std::string& file) {
    auto missing = [&](const char* what, const std::string& name) {
        logError("layout '%s': node '%s': %s '%s' not found", file.c_str(), d.name.c_str(), what, name.c_str());
    };
    switch (d.type) {
    case LayoutNodeType::Node: return Node::create();
    case LayoutNodeType::Layer: return Layer::create();
    case LayoutNodeType::ColorLayer: {
        // The visible size is only a starting value: applyCommon replaces it when the layout gives
        // a size. The opacity cast keeps the low 8 bits, so 256 would turn into 0; the number has
        // to be within 0..255 by now.
        Size s = Director::instance()->getVisibleSize();
        return ColorLayer::create(Color4B(d.color.r, d.color.g, d.color.b, uint8_t(d.opacity)), s.width, s.height);
    }
    case LayoutNodeType::Sprite: {
        Sprite* s = Sprite::create();
        // Logs a missing picture itself, so `missing` is not called here.
        if (s && !d.image.empty()) applyLayoutImage(s, d.image, file);
        return s;
    }
    case LayoutNodeType::Scale9Sprite: {
        Scale9Sprite* s = nullptr;
        if (SpriteFrame* f = frameOf(d.image)) s = Scale9Sprite::createWithSpriteFrame(f);
        else if (imageExists(d.image)) s = Scale9Sprite::create(d.image.name);
        else if (!d.image.empty()) missing("picture", d.image.name);
        // Reached with no picture, a missing one, or one the class could not load; the empty
        // sprite keeps the name findable.
        if (!s) s = Scale9Sprite::create();
        if (s && d.hasInsets) s->setInsets(d.insets[0], d.insets[1], d.insets[2], d.insets[3]);
        return s;
    }
    case LayoutNodeType::Button: {
        Button* b = Button::create();
        if (!b) return nullptr;
        b->setScale9Enabled(d.scale9);
        if (d.hasInsets) b->setCapInsets(d.insets[0], d.insets[1], d.insets[2], d.insets[3]);
        // One path for the three button states, with the setter passed as a member pointer. A
        // state without a picture is skipped silently, since pressed and disabled are optional.
        auto load = [&](const LayoutImage& img, void (Button::*fn)(const std::string&, Button::TextureType)) {
            if (img.empty()) return;
            if (!imageExists(img)) {
                missing("picture", img.name);
                return;
            }
            auto type = img.source == LayoutImage::Source::Frame ? Button::TextureType::Frame
                                                                 : Button::TextureType::Local;
            (b->*fn)(img.name, type);
        };
        load(d.image, &Button::loadTextureNormal);
        load(d.pressed, &Button::loadTexturePressed);
        load(d.disabled, &Button::loadTextureDisabled);
        b->setPressedActionEnabled(d.pressedAction);
        b->setZoomScale(d.zoomScale);
        b->setEnabled(d.enabled);
        b->setBright(d.bright);
        b->setTouchEnabled(d.touchEnabled);
        b->setSwallowTouches(d.swallowTouches);
        // Font, size and colour are applied only together with a title text; otherwise the button
        // keeps its own defaults.
        if (!d.title.empty()) {
            b->setTitleFontName(d.titleFont);
            b->setTitleFontSize(d.titleFontSize);
            b->setTitleColor(d.titleColor);
            b->setTitleText(d.title);
        }
        return b;
    }
    case LayoutNodeType::Label: {
        Label* l = nullptr;
        if (!d.font.empty() && Files::instance().exists(d.font))
            l = Label::createWithTTF(d.text, d.font, d.fontSize, d.dimensions, hAlignOf(d.hAlign), vAlignOf(d.vAlign));
        else if (!d.font.empty())
            missing("font", d.font);
        if (!l) // the engine's default font (the missing one was logged above)
            l = Label::createWithSystemFont(d.text, "", d.fontSize, d.dimensions, hAlignOf(d.hAlign),
                                            vAlignOf(d.vAlign));
        if (!l) l = Label::create();
        // The width is rounded to whole units: 1.4 gives 1, 1.5 gives 2.
        if (l && d.hasOutline && d.outlineWidth > 0)
            l->enableOutline(Color4B(d.outlineColor.r, d.outlineColor.g, d.outlineColor.b, 255),
                             int(d.outlineWidth + 0.5f));
        return l;
    }
    case LayoutNodeType::BitmapLabel: {
        Label* l = nullptr;
        if (Files::instance().exists(d.fnt)) l = Label::createWithBMFont(d.fnt, d.text, hAlignOf(d.hAlign), d.maxLineWidth);
        else missing("bitmap font", d.fnt);
        if (!l) { // a broken font was logged by the label
            l = Label::create();
            if (l) l->setString(d.text);
        }
        return l;
    }
    case LayoutNodeType::ProgressBar: {
        ProgressBar* p = nullptr;
        if (frameOf(d.image)) p = ProgressBar::createWithSpriteFrameName(d.image.name, d.percent);
        else if (imageExists(d.image)) p = ProgressBar::create(d.image.name, d.percent);
        else missing("picture", d.image.name);
        if (!p) p = ProgressBar::create();
        if (p) {
            static const ProgressBar::Direction kDirs[] = {ProgressBar::Direction::Left, ProgressBar::Direction::Right,
                                                           ProgressBar::Direction::Bottom, ProgressBar::Direction::Top};
            // The table follows the order of barDirection (0 left, 1 right, 2 bottom, 3 top). The
            // mask keeps the index inside it: 5 reads entry 1.
            p->setDirection(kDirs[d.barDirection & 3]);
            // Repeated here because the empty fallback bar was created without a percent.
            p->setPercent(d.percent);
        }
        return p;
    }
    case LayoutNodeType::ParticleSystem: {
        ParticleSystem* ps = nullptr;
        if (Files::instance().exists(d.file)) ps = ParticleSystem::create(d.file); // logs a broken file itself
        else missing("particle file", d.file);
        // A plain Node stands in for a missing or broken effect, so name lookups and children
        // still work, but a cast to ParticleSystem gives null.
        if (!ps) return Node::create();
        // -1 keeps the mode from the particle file. The index is used unmasked, so positionType
        // must not exceed 2.
        if (d.positionType >= 0) {
            static const ParticleSystem::PositionType kTypes[] = {ParticleSystem::PositionType::Free,
                                                                  ParticleSystem::PositionType::Relative,
                                                                  ParticleSystem::PositionType::Grouped};
            ps->setPositionType(kTypes[d.positionType]);
        }
        if (!d.autoStart) ps->stopSystem();
        return ps;
    }
    case LayoutNodeType::ScrollView: {
        ScrollView* sv = ScrollView::create();
        if (!sv) return nullptr;
        static const ScrollView::Direction kDirs[] = {ScrollView::Direction::Horizontal,
                                                      ScrollView::Direction::Vertical, ScrollView::Direction::Both};
        // The remainder wraps 3 to 0 but leaves a negative number negative, so scrollDirection
        // must be 0 or more.
        sv->setDirection(kDirs[d.scrollDirection % 3]);
        sv->setBounceEnabled(d.bounce);
        sv->setInertiaScrollEnabled(d.inertia);
        sv->setScrollBarEnabled(d.scrollBar);
        sv->setClippingEnabled(d.clip);
        if (d.hasBackground) {
            sv->setBackGroundColor(d.backgroundColor);
            sv->setBackGroundColorOpacity(uint8_t(d.backgroundOpacity));
        }
        return sv;
    }
    case LayoutNodeType::PageView: {
        PageView* pv = PageView::create();
        if (!pv) return nullptr;
        pv->setBounceEnabled(d.bounce);
        pv->setClippingEnabled(d.clip);
        return pv;
    }
    }
    // Each enumerator returns above, so only a value outside the enum gets here; build then drops
    // that node with its children.
    return nullptr;
}

// Runs for custom-class nodes too and writes defaults as well as given values, so a colour, scale
// or tag set by the custom class is overwritten. Only the size is left alone when the layout has
// none.
void applyCommon(const LayoutNode& d, Node* n) {
    n->setName(d.name);
    n->setTag(d.tag);
    if (d.hasAnchor) n->setAnchorPoint(d.anchor);
    else n->setAnchorPoint(isContainer(d.type) ? Vec2(0, 0) : Vec2(0.5f, 0.5f));
    // Text decides a label's size; a button's picture decides its size unless
    // it stretches (nine-slice).
    bool sized = d.type != LayoutNodeType::Label && d.type != LayoutNodeType::BitmapLabel &&
                 (d.type != LayoutNodeType::Button || d.scale9);
    if (d.hasSize && sized) n->setContentSize(d.size);
    n->setPosition(d.position);
    n->setScaleX(d.scaleX);
    n->setScaleY(d.scaleY);
    n->setRotation(d.rotation);
    n->setSkewX(d.skew.x);
    n->setSkewY(d.skew.y);
    n->setVisible(d.visible);
    n->setCascadeOpacityEnabled(d.cascadeOpacity);
    n->setCascadeColorEnabled(d.cascadeColor);
    n->setOpacity(uint8_t(d.opacity));
    n->setColor(d.color);
}

// Casts are checked because a custom hook may return another class than the described type.
// Without an inner size the scrollable area equals the view: a 300x200 view gets a 300x200 inner
// container.
void applySpecificAfterSize(const LayoutNode& d, Node* n) {
    if (d.type == LayoutNodeType::Sprite) {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            s->setFlippedX(d.flipX);
            s->setFlippedY(d.flipY);
            if (d.additive) s->setBlendFunc(BlendFunc::additive());
        }
    } else if (d.type == LayoutNodeType::ScrollView) {
        if (auto* sv = dynamic_cast<ScrollView*>(n)) sv->setInnerContainerSize(d.hasInnerSize ? d.innerSize : d.size);
    }
}

// Holds the hooks by reference, so they must outlive the build.
struct Builder {
    const LayoutBuildHooks& hooks;

    // Creates one node and its subtree, recursing once per level with no depth check of its own.
    // For a root with children A and B the hooks run: created root, created A, built A, created B,
    // built B, built root.
    Node* build(const LayoutNode& d) {
        Node* n = nullptr;
        // The hook is asked only when a class name is given, and a null answer falls back to the
        // plain type.
        if (!d.className.empty() && hooks.createCustom) n = hooks.createCustom(d);
        // createPlain is skipped for a custom node, so its picture is set here. Other content
        // createPlain would apply, such as button pictures or label text, is not set on custom
        // nodes.
        if (n && !d.image.empty() && d.type == LayoutNodeType::Sprite) {
            if (auto* s = dynamic_cast<Sprite*>(n)) applyLayoutImage(s, d.image, hooks.file);
        }
        if (!n) n = createPlain(d, hooks.file);
        if (!n) return nullptr;
        applyCommon(d, n);
        applySpecificAfterSize(d, n);
        // At this point the node has its properties but no children, and is not yet attached to
        // its parent.
        if (hooks.created) hooks.created(d, n);

        // Null when a custom class stands in for the page view without deriving from it; the
        // children are then added as ordinary ones.
        auto* pv = d.type == LayoutNodeType::PageView ? dynamic_cast<PageView*>(n) : nullptr;
        for (const LayoutNode& c : d.children) {
            Node* child = build(c);
            if (!child) continue;
            if (pv) {
                // addPage is given no z order, so it is set on the child first.
                child->setLocalZOrder(c.z);
                pv->addPage(child);
            } else {
                n->addChild(child, c.z);
            }
        }
        // Must follow the loop, because the index refers to pages that did not exist before it.
        if (pv) pv->setCurrentPageIndex(d.currentPage);
        if (hooks.built) hooks.built(d, n);
        return n;
    }
};

} // namespace

// Returns true when the sprite shows the picture afterwards. A name known both as frame and as
// file goes to the kind the layout asked for.
bool applyLayoutImage(Sprite* sprite, const LayoutImage& image, const std::string& fileForLog) {
    if (!sprite || image.empty()) return false;
    auto& cache = SpriteFrameCache::instance();
    SpriteFrame* frame = cache.getSpriteFrameByName(image.name);
    bool file = Files::instance().exists(image.name);
    // A frame falls back to a file of that name, a file to a frame.
    if (frame && (image.source == LayoutImage::Source::Frame || !file)) {
        sprite->setSpriteFrame(frame);
        return true;
    }
    if (file) {
        // Success is judged by the sprite's texture. A changed pointer means the file loaded; an
        // unchanged one means either a failure or that this picture was already shown, as when two
        // keys name the same file, and the path comparison tells these apart.
        Texture* before = sprite->getTexture();
        sprite->setTexture(image.name);
        if (sprite->getTexture() && sprite->getTexture() != before) return true;
        if (before && before->getPath() == Files::instance().fullPath(image.name)) return true;
    }
    logError("layout '%s': picture '%s' not found", fileForLog.c_str(), image.name.c_str());
    return false;
}

// Nodes that are not sprites are ignored without a log line. The word "timeline" takes the
// layout's place in the message.
void applyLayoutFrame(Node* node, const LayoutImage& image) {
    if (auto* s = dynamic_cast<Sprite*>(node)) applyLayoutImage(s, image, "timeline");
}

// An empty path is the root, a bare name is searched among all descendants, and a path with a
// slash descends through direct children only. The root's own name is not part of the path: "a/b"
// takes child "a" of the root, then child "b" of that. A step that finds nothing gives null.
Node* resolveLayoutPath(Node* root, const std::string& path) {
    if (!root) return nullptr;
    if (path.empty()) return root;
    if (path.find('/') == std::string::npos) return root->findDescendantByName(path);
    Node* n = root;
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        n = n->getChildByName(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return n;
}

// The returned root has no parent yet; attaching it is up to the caller. Null means the root
// itself could not be created.
Node* buildLayoutTree(const LayoutNode& desc, const LayoutBuildHooks& hooks) {
    Builder b{hooks};
    return b.build(desc);
}

} // namespace eng
