#pragma once
// A push button with normal, pressed and disabled pictures. Main thread only.
//
// Pictures come from image files (TextureType::Local) or sprite frames of the
// shared cache (TextureType::Frame; a frame missing from the cache falls back
// to a file of that name). An empty pressed or disabled name reuses the
// normal picture. The content size is the normal picture's size, or the size
// set while nine-slice scaling is on.
//
// Looks: disabled or not bright → the disabled picture, or the normal one
// dimmed when no disabled picture was given; pressed and inside → the pressed
// picture; otherwise normal.
//
// Zoom on press (setPressedActionEnabled): while the finger is down inside,
// the button and everything on it are drawn scaled by 1 + zoomScale about its
// centre (negative zoom scales shrink), easing there over kZoomTime. The zoom
// is a drawing effect: the node's own scale, its bounding box and touch area
// do not change, so the game's scale actions on a button are unaffected.
//
// The pictures and the title are drawn by the button and are not children,
// so the game's children of a button (icons) are the only children it has.

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class Label;
class Sprite;

class Button : public Widget {
public:
    enum class TextureType { Local, Frame };
    enum class Look { Normal, Pressed, Disabled };
    static constexpr float kZoomTime = 0.05f;       // seconds
    static constexpr uint8_t kDimmedGray = 128;     // tint of the normal picture when dimmed

    ENG_CREATE_FUNC(Button)
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureType type = TextureType::Local);
    ~Button() override;
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
              TextureType type);

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureType type = TextureType::Local);
    void loadTextureNormal(const std::string& name, TextureType type = TextureType::Local);
    void loadTexturePressed(const std::string& name, TextureType type = TextureType::Local);
    void loadTextureDisabled(const std::string& name, TextureType type = TextureType::Local);

    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return scale9_; }
    // Nine-slice borders from each edge, points of the picture.
    void setCapInsets(float left, float top, float right, float bottom);

    void setPressedActionEnabled(bool on) { pressedAction_ = on; }
    bool isPressedActionEnabled() const { return pressedAction_; }
    void setZoomScale(float z) { zoomScale_ = z; }
    float getZoomScale() const { return zoomScale_; }
    // The drawing zoom now (1 at rest).
    float currentZoom() const { return zoom_; }

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& ttf);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& c);
    Label* getTitleLabel() const { return title_; }

    Look currentLook() const;
    Sprite* getNormalRenderer() const { return normal_; }
    Sprite* getPressedRenderer() const { return pressed_; }
    Sprite* getDisabledRenderer() const { return disabled_; }
    // True when a pressed / disabled picture of its own was loaded.
    bool hasPressedTexture() const { return hasPressed_; }
    bool hasDisabledTexture() const { return hasDisabled_; }

    void setContentSize(const Size& s) override;
    void update(float dt) override;
    void draw(Renderer* r, const Affine& world) override;
    void visit(Renderer* r, const Affine& parentWorld, bool parentDirty) override;

protected:
    void onStateChanged() override;

private:
    Sprite* makeRenderer(const std::string& name, TextureType type);
    void setRenderer(Sprite*& slot, Sprite* s);
    void layoutRenderers();
    Label* ensureTitle();
    void drawRenderer(Sprite* s, Renderer* r, const Affine& world, bool dim);

    Sprite* normal_ = nullptr;   // retained
    Sprite* pressed_ = nullptr;  // retained
    Sprite* disabled_ = nullptr; // retained
    Label* title_ = nullptr;     // retained
    std::string titleFont_;
    float titleSize_ = 24;
    Color3B titleColor_;
    bool hasPressed_ = false, hasDisabled_ = false;
    bool scale9_ = false;
    bool insetsSet_ = false;
    float insets_[4] = {0, 0, 0, 0};
    bool pressedAction_ = false;
    float zoomScale_ = 0.1f;
    float zoom_ = 1;
    bool zoomScheduled_ = false;
};

} // namespace eng
