/*
 * Builds a push button out of up to three nine-slice sprites and a label, which it retains, places
 * and draws itself. Loading a picture passes through makeRenderer, setRenderer and layoutRenderers
 * in that order. State changes arrive at onStateChanged, which does no more than schedule update;
 * update then moves zoom_ step by step to its target and unschedules itself. At drawing time visit
 * works zoom_ into the parent transform, and draw picks the sprite by currentLook and puts the
 * title over it.
 */
#include "engine/ui/Button.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace eng {

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureType type) {
    return createObject<Button>(normal, pressed, disabled, type);
}

Button::~Button() {
    // Each slot holds one reference of its own, taken in setRenderer or ensureTitle, and a slot
    // never filled is null.
    for (Node* n : {static_cast<Node*>(normal_), static_cast<Node*>(pressed_), static_cast<Node*>(disabled_),
                    static_cast<Node*>(title_)})
        if (n) n->release();
}

bool Button::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureType type) {
    if (!init()) return false;
    loadTextures(normal, pressed, disabled, type);
    return true;
}

// Renderers are nine-slice sprites so that turning nine-slice scaling on and
// off is a flag, not a reload.
Sprite* Button::makeRenderer(const std::string& name, TextureType type) {
    // An empty name gives no sprite and no log line; the slot is then cleared and draw falls back
    // to the normal picture.
    if (name.empty()) return nullptr;
    Scale9Sprite* s = nullptr;
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    // The type only decides what is tried first. A Frame name is looked up in the cache and then
    // as a file; a Local name is tried as a file and then as a frame.
    if (type == TextureType::Frame) {
        if (SpriteFrame* f = frames.getSpriteFrameByName(name)) s = Scale9Sprite::createWithSpriteFrame(f);
    }
    // A file (a picture loaded by this name before needs no look-up), or a
    // frame of that name.
    if (!s && (TextureCache::instance().cachedImage(name) || Files::instance().exists(name))) {
        s = Scale9Sprite::create(name);
    } else if (!s) {
        if (SpriteFrame* f = frames.getSpriteFrameByName(name)) s = Scale9Sprite::createWithSpriteFrame(f);
    }
    if (!s) {
        logError("Button: no picture '%s'", name.c_str());
        return nullptr;
    }
    // A new sprite takes over the current flag and insets, so setScale9Enabled and setCapInsets
    // work the same before and after loading.
    s->setScale9Enabled(scale9_);
    if (insetsSet_) s->setInsets(insets_[0], insets_[1], insets_[2], insets_[3]);
    return s;
}

void Button::setRenderer(Sprite*& slot, Sprite* s) {
    // Retaining before releasing keeps the sprite alive when the slot already holds the same one.
    // A null sprite just empties the slot.
    if (s) s->retain();
    if (slot) slot->release();
    slot = s;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureType type) {
    setRenderer(normal_, makeRenderer(name, type));
    // Without nine-slice scaling the button takes the picture's size, or zero size when there is
    // no picture. The base method is called directly because the override would run
    // layoutRenderers a second time.
    if (!scale9_) {
        Size s = normal_ ? normal_->getContentSize() : Size();
        Widget::setContentSize(s);
    }
    layoutRenderers();
}

void Button::loadTexturePressed(const std::string& name, TextureType type) {
    setRenderer(pressed_, makeRenderer(name, type));
    // Stays false for an empty name and also for a picture that could not be loaded.
    hasPressed_ = pressed_ != nullptr;
    layoutRenderers();
}

void Button::loadTextureDisabled(const std::string& name, TextureType type) {
    setRenderer(disabled_, makeRenderer(name, type));
    hasDisabled_ = disabled_ != nullptr;
    layoutRenderers();
}

void Button::setScale9Enabled(bool on) {
    if (scale9_ == on) return;
    scale9_ = on;
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(s)) s9->setScale9Enabled(on);
    // Switching off returns the button to the normal picture's own size; switching on keeps the
    // present size. The cast holds because makeRenderer creates nothing but Scale9Sprite.
    if (!on && normal_) Widget::setContentSize(static_cast<Scale9Sprite*>(normal_)->getOriginalSize());
    layoutRenderers();
}

void Button::setCapInsets(float left, float top, float right, float bottom) {
    insetsSet_ = true;
    insets_[0] = left; insets_[1] = top; insets_[2] = right; insets_[3] = bottom;
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (auto* s9 = dynamic_cast<Scale9Sprite*>(s)) s9->setInsets(left, top, right, bottom);
}

void Button::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    layoutRenderers();
}

// Pictures sit at the centre; with nine-slice scaling they take the button's
// size, without it they keep their own.
void Button::layoutRenderers() {
    Vec2 centre(size_.width * 0.5f, size_.height * 0.5f);
    for (Sprite* s : {normal_, pressed_, disabled_}) {
        if (!s) continue;
        auto* s9 = static_cast<Scale9Sprite*>(s);
        s->setAnchorPoint(Vec2(0.5f, 0.5f));
        s->setPosition(centre);
        s->setContentSize(scale9_ ? size_ : s9->getOriginalSize());
    }
    if (title_) {
        title_->setAnchorPoint(Vec2(0.5f, 0.5f));
        title_->setPosition(centre);
    }
}

// --- title ---------------------------------------------------------------------------

Label* Button::ensureTitle() {
    // The label is made at the first setTitleText. Font, size and colour set earlier wait in
    // fields and are applied here.
    if (title_) return title_;
    Label* l = nullptr;
    // A named font is tried first; with no name, or when that label cannot be made, a system font
    // label takes its place.
    if (!titleFont_.empty()) l = Label::createWithTTF("", titleFont_, titleSize_);
    if (!l) l = Label::createWithSystemFont("", titleFont_, titleSize_);
    if (!l) return nullptr;
    l->retain();
    title_ = l;
    title_->setAlignment(TextHAlignment::Center, TextVAlignment::Center);
    title_->setColor(titleColor_);
    layoutRenderers();
    return title_;
}

void Button::setTitleText(const std::string& text) {
    if (Label* l = ensureTitle()) l->setString(text);
}

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(const std::string& ttf) {
    // Remembered even without a label, so that ensureTitle can use it later.
    titleFont_ = ttf;
    if (title_ && !title_->setTTFFont(ttf, titleSize_)) logError("Button: no font '%s'", ttf.c_str());
}

void Button::setTitleFontSize(float size) {
    titleSize_ = size;
    if (title_) title_->setTTFFont(title_->getFontFile(), size);
}

void Button::setTitleColor(const Color3B& c) {
    titleColor_ = c;
    if (title_) title_->setColor(c);
}

// --- state ---------------------------------------------------------------------------

Button::Look Button::currentLook() const {
    // Disabled is tested first, so a highlighted button that is disabled or not bright does not
    // look pressed.
    if (!isEnabled() || !isBright()) return Look::Disabled;
    return isHighlighted() ? Look::Pressed : Look::Normal;
}

void Button::onStateChanged() {
    float target = (pressedAction_ && isHighlighted() && isEnabled()) ? 1 + zoomScale_ : 1.0f;
    // A zoom already under way needs nothing here: update works out the target afresh on each
    // call, so a release halfway simply turns it round.
    if (std::fabs(target - zoom_) > 1e-6f && !zoomScheduled_) {
        zoomScheduled_ = true;
        scheduleUpdate();
    }
}

void Button::update(float dt) {
    float target = (pressedAction_ && isHighlighted() && isEnabled()) ? 1 + zoomScale_ : 1.0f;
    // With zoomScale_ 0.1 the rate is 0.1 / 0.05 = 2 per second, so at 60 frames a second the zoom
    // goes 1, 1.033, 1.067, 1.1 in three updates. The lower bound keeps the rate above zero when
    // zoomScale_ is 0, so a zoomed button still gets back to 1.
    float rate = std::max(std::fabs(zoomScale_), 1e-3f) / kZoomTime; // zoom units per second
    float step = rate * dt;
    // The last step lands exactly on the target instead of swinging around it.
    if (std::fabs(target - zoom_) <= step + 1e-5f) {
        zoom_ = target;
        zoomScheduled_ = false;
        unscheduleUpdate();
        return;
    }
    zoom_ += target > zoom_ ? step : -step;
}

// --- drawing -------------------------------------------------------------------------

void Button::visit(Renderer* r, const Affine& parentWorld, bool parentDirty) {
    if (std::fabs(zoom_ - 1) < 1e-6f) {
        Widget::visit(r, parentWorld, parentDirty);
        return;
    }
    // Draw as if the node-to-parent transform T were followed by a zoom Z
    // about the content centre: parent' * T = parent * T * Z.
    const Affine& t = getNodeToParentTransform();
    // A determinant near zero means that t has no usable inverse for the product below.
    if (std::fabs(t.a * t.d - t.b * t.c) < 1e-12f) { // scaled to nothing: nothing to zoom
        Widget::visit(r, parentWorld, parentDirty);
        return;
    }
    Vec2 c(size_.width * 0.5f, size_.height * 0.5f);
    // The translation keeps the centre fixed: with width 100 and zoom 1.1 it is 50 * -0.1 = -5,
    // and x = 50 maps to 55 - 5 = 50.
    Affine z{zoom_, 0, 0, zoom_, c.x * (1 - zoom_), c.y * (1 - zoom_)};
    // The trailing inverse cancels the node's own transform, which the base visit multiplies in
    // again.
    Affine adjusted = parentWorld * t * z * t.inverse();
    // Passed as dirty because the zoom changes from frame to frame while no node's transform does.
    Widget::visit(r, adjusted, true);
}

void Button::drawRenderer(Sprite* s, Renderer* r, const Affine& world, bool dim) {
    const Color3B& c = getDisplayedColor();
    // Dimming scales each channel by 128 / 255, so 200 becomes 100. The products are computed as
    // int and do not overflow a byte.
    Color3B tint = dim ? Color3B(uint8_t(c.r * kDimmedGray / 255), uint8_t(c.g * kDimmedGray / 255),
                                 uint8_t(c.b * kDimmedGray / 255))
                       : c;
    // The sprites are not children and inherit nothing, so colour and opacity are handed over at
    // each draw.
    s->setColor(tint);
    s->setOpacity(getDisplayedOpacity());
    s->visit(r, world, true);
}

void Button::draw(Renderer* r, const Affine& world) {
    Look look = currentLook();
    // A pressed look without its own picture uses the normal one undimmed; a disabled look without
    // one uses the normal one dimmed.
    if (look == Look::Disabled && disabled_) drawRenderer(disabled_, r, world, false);
    else if (look == Look::Pressed && pressed_) drawRenderer(pressed_, r, world, false);
    else if (normal_) drawRenderer(normal_, r, world, look == Look::Disabled);
    if (title_ && !title_->getString().empty()) {
        // The title follows the button's opacity but keeps the colour set by setTitleColor.
        title_->setOpacity(getDisplayedOpacity());
        title_->visit(r, world, true);
    }
}

} // namespace eng
