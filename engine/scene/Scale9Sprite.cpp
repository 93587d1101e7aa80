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
    const float sc = contentScale();
    Size pic(rectPixels_.size.width / sc, rectPixels_.size.height / sc);
    setInsets(c.origin.x, c.origin.y, pic.width - c.origin.x - c.size.width,
              pic.height - c.origin.y - c.size.height);
}

Rect Scale9Sprite::getCapInsets() const {
    const float sc = contentScale();
    Size pic(rectPixels_.size.width / sc, rectPixels_.size.height / sc);
    return Rect(left_, top_, pic.width - left_ - right_, pic.height - top_ - bottom_);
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
    // The picture as stored (a trimmed frame is sliced without its margins).
    const float pw = rectPixels_.size.width / s;
    const float ph = rectPixels_.size.height / s;
    if (pw <= 0 || ph <= 0 || size_.width <= 0 || size_.height <= 0) return 0;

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
    // Picture point (points, y from the top) to texture coordinates.
    auto uvOf = [&](float px, float py) {
        float x = px * s, y = py * s;
        float rx = x, ry = y;
        if (rotated_) {
            rx = regionW - y;
            ry = x;
        }
        if (!texture_) return Vec2(px / pw, py / ph);
        return Vec2((rectPixels_.origin.x + rx) / tw, (rectPixels_.origin.y + ry) / th);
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
        if (dstY[row] - dstY[row + 1] <= 0 || srcY[row + 1] - srcY[row] <= 0) continue;
        for (int col = 0; col < 3; ++col) {
            if (dstX[col + 1] - dstX[col] <= 0 || srcX[col + 1] - srcX[col] <= 0) continue;
            Quad& q = out[n++];
            q.tl = vtx(dstX[col], dstY[row], uvOf(srcX[col], srcY[row]));
            q.bl = vtx(dstX[col], dstY[row + 1], uvOf(srcX[col], srcY[row + 1]));
            q.tr = vtx(dstX[col + 1], dstY[row], uvOf(srcX[col + 1], srcY[row]));
            q.br = vtx(dstX[col + 1], dstY[row + 1], uvOf(srcX[col + 1], srcY[row + 1]));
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
