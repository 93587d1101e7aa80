/*
 * Turns an image file, a texture region or a sprite frame into one textured quad. The init and
 * create paths end in setTextureRect or setSpriteFrame, which store the pixel rectangle, rotation,
 * untrimmed size and trim offset, then refresh the derived offset and texture coordinates. Drawing
 * reads those derived values as they are, so a change to the rectangle or trim has to be followed
 * by updateOffset and updateTexCoords. Rectangles are in texture pixels with y from the top, while
 * sizes and offsets are in points with y upwards.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// Pixels per point. A zero, negative or NaN factor falls back to 1, since callers divide by the
// result.
float contentScale() {
    float s = Director::instance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

} // namespace

// The object joins the autorelease pool only once init has succeeded; a failed one is deleted here
// and the caller gets null.
Sprite* Sprite::create(const std::string& file) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(file)) { s->autorelease(); return s; }
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(file, rect)) { s->autorelease(); return s; }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture* tex) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(tex)) { s->autorelease(); return s; }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture* tex, const Rect& rect, bool rotated) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(tex, rect, rotated)) { s->autorelease(); return s; }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrame(frame)) { s->autorelease(); return s; }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrameName(name)) { s->autorelease(); return s; }
    delete s;
    return nullptr;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// Lookup order matters: a cached texture wins without touching the file system, then an existing
// file, then a sprite frame of that name. When none matches, addImage is still tried and its null
// result fails the init.
bool Sprite::initWithFile(const std::string& file) {
    if (file.empty()) return false;
    if (Texture* tex = TextureCache::instance().cachedImage(file)) return initWithTexture(tex);
    if (!Files::instance().exists(file)) {
        if (SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(file))
            return initWithSpriteFrame(f);
    }
    Texture* tex = TextureCache::instance().addImage(file);
    return tex && initWithTexture(tex);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture* tex = TextureCache::instance().addImage(file);
    return tex && initWithTexture(tex, rect, false);
}

bool Sprite::initWithTexture(Texture* tex) {
    if (!tex) return false;
    return initWithTexture(tex, Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())), false);
}

// A null texture is accepted here and gives a plain rectangle of the given size; the overload
// without a rectangle must refuse it because it reads the size from the texture.
bool Sprite::initWithTexture(Texture* tex, const Rect& rect, bool rotated) {
    if (!init()) return false;
    texture_ = tex;
    setTextureRect(rect, rotated);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!f) {
        logError("sprite: no sprite frame named %s", name.c_str());
        return false;
    }
    return initWithSpriteFrame(f);
}

// The texture is loaded before any member changes, so a failed load leaves the old picture, frame
// and size in place.
void Sprite::setTexture(const std::string& file) {
    Texture* tex = TextureCache::instance().addImage(file);
    if (!tex) return; // logged by the cache
    frame_.reset();
    texture_ = tex;
    setTextureRect(Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())), false);
}

void Sprite::setTexture(Texture* tex) {
    bool hadRect = rectPixels_.size.width > 0 || rectPixels_.size.height > 0;
    texture_ = tex;
    frame_.reset();
    // A kept pixel rectangle still needs new coordinates, because they are fractions of the
    // texture size: an edge at pixel 64 is 0.5 in a 128-pixel texture but 0.25 in a 256-pixel one.
    if (tex && !hadRect)
        setTextureRect(Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())), false);
    else
        updateTexCoords();
}

// Treats the region as untrimmed: 100x50 pixels at content scale 2 become a content size of 50x25
// points.
void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    float s = contentScale();
    setTextureRect(rect, rotated, Size(rect.size.width / s, rect.size.height / s));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmed) {
    rectPixels_ = rect;
    rotated_ = rotated;
    untrimmed_ = untrimmed;
    frameOffset_ = Vec2();
    frame_.reset();
    // The qualified call skips the virtual setContentSize, so a subclass override does not run in
    // the middle of the update. It also discards a stretch set earlier.
    Node::setContentSize(untrimmed_);
    updateOffset();
    updateTexCoords();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Holds the frame for the whole call, since replacing frame_ may drop the last other reference
    // to it.
    RefPtr<SpriteFrame> keep(frame);
    texture_ = frame->getTexture();
    rectPixels_ = frame->getRectInPixels();
    rotated_ = frame->isRotated();
    untrimmed_ = frame->getOriginalSize();
    frameOffset_ = frame->getOffset();
    frame_ = frame;
    Node::setContentSize(untrimmed_);
    updateOffset();
    updateTexCoords();
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!f) {
        logError("sprite: no sprite frame named %s", name.c_str());
        return;
    }
    setSpriteFrame(f);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (frame_) return frame_.get();
    if (!texture_) return nullptr;
    float s = contentScale();
    // SpriteFrame::create takes pixels and divides by the scale itself, so the size in points is
    // multiplied back: 50 points at scale 2 go in as 100. The new frame is not stored in frame_.
    return SpriteFrame::create(texture_.get(), rectPixels_, rotated_, Vec2(),
                               Size(untrimmed_.width * s, untrimmed_.height * s));
}

// Besides the same object, a frame matches when texture, pixel rectangle and rotation agree; trim
// offset and original size are not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    if (frame == frame_.get()) return true;
    const Rect& r = frame->getRectInPixels();
    return frame->getTexture() == texture_.get() && r.origin == rectPixels_.origin &&
           r.size == rectPixels_.size && frame->isRotated() == rotated_;
}

void Sprite::setFlippedX(bool f) { flipX_ = f; }
void Sprite::setFlippedY(bool f) { flipY_ = f; }

void Sprite::setShaderProgram(ShaderProgram* p) { program_ = p; }

// untrimmed_ stays as it was, and buildQuad takes the stretch from the ratio of the two sizes.
void Sprite::setContentSize(const Size& s) { Node::setContentSize(s); }

// The frame offset runs from the centre of the untrimmed picture to the centre of the trimmed one,
// and is turned into a bottom-left corner. Untrimmed width 100, trimmed width 60 and offset 5 give
// (100 - 60) / 2 + 5 = 25.
void Sprite::updateOffset() {
    float s = contentScale();
    float w = rectPixels_.size.width / s, h = rectPixels_.size.height / s;
    offsetPosition_ = Vec2((untrimmed_.width - w) * 0.5f + frameOffset_.x,
                           (untrimmed_.height - h) * 0.5f + frameOffset_.y);
}

void Sprite::updateTexCoords() {
    if (!texture_) {
        u0_ = v0_ = 0;
        u1_ = v1_ = 1;
        return;
    }
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    // rectPixels_ holds the size of the upright picture, so a rotated 30x80 frame covers 80x30
    // pixels of the texture.
    float rw = rotated_ ? rectPixels_.size.height : rectPixels_.size.width;
    float rh = rotated_ ? rectPixels_.size.width : rectPixels_.size.height;
    u0_ = rectPixels_.origin.x / tw;
    v0_ = rectPixels_.origin.y / th;
    u1_ = (rectPixels_.origin.x + rw) / tw;
    v1_ = (rectPixels_.origin.y + rh) / th;
}

Quad Sprite::buildQuad(const Affine& world) const {
    float s = contentScale();
    float rw = rectPixels_.size.width / s, rh = rectPixels_.size.height / s;
    // Stretch factors from the untrimmed picture to the content size.
    float sx = untrimmed_.width > 0 ? size_.width / untrimmed_.width : 1.0f;
    float sy = untrimmed_.height > 0 ? size_.height / untrimmed_.height : 1.0f;
    float x0 = offsetPosition_.x * sx, y0 = offsetPosition_.y * sy;
    float x1 = (offsetPosition_.x + rw) * sx, y1 = (offsetPosition_.y + rh) * sy;
    // Mirrors about the middle of the content rectangle, so uneven trim margins change sides. With
    // content width 200, edges 50 and 170 become 30 and 150.
    if (flipX_) {
        float a = size_.width - x1, b = size_.width - x0;
        x0 = a;
        x1 = b;
    }
    if (flipY_) {
        float a = size_.height - y1, b = size_.height - y0;
        y0 = a;
        y1 = b;
    }
    // Texture coordinates of the picture's corners as shown.
    Vec2 tl(u0_, v0_), bl(u0_, v1_), tr(u1_, v0_), br(u1_, v1_);
    if (rotated_) {
        // Stored turned clockwise: the picture's top edge is the region's right edge.
        tl = Vec2(u1_, v0_);
        tr = Vec2(u1_, v1_);
        bl = Vec2(u0_, v0_);
        br = Vec2(u0_, v1_);
    }
    // Done after the rotation remap, so a flip acts on the picture as shown and not on its stored
    // orientation.
    if (flipX_) { std::swap(tl, tr); std::swap(bl, br); }
    if (flipY_) { std::swap(tl, bl); std::swap(tr, br); }

    Color4B c(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    auto vtx = [&](float x, float y, Vec2 uv) {
        Vertex v;
        Vec2 p = world.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
        v.u = uv.x;
        v.v = uv.y;
        v.color = c;
        return v;
    };
    Quad q;
    // y1 is the upper edge in node space and is paired with the picture's top corners, which
    // reconciles upward y with texture rows counted from the top.
    q.tl = vtx(x0, y1, tl);
    q.bl = vtx(x0, y0, bl);
    q.tr = vtx(x1, y1, tr);
    q.br = vtx(x1, y0, br);
    return q;
}

void Sprite::draw(Renderer* r, const Affine& world) {
    if (!r) return;
    // A fully transparent sprite is still drawn while the stencil is being written, where its
    // shape can matter although its colour does not show.
    if (displayedOpacity_ == 0 && !r->isWritingStencil()) return;
    if (size_.width <= 0 || size_.height <= 0) return;
    Quad q = buildQuad(world);
    if (r->isOutsideView(q)) return;
    r->drawQuad(q, texture_.get(), program_.get(), blend_);
}

} // namespace eng
