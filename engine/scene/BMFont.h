#pragma once
// Bitmap fonts in the text ".fnt" format (lines of "info", "common", "page",
// "char", "kerning" with key=value fields). Main thread for the cache; the
// parser is plain. Units are texture pixels.

#include "engine/base/Object.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct BMGlyph {
    int x = 0, y = 0, width = 0, height = 0; // in the page texture, y from the top
    int xOffset = 0, yOffset = 0;            // from the pen position / line top
    int xAdvance = 0;
    int page = 0;
};

struct BMFontData {
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::vector<std::string> pages;          // file names relative to the .fnt
    std::unordered_map<uint32_t, BMGlyph> glyphs; // by code point
    std::unordered_map<uint64_t, int> kerning;    // (first << 32 | second) -> amount

    const BMGlyph* glyph(uint32_t cp) const;
    int kerningOf(uint32_t first, uint32_t second) const;

    // Parses .fnt text. False (one log line naming `what`) when the text has
    // no "common" line, no page or no glyph, or a field is out of range.
    static bool parse(const std::string& text, BMFontData* out, const std::string& what = "fnt");
};

// A parsed font with its page textures, shared by all labels that use it.
class BMFont : public Object {
public:
    // Cached by resolved path; nullptr (one log line) when the file or one of
    // its pages is missing or broken.
    static BMFont* get(const std::string& fntFile);
    static void clearCache();

    const BMFontData& data() const { return data_; }
    Texture* page(int i) const;

private:
    bool load(const std::string& fullPath);
    BMFontData data_;
    std::vector<RefPtr<Texture>> pages_;
};

} // namespace eng
