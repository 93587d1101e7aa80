/*
 * Records where the node has been and draws that trail as a textured strip that fades with age.
 * While the node is on stage, update ages the points, drops the expired ones and appends the
 * current position once it has moved far enough; draw then builds two vertices per remaining
 * point. Both rely on points_ being ordered oldest first. Recording waits until this class's
 * setPosition has run or the starting flag has been set by hand.
 */
#include "engine/scene/MotionStreak.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace eng {

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
    Texture* tex = nullptr;
    if (Files::instance().exists(textureFile)) {
        tex = TextureCache::instance().addImage(textureFile);
    } else if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(textureFile)) {
        // Takes the frame's whole texture: draw maps it from 0 to 1 and does not look at the
        // frame's rectangle.
        tex = f->getTexture();
    }
    if (!tex) {
        logError("motion streak: texture %s not found", textureFile.c_str());
        return nullptr;
    }
    return create(fade, minSeg, stroke, color, tex);
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture* texture) {
    auto* m = new (std::nothrow) MotionStreak();
    if (m && m->init(fade, minSeg, stroke, color, texture)) { m->autorelease(); return m; }
    delete m;
    return nullptr;
}

bool MotionStreak::init(float fade, float minSeg, float stroke, const Color3B& color, Texture* texture) {
    if (!Node::init()) return false;
    // Written as !(x > 0) so that NaN is refused as well. A negative minSeg is not an error and is
    // clamped to 0 below.
    if (!(fade > 0) || !std::isfinite(fade) || !std::isfinite(minSeg) || !(stroke > 0) || !std::isfinite(stroke)) {
        logError("motion streak: fade %g / stroke %g out of range", double(fade), double(stroke));
        return false;
    }
    fade_ = fade;
    minSeg_ = minSeg < 0 ? 0 : minSeg;
    stroke_ = stroke;
    // About one point per frame at 60 frames per second, plus the head.
    maxPoints_ = std::min<size_t>(size_t(fade * 60.0f) + 2, 4096);
    setColor(color);
    texture_ = texture;
    if (texture_) texture_->setRepeat(false);
    blend_ = BlendFunc::alphaNonPremultiplied();
    // Room for the full cap, so recording never reallocates: a fade of 0.5 seconds gives 30 + 2 =
    // 32 points.
    points_.reserve(maxPoints_);
    return true;
}

void MotionStreak::setPosition(const Vec2& p) {
    Node::setPosition(p);
    startingPositionInitialized_ = true;
}

void MotionStreak::reset() {
    points_.clear();
    // Makes the next update record a point at once, however short the move.
    hasLast_ = false;
}

void MotionStreak::setTexture(Texture* t) { texture_ = t; }

void MotionStreak::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionStreak::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void MotionStreak::update(float dt) {
    if (!startingPositionInitialized_ || dt < 0) return;
    for (auto& p : points_) p.age += dt;
    // All ages grow by the same dt, so the expired points form a prefix; if none is alive, the
    // whole list is erased.
    auto alive = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return p.age < fade_; });
    points_.erase(points_.begin(), alive);
    const float seg = fastMode_ ? std::max(minSeg_, 1.0f) * 2.0f : minSeg_;
    // Compared with the last point recorded, even if it has faded since: a
    // streak standing still fades out completely.
    bool add = !hasLast_ || lastRecorded_.distance(position_) >= seg;
    // With a minSeg of 0 outside fast mode this holds at every update, even for a node at rest.
    if (add) {
        hasLast_ = true;
        lastRecorded_ = position_;
        if (points_.size() >= maxPoints_) points_.erase(points_.begin());
        points_.push_back({position_, 0.0f});
    }
}

void MotionStreak::draw(Renderer* r, const Affine& world) {
    if (!r || points_.size() < 2) return;
    // The points are in the parent's space, so the node's own transform is divided out of world;
    // otherwise its position would be added twice.
    Affine parentWorld = world * getNodeToParentTransform().inverse();
    const size_t n = points_.size();
    verts_.resize(n * 2);
    indices_.clear();
    const float half = stroke_ * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = points_[i > 0 ? i - 1 : i].pos;
        Vec2 next = points_[i + 1 < n ? i + 1 : i].pos;
        Vec2 d = next - prev;
        float len = d.length();
        // The direction runs from the previous to the next point, one-sided at the ends. If the
        // two coincide, a fixed normal avoids dividing by zero.
        Vec2 normal = len > 0 ? Vec2(-d.y / len, d.x / len) : Vec2(0, 1);
        Vec2 a = parentWorld.apply(points_[i].pos + normal * half);
        Vec2 b = parentWorld.apply(points_[i].pos - normal * half);
        float life = 1.0f - points_[i].age / fade_;
        uint8_t alpha = uint8_t(std::max(0.0f, std::min(1.0f, life)) * float(displayedOpacity_));
        Color4B c(displayedColor_.r, displayedColor_.g, displayedColor_.b, alpha);
        float v = n > 1 ? float(i) / float(n - 1) : 0;
        verts_[2 * i] = {a.x, a.y, 0, v, c};
        verts_[2 * i + 1] = {b.x, b.y, 1, v, c};
        if (i + 1 < n) {
            // At most 4096 points means 8192 vertices, which fits 16-bit indices. For i = 1 the
            // triangles are 2,3,4 and 4,3,5.
            uint16_t k = uint16_t(2 * i);
            const uint16_t tri[6] = {k, uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 2), uint16_t(k + 1),
                                     uint16_t(k + 3)};
            indices_.insert(indices_.end(), tri, tri + 6);
        }
    }
    r->drawTriangles(verts_.data(), verts_.size(), indices_.data(), indices_.size(), texture_.get(), nullptr,
                     blend_);
}

} // namespace eng
