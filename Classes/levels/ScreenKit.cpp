/*
 * Fits nodes to the visible and safe rectangles reported by the Director, and builds the sprites
 * and buttons that screens share. The fitting helpers measure in world space through a node's
 * current transform, then convert the result into the parent's space before setting it. A node
 * therefore has to sit under its intended parent, with the ancestors already scaled and placed,
 * before it is fitted. coverBackdrops() chooses between coverVisible() and stretchOverVisible()
 * for the children it finds to span the root.
 */
#include "levels/ScreenKit.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "app/GameApp.h"
#include "engine/base/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorLayer.h"

#include <algorithm>

namespace screenkit {

eng::Size visibleSize() { return eng::Director::instance()->getVisibleSize(); }

eng::Vec2 visibleCentre() {
    eng::Director* d = eng::Director::instance();
    eng::Size s = d->getVisibleSize();
    eng::Vec2 o = d->getVisibleOrigin();
    return eng::Vec2(o.x + s.width * 0.5f, o.y + s.height * 0.5f);
}

eng::Rect visibleRect() {
    eng::Director* d = eng::Director::instance();
    return eng::Rect(d->getVisibleOrigin(), d->getVisibleSize());
}

eng::Rect safeRect() { return eng::Director::instance()->getSafeArea(); }

eng::Vec2 safeCentre() {
    const eng::Rect r = safeRect();
    return eng::Vec2(r.midX(), r.midY());
}

namespace {

// The world box of a node's content rectangle.
eng::Rect worldBox(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    // The transform includes every ancestor, so the box can be compared directly with
    // visibleRect() and safeRect().
    return n->getNodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
}

} // namespace

void coverVisible(eng::Node* backdrop) {
    if (!backdrop) return;
    const eng::Rect vis = visibleRect();
    const eng::Rect now = worldBox(backdrop);
    if (now.minX() <= vis.minX() && now.maxX() >= vis.maxX() && now.minY() <= vis.minY() && now.maxY() >= vis.maxY())
        return;
    // Guards the divisions below. Written as a negated test, it also turns away NaN sizes.
    if (!(now.size.width > 0 && now.size.height > 0)) return;
    // The larger ratio wins. A 720 x 1280 box in a 900 x 1280 area has ratios 1.25 and 1, and 1.25
    // makes it 900 x 1600. The smaller ratio would leave gaps at the sides.
    const float k = std::max(vis.size.width / now.size.width, vis.size.height / now.size.height);
    backdrop->setScaleX(backdrop->getScaleX() * k);
    backdrop->setScaleY(backdrop->getScaleY() * k);
    // Centred: the anchor goes where the visible centre is in the parent.
    const eng::Vec2 centre(vis.midX(), vis.midY());
    const eng::Vec2 a = backdrop->getAnchorPoint();
    const eng::Size cs = backdrop->getContentSize();
    // Measured after the scaling above, which changes the distance between the anchor and the
    // centre.
    const eng::Vec2 anchorWorld = backdrop->convertToWorldSpace(eng::Vec2(a.x * cs.width, a.y * cs.height));
    const eng::Vec2 midWorld = backdrop->convertToWorldSpace(eng::Vec2(cs.width / 2, cs.height / 2));
    // setPosition() places the anchor, so the target is the visible centre plus the anchor's
    // offset from the content's centre.
    const eng::Vec2 target = centre + (anchorWorld - midWorld);
    const eng::Node* parent = backdrop->getParent();
    backdrop->setPosition(parent ? parent->convertToNodeSpace(target) : target);
}

// The gap is measured in world units and divided by root's world scale: 60 units at scale 0.5 give
// 120. A zero or flipped vertical scale gives 0, so bars stay where they are.
float toSafeTop(const eng::Node* root) {
    if (!root) return 0;
    const float scaleY = root->getNodeToWorldTransform().d;
    if (!(scaleY > 0)) return 0;
    return (safeRect().maxY() - worldBox(root).maxY()) / scaleY;
}

// Positive means up. At scale 1, a root whose bottom is at 0 under a safe bottom of 40 gives 40,
// and one whose bottom is at 100 gives -60.
float toSafeBottom(const eng::Node* root) {
    if (!root) return 0;
    const float scaleY = root->getNodeToWorldTransform().d;
    if (!(scaleY > 0)) return 0;
    return (safeRect().minY() - worldBox(root).minY()) / scaleY;
}

void raise(eng::Node* node, float dy) {
    if (node) node->setPositionY(node->getPositionY() + dy);
}

void centreOnSafe(eng::Node* node) {
    if (!node) return;
    const eng::Size cs = node->getContentSize();
    const eng::Vec2 mid = node->convertToWorldSpace(eng::Vec2(cs.width / 2, cs.height / 2));
    const eng::Vec2 shift = safeCentre() - mid;
    const eng::Node* parent = node->getParent();
    // The shift is in world units, so the position goes to world space, moves there and comes
    // back. Adding the shift directly would be wrong under a scaled parent.
    const eng::Vec2 at = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    node->setPosition(parent ? parent->convertToNodeSpace(at + shift) : at + shift);
}

void stretchOverVisible(eng::Node* node) {
    if (!node) return;
    const eng::Node* parent = node->getParent();
    const eng::Rect vis = visibleRect();
    eng::Vec2 lo(vis.minX(), vis.minY()), hi(vis.maxX(), vis.maxY());
    if (parent) {
        lo = parent->convertToNodeSpace(lo);
        hi = parent->convertToNodeSpace(hi);
    }
    const eng::Size size(hi.x - lo.x, hi.y - lo.y);
    // A parent with a flipped or zero scale makes the converted corners meet or swap, and the node
    // is then left untouched.
    if (!(size.width > 0 && size.height > 0)) return;
    node->setContentSize(size);
    // A node that ignores its anchor is positioned by its lower left corner. Otherwise the
    // anchor's share is added: anchor 0.5 and width 800 put x at lo.x + 400.
    const eng::Vec2 a = node->isIgnoreAnchorPointForPosition() ? eng::Vec2() : node->getAnchorPoint();
    node->setPosition(lo + eng::Vec2(a.x * size.width, a.y * size.height));
}

eng::Sprite* bleedTopBar(eng::Sprite* bar) {
    eng::Node* parent = bar ? bar->getParent() : nullptr;
    if (!parent) return nullptr;
    const eng::Rect vis = visibleRect();
    const eng::Rect b = worldBox(bar);
    if (!(b.size.width > 0 && b.size.height > 0)) return nullptr;
    eng::Sprite* band = eng::Sprite::createWithSpriteFrame(bar->getSpriteFrame());
    if (!band) return nullptr;
    band->setName(bar->getName() + "Bleed");
    // Anchored at the middle of its bottom edge, the band grows upwards from the bar's lower edge
    // when it is scaled.
    band->setAnchorPoint(eng::Vec2(0.5f, 0));
    parent->addChild(band, bar->getLocalZOrder() - 1);
    // Sized in world units, then brought into the parent's scale.
    const float parentX = parent->getNodeToWorldTransform().a, parentY = parent->getNodeToWorldTransform().d;
    const eng::Size cs = band->getContentSize();
    if (!(parentX > 0 && parentY > 0 && cs.width > 0 && cs.height > 0)) return band;
    // A bar 100 high with its bottom at 1100 under a visible top of 1280 gives 180. The max keeps
    // the band at least as tall as the bar.
    const float height = std::max(b.size.height, vis.maxY() - b.minY());
    // Dividing by the parent's scale cancels what the parent will apply: 900 world units from a
    // 720 wide picture under a parent at 1.25 need a scale of 1.
    band->setScaleX(std::max(b.size.width, vis.size.width) / cs.width / parentX);
    band->setScaleY(height / cs.height / parentY);
    band->setPosition(parent->convertToNodeSpace(eng::Vec2(vis.midX(), b.minY())));
    return band;
}

void coverBackdrops(eng::Node* root) {
    if (!root) return;
    const eng::Size design = root->getContentSize();
    const float slack = 1; // design units: a backdrop fitted before is off by rounding
    for (eng::Node* c : root->getChildren()) {
        // The bounding box is in root's own units, so it compares with root's content size
        // whatever scale root has on screen.
        const eng::Rect r = c->getBoundingBox();
        if (!(r.minX() <= slack && r.minY() <= slack && r.maxX() >= design.width - slack &&
              r.maxY() >= design.height - slack))
            continue;
        // A colour layer can take any proportions, while a picture must keep its aspect and may
        // overhang the visible area.
        if (dynamic_cast<eng::ColorLayer*>(c)) stretchOverVisible(c);
        else coverVisible(c);
    }
}

// The order matters: centring depends on the scaled size, and the backdrops are measured through
// the layer's final scale and position.
void fitDesignLayer(eng::Node* layer) {
    if (!layer) return;
    layer->setScale(g_scaleForContent);
    centreOnSafe(layer);
    coverBackdrops(layer);
}

void refitHouseInter(eng::Node* scene) {
    if (scene) fitDesignLayer(scene->getChildByName(kHouseInterName));
}

// At scale 1 and a safe centre of (360, 640) the origin is (0, 0). At scale 0.5 it is (180, 320).
eng::Vec2 designOrigin(float scale) {
    return safeCentre() - eng::Vec2(GameApp::kDesignWidth, GameApp::kDesignHeight) * (0.5f * scale);
}

// With a null parent the sprite is still created and returned, but it is attached to nothing.
eng::Sprite* addSprite(eng::Node* parent, const std::string& file, const eng::Vec2& position, int z,
                       const eng::Vec2& anchor) {
    eng::Sprite* sp = eng::Sprite::create(file);
    if (!sp) return nullptr;
    sp->setAnchorPoint(anchor);
    sp->setPosition(position);
    if (parent) parent->addChild(sp, z);
    return sp;
}

eng::Button* makeButton(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    eng::Button* b = eng::Button::create(normal, pressed, disabled);
    if (!b) return nullptr;
    b->setPressedActionEnabled(true);
    b->setZoomScale(kButtonZoom);
    return b;
}

bool loadSharedSheet() {
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::instance();
    // Skips reading the sheet again when an earlier screen has already put its frames in the
    // cache.
    if (cache.isSpriteFramesWithFileLoaded(kSharedSheet)) return true;
    return cache.addSpriteFramesWithFile(kSharedSheet);
}

void playButtonSound() { AudioCtrl::playEffect(kButtonSound); }

} // namespace screenkit
