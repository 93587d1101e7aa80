/*
 * Shows a percentage of a picture by cropping its quad, so the visible part keeps its scale. The
 * factories lead to initWithSprite, which sets up the node before it takes the sprite and the
 * percentage. The sprite is held without being a child, so colour and size changes are passed on
 * to it here. When drawing, filledRect turns percentage and direction into a local rectangle, and
 * draw cuts the sprite's quad to it.
 */
#include "engine/scene/ProgressBar.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

ProgressBar* ProgressBar::create(const std::string& file, float percent) {
    Sprite* s = Sprite::create(file);
    if (!s) return nullptr;
    return createWithSprite(s, percent);
}

ProgressBar* ProgressBar::createWithSpriteFrameName(const std::string& name, float percent) {
    Sprite* s = Sprite::createWithSpriteFrameName(name);
    if (!s) return nullptr;
    return createWithSprite(s, percent);
}

ProgressBar* ProgressBar::createWithSprite(Sprite* sprite, float percent) {
    auto* b = new (std::nothrow) ProgressBar();
    if (b && b->initWithSprite(sprite, percent)) { b->autorelease(); return b; }
    delete b;
    return nullptr;
}

bool ProgressBar::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool ProgressBar::initWithSprite(Sprite* sprite, float percent) {
    if (!sprite || !init()) return false;
    setSprite(sprite);
    setPercent(percent);
    return true;
}

void ProgressBar::setSprite(Sprite* s) {
    sprite_ = s;
    if (!s) return;
    // With anchor and position at zero the sprite's lower-left corner sits on the bar's own
    // origin.
    s->setAnchorPoint(Vec2());
    s->setPosition(Vec2());
    // Calls the Node version because the override would also push the size back into the sprite.
    Node::setContentSize(s->getContentSize());
    // A picture loaded later takes over the tint the bar already has.
    s->setColor(color_);
}

bool ProgressBar::loadTexture(const std::string& file) {
    Sprite* s = Sprite::create(file);
    if (!s) return false;
    setSprite(s);
    return true;
}

bool ProgressBar::loadSpriteFrame(const std::string& name) {
    Sprite* s = Sprite::createWithSpriteFrameName(name);
    if (!s) return false;
    setSprite(s);
    return true;
}

void ProgressBar::setPercent(float p) {
    // NaN and both infinities become 0, so an infinite value empties the bar instead of filling
    // it.
    if (!std::isfinite(p)) p = 0;
    percent_ = std::max(0.0f, std::min(100.0f, p));
}

void ProgressBar::setDirection(Direction d) { direction_ = d; }

void ProgressBar::setColor(const Color3B& c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

void ProgressBar::setContentSize(const Size& s) {
    Node::setContentSize(s);
    if (sprite_) sprite_->setContentSize(s);
}

// For a 200 x 20 bar at 25 percent, Left gives x 0..50 and Right gives x 150..200, both at full
// height.
Rect ProgressBar::filledRect() const {
    float k = percent_ / 100.0f;
    float w = size_.width, h = size_.height;
    switch (direction_) {
    case Direction::Left: return Rect(0, 0, w * k, h);
    case Direction::Right: return Rect(w * (1 - k), 0, w * k, h);
    case Direction::Bottom: return Rect(0, 0, w, h * k);
    case Direction::Top: return Rect(0, h * (1 - k), w, h * k);
    }
    return Rect();
}

void ProgressBar::draw(Renderer* r, const Affine& world) {
    if (!r || !sprite_ || percent_ <= 0) return;
    // A stencil pass still needs the shape, so full transparency skips only ordinary drawing.
    if (displayedOpacity_ == 0 && !r->isWritingStencil()) return;
    // The picture's quad in content space, cropped to the filled part with
    // texture coordinates interpolated along each axis.
    Quad q = sprite_->buildQuad(Affine::identity());
    Rect fill = filledRect();
    // A flipped quad may run from high to low; the bounds are sorted for clipping while q keeps
    // its corner order.
    float x0 = q.bl.x, x1 = q.br.x, y0 = q.bl.y, y1 = q.tl.y;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    float cx0 = std::max(x0, fill.minX()), cx1 = std::min(x1, fill.maxX());
    float cy0 = std::max(y0, fill.minY()), cy1 = std::min(y1, fill.maxY());
    if (cx1 <= cx0 || cy1 <= cy0) return;
    // Bilinear in the (axis-aligned) quad: corners bl, br, tl, tr.
    auto sample = [&](float x, float y) {
        // Dividing by the signed extent keeps each corner paired with its own texture coordinates,
        // even when the quad is mirrored.
        float fx = (x1 > x0) ? (x - q.bl.x) / (q.br.x - q.bl.x) : 0;
        float fy = (y1 > y0) ? (y - q.bl.y) / (q.tl.y - q.bl.y) : 0;
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        float ub = lerp(q.bl.u, q.br.u, fx), vb = lerp(q.bl.v, q.br.v, fx);
        float ut = lerp(q.tl.u, q.tr.u, fx), vt = lerp(q.tl.v, q.tr.v, fx);
        Vertex v;
        // The world transform comes after the crop, so rotation or skew never affects the
        // clipping.
        Vec2 p = world.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
        v.u = lerp(ub, ut, fy);
        v.v = lerp(vb, vt, fy);
        v.color = Color4B(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
        return v;
    };
    Quad out;
    out.tl = sample(cx0, cy1);
    out.bl = sample(cx0, cy0);
    out.tr = sample(cx1, cy1);
    out.br = sample(cx1, cy0);
    r->drawQuad(out, sprite_->getTexture(), sprite_->getShaderProgram(), sprite_->getBlendFunc());
}

} // namespace eng
