#pragma once
// Plain value types shared by the renderer backends and the drawing nodes.
//
// Vertices are already in world space (design points, y up): nodes apply
// their node-to-world transform on the CPU when they emit geometry, so one
// batch can hold quads of many nodes and the only matrix the shaders see is
// the projection of the current render target.

#include "engine/math/Geometry.h"

#include <cstdint>

namespace eng {

// One vertex: world position (points), texture coordinate (0..1, v = 0 at the
// top row of the image as it is stored in the file) and a straight-alpha
// colour that multiplies the texel.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color4B color;
};

// Four vertices in the order top-left, bottom-left, top-right, bottom-right
// (two triangles: 0-1-2 and 2-1-3).
struct Quad {
    Vertex tl, bl, tr, br;
};

// Blend factors, using the GL enum values so that particle files (which carry
// GL numbers) map directly.
struct BlendFunc {
    uint32_t src = 0x0302; // SRC_ALPHA
    uint32_t dst = 0x0303; // ONE_MINUS_SRC_ALPHA

    static constexpr uint32_t kZero = 0;
    static constexpr uint32_t kOne = 1;
    static constexpr uint32_t kSrcColor = 0x0300;
    static constexpr uint32_t kOneMinusSrcColor = 0x0301;
    static constexpr uint32_t kSrcAlpha = 0x0302;
    static constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
    static constexpr uint32_t kDstAlpha = 0x0304;
    static constexpr uint32_t kOneMinusDstAlpha = 0x0305;
    static constexpr uint32_t kDstColor = 0x0306;
    static constexpr uint32_t kOneMinusDstColor = 0x0307;

    constexpr BlendFunc() = default;
    constexpr BlendFunc(uint32_t s, uint32_t d) : src(s), dst(d) {}
    constexpr bool operator==(BlendFunc o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(BlendFunc o) const { return !(*this == o); }

    // Textures hold straight (not premultiplied) alpha; this is the default.
    static constexpr BlendFunc alphaNonPremultiplied() { return {kSrcAlpha, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc alphaPremultiplied() { return {kOne, kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {kSrcAlpha, kOne}; }
    static constexpr BlendFunc disable() { return {kOne, kZero}; }
    // True for a GL blend factor value this engine accepts.
    static bool isValidFactor(uint32_t f);
};

inline Color4B toColor4B(const Color4F& c) {
    auto cl = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
    return {cl(c.r), cl(c.g), cl(c.b), cl(c.a)};
}

} // namespace eng
