// Pictures go to the GPU in the smallest format that leaves every texel as
// it was: the choice by picture, and every packed picture unpacks to the
// very pixels it came from.

#include "engine/render/PixelPacking.h"

#include <gtest/gtest.h>

#include <functional>

using namespace eng;

namespace {

// A 16 x 8 picture from a function of the pixel's position.
Image picture(const std::function<uint32_t(int x, int y)>& rgbaAt) {
    Image img(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t c = rgbaAt(x, y);
            uint8_t* p = &img.pixels()[size_t(y * 16 + x) * 4];
            p[0] = uint8_t(c >> 24);
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 8);
            p[3] = uint8_t(c);
        }
    return img;
}

TEST(PixelPacking, TheSmallestFormatThatChangesNoTexel) {
    struct Case {
        const char* what;
        std::function<uint32_t(int, int)> at;
        GpuFormat format;
    } cases[] = {
        // 0x00, 0x82 and 0xff survive 5 and 6 bits.
        {"opaque flat colours", [](int x, int) { return x < 8 ? 0x0082ffffu : 0xff0000ffu; }, GpuFormat::RGB565},
        {"opaque, a colour 565 cannot hold", [](int x, int) { return x < 8 ? 0x0082ffffu : 0x123456ffu; },
         GpuFormat::RGB888},
        {"cut-out alpha with 5-bit colours", [](int x, int) { return x < 8 ? 0xff00ffffu : 0x00000000u; },
         GpuFormat::RGBA5551},
        {"cut-out, but a transparent texel's colour would show at the edge",
         [](int x, int) { return x < 8 ? 0xff00ffffu : 0x12345600u; }, GpuFormat::RGBA8888},
        {"soft alpha in 4-bit steps", [](int x, int) { return 0x11223300u | uint32_t(x * 17); }, GpuFormat::RGBA4444},
        {"soft alpha", [](int x, int y) { return 0xff880000u | uint32_t(x * 16 + y); }, GpuFormat::RGBA8888},
    };
    for (const auto& c : cases) {
        const Image original = picture(c.at);
        Image copy = original;
        const PackedPixels packed = packForGpu(std::move(copy));
        EXPECT_EQ(packed.format, c.format) << c.what;
        EXPECT_EQ(packed.bytes.size(), size_t(16 * 8 * PackedPixels::bytesPerPixel(c.format))) << c.what;
        EXPECT_EQ(unpack(packed).pixels(), original.pixels()) << c.what << ": the look changed";
    }
}

} // namespace
