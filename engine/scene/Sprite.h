#pragma once
// A textured rectangle: from an image file, a texture, a sprite frame or a
// frame name of the sprite-frame cache. Main thread only.
//
// The content size is the frame's untrimmed size; setting another content
// size stretches the picture to it (trim offsets scale with it). Flipping
// mirrors the picture inside the content rectangle without changing the
// transform (children are not flipped).

#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

#include <string>

namespace eng {

class Sprite : public Node {
public:
    ENG_CREATE_FUNC(Sprite)
    // An image file through the search paths; when there is no such file but
    // the sprite-frame cache has a frame of that name, that frame.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rectPixels);
    static Sprite* createWithTexture(Texture* tex);
    static Sprite* createWithTexture(Texture* tex, const Rect& rectPixels, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Nullptr (one log line) when the cache has no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rectPixels);
    bool initWithTexture(Texture* tex);
    bool initWithTexture(Texture* tex, const Rect& rectPixels, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // --- picture -----------------------------------------------------------
    // Shows the whole texture of the file (keeps the sprite unchanged and
    // logs when it cannot be loaded).
    virtual void setTexture(const std::string& file);
    // Swaps the texture keeping the current rectangle (a null texture shows
    // a plain coloured rectangle).
    virtual void setTexture(Texture* tex);
    Texture* getTexture() const { return texture_.get(); }
    // Region of the texture in pixels (y from the top); resets the content size.
    virtual void setTextureRect(const Rect& rectPixels, bool rotated = false);
    virtual void setTextureRect(const Rect& rectPixels, bool rotated, const Size& untrimmedPoints);
    const Rect& getTextureRect() const { return rectPixels_; }
    bool isTextureRectRotated() const { return rotated_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    // Logs and leaves the sprite unchanged for an unknown name.
    void setSpriteFrame(const std::string& name);
    // The frame shown (the one set, or a new frame of the current rect).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool f);
    void setFlippedY(bool f);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }
    // Null: the standard program. The sprite retains the program.
    void setShaderProgram(ShaderProgram* p);
    ShaderProgram* getShaderProgram() const { return program_.get(); }

    // Offset of the trimmed picture inside the untrimmed rectangle (points).
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    void setContentSize(const Size& s) override;
    void draw(Renderer* r, const Affine& world) override;

    // The quad as it would be drawn with `world` (tests and subclasses).
    Quad buildQuad(const Affine& world) const;

protected:
    void updateTexCoords();
    void updateOffset();

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;       // the frame set, if any
    RefPtr<ShaderProgram> program_;
    Rect rectPixels_;
    bool rotated_ = false;
    Size untrimmed_;                  // points
    Vec2 frameOffset_;                // points, from the frame
    Vec2 offsetPosition_;             // trimmed rect's bottom-left in content space, at untrimmed size
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    float u0_ = 0, v0_ = 0, u1_ = 1, v1_ = 1;
};

} // namespace eng
