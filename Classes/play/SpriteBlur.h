#pragma once
// A sprite drawn through the blur fragment shader "example_Blur.fsh" (found
// through the search paths) with the standard vertex shader. Used to bake
// blurred backdrops into render textures. Main thread only.
//
// Uniforms: "resolution" = the texture's size in pixels, "blurRadius" and
// "sampleNum". When the graphics context is rebuilt (custom event
// "event_renderer_recreated") the program is dropped and built again with
// the same values. Without the shader file the sprite draws unblurred (one
// log line).

#include "engine/base/Events.h"
#include "engine/scene/Sprite.h"

class SpriteBlur : public eng::Sprite {
public:
    static constexpr const char* kShaderFile = "example_Blur.fsh";
    static constexpr const char* kRendererRecreatedEvent = "event_renderer_recreated";

    // From the sprite's current frame (its texture and rectangle); nullptr
    // for a null sprite or one without a picture.
    static SpriteBlur* create(eng::Sprite* sprite, float radius, float samples);
    bool init(eng::Sprite* sprite, float radius, float samples);

    void setBlurRadius(float r);
    void setBlurSampleNum(float n);
    float getBlurRadius() const { return blurRadius_; }
    float getBlurSampleNum() const { return blurSampleNum_; }

private:
    // Builds the program and applies the three uniforms.
    void initShader();

    float blurRadius_ = 0;
    float blurSampleNum_ = 0;
    // Not bound to a node: the sprite is usually drawn into a render texture
    // without ever being in the running scene. Ends with the sprite.
    eng::EventSubscription recreated_;
};
