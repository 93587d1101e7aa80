/*
 * Draws the demo's pictures, bitmap font and click sound from formulas and writes them to disk.
 * Each picture function gives paint() a lambda that maps a pixel centre to a colour. Where a shape
 * has an edge, the lambda measures a signed distance to it, negative inside, and cover() turns
 * that into alpha. The digit strip and its font description share the same cell constants and must
 * stay in step. writeGeneratedAssets() ties it together and has to run before the files are
 * loaded.
 */
#include "DemoAssets.h"

#include "engine/base/Files.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace demo {

namespace {

struct Rgba {
    float r, g, b, a;
};

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Signed distance from (x, y) to a rounded rectangle centred at (cx, cy).
float roundRect(float x, float y, float cx, float cy, float hw, float hh, float r) {
    // qx and qy tell how far the point lies beyond the rectangle shrunk by r, negative within it.
    // Outside, the length of the positive parts rounds the corners; inside, the larger negative
    // picks the nearest side. Subtracting r moves the zero line out to the real edge: the middle
    // of tile(64) gives -18.2 - 12.8 = -31, its half width.
    float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Anti-aliased coverage of a shape from its signed distance (pixels).
float cover(float d) { return clamp01(0.5f - d); }

// Calls fn once per pixel at the pixel's centre, so (0, 0) is sampled at (0.5, 0.5), with y
// growing downwards. cover() relies on this: its ramp from 1 at distance -0.5 to 0 at 0.5 is one
// pixel wide.
eng::Image paint(int w, int h, const std::function<Rgba(float x, float y)>& fn) {
    eng::Image img(w, h);
    auto& px = img.pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = fn(float(x) + 0.5f, float(y) + 0.5f);
            size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Clamping must precede the cast, as an out-of-range float to uint8_t is undefined.
            // Adding 0.5 rounds: 0.5 becomes 128, not 127.
            px[i] = uint8_t(clamp01(c.r) * 255 + 0.5f);
            px[i + 1] = uint8_t(clamp01(c.g) * 255 + 0.5f);
            px[i + 2] = uint8_t(clamp01(c.b) * 255 + 0.5f);
            px[i + 3] = uint8_t(clamp01(c.a) * 255 + 0.5f);
        }
    return img;
}

Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A block tile: light top, darker bottom lip, a soft highlight.
eng::Image tile(int s) {
    float c = s / 2.0f, r = s * 0.2f;
    return paint(s, s, [=](float x, float y) {
        float d = roundRect(x, y, c, c, c - 1, c - 1, r);
        // With s = 64 the highlight ends at y = 50.56 and the lip starts at 52.48, so they never
        // overlap; both scale with s.
        float inner = roundRect(x, y, c, c - s * 0.05f, c - s * 0.12f, c - s * 0.16f, r * 0.7f);
        float shade = 0.78f + 0.22f * (1 - y / s);
        if (inner < 0) shade = std::min(1.0f, shade + 0.12f);
        float lip = clamp01((y - s * 0.82f) / (s * 0.1f));
        shade *= 1 - 0.25f * lip;
        return Rgba{shade, shade, shade, cover(d)};
    });
}

eng::Image panel() {
    const int s = 96;
    return paint(s, s, [=](float x, float y) {
        float d = roundRect(x, y, 48, 48, 47, 47, 28);
        float border = clamp01(1 - std::fabs(d + 2.5f) / 1.5f);
        float v = 0.9f + 0.1f * border;
        return Rgba{v, v, v, cover(d)};
    });
}

eng::Image button(bool pressed) {
    const int w = 260, h = 100;
    Rgba top = pressed ? Rgba{0.22f, 0.62f, 0.34f, 1} : Rgba{0.40f, 0.86f, 0.46f, 1};
    Rgba bottom = pressed ? Rgba{0.12f, 0.45f, 0.22f, 1} : Rgba{0.17f, 0.62f, 0.30f, 1};
    Rgba lip = {0.08f, 0.33f, 0.15f, 1};
    // The lip is the strip the face leaves uncovered. Released, the face ends at y = 89 and the
    // outline at 99; pressed, the face reaches 95, so only 4 pixels show and the button looks
    // pushed in.
    float lipH = pressed ? 4.0f : 10.0f;
    return paint(w, h, [=](float x, float y) {
        float outer = roundRect(x, y, w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 44);
        float face = roundRect(x, y, w / 2.0f, (h - lipH) / 2.0f, w / 2.0f - 1, (h - lipH) / 2.0f - 1, 42);
        Rgba c = face < 0 ? mix(top, bottom, y / (h - lipH)) : lip;
        // Gloss on the upper third.
        float gloss = roundRect(x, y, w / 2.0f, h * 0.22f, w / 2.0f - 22, h * 0.1f, 12);
        if (gloss < 0) c = mix(c, Rgba{1, 1, 1, 1}, 0.22f * cover(gloss));
        c.a = cover(outer);
        return c;
    });
}

// Signed distance to the line P->Q, positive on the side away from R.
float edge(float x, float y, float px, float py, float qx, float qy, float rx, float ry) {
    float nx = qy - py, ny = px - qx;
    float len = std::hypot(nx, ny);
    nx /= len;
    ny /= len;
    // The normal's side depends on the order of P and Q, so it is turned away from R. For the left
    // side of play(), (1, 0) points at the tip (38, 22) and becomes (-1, 0); a point at x = 10
    // then measures 3, outside.
    if ((rx - px) * nx + (ry - py) * ny > 0) { nx = -nx; ny = -ny; }
    return (x - px) * nx + (y - py) * ny;
}

// A "play" triangle pointing right.
eng::Image play() {
    const int s = 44;
    return paint(s, s, [=](float x, float y) {
        const float ax = 13, ay = 7, bx = 13, by = 37, cx = 38, cy = 22;
        // Inside means on the inner side of all three lines, so the largest distance decides.
        float d = std::max(edge(x, y, ax, ay, bx, by, cx, cy),
                           std::max(edge(x, y, bx, by, cx, cy, ax, ay), edge(x, y, cx, cy, ax, ay, bx, by)));
        return Rgba{1, 1, 1, cover(d)};
    });
}

eng::Image spark() {
    const int s = 32;
    return paint(s, s, [=](float x, float y) {
        float r = std::hypot(x - 16, y - 16) / 16;
        float a = clamp01(1 - r);
        return Rgba{1, 1, 1, a * a};
    });
}

eng::Image bar(bool fill) {
    const int w = 440, h = 32;
    return paint(w, h, [=](float x, float y) {
        float d = roundRect(x, y, w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 15);
        if (!fill) return Rgba{1, 1, 1, cover(d) * 0.9f};
        Rgba c = mix(Rgba{1.0f, 0.86f, 0.30f, 1}, Rgba{1.0f, 0.50f, 0.20f, 1}, y / h);
        float gloss = roundRect(x, y, w / 2.0f, h * 0.3f, w / 2.0f - 12, h * 0.12f, 4);
        if (gloss < 0) c = mix(c, Rgba{1, 1, 1, 1}, 0.35f);
        c.a = cover(d);
        return c;
    });
}

eng::Image frame() {
    const int s = 110;
    return paint(s, s, [=](float x, float y) {
        float d = roundRect(x, y, 55, 55, 54, 54, 22);
        // The absolute value turns the solid shape into a band, from 0.5 to 6.5 pixels inside the
        // edge.
        float ring = cover(std::fabs(d + 3.5f) - 3.0f);
        float a = std::max(ring, cover(d) * 0.18f);
        return Rgba{1, 1, 1, a};
    });
}

eng::Image gem() {
    const int s = 64;
    return paint(s, s, [=](float x, float y) {
        float r = std::hypot(x - 32, y - 32);
        float shade = 0.75f + 0.25f * (1 - y / s);
        float hl = std::hypot(x - 24, y - 22);
        if (hl < 9) shade = std::min(1.0f, shade + 0.35f * (1 - hl / 9));
        return Rgba{shade, shade, shade, cover(r - 28)};
    });
}

// Seven-segment digits: a (top), b (top right), c (bottom right), d (bottom),
// e (bottom left), f (top left), g (middle).
const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
constexpr int kCellW = 56, kCellH = 88, kGlyphW = 48, kGlyphH = 80, kThick = 12;

// Capsule segments meeting with a small gap at the corners.
float segmentDistance(char seg, float x, float y) {
    const float w = kGlyphW, h = kGlyphH, t = kThick, gap = 2.0f;
    const float left = t / 2, right = w - t / 2, top = t / 2, mid = h / 2, bottom = h - t / 2;
    auto horiz = [&](float cy) {
        // The gap is cut from both ends: half the length is 18 - 2 = 16, so the bar spans x from 8
        // to 40. A radius of half the thickness makes the ends half circles.
        float half = (right - left) / 2 - gap;
        return roundRect(x, y, w / 2, cy, half, t / 2, t / 2);
    };
    auto vert = [&](float cx, float y0, float y1) {
        float half = (y1 - y0) / 2 - gap;
        return roundRect(x, y, cx, (y0 + y1) / 2, t / 2, half, t / 2);
    };
    switch (seg) {
    case 'a': return horiz(top);
    case 'g': return horiz(mid);
    case 'd': return horiz(bottom);
    case 'f': return vert(left, top, mid);
    case 'b': return vert(right, top, mid);
    case 'e': return vert(left, mid, bottom);
    case 'c': return vert(right, mid, bottom);
    }
    return 1e9f;
}

eng::Image digits() {
    return paint(kCellW * 10, kCellH, [](float x, float y) {
        int cell = std::min(9, int(x / kCellW));
        // Removes the cell offset and the 4 pixel margin: x = 60.5 is in cell 1 and gives lx =
        // 0.5.
        float lx = x - cell * kCellW - (kCellW - kGlyphW) / 2.0f, ly = y - (kCellH - kGlyphH) / 2.0f;
        float d = 1e9f;
        for (const char* s = kSegments[cell]; *s; ++s) d = std::min(d, segmentDistance(*s, lx, ly));
        float shade = 1.0f - 0.18f * (ly / kGlyphH);
        return Rgba{shade, shade, shade, cover(d)};
    });
}

std::string digitsFnt() {
    std::string s = "info face=\"demo digits\" size=" + std::to_string(kCellH) + "\n";
    s += "common lineHeight=" + std::to_string(kCellH) + " base=" + std::to_string(kCellH - 4) +
         " scaleW=" + std::to_string(kCellW * 10) + " scaleH=" + std::to_string(kCellH) + " pages=1\n";
    s += "page id=0 file=\"digits.png\"\n";
    s += "chars count=10\n";
    // Positions must match the strip from digits(): digit 3 is id 51 at x = 168. The advance is 2
    // less than the cell, so neighbours overlap only in their empty margins.
    for (int i = 0; i < 10; ++i)
        s += "char id=" + std::to_string('0' + i) + " x=" + std::to_string(i * kCellW) + " y=0 width=" +
             std::to_string(kCellW) + " height=" + std::to_string(kCellH) + " xoffset=0 yoffset=0 xadvance=" +
             std::to_string(kCellW - 2) + " page=0\n";
    return s;
}

// A short rising blip, mono 16-bit PCM.
std::string clickWav() {
    const uint32_t rate = 22050, n = rate / 12;
    std::string s;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { s.push_back(char(v & 0xff)); s.push_back(char(v >> 8)); };
    s += "RIFF";
    // Sizes come before the samples, so n must match the loop below. Here n is 1837, giving 3674
    // sample bytes and a RIFF size of 3710, which excludes the first 8 bytes.
    u32(36 + n * 2);
    s += "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    s += "data";
    u32(n * 2);
    double phase = 0;
    for (uint32_t i = 0; i < n; ++i) {
        double t = double(i) / n;
        // The pitch climbs from 700 to 1400 Hz, so the phase is summed step by step; multiplying
        // frequency by time would end at 2100 Hz.
        phase += 2 * M_PI * (700 + 700 * t) / rate;
        double env = std::exp(-5 * t) * std::min(1.0, i / 60.0);
        u16(uint16_t(int16_t(9000 * env * std::sin(phase))));
    }
    return s;
}

} // namespace

bool writeGeneratedAssets(const std::string& dirIn) {
    // An empty dir stays empty, since adding a slash would point at the filesystem root.
    std::string dir = dirIn.empty() || dirIn.back() == '/' ? dirIn : dirIn + "/";
    if (!eng::Files::createDirectories(dir)) return false;
    struct Pic {
        const char* name;
        eng::Image img;
    };
    Pic pics[] = {
        {"tile.png", tile(64)},        {"panel.png", panel()},      {"button.png", button(false)},
        {"button_on.png", button(true)}, {"play.png", play()},       {"spark.png", spark()},
        {"bar_bg.png", bar(false)},    {"bar.png", bar(true)},      {"frame.png", frame()},
        {"gem.png", gem()},            {"digits.png", digits()},
    };
    for (const Pic& p : pics)
        if (!p.img.saveToPng(dir + p.name)) return false;
    return eng::Files::writeFile(dir + "digits.fnt", digitsFnt()) && eng::Files::writeFile(dir + "click.wav", clickWav());
}

} // namespace demo
