#pragma once
// GPU pixel formats a picture can take without looking any different. A
// decoded picture (RGBA, 8 bits a channel) goes to the GPU in the smallest
// format in which every texel reads back as the same 8-bit values it had:
//   - fully opaque: RGB 565 when every colour survives 5/6/5 bits, else RGB 888;
//   - alpha only 0 or 255: RGBA 5551 when every colour survives 5 bits;
//   - any alpha: RGBA 4444 when every channel survives 4 bits;
//   - otherwise RGBA 8888 as it came.
// Transparent texels count too: filtering blends their colour into edges.
// Any thread.

#include "engine/render/Image.h"

#include <cstdint>
#include <vector>

namespace eng {

enum class GpuFormat : uint8_t { RGBA8888, RGB888, RGB565, RGBA5551, RGBA4444 };

struct PackedPixels {
    GpuFormat format = GpuFormat::RGBA8888;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes; // rows top first, tightly packed (16-bit texels in host order)

    bool empty() const { return width <= 0 || height <= 0 || bytes.empty(); }
    static int bytesPerPixel(GpuFormat f);
};

// Pixels on their way to the GPU (a view of a PackedPixels or an Image).
struct PixelsView {
    GpuFormat format = GpuFormat::RGBA8888;
    int width = 0, height = 0;
    const uint8_t* data = nullptr;
};

// The picture in its smallest unchanged format (takes the pixels over).
PackedPixels packForGpu(Image&& rgba);
// Back to RGBA 8888 (tests compare the two).
Image unpack(const PackedPixels& p);

} // namespace eng
