/*
 * Turns the text of a .fnt file into glyph metrics, kerning pairs and page names, then loads the
 * page textures and shares the finished font through a process-wide cache. BMFont::get resolves
 * the name, looks the path up in the cache and, on a miss, runs load, which parses the text before
 * it opens a page image. Parsing goes line by line: the first word picks the branch, fieldsOf
 * splits the rest and intField checks the numbers. Checks that need the whole text, such as glyphs
 * pointing at existing pages, wait until the last line has been read.
 */
#include "engine/scene/BMFont.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <unordered_map>

namespace eng {

namespace {

// Page ids run from 0 to 63. The largest id sets the length of the page list, so this also bounds
// that allocation.
constexpr int kMaxPages = 64;
constexpr size_t kMaxGlyphs = 1u << 16;
constexpr long kMaxCoord = 1 << 15;

// Splits `key=value key="quoted value"` fields of one line.
void fieldsOf(const std::string& line, size_t from, std::unordered_map<std::string, std::string>* out) {
    size_t i = from;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t k0 = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(k0, i - k0);
        // A word without '=' is dropped and the outer loop goes on behind it, so the fields around
        // it still count.
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t v0 = ++i;
            while (i < n && line[i] != '"') ++i;
            value = line.substr(v0, i - v0);
            // Steps over the closing quote. If the quote is not closed, the value runs to the end
            // of the line and i already equals n.
            if (i < n) ++i;
        } else {
            size_t v0 = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(v0, i - v0);
        }
        if (!key.empty()) (*out)[key] = value;
    }
}

// An integer field within [lo, hi]; a missing field gives `def`.
bool intField(const std::unordered_map<std::string, std::string>& f, const char* key, long lo, long hi,
              long def, long* out) {
    auto it = f.find(key);
    if (it == f.end()) {
        *out = def;
        return true;
    }
    const char* s = it->second.c_str();
    char* end = nullptr;
    // strtol touches errno only on an error, so an ERANGE left by an earlier call would otherwise
    // reject a good number.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // end == s means no digits were found, as with an empty value. Text behind the number is
    // ignored, so "12px" reads as 12. On failure *out keeps its old value.
    if (end == s || errno == ERANGE || v < lo || v > hi) return false;
    *out = v;
    return true;
}

} // namespace

const BMGlyph* BMFontData::glyph(uint32_t cp) const {
    auto it = glyphs.find(cp);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFontData::kerningOf(uint32_t first, uint32_t second) const {
    if (kerning.empty()) return 0;
    // The cast must come before the shift, as shifting a 32-bit value by 32 is undefined. parse
    // builds its keys the same way, and order matters: (65, 86) and (86, 65) are different pairs.
    auto it = kerning.find((uint64_t(first) << 32) | second);
    return it == kerning.end() ? 0 : it->second;
}

bool BMFontData::parse(const std::string& text, BMFontData* out, const std::string& what) {
    *out = BMFontData();
    bool sawCommon = false;
    size_t pos = 0;
    int lineNo = 0;
    // Empties the result, so a failed parse leaves no half-filled font behind, and returns false
    // so that a branch can leave in one statement.
    auto fail = [&](const char* why) {
        logError("fnt %s: line %d: %s", what.c_str(), lineNo, why);
        *out = BMFontData();
        return false;
    };
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        size_t sp = line.find_first_of(" \t");
        std::string tag = line.substr(0, sp);
        std::unordered_map<std::string, std::string> f;
        if (sp != std::string::npos) fieldsOf(line, sp, &f);
        long v[8];
        if (tag == "info") {
            out->face = f.count("face") ? f["face"] : "";
            if (!intField(f, "size", -kMaxCoord, kMaxCoord, 0, &v[0])) return fail("bad size");
            // Only the magnitude is kept: size=-32 is stored as 32.
            out->size = int(v[0] < 0 ? -v[0] : v[0]);
        } else if (tag == "common") {
            if (!intField(f, "lineHeight", 0, kMaxCoord, 0, &v[0]) ||
                !intField(f, "base", -kMaxCoord, kMaxCoord, 0, &v[1]) ||
                !intField(f, "scaleW", 0, kMaxCoord, 0, &v[2]) ||
                !intField(f, "scaleH", 0, kMaxCoord, 0, &v[3]) ||
                !intField(f, "pages", 0, kMaxPages, 1, &v[4]))
                return fail("bad common line");
            out->lineHeight = int(v[0]);
            out->base = int(v[1]);
            out->scaleW = int(v[2]);
            out->scaleH = int(v[3]);
            sawCommon = true;
        } else if (tag == "page") {
            // A missing id reads as -1, outside the valid range, so the v[0] < 0 test can tell it
            // from a real id 0.
            if (!intField(f, "id", 0, kMaxPages - 1, -1, &v[0]) || v[0] < 0 || !f.count("file"))
                return fail("bad page line");
            // Page lines may come in any order. If id 2 comes first, the list grows to three
            // entries and 0 and 1 stay empty until their own lines fill them; a gap that remains
            // is rejected after the loop.
            if (out->pages.size() <= size_t(v[0])) out->pages.resize(size_t(v[0]) + 1);
            out->pages[size_t(v[0])] = f["file"];
        } else if (tag == "char") {
            if (out->glyphs.size() >= kMaxGlyphs) return fail("too many glyphs");
            if (!intField(f, "id", 0, 0x10FFFF, -1, &v[0]) || v[0] < 0 ||
                !intField(f, "x", 0, kMaxCoord, 0, &v[1]) || !intField(f, "y", 0, kMaxCoord, 0, &v[2]) ||
                !intField(f, "width", 0, kMaxCoord, 0, &v[3]) ||
                !intField(f, "height", 0, kMaxCoord, 0, &v[4]) ||
                !intField(f, "xoffset", -kMaxCoord, kMaxCoord, 0, &v[5]) ||
                !intField(f, "yoffset", -kMaxCoord, kMaxCoord, 0, &v[6]) ||
                !intField(f, "xadvance", -kMaxCoord, kMaxCoord, 0, &v[7]))
                return fail("bad char line");
            long page = 0;
            if (!intField(f, "page", 0, kMaxPages - 1, 0, &page)) return fail("bad char page");
            BMGlyph g;
            g.x = int(v[1]);
            g.y = int(v[2]);
            g.width = int(v[3]);
            g.height = int(v[4]);
            g.xOffset = int(v[5]);
            g.yOffset = int(v[6]);
            g.xAdvance = int(v[7]);
            g.page = int(page);
            // A repeated id replaces the earlier glyph.
            out->glyphs[uint32_t(v[0])] = g;
        } else if (tag == "kerning") {
            if (out->kerning.size() >= kMaxGlyphs * 4) return fail("too many kerning pairs");
            if (!intField(f, "first", 0, 0x10FFFF, 0, &v[0]) || !intField(f, "second", 0, 0x10FFFF, 0, &v[1]) ||
                !intField(f, "amount", -kMaxCoord, kMaxCoord, 0, &v[2]))
                return fail("bad kerning line");
            out->kerning[(uint64_t(v[0]) << 32) | uint64_t(v[1])] = int(v[2]);
        }
        // Other lines ("chars", "kernings", blank) carry nothing we need.
    }
    lineNo = 0;
    if (!sawCommon) return fail("no common line");
    if (out->pages.empty()) return fail("no page");
    for (const auto& p : out->pages)
        if (p.empty()) return fail("a page id without a file");
    if (out->glyphs.empty()) return fail("no glyph");
    // Page lines may follow the char lines that use them, so this can only be checked once the
    // page list is complete.
    for (const auto& kv : out->glyphs)
        if (size_t(kv.second.page) >= out->pages.size()) return fail("a glyph on a missing page");
    return true;
}

// --- BMFont ---------------------------------------------------------------------

namespace {
// Lives as long as the process, like the texture cache, and is never
// destroyed: a destructor at exit would release fonts (and their textures)
// in whatever order static teardown runs. It stays reachable, so leak
// checkers see no leak.
std::unordered_map<std::string, BMFont*>& fontCache() {
    static auto* cache = new std::unordered_map<std::string, BMFont*>();
    return *cache;
}
} // namespace

// The cache is keyed by the resolved path, so two names for one file share a font. The cache holds
// the reference; a caller that must keep the font past clearCache has to retain it. A failed load
// is not cached, so the next call tries again.
BMFont* BMFont::get(const std::string& fntFile) {
    std::string full = Files::instance().fullPath(fntFile);
    if (full.empty()) {
        logError("fnt %s: file not found", fntFile.c_str());
        return nullptr;
    }
    auto& cache = fontCache();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    auto* f = new BMFont();
    if (!f->load(full)) {
        delete f;
        return nullptr;
    }
    cache[full] = f; // the cache's reference
    return f;
}

void BMFont::clearCache() {
    // The map is emptied before the first release, so the cache no longer offers a font that is
    // being let go. Fonts retained elsewhere live on.
    auto all = std::move(fontCache());
    fontCache().clear();
    for (auto& kv : all) kv.second->release();
}

bool BMFont::load(const std::string& fullPath) {
    bool ok = false;
    std::string text = Files::instance().readText(fullPath, &ok, 8u << 20);
    if (!ok) {
        logError("fnt %s: cannot read the file", fullPath.c_str());
        return false;
    }
    if (!BMFontData::parse(text, &data_, fullPath)) return false;
    size_t slash = fullPath.find_last_of('/');
    // Keeps the trailing slash, so "a/b.fnt" gives "a/" and the page name can be appended
    // directly.
    std::string dir = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    for (const auto& page : data_.pages) {
        std::string beside = dir + page;
        // A file next to the .fnt wins; otherwise the bare name goes to the texture cache.
        Texture* t = TextureCache::instance().addImage(Files::isFile(beside) ? beside : page);
        if (!t) {
            logError("fnt %s: page %s cannot be loaded", fullPath.c_str(), page.c_str());
            return false;
        }
        // Pushed in the order of data_.pages, with any failure ending the load, so a glyph's page
        // number indexes both lists.
        pages_.emplace_back(t);
    }
    return true;
}

Texture* BMFont::page(int i) const {
    return i >= 0 && size_t(i) < pages_.size() ? pages_[size_t(i)].get() : nullptr;
}

} // namespace eng
