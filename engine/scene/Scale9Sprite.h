#pragma once
// A nine-slice sprite: the picture is cut by cap insets into corners (kept at
// their size), edges (stretched along one axis) and a centre (stretched both
// ways), so panels and buttons resize without blurring their borders.
// Main thread only.
//
// Insets are in points, measured from each edge of the untrimmed picture: a
// trimmed sheet frame is sliced as its whole picture would be, the margins
// cut away from it drawing nothing (they were transparent).
// A zero inset rectangle cuts the picture into equal thirds. When the content
// size is smaller than the two caps of an axis, the caps shrink
// proportionally and the centre disappears.

#include "engine/scene/Sprite.h"

namespace eng {

class Scale9Sprite : public Sprite {
public:
    ENG_CREATE_FUNC(Scale9Sprite)
    // capInsets as a rectangle of the centre part (x, y from the top-left of
    // the picture, points), as layout files store it.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    // Insets from each edge, points.
    void setInsets(float left, float top, float right, float bottom);
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);
    float getInsetLeft() const { return left_; }
    float getInsetTop() const { return top_; }
    float getInsetRight() const { return right_; }
    float getInsetBottom() const { return bottom_; }
    // The centre rectangle (x, y from the top-left, points).
    void setCapInsets(const Rect& centre);
    Rect getCapInsets() const;

    // Off: draws as a plain (stretched) sprite.
    void setScale9Enabled(bool on) { scale9_ = on; }
    bool isScale9Enabled() const { return scale9_; }
    // The untrimmed picture size (points).
    Size getOriginalSize() const { return untrimmed_; }
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }

    void setSpriteFrame(SpriteFrame* frame) override;
    void draw(Renderer* r, const Affine& world) override;

    // The nine (or fewer) quads for `world` (tests).
    size_t buildQuads(const Affine& world, Quad out[9]) const;

private:
    float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    bool insetsSet_ = false;
    bool scale9_ = true;
};

} // namespace eng
