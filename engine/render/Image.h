#pragma once
// CPU-side pictures: RGBA8 pixels, decoded from PNG (and the other formats
// SDL_image reads) and saved as PNG. Any thread; an Image is a plain value.
//
// Rows are stored top row first, 4 bytes per pixel (R, G, B, A), straight
// alpha.

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Image {
public:
    Image() = default;
    Image(int w, int h); // transparent black

    // Decodes encoded bytes. Returns false (and logs one line naming `what`)
    // on a broken or unsupported picture; the image is then empty.
    bool initWithBytes(const uint8_t* data, size_t size, const std::string& what = "image");
    // Reads and decodes a file found through the search paths.
    bool initWithFile(const std::string& name);
    void initWithPixels(int w, int h, std::vector<uint8_t> rgba);

    bool empty() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    // The pixel at (x, y), y counted from the top row. Out of range: {0,0,0,0}.
    uint32_t pixelRGBA(int x, int y) const; // 0xRRGGBBAA

    void fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void flipVertical();
    // Copies `src` with its top-left corner at (x, y); clipped to this image.
    void blit(const Image& src, int x, int y);

    // Writes a PNG (RGBA, or RGB when `withAlpha` is false) to an absolute
    // path, through a temporary file renamed into place.
    bool saveToPng(const std::string& path, bool withAlpha = true) const;

    // The pixel size stored in a PNG header (the IHDR chunk), without
    // decoding. False when the bytes are not a PNG or the size is absurd.
    static bool readPngSize(const uint8_t* data, size_t size, int* w, int* h);
    // Same for a file found through the search paths (reads only the header).
    static bool readPngSizeOfFile(const std::string& name, int* w, int* h);
    // The size of a whole PNG file in memory, after checking its chunk
    // structure (every chunk inside the data, IHDR first, IEND present) and
    // that its pixel data could hold the declared size, so a truncated or
    // garbled file is refused without decoding its pixels. Every decode goes
    // through this check.
    static bool checkPng(const uint8_t* data, size_t size, int* w, int* h);
    static bool isPng(const uint8_t* data, size_t size);

    // Pictures this thread has decoded so far (benchmarks and tests check
    // what runs on the main thread).
    static unsigned decodesOnThisThread();

    // Largest side accepted from outside data, in pixels.
    static constexpr int kMaxSide = 16384;
    // The most deflate can pack into one byte (runs of 258 in about 2 bits).
    static constexpr uint64_t kMaxDeflateRatio = 1032;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace eng
