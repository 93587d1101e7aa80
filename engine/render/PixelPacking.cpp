/*
 * Chooses a GPU format that keeps each texel's 8-bit values and converts the pixels to it.
 * packForGpu first runs inspect over the picture to learn which formats are lossless, then tries
 * them in a fixed order, with the 16-bit ones first, and packs with quantise. unpack reverses this
 * with expand, the same function inspect used to judge the loss, so the two must change together.
 */
#include "engine/render/PixelPacking.h"

namespace eng {

namespace {

// v survives n bits: quantised to n bits and expanded back it is v again.
// expand is what a GPU writes to an 8-bit target for the texel q/m (m odd:
// no ties), quantise the nearest n-bit value.
template <int Bits>
inline uint32_t quantise(uint32_t v) {
    // Rounds v * m / 255 to the nearest integer without floating point.
    constexpr uint32_t m = (1u << Bits) - 1;
    return (2 * v * m + 255) / 510;
}
template <int Bits>
inline uint32_t expand(uint32_t q) {
    constexpr uint32_t m = (1u << Bits) - 1;
    return (2 * q * 255 + m) / (2 * m);
}
template <int Bits>
inline bool survives(uint32_t v) {
    // With 5 bits, 132 quantises to 16 and expands to 132, so it survives; 130 also quantises to
    // 16, comes back as 132 and does not.
    return expand<Bits>(quantise<Bits>(v)) == v;
}

// The flags start true and a single failing texel clears them for good. The two formats with
// limited alpha count only together with their alpha condition.
struct Traits {
    bool opaque = true, simpleAlpha = true, fits565 = true, fits5551 = true, fits4444 = true;
    bool anySmaller() const { return (opaque && fits565) || (simpleAlpha && fits5551) || fits4444; }
};

// One pass; stops as soon as only RGBA 8888 or RGB 888 is left.
Traits inspect(const std::vector<uint8_t>& px) {
    Traits t;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const uint32_t r = px[i], g = px[i + 1], b = px[i + 2], a = px[i + 3];
        if (a != 255) t.opaque = false;
        if (a != 0 && a != 255) t.simpleAlpha = false;
        const bool rb5 = survives<5>(r) && survives<5>(b);
        if (t.fits565 && !(rb5 && survives<6>(g))) t.fits565 = false;
        if (t.fits5551 && !(rb5 && survives<5>(g))) t.fits5551 = false;
        if (t.fits4444 && !(survives<4>(r) && survives<4>(g) && survives<4>(b) && survives<4>(a))) t.fits4444 = false;
        // An opaque picture without a 16-bit option is still read to the end, because one later
        // translucent texel moves it from RGB 888 to RGBA 8888.
        if (!t.anySmaller() && !t.opaque) break;
    }
    return t;
}

template <class Pack>
std::vector<uint8_t> pack16(const std::vector<uint8_t>& px, Pack f) {
    // Four source bytes become one 16-bit texel, so the output is half as long.
    std::vector<uint8_t> out(px.size() / 2);
    uint16_t* o = reinterpret_cast<uint16_t*>(out.data());
    for (size_t i = 0; i + 3 < px.size(); i += 4) *o++ = f(px[i], px[i + 1], px[i + 2], px[i + 3]);
    return out;
}

} // namespace

int PackedPixels::bytesPerPixel(GpuFormat f) {
    switch (f) {
    case GpuFormat::RGBA8888: return 4;
    case GpuFormat::RGB888: return 3;
    default: return 2;
    }
}

PackedPixels packForGpu(Image&& rgba) {
    PackedPixels p;
    if (rgba.empty()) return p;
    p.width = rgba.width();
    p.height = rgba.height();
    std::vector<uint8_t>& px = rgba.pixels();
    const Traits t = inspect(px);
    if (t.opaque && t.fits565) {
        p.format = GpuFormat::RGB565;
        p.bytes = pack16(px, [](uint32_t r, uint32_t g, uint32_t b, uint32_t) {
            // Red 132, green 0 and blue 255 give 16 << 11 | 0 << 5 | 31, which is 0x801F.
            return uint16_t(quantise<5>(r) << 11 | quantise<6>(g) << 5 | quantise<5>(b));
        });
    } else if (t.simpleAlpha && t.fits5551) {
        // Opaque pictures can land here too: green 132 survives 5 bits but not 6, where it would
        // come back as 134.
        p.format = GpuFormat::RGBA5551;
        p.bytes = pack16(px, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
            // One bit is enough because simpleAlpha has ruled out values other than 0 and 255.
            return uint16_t(quantise<5>(r) << 11 | quantise<5>(g) << 6 | quantise<5>(b) << 1 | (a ? 1 : 0));
        });
    } else if (t.fits4444) {
        p.format = GpuFormat::RGBA4444;
        p.bytes = pack16(px, [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
            return uint16_t(quantise<4>(r) << 12 | quantise<4>(g) << 8 | quantise<4>(b) << 4 | quantise<4>(a));
        });
    } else if (t.opaque) {
        p.format = GpuFormat::RGB888;
        p.bytes.resize(px.size() / 4 * 3);
        uint8_t* o = p.bytes.data();
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            *o++ = px[i];
            *o++ = px[i + 1];
            *o++ = px[i + 2];
        }
    } else {
        // The format keeps its RGBA8888 default. The vector is moved, not copied, so the source
        // image has lost its pixels afterwards.
        p.bytes = std::move(px);
    }
    return p;
}

// The bytes must match the format and size exactly as packForGpu produces them. An empty input
// skips the loop and yields an empty image.
Image unpack(const PackedPixels& p) {
    std::vector<uint8_t> out(size_t(p.width) * size_t(p.height) * 4);
    const uint16_t* s16 = reinterpret_cast<const uint16_t*>(p.bytes.data());
    for (size_t i = 0, n = size_t(p.width) * size_t(p.height); i < n; ++i) {
        uint8_t* o = &out[i * 4];
        switch (p.format) {
        case GpuFormat::RGBA8888:
            for (int k = 0; k < 4; ++k) o[k] = p.bytes[i * 4 + size_t(k)];
            break;
        case GpuFormat::RGB888:
            for (int k = 0; k < 3; ++k) o[k] = p.bytes[i * 3 + size_t(k)];
            o[3] = 255;
            break;
        case GpuFormat::RGB565:
            o[0] = uint8_t(expand<5>(s16[i] >> 11));
            o[1] = uint8_t(expand<6>((s16[i] >> 5) & 63));
            o[2] = uint8_t(expand<5>(s16[i] & 31));
            o[3] = 255;
            break;
        case GpuFormat::RGBA5551:
            o[0] = uint8_t(expand<5>(s16[i] >> 11));
            o[1] = uint8_t(expand<5>((s16[i] >> 6) & 31));
            o[2] = uint8_t(expand<5>((s16[i] >> 1) & 31));
            o[3] = (s16[i] & 1) ? 255 : 0;
            break;
        case GpuFormat::RGBA4444:
            o[0] = uint8_t(expand<4>(s16[i] >> 12));
            o[1] = uint8_t(expand<4>((s16[i] >> 8) & 15));
            o[2] = uint8_t(expand<4>((s16[i] >> 4) & 15));
            o[3] = uint8_t(expand<4>(s16[i] & 15));
            break;
        }
    }
    Image img;
    img.initWithPixels(p.width, p.height, std::move(out));
    return img;
}

} // namespace eng
