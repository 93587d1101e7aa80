/*
 * Decodes PNG bytes into RGBA pixels, edits them in memory and writes them back as PNG through
 * SDL_image. A load by name goes from initWithFile to initWithBytes, which runs checkPng over the
 * header and chunks before the decoder sees the data. Both reset the old picture on failure, so a
 * caller finds either a complete image or an empty one. The pixel vector must hold width * height
 * * 4 bytes, since the row and pixel arithmetic relies on it. Images share only the one-time codec
 * setup and a per-thread decode counter.
 */
#include "engine/render/Image.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

namespace eng {

namespace {

// PNG stores numbers with the most significant byte first: 00 00 01 00 reads as 256. The casts
// come before the shifts so that a high first byte is not shifted into the sign bit of an int.
uint32_t readBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The codecs initialise once, before the first decode on any thread (the
// loader and save threads decode and encode concurrently with the main one).
void initCodecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

} // namespace

Image::Image(int w, int h) {
    // A side outside 1..kMaxSide leaves the image empty instead of failing loudly, so callers have
    // to test empty().
    if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide) {
        width_ = w;
        height_ = h;
        pixels_.assign(size_t(w) * size_t(h) * 4, 0);
    }
}

bool Image::readPngSize(const uint8_t* data, size_t size, int* w, int* h) {
    // Signature (8) + IHDR length (4) + "IHDR" (4) + width (4) + height (4).
    if (!data || size < 24) return false;
    if (std::memcmp(data, kPngSignature, 8) != 0) return false;
    if (std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    uint32_t pw = readBE32(data + 16), ph = readBE32(data + 20);
    // Testing the unsigned values against kMaxSide first keeps the conversion to int below from
    // turning a huge side negative.
    if (pw == 0 || ph == 0 || pw > uint32_t(kMaxSide) || ph > uint32_t(kMaxSide)) return false;
    *w = int(pw);
    *h = int(ph);
    return true;
}

bool Image::isPng(const uint8_t* data, size_t size) {
    return data && size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
}

bool Image::checkPng(const uint8_t* data, size_t size, int* w, int* h) {
    if (!readPngSize(data, size, w, h)) return false;
    // IHDR: width, height, bit depth, colour type, ... (13 bytes at 16).
    if (size < 33 || readBE32(data + 8) != 13) return false;
    // The product with the bit depth gives the bits per pixel; palette pictures (type 3) store one
    // index per pixel, hence 1.
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4}; // by colour type; 0: no such type
    const uint8_t depth = data[24], colour = data[25];
    // The last test accepts powers of two only: 8 & 7 is 0 and passes, 6 & 5 is 4 and is refused.
    if (colour > 6 || kChannels[colour] == 0 || depth == 0 || depth > 16 || (depth & (depth - 1)) != 0) return false;
    const uint64_t pixelBytes = uint64_t(*w) * uint64_t(*h) * uint64_t(kChannels[colour]) * depth / 8;

    size_t pos = 8;
    bool first = true;
    uint64_t packed = 0; // bytes of pixel data (IDAT chunks)
    // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The checksum
    // itself is not verified here.
    while (pos + 12 <= size) {
        uint32_t len = readBE32(data + pos);
        const uint8_t* type = data + pos + 4;
        // The loop condition guarantees that size - pos - 12 cannot wrap below zero, whereas
        // adding len to pos could overflow where size_t has 32 bits.
        if (len > size - pos - 12) return false;
        if (first && std::memcmp(type, "IHDR", 4) != 0) return false;
        first = false;
        if (std::memcmp(type, "IDAT", 4) == 0) packed += len;
        // For 100x100 RGBA at depth 8 pixelBytes is 40000: 38 packed bytes allow 38 * 1032 + 1024
        // = 40240 and pass, 37 allow 39208 and are refused.
        if (std::memcmp(type, "IEND", 4) == 0) {
            // Deflate packs at most about 1032 bytes into one, so pixel data
            // that short cannot fill the size the header declares.
            return packed * kMaxDeflateRatio + 1024 >= pixelBytes;
        }
        pos += 12 + size_t(len);
    }
    // Reached when the data ends before an IEND chunk, as in a truncated file.
    return false;
}

bool Image::readPngSizeOfFile(const std::string& name, int* w, int* h) {
    std::string path = Files::instance().fullPath(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    // These 24 bytes end exactly with the height field, the last one readPngSize looks at; a
    // shorter file fails the read.
    uint8_t head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    return readPngSize(head, sizeof head, w, h);
}

namespace {
thread_local unsigned g_threadDecodes = 0;
} // namespace

unsigned Image::decodesOnThisThread() { return g_threadDecodes; }

bool Image::initWithBytes(const uint8_t* data, size_t size, const std::string& what) {
    // The old picture is dropped before any check, so each early return below leaves the image
    // empty.
    width_ = height_ = 0;
    pixels_.clear();
    // The upper limit of 1 GiB also keeps the int(size) conversion for SDL in range.
    if (!data || size == 0 || size > (1u << 30)) {
        logError("image %s: no data", what.c_str());
        return false;
    }
    // Pictures are PNG only: its header gives the size before anything is
    // decoded, so a file asking for gigabytes is refused up front. Other
    // formats would reach decoders that allocate first and check later. The
    // chunk layout is checked too: a decoder trusting a chunk that runs past
    // the end of the file, or pixel data too short for the declared size,
    // can stall for minutes or allocate for nothing.
    int pw = 0, ph = 0;
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) {
        logError("image %s: not a PNG file", what.c_str());
        return false;
    }
    if (!checkPng(data, size, &pw, &ph)) {
        logError("image %s: broken PNG (header, chunks or declared size)", what.c_str());
        return false;
    }
    initCodecs();
    // Counted before decoding, so a picture that passes checkPng but then fails in the decoder is
    // included.
    ++g_threadDecodes;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) {
        logError("image %s: %s", what.c_str(), SDL_GetError());
        return false;
    }
    // The argument 1 makes SDL_image close rw, on failure as well, so it must not be closed here.
    SDL_Surface* surf = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!surf) {
        logError("image %s: cannot decode (%s)", what.c_str(), IMG_GetError());
        return false;
    }
    // RGBA32 names the byte order R, G, B, A in memory on any host, which is the layout pixels_
    // uses. Palette, grey and RGB pictures all become 4 bytes per pixel here.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surf);
    if (!rgba) {
        logError("image %s: cannot convert (%s)", what.c_str(), SDL_GetError());
        return false;
    }
    if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > kMaxSide || rgba->h > kMaxSide) {
        logError("image %s: size %dx%d out of range", what.c_str(), rgba->w, rgba->h);
        SDL_FreeSurface(rgba);
        return false;
    }
    width_ = rgba->w;
    height_ = rgba->h;
    pixels_.resize(size_t(width_) * size_t(height_) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because the surface's pitch may be larger than width * 4, while pixels_
    // has no padding.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&pixels_[size_t(y) * size_t(width_) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(width_) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool Image::initWithFile(const std::string& name) {
    bool ok = false;
    std::vector<uint8_t> bytes = Files::instance().readBytes(name, &ok, size_t(1) << 30);
    if (!ok) {
        width_ = height_ = 0;
        pixels_.clear();
        logError("image %s: cannot read the file", name.c_str());
        return false;
    }
    return initWithBytes(bytes.data(), bytes.size(), name);
}

void Image::initWithPixels(int w, int h, std::vector<uint8_t> rgba) {
    // A buffer whose length does not match the size would break every later index calculation, so
    // the image becomes empty instead.
    if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) {
        width_ = height_ = 0;
        pixels_.clear();
        return;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(rgba);
}

uint32_t Image::pixelRGBA(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Red ends up in the top byte: the bytes 255, 128, 0, 255 give 0xFF8000FF.
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Image::fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        pixels_[i] = r; pixels_[i + 1] = g; pixels_[i + 2] = b; pixels_[i + 3] = a;
    }
}

void Image::flipVertical() {
    size_t row = size_t(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With height 5 it swaps 0 with 4 and 1 with 3,
    // and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &pixels_[size_t(y) * row];
        uint8_t* b = &pixels_[size_t(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

// Overwrites the destination texels, alpha included, without blending. The offsets may be
// negative: x = -2 skips the first two source columns.
void Image::blit(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height_; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < src.width_; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            std::memcpy(&pixels_[(size_t(dy) * size_t(width_) + size_t(dx)) * 4],
                        &src.pixels_[(size_t(sy) * size_t(src.width_) + size_t(sx)) * 4], 4);
        }
    }
}

bool Image::saveToPng(const std::string& path, bool withAlpha) const {
    if (empty()) {
        logError("image: nothing to save to %s", path.c_str());
        return false;
    }
    initCodecs();
    // The surface borrows pixels_ without copying, so it must be freed before the vector changes.
    // The const_cast only satisfies SDL's signature; the pixels are just read.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(pixels_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        logError("image: cannot save %s (%s)", path.c_str(), SDL_GetError());
        return false;
    }
    SDL_Surface* toSave = surf;
    if (!withAlpha) {
        toSave = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGB24, 0);
        if (!toSave) {
            SDL_FreeSurface(surf);
            logError("image: cannot save %s (%s)", path.c_str(), SDL_GetError());
            return false;
        }
    }
    std::string tmp = path + ".tmp";
    bool ok = IMG_SavePNG(toSave, tmp.c_str()) == 0;
    // Without a conversion toSave is surf itself, and freeing both would free the same surface
    // twice.
    if (toSave != surf) SDL_FreeSurface(toSave);
    SDL_FreeSurface(surf);
    // The rename happens only after a complete write, so an encoding failure leaves an existing
    // file at path as it was.
    if (ok) ok = Files::renameFile(tmp, path);
    if (!ok) {
        Files::removeFile(tmp);
        logError("image: cannot write %s", path.c_str());
    }
    return ok;
}

} // namespace eng
