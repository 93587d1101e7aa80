#pragma once
// A bar that shows a percentage of its picture (charge bars, fuses).
// Main thread only.
//
// The bar's content size is its picture's; at p percent only the part of the
// picture on the `direction` side, p / 100 of its width (or height), is
// drawn, uncut and unstretched. Percent is clamped to 0..100.

#include "engine/scene/Sprite.h"

namespace eng {

class ProgressBar : public Node {
public:
    // Which edge the filled part starts from.
    enum class Direction { Left, Right, Bottom, Top };

    ENG_CREATE_FUNC(ProgressBar)
    // An image file (or, failing that, a frame of that name).
    static ProgressBar* create(const std::string& file, float percent = 0);
    static ProgressBar* createWithSpriteFrameName(const std::string& name, float percent = 0);
    // Uses `sprite`'s texture and frame (the sprite itself is not added).
    static ProgressBar* createWithSprite(Sprite* sprite, float percent = 0);

    bool init() override;
    bool initWithSprite(Sprite* sprite, float percent);

    void setPercent(float p);
    float getPercent() const { return percent_; }
    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }

    // Changes the picture (content size follows the new picture).
    bool loadTexture(const std::string& file);
    bool loadSpriteFrame(const std::string& name);
    Sprite* getSprite() const { return sprite_.get(); }

    void setColor(const Color3B& c) override;
    void setContentSize(const Size& s) override;
    void draw(Renderer* r, const Affine& world) override;

    // The part drawn, in content space (tests).
    Rect filledRect() const;

private:
    void setSprite(Sprite* s);
    void updateSpriteRect();

    RefPtr<Sprite> sprite_; // drawn by the bar, not a child
    float percent_ = 0;
    Direction direction_ = Direction::Left;
    Rect fullRect_;         // the picture's texture rect, pixels
    bool fullRotated_ = false;
};

} // namespace eng
