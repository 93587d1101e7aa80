/*
 * Lays out a string and draws it either as one quad per bitmap-font glyph or as a single texture
 * rendered with SDL_ttf. Setters that affect the layout end in relayout, which breaks the text
 * into lines, measures them and sets the content size; for a bitmap font it also places the
 * glyphs. The TTF picture is made later, by draw, when textureDirty_ is set and the renderer has a
 * GPU. Fonts work in pixels and the node in points, so layout divides by the content scale and the
 * TTF rendering multiplies by it.
 */
#include "engine/scene/Label.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace eng {

namespace {

float contentScale() {
    float s = Director::instance()->getContentScaleFactor();
    // The layout code divides by this value, so a factor that is zero, negative or NaN becomes 1.
    return s > 0 ? s : 1.0f;
}

constexpr size_t kMaxTextBytes = 1u << 16;

// Decodes UTF-8; malformed sequences read as U+FFFD, one byte at a time.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int len;
        // The lead byte gives the length and the top bits, and each following byte adds six more.
        // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is 0xE9.
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // A sequence cut off by the end of the string. Moving on by a single byte here and below
        // lets decoding pick up again at the next valid lead byte.
        if (i + size_t(len) > s.size()) { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// Encodes the half-open range [from, to), the reverse of decodeUtf8: 0xE9 becomes C3 A9. A
// malformed byte that was decoded to U+FFFD comes out as the three bytes of that character.
std::string encodeUtf8(const std::vector<uint32_t>& cps, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        uint32_t c = cps[i];
        if (c < 0x80) out += char(c);
        else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Open TTF fonts by path and pixel size, shared by every label for the life
// of the process (closed at exit). Main thread.
struct FontCache {
    bool ready = false;
    std::unordered_map<std::string, TTF_Font*> fonts;
    // Fonts have to be closed while the library is still up, so TTF_Quit comes last, and only if
    // TTF_Init succeeded.
    ~FontCache() {
        for (auto& kv : fonts) TTF_CloseFont(kv.second);
        if (ready) TTF_Quit();
    }
};

TTF_Font* openFont(const std::string& path, int px, int outline) {
    static FontCache cache;
    if (!cache.ready) {
        if (TTF_Init() != 0) {
            logError("label: font engine unavailable (%s)", TTF_GetError());
            return nullptr;
        }
        cache.ready = true;
    }
    // The outline width is a setting of the TTF_Font itself, so it belongs in the key: a shared
    // handle would put one label's outline on another's text. Failed opens are not stored and are
    // tried again.
    std::string key = path + "#" + std::to_string(px) + "#" + std::to_string(outline);
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (!f) {
        logError("label: cannot open font %s (%s)", path.c_str(), TTF_GetError());
        return nullptr;
    }
    TTF_SetFontOutline(f, outline);
    cache.fonts[key] = f;
    return f;
}

std::string defaultFontPath() {
    static const char* candidates[] = {"fonts/DejaVuSans.ttf", "DejaVuSans.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    for (const char* c : candidates) {
        std::string p = Files::instance().fullPath(c);
        if (!p.empty()) return p;
    }
    return "";
}

float alignFactor(TextHAlignment h) {
    // The share of the free width that goes to the left of a line: with 100 units free, the line
    // starts at 0, 50 or 100.
    return h == TextHAlignment::Left ? 0.0f : h == TextHAlignment::Center ? 0.5f : 1.0f;
}

} // namespace

// The font pointers are borrowed from openFont's cache, so dropping this state must not close
// them.
struct Label::TTFState {
    std::string path;  // resolved
    TTF_Font* font = nullptr;
    TTF_Font* outlineFont = nullptr;
    int px = 0;
};

Label::Label() = default;
Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new (std::nothrow) Label();
    if (l && l->initWithTTF(text, fontFile, fontSize, dimensions, h, v)) { l->autorelease(); return l; }
    delete l;
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               float maxLineWidth) {
    auto* l = new (std::nothrow) Label();
    if (l && l->initWithBMFont(fntFile, text, h, maxLineWidth)) { l->autorelease(); return l; }
    delete l;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    std::string file;
    for (const std::string& c : {font, "fonts/" + font, font + ".ttf", "fonts/" + font + ".ttf"}) {
        // For "Arial" this tries "Arial", "fonts/Arial", "Arial.ttf" and "fonts/Arial.ttf", and
        // the first that exists wins. An empty name matches nothing and falls through to the
        // default font.
        if (!font.empty() && Files::instance().exists(c)) { file = c; break; }
    }
    if (file.empty()) file = defaultFontPath();
    if (file.empty()) {
        logError("label: no font for %s", font.c_str());
        return nullptr;
    }
    return createWithTTF(text, file, fontSize, dimensions, h, v);
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    if (!init()) return false;
    // Text, box and alignment are stored before the font is set, because setTTFFont runs the
    // layout that reads them.
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    text_ = text.size() > kMaxTextBytes ? text.substr(0, kMaxTextBytes) : text;
    return setTTFFont(fontFile, fontSize);
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                           float maxLineWidth) {
    if (!init()) return false;
    hAlign_ = h;
    maxLineWidth_ = maxLineWidth;
    text_ = text.size() > kMaxTextBytes ? text.substr(0, kMaxTextBytes) : text;
    return setBMFontFilePath(fntFile);
}

// Whatever can make this fail comes before the first member is changed, so on false the label
// keeps its former font and layout.
bool Label::setTTFFont(const std::string& fontFile, float fontSize) {
    std::string path = Files::instance().fullPath(fontFile);
    if (path.empty()) {
        logError("label: font %s not found", fontFile.c_str());
        return false;
    }
    // Written as a negation so that NaN is rejected too.
    if (!(fontSize > 0) || fontSize > 1000) {
        logError("label: font size %g out of range", double(fontSize));
        return false;
    }
    // The font is opened at its size on screen: 24 at a content scale of 2 opens at 48 pixels.
    // Tiny sizes that round to 0 are raised to 1.
    int px = std::max(1, int(std::lround(fontSize * contentScale())));
    TTF_Font* f = openFont(path, px, 0);
    if (!f) return false;
    // If the outlined variant cannot be opened, the label goes on without an outline, since
    // renderTTFTexture checks this pointer for null.
    TTF_Font* of = outlineWidth_ > 0 ? openFont(path, px, outlineWidth_) : nullptr;
    if (!ttf_) ttf_.reset(new TTFState());
    ttf_->path = path;
    ttf_->font = f;
    ttf_->outlineFont = of;
    ttf_->px = px;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    // relayout prefers a bitmap font when one is set, so it has to be dropped first.
    bmfont_.reset();
    relayout();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    BMFont* f = BMFont::get(fntFile);
    // A font that fails to load leaves the current one in place.
    if (!f) return false;
    bmfont_ = f;
    ttf_.reset();
    fontFile_ = fntFile;
    fontSize_ = float(f->data().size);
    textTexture_.reset();
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    std::string t = text.size() > kMaxTextBytes ? text.substr(0, kMaxTextBytes) : text;
    // Compared after the cut to kMaxTextBytes, so setting the same overlong text again costs no
    // layout.
    if (t == text_) return;
    text_ = std::move(t);
    relayout();
}

int Label::getStringNumLines() const { return int(lines_.size()); }

void Label::setDimensions(float w, float h) {
    // Zero means "not set": layout then takes that side from the text. Negative values are treated
    // the same way.
    dimensions_ = Size(std::max(0.0f, w), std::max(0.0f, h));
    relayout();
}

void Label::setMaxLineWidth(float w) {
    maxLineWidth_ = std::max(0.0f, w);
    relayout();
}

void Label::setLineSpacing(float s) {
    lineSpacing_ = s;
    relayout();
}

void Label::setTextColor(const Color4B& c) {
    textColor_ = c;
    // Colour does not change the layout, so only the TTF picture is redone. The bitmap path reads
    // textColor_ on each draw.
    textureDirty_ = true;
}

void Label::enableOutline(const Color4B& c, int width) {
    outlineColor_ = c;
    outlineWidth_ = std::max(0, std::min(width, 32));
    // Another width needs another font handle, so the font is set again, which also repeats the
    // layout and marks the picture dirty.
    if (ttf_) setTTFFont(fontFile_, fontSize_);
}

void Label::enableShadow(const Color4B& c, const Size& offset) {
    shadow_ = true;
    shadowColor_ = c;
    shadowOffset_ = offset;
    // The shadow adds to the content size of a TTF label, so the layout has to run again.
    relayout();
}

void Label::disableEffects() {
    shadow_ = false;
    outlineWidth_ = 0;
    if (ttf_) setTTFFont(fontFile_, fontSize_);
}

void Label::setShaderProgram(ShaderProgram* p) { program_ = p; }

// Breaks the text into lines: at '\n', and where a maximum width is set, at
// the last space that keeps the line within it (a word wider than the line is
// cut between characters).
namespace {
// measure returns the width of a UTF-8 string in the same unit as maxW. Work is done on code
// points, so a cut cannot fall inside a multi-byte character. With maxW at or below 0, only '\n'
// breaks a line.
template <class Measure>
std::vector<std::string> wrapLines(const std::string& text, float maxW, Measure measure) {
    std::vector<std::string> lines;
    std::vector<uint32_t> cps = decodeUtf8(text);
    size_t start = 0;
    auto flushParagraph = [&](size_t from, size_t to) {
        if (maxW <= 0) {
            lines.push_back(encodeUtf8(cps, from, to));
            return;
        }
        size_t lineStart = from;
        while (lineStart < to) {
            size_t lastSpace = SIZE_MAX;
            size_t i = lineStart;
            size_t end = to;
            for (; i < to; ++i) {
                // Noted before the width test, so a space that itself overflows is still a break
                // point: with room for five equal characters, "aaaaa b" gives "aaaaa" and "b".
                if (cps[i] == ' ') lastSpace = i;
                // The whole prefix is measured each time, because kerning makes widths more than a
                // sum of single characters. i > lineStart keeps at least one character on a line,
                // without which a very narrow width would loop forever.
                if (measure(encodeUtf8(cps, lineStart, i + 1)) > maxW && i > lineStart) {
                    end = i;
                    break;
                }
            }
            if (end == to) {
                lines.push_back(encodeUtf8(cps, lineStart, to));
                break;
            }
            // The space at the break is swallowed. With room for five equal characters, "aaa bbb"
            // overflows at index 5, the last space is at 3, so "aaa" is stored and the next line
            // starts at 4.
            if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
                lines.push_back(encodeUtf8(cps, lineStart, lastSpace));
                lineStart = lastSpace + 1;
            } else {
                // No usable space: "abcdefgh" in the same width becomes "abcde" and "fgh". A space
                // at the very start of the line does not count, as breaking there would give an
                // empty line.
                lines.push_back(encodeUtf8(cps, lineStart, end));
                lineStart = end;
            }
        }
        // The loop above does not run for an empty paragraph, so its blank line is added here.
        if (from == to) lines.push_back(std::string());
    };
    // Runs one step past the last code point so that the end of the text closes a paragraph like
    // '\n' does. An empty text thus gives one empty line, and "a\n" gives two lines.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            flushParagraph(start, i);
            start = i + 1;
        }
    }
    return lines;
}
} // namespace

// Old lines, widths and glyphs are cleared first because the layout functions append. With no font
// set yet, the label simply has no lines.
void Label::relayout() {
    textureDirty_ = true;
    glyphs_.clear();
    lineWidths_.clear();
    lines_.clear();
    if (bmfont_) layoutBM();
    else if (ttf_) layoutTTF();
}

void Label::layoutTTF() {
    const float s = contentScale();
    TTF_Font* font = ttf_->font;
    auto measure = [&](const std::string& line) {
        int w = 0, h = 0;
        if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0.0f;
        return float(w) / s;
    };
    // An explicit maximum line width takes precedence over the width of the box.
    float maxW = maxLineWidth_ > 0 ? maxLineWidth_ : dimensions_.width;
    float pad = float(outlineWidth_) / s;
    // The outline takes room on both sides: a limit of 100 with an outline of 2 at scale 1 leaves
    // 96 for the glyphs.
    lines_ = wrapLines(text_, maxW > 0 ? maxW - 2 * pad : 0, measure);
    float widest = 0;
    for (const auto& l : lines_) {
        lineWidths_.push_back(measure(l));
        widest = std::max(widest, lineWidths_.back());
    }
    float lineH = float(TTF_FontLineSkip(font)) / s;
    size_t n = lines_.size();
    // There is one gap fewer than there are lines: three lines of 20 with a spacing of 5 take 70.
    float textH = n ? lineH * float(n) + lineSpacing_ * float(n - 1) : 0;
    // The shadow widens the picture by its offset whichever way it falls, hence fabs.
    // renderTTFTexture sets aside the same room when it places the lines.
    float w = std::ceil(widest + 2 * pad + (shadow_ ? std::fabs(shadowOffset_.width) : 0));
    float h = std::ceil(textH + 2 * pad + (shadow_ ? std::fabs(shadowOffset_.height) : 0));
    if (dimensions_.width > 0) w = dimensions_.width;
    if (dimensions_.height > 0) h = dimensions_.height;
    Node::setContentSize(Size(w, h));
}

void Label::layoutBM() {
    const float s = contentScale();
    const BMFontData& d = bmfont_->data();
    auto advance = [&](const std::vector<uint32_t>& cps) {
        float pen = 0;
        uint32_t prev = 0;
        for (uint32_t c : cps) {
            const BMGlyph* g = d.glyph(c);
            // A character the font lacks takes no space and leaves prev alone, so kerning applies
            // between the glyphs on either side of it. The placement loop below must follow the
            // same rule, or lines would not match their measured widths.
            if (!g) continue;
            if (prev) pen += float(d.kerningOf(prev, c));
            pen += float(g->xAdvance);
            prev = c;
        }
        return pen / s;
    };
    auto measure = [&](const std::string& line) { return advance(decodeUtf8(line)); };
    float maxW = maxLineWidth_ > 0 ? maxLineWidth_ : dimensions_.width;
    lines_ = wrapLines(text_, maxW, measure);
    float widest = 0;
    for (const auto& l : lines_) {
        lineWidths_.push_back(measure(l));
        widest = std::max(widest, lineWidths_.back());
    }
    const float lineH = float(d.lineHeight) / s;
    const size_t n = lines_.size();
    float textH = n ? lineH * float(n) + lineSpacing_ * float(n - 1) : 0;
    float w = dimensions_.width > 0 ? dimensions_.width : widest;
    float h = dimensions_.height > 0 ? dimensions_.height : textH;
    Node::setContentSize(Size(w, h));

    // y points up, so top is the upper edge of the first line. In a box 100 high with 40 of text
    // it is 100 for top, 70 for centre and 40 for bottom alignment.
    float top = h;
    if (vAlign_ == TextVAlignment::Center) top = h - (h - textH) * 0.5f;
    else if (vAlign_ == TextVAlignment::Bottom) top = textH;
    for (size_t li = 0; li < n; ++li) {
        float x0 = (w - lineWidths_[li]) * alignFactor(hAlign_);
        float lineTop = top - float(li) * (lineH + lineSpacing_);
        float pen = 0;
        uint32_t prev = 0;
        for (uint32_t c : decodeUtf8(lines_[li])) {
            const BMGlyph* g = d.glyph(c);
            if (!g) continue;
            if (prev) pen += float(d.kerningOf(prev, c));
            // A glyph without area, as a space often is, gets no quad but still moves the pen.
            if (g->width > 0 && g->height > 0) {
                PlacedGlyph pg;
                pg.codepoint = c;
                pg.page = g->page;
                pg.texRect = Rect(float(g->x), float(g->y), float(g->width), float(g->height));
                float gx = x0 + (pen + float(g->xOffset)) / s;
                // yOffset counts down from the line top while y goes up, so it is subtracted. With
                // lineTop 50, scale 2, yOffset 4 and height 20, the glyph spans 48 down to 38.
                float gTop = lineTop - float(g->yOffset) / s;
                pg.rect = Rect(gx, gTop - float(g->height) / s, float(g->width) / s, float(g->height) / s);
                glyphs_.push_back(pg);
            }
            pen += float(g->xAdvance);
            prev = c;
        }
    }
}

bool Label::renderTTFTexture() {
    // Cleared before the work starts, so a failure is not repeated on every draw but waits for the
    // next change that sets it.
    textureDirty_ = false;
    if (!ttf_ || !ttf_->font) return false;
    const float s = contentScale();
    int W = int(std::ceil(size_.width * s)), H = int(std::ceil(size_.height * s));
    // A size that cannot become an image also drops the old texture, so outdated text does not
    // stay on screen.
    if (W <= 0 || H <= 0 || W > Image::kMaxSide || H > Image::kMaxSide) {
        textTexture_.reset();
        return false;
    }
    Image img(W, H);
    const int lineSkip = TTF_FontLineSkip(ttf_->font);
    const int spacing = int(std::lround(lineSpacing_ * s));
    const int n = int(lines_.size());
    const int pad = outlineWidth_;
    // Counted in image pixels, where rows run downward; top is therefore the distance from the
    // upper edge. It goes negative when the text is taller than the box, and blitLine then clips
    // the rows outside.
    int textH = n ? lineSkip * n + spacing * (n - 1) + 2 * pad : 0;
    int top = 0;
    if (vAlign_ == TextVAlignment::Center) top = (H - textH) / 2;
    else if (vAlign_ == TextVAlignment::Bottom) top = H - textH;

    auto blitLine = [&](TTF_Font* font, const std::string& line, SDL_Color col, int x, int y) {
        if (line.empty()) return;
        SDL_Surface* surf = TTF_RenderUTF8_Blended(font, line.c_str(), col);
        if (!surf) return;
        // RGBA32 puts the bytes in r, g, b, a order on any byte order, which the indexing below
        // relies on. The converted surface is a new one, so the first can be freed at once.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surf);
        if (!rgba) return;
        // Source-over compositing, so an outline or shadow drawn first stays
        // visible around the glyphs.
        SDL_LockSurface(rgba);
        for (int sy = 0; sy < rgba->h; ++sy) {
            int dy = y + sy;
            if (dy < 0 || dy >= H) continue;
            const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(sy) * size_t(rgba->pitch);
            for (int sx = 0; sx < rgba->w; ++sx) {
                int dx = x + sx;
                if (dx < 0 || dx >= W) continue;
                const uint8_t* p = src + sx * 4;
                uint8_t* q = &img.pixels()[(size_t(dy) * size_t(W) + size_t(dx)) * 4];
                float sa = p[3] / 255.0f, da = q[3] / 255.0f;
                float oa = sa + da * (1 - sa);
                // Nothing to show at this pixel, and oa is the divisor below.
                if (oa <= 0) continue;
                // Colours are weighted by alpha and divided by the resulting alpha, as the image
                // holds straight alpha. A half-opaque 200 over an opaque 100 gives about 150.
                for (int k = 0; k < 3; ++k)
                    q[k] = uint8_t(std::lround((p[k] * sa + q[k] * da * (1 - sa)) / oa));
                q[3] = uint8_t(std::lround(oa * 255));
            }
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    };
    SDL_Color text{textColor_.r, textColor_.g, textColor_.b, textColor_.a};
    SDL_Color outline{outlineColor_.r, outlineColor_.g, outlineColor_.b, outlineColor_.a};
    SDL_Color shadow{shadowColor_.r, shadowColor_.g, shadowColor_.b, shadowColor_.a};
    // The offset's y is negated because image rows run downward: an offset of (2, -3) at scale 1
    // moves the shadow 2 right and 3 down.
    int sdx = int(std::lround(shadowOffset_.width * s)), sdy = int(std::lround(-shadowOffset_.height * s));
    // A shadow to the left or above would start outside the image, so the text moves over instead:
    // sdx = -4 gives baseX = 4 and the shadow starts at 0.
    int baseX = shadow_ && sdx < 0 ? -sdx : 0, baseY = shadow_ && sdy < 0 ? -sdy : 0;
    for (int i = 0; i < n; ++i) {
        int lw = int(std::lround(lineWidths_[size_t(i)] * s));
        // The free width excludes the outline on both sides and the shadow. With W 200, pad 2, a
        // line of 100 and a shadow of 4, centring gives (200 - 4 - 100 - 4) / 2 = 46.
        int x = baseX + int((float(W - 2 * pad - lw - std::abs(shadow_ ? sdx : 0))) * alignFactor(hAlign_));
        int y = baseY + top + i * (lineSkip + spacing);
        // Drawn from back to front: shadow, outline, fill. An outlined rendering reaches pad
        // pixels further out on each side, so it starts at x while the plain glyphs start at x +
        // pad; a shadow made from the plain font needs that shift as well.
        if (shadow_) blitLine(ttf_->outlineFont ? ttf_->outlineFont : ttf_->font, lines_[size_t(i)], shadow,
                              x + sdx + (ttf_->outlineFont ? 0 : pad), y + sdy + (ttf_->outlineFont ? 0 : pad));
        if (ttf_->outlineFont) blitLine(ttf_->outlineFont, lines_[size_t(i)], outline, x, y);
        blitLine(ttf_->font, lines_[size_t(i)], text, x + pad, y + pad);
    }
    if (textTexture_) {
        textTexture_->updateImage(img);
    } else {
        textTexture_ = Texture::createWithImage(img);
    }
    return textTexture_ != nullptr;
}

void Label::draw(Renderer* r, const Affine& world) {
    if (!r || text_.empty()) return;
    // A fully transparent label can still shape a stencil, so it is skipped only in normal
    // drawing.
    if (displayedOpacity_ == 0 && !r->isWritingStencil()) return;
    if (bmfont_) {
        const float s = contentScale();
        // The node's colour is multiplied by the text colour: 255 and 128 give 128.
        Color4B c(uint8_t(displayedColor_.r * textColor_.r / 255), uint8_t(displayedColor_.g * textColor_.g / 255),
                  uint8_t(displayedColor_.b * textColor_.b / 255),
                  uint8_t(displayedOpacity_ * textColor_.a / 255));
        std::vector<Quad> quads;
        quads.reserve(glyphs_.size());
        int page = glyphs_.empty() ? 0 : glyphs_.front().page;
        // One draw call takes one texture, so a run of glyphs on the same page goes out together.
        // It reads page, so it must be called before page changes.
        auto flushPage = [&] {
            if (!quads.empty()) r->drawQuads(quads.data(), quads.size(), bmfont_->page(page), program_.get(), blend_);
            quads.clear();
        };
        for (const auto& g : glyphs_) {
            if (g.page != page) {
                flushPage();
                page = g.page;
            }
            Texture* t = bmfont_->page(g.page);
            // A size of 1 stands in for a page without a texture, which keeps the divisions below
            // defined.
            float tw = t ? float(t->getPixelsWide()) : 1, th = t ? float(t->getPixelsHigh()) : 1;
            // texRect counts y from the top of the page, so v0 is the glyph's upper edge and is
            // paired with the rect's maxY below.
            float u0 = g.texRect.minX() / tw, u1 = g.texRect.maxX() / tw;
            float v0 = g.texRect.minY() / th, v1 = g.texRect.maxY() / th;
            auto vtx = [&](float x, float y, float u, float v) {
                Vertex vx;
                Vec2 p = world.apply(Vec2(x, y));
                vx.x = p.x; vx.y = p.y; vx.u = u; vx.v = v; vx.color = c;
                return vx;
            };
            Quad q;
            q.tl = vtx(g.rect.minX(), g.rect.maxY(), u0, v0);
            q.bl = vtx(g.rect.minX(), g.rect.minY(), u0, v1);
            q.tr = vtx(g.rect.maxX(), g.rect.maxY(), u1, v0);
            q.br = vtx(g.rect.maxX(), g.rect.minY(), u1, v1);
            quads.push_back(q);
        }
        flushPage();
        (void)s;
        return;
    }
    if (!r->isGpu()) return; // TTF pictures are only rendered for a GPU
    if (textureDirty_ && !renderTTFTexture()) return;
    if (!textTexture_) return;
    // The text colour is already in the picture, so only the node's colour and opacity are applied
    // here; multiplying by textColor_ again would tint twice.
    Color4B c(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    auto vtx = [&](float x, float y, float u, float v) {
        Vertex vx;
        Vec2 p = world.apply(Vec2(x, y));
        vx.x = p.x; vx.y = p.y; vx.u = u; vx.v = v; vx.color = c;
        return vx;
    };
    // One quad covers the whole content size. Image row 0 is the top of the text, so v = 0 goes
    // with the upper edge.
    Quad q;
    q.tl = vtx(0, size_.height, 0, 0);
    q.bl = vtx(0, 0, 0, 1);
    q.tr = vtx(size_.width, size_.height, 1, 0);
    q.br = vtx(size_.width, 0, 1, 1);
    r->drawQuad(q, textTexture_.get(), program_.get(), blend_);
}

} // namespace eng
