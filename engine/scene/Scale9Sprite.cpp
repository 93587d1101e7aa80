#include "engine/scene/Scale9Sprite.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace eng {

namespace {

float contentScale() {
    float s = Director::instance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

// Splits a destination length between two caps and a centre: caps keep their
// size while they fit, and shrink proportionally when they do not.
void splitAxis(float dest, float capA, float capB, float out[3]) {
    if (capA + capB <= dest || capA + capB <= 0) {
        out[0] = capA;
        out[1] = std::max(0.0f, dest - capA - capB);
        out[2] = capB;
    } else {
        float k = dest / (capA + capB);
        out[0] = capA * k;
        out[1] = 0;
        out[2] = capB * k;
    }
}

} // namespace

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    auto* s = new (std::nothrow) Scale9Sprite();
    if (s && s->initWithFile(file)) {
        if (capInsets.size.width > 0 || capInsets.size.height > 0) s->setCapInsets(capInsets);
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new (std::nothrow) Scale9Sprite();
    if (s && s->initWithSpriteFrame(frame)) {
        if (capInsets.size.width > 0 || capInsets.size.height > 0) s->setCapInsets(capInsets);
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* s = new (std::nothrow) Scale9Sprite();
    if (s && s->initWithSpriteFrameName(name)) {
        if (capInsets.size.width > 0 || capInsets.size.height > 0) s->setCapInsets(capInsets);
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

void Scale9Sprite::setInsets(float l, float t, float r, float b) {
    left_ = std::max(0.0f, l);
    top_ = std::max(0.0f, t);
    right_ = std::max(0.0f, r);
    bottom_ = std::max(0.0f, b);
    insetsSet_ = true;
}

void Scale9Sprite::setInsetLeft(float v) { setInsets(v, top_, right_, bottom_); }
void Scale9Sprite::setInsetTop(float v) { setInsets(left_, v, right_, bottom_); }
void Scale9Sprite::setInsetRight(float v) { setInsets(left_, top_, v, bottom_); }
void Scale9Sprite::setInsetBottom(float v) { setInsets(left_, top_, right_, v); }

void Scale9Sprite::setCapInsets(const Rect& c) {
    setInsets(c.origin.x, c.origin.y, untrimmed_.width - c.origin.x - c.size.width,
              untrimmed_.height - c.origin.y - c.size.height);
}

Rect Scale9Sprite::getCapInsets() const {
    return Rect(left_, top_, untrimmed_.width - left_ - right_, untrimmed_.height - top_ - bottom_);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A new picture keeps its caps and its current size, as a button skin
    // swapping pressed/normal frames expects.
    Size keep = size_;
    bool hadPicture = untrimmed_.width > 0;
    Sprite::setSpriteFrame(frame);
    if (hadPicture && keep.width > 0 && keep.height > 0) Node::setContentSize(keep);
}

size_t Scale9Sprite::buildQuads(const Affine& world, Quad out[9]) const {
    const float s = contentScale();
    // The slices are cut from the untrimmed picture (pw x ph points); of a
    // trimmed frame only the stored part (tx0..tx1, ty0..ty1 in the picture,
    // y from the top) is drawn: the margins cut away are transparent.
    const float pw = untrimmed_.width, ph = untrimmed_.height;
    const float sw = rectPixels_.size.width / s, sh = rectPixels_.size.height / s;
    if (pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0 || size_.width <= 0 || size_.height <= 0) return 0;
    const float tx0 = offsetPosition_.x, tx1 = tx0 + sw;
    const float ty0 = ph - offsetPosition_.y - sh, ty1 = ty0 + sh;

    float l = left_, r = right_, t = top_, b = bottom_;
    if (!insetsSet_) {
        l = r = pw / 3;
        t = b = ph / 3;
    }
    l = std::min(l, pw);
    r = std::min(r, pw - l);
    t = std::min(t, ph);
    b = std::min(b, ph - t);

    float srcX[4] = {0, l, pw - r, pw};       // picture points, from the left
    float srcY[4] = {0, t, ph - b, ph};       // picture points, from the top
    float dw[3], dh[3];
    splitAxis(size_.width, l, r, dw);
    splitAxis(size_.height, t, b, dh);
    float dstX[4] = {0, dw[0], dw[0] + dw[1], dw[0] + dw[1] + dw[2]};
    float dstY[4] = {size_.height, size_.height - dh[0], size_.height - dh[0] - dh[1],
                     size_.height - dh[0] - dh[1] - dh[2]}; // y up, top row first

    const float tw = texture_ ? float(texture_->getPixelsWide()) : 1.0f;
    const float th = texture_ ? float(texture_->getPixelsHigh()) : 1.0f;
    const float regionW = rotated_ ? rectPixels_.size.height : rectPixels_.size.width;
    // Point of the stored part (points, y from the top) to texture coordinates.
    auto uvOf = [&](float px, float py) {
        float x = px * s, y = py * s;
        float rx = x, ry = y;
        if (rotated_) {
            rx = regionW - y;
            ry = x;
        }
        if (!texture_) return Vec2(px / sw, py / sh);
        return Vec2((rectPixels_.origin.x + rx) / tw, (rectPixels_.origin.y + ry) / th);
    };
    // A slice [a0, a1] of the picture shown over [d0, d1], cut to the stored
    // part [t0, t1]: the cut slice and where it shows. False when nothing is left.
    auto cut = [](float a0, float a1, float d0, float d1, float t0, float t1, float* c, float* d) {
        c[0] = std::max(a0, t0);
        c[1] = std::min(a1, t1);
        if (c[1] - c[0] <= 0) return false;
        d[0] = c[0] == a0 ? d0 : d0 + (d1 - d0) * (c[0] - a0) / (a1 - a0);
        d[1] = c[1] == a1 ? d1 : d0 + (d1 - d0) * (c[1] - a0) / (a1 - a0);
        return true;
    };
    Color4B c(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    auto vtx = [&](float x, float y, Vec2 uv) {
        if (flipX_) x = size_.width - x;
        if (flipY_) y = size_.height - y;
        Vertex v;
        Vec2 p = world.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
        v.u = uv.x;
        v.v = uv.y;
        v.color = c;
        return v;
    };
    size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        float cy[2], dy[2];
        if (dstY[row] - dstY[row + 1] <= 0 || srcY[row + 1] - srcY[row] <= 0 ||
            !cut(srcY[row], srcY[row + 1], dstY[row], dstY[row + 1], ty0, ty1, cy, dy))
            continue;
        for (int col = 0; col < 3; ++col) {
            float cx[2], dx[2];
            if (dstX[col + 1] - dstX[col] <= 0 || srcX[col + 1] - srcX[col] <= 0 ||
                !cut(srcX[col], srcX[col + 1], dstX[col], dstX[col + 1], tx0, tx1, cx, dx))
                continue;
            Quad& q = out[n++];
            q.tl = vtx(dx[0], dy[0], uvOf(cx[0] - tx0, cy[0] - ty0));
            q.bl = vtx(dx[0], dy[1], uvOf(cx[0] - tx0, cy[1] - ty0));
            q.tr = vtx(dx[1], dy[0], uvOf(cx[1] - tx0, cy[0] - ty0));
            q.br = vtx(dx[1], dy[1], uvOf(cx[1] - tx0, cy[1] - ty0));
        }
    }
    return n;
}

void Scale9Sprite::draw(Renderer* r, const Affine& world) {
    if (!r) return;
    if (!scale9_) {
        Sprite::draw(r, world);
        return;
    }
    if (displayedOpacity_ == 0 && !r->isWritingStencil()) return;
    Quad quads[9];
    size_t n = buildQuads(world, quads);
    if (n) r->drawQuads(quads, n, texture_.get(), program_.get(), blend_);
}

} // namespace eng
