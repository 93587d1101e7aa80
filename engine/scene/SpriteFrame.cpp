/*
 * Describes regions of textures as sprite frames and keeps them in a cache by name, filled from
 * plist sprite sheets. The file overloads resolve the sheet path, obtain a texture and parse the
 * plist, then hand over to addSpriteFramesWithDictionary, which checks the entries and builds the
 * frames. The cache holds one reference for each name in frames_, while sheets_ lists the names
 * each sheet brought in so that they can be removed together. Frames are created from pixel values
 * but store their offset and original size in points too, so code that copies a frame has to
 * convert back.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"

#include <cmath>

namespace eng {

namespace {

// Never returns zero or less, so the pixel-to-point divisions below are well defined.
float contentScale() {
    float s = Director::instance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

bool finite(float v) { return std::isfinite(v); }

// Keeps the trailing slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// "a.plist" gives an empty string.
std::string dirOf(const std::string& path) {
    size_t p = path.find_last_of('/');
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string replaceExtension(const std::string& path, const std::string& ext) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "v1.2/sheet" gains ".png" at its end
    // instead of being cut to "v1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

} // namespace

// --- SpriteFrame ------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(Texture* tex, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& original) {
    return createObject<SpriteFrame>(tex, rect, rotated, offset, original);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* tex) {
    if (!tex) return nullptr;
    return create(tex, Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())));
}

bool SpriteFrame::init(Texture* tex, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& original) {
    if (!tex) return false;
    // Finiteness is tested separately because a NaN width would pass the comparison with zero.
    if (!finite(rect.origin.x) || !finite(rect.origin.y) || !finite(rect.size.width) ||
        !finite(rect.size.height) || rect.size.width < 0 || rect.size.height < 0)
        return false;
    texture_ = tex;
    rectPixels_ = rect;
    rotated_ = rotated;
    float s = contentScale();
    offset_ = Vec2(offset.x / s, offset.y / s);
    // Without a usable original size the frame counts as untrimmed: a 60x40 pixel rectangle at
    // scale 2 gets an original size of 30x20 points.
    originalSizePixels_ = (original.width > 0 && original.height > 0) ? original : rect.size;
    originalSize_ = Size(originalSizePixels_.width / s, originalSizePixels_.height / s);
    return true;
}

Rect SpriteFrame::getRect() const {
    float s = contentScale();
    return Rect(rectPixels_.origin.x / s, rectPixels_.origin.y / s, rectPixels_.size.width / s,
                rectPixels_.size.height / s);
}

// create divides the offset by the content scale, so it is multiplied back first: 5 points at
// scale 2 are passed as 10 pixels. The original size is already kept in pixels. The name is copied
// separately because init does not take one.
SpriteFrame* SpriteFrame::clone() const {
    float s = contentScale();
    SpriteFrame* f = create(texture_.get(), rectPixels_, rotated_, Vec2(offset_.x * s, offset_.y * s),
                            originalSizePixels_);
    if (f) f->name_ = name_;
    return f;
}

// --- SpriteFrameCache ---------------------------------------------------------------

namespace {
// Created by the first instance() call and destroyed by reset().
SpriteFrameCache* g_frameCache = nullptr;

// One frame entry of a sheet, read in any of the four plist layouts.
bool readFrame(const PlistValue& d, int format, Rect* rect, bool* rotated, Vec2* offset, Size* original,
               std::vector<std::string>* aliases) {
    *rotated = false;
    // The format decides which keys are read and whether numbers come as separate fields or as
    // strings to parse. An optional key that is absent leaves the caller's zero value, and a zero
    // original size later makes SpriteFrame::init use the rectangle's own size.
    switch (format) {
    case 0: {
        *rect = Rect(d["x"].asFloat(), d["y"].asFloat(), d["width"].asFloat(), d["height"].asFloat());
        *offset = Vec2(d["offsetX"].asFloat(), d["offsetY"].asFloat());
        *original = Size(std::fabs(d["originalWidth"].asFloat()), std::fabs(d["originalHeight"].asFloat()));
        return true;
    }
    case 1:
    case 2: {
        if (!Plist::parseRect(d["frame"].asString(), rect)) return false;
        if (d.has("offset") && !Plist::parseVec2(d["offset"].asString(), offset)) return false;
        // Format 1 has no rotation, so the false set at the top stands.
        if (format == 2) *rotated = d["rotated"].asBool();
        if (d.has("sourceSize") && !Plist::parseSize(d["sourceSize"].asString(), original)) return false;
        return true;
    }
    case 3: {
        Size spriteSize;
        if (!Plist::parseRect(d["textureRect"].asString(), rect)) return false;
        // spriteSize overrides the size inside textureRect. One that does not parse is ignored,
        // unlike a bad offset or source size, which rejects the entry.
        if (d.has("spriteSize") && Plist::parseSize(d["spriteSize"].asString(), &spriteSize))
            rect->size = spriteSize;
        if (d.has("spriteOffset") && !Plist::parseVec2(d["spriteOffset"].asString(), offset)) return false;
        if (d.has("spriteSourceSize") && !Plist::parseSize(d["spriteSourceSize"].asString(), original))
            return false;
        *rotated = d["textureRotated"].asBool();
        for (const auto& a : d["aliases"].array()) {
            std::string n = a.asString();
            if (!n.empty()) aliases->push_back(n);
        }
        return true;
    }
    default: return false;
    }
}

} // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    if (!g_frameCache) g_frameCache = new SpriteFrameCache();
    return *g_frameCache;
}

// The destructor releases the cached frames, and the next instance() call starts with an empty
// cache. References obtained from instance() before this call must not be used afterwards.
void SpriteFrameCache::reset() {
    delete g_frameCache;
    g_frameCache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

// Keys sheets by resolved path, so different spellings that resolve to one file count as one
// sheet. A name that resolves to nothing is its own key, which lets sheets added from a dictionary
// be found again.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    std::string full = Files::instance().fullPath(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return sheets_.count(sheetKey(plist)) != 0;
}

// Finds the texture through the sheet's metadata, trying realTextureFileName before
// textureFileName. An already loaded sheet returns at once, without parsing or loading anything.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    std::string full = Files::instance().fullPath(plist);
    if (full.empty()) {
        logError("sprite sheet %s: file not found", plist.c_str());
        return false;
    }
    PlistValue root = Plist::parseFile(full);
    if (!root.isDict()) {
        logError("sprite sheet %s: not a sprite sheet", plist.c_str());
        return false;
    }
    const PlistValue& meta = root["metadata"];
    std::string texName = meta["realTextureFileName"].asString();
    if (texName.empty()) texName = meta["textureFileName"].asString();
    Texture* tex = nullptr;
    if (!texName.empty()) {
        // Relative to the sheet first, then through the search paths.
        std::string beside = dirOf(full) + texName;
        tex = TextureCache::instance().addImage(Files::isFile(beside) ? beside : texName);
    } else {
        // With no texture named in the metadata, the image is expected beside the sheet:
        // "ui/a.plist" looks for "ui/a.png".
        tex = TextureCache::instance().addImage(replaceExtension(full, ".png"));
    }
    if (!tex) {
        logError("sprite sheet %s: its texture cannot be loaded", plist.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(root, tex, full);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    Texture* tex = TextureCache::instance().addImage(textureFile);
    if (!tex) {
        logError("sprite sheet %s: texture %s cannot be loaded", plist.c_str(), textureFile.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, tex);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    if (!texture) return false;
    std::string full = Files::instance().fullPath(plist);
    if (full.empty()) {
        logError("sprite sheet %s: file not found", plist.c_str());
        return false;
    }
    PlistValue root = Plist::parseFile(full);
    if (!root.isDict()) {
        logError("sprite sheet %s: not a sprite sheet", plist.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(root, texture, full);
}

// A malformed entry is skipped and counted, not fatal: the rest of the sheet still loads, one log
// line reports the total, and the result is true. Only a null texture, a missing frames dictionary
// or an unknown format fails the whole sheet.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const PlistValue& root, Texture* texture,
                                                     const std::string& sheetName) {
    if (!texture) return false;
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) {
        logError("sprite sheet %s: no \"frames\" dictionary", sheetName.c_str());
        return false;
    }
    int format = root["metadata"]["format"].asInt(0);
    if (format < 0 || format > 3) {
        logError("sprite sheet %s: unsupported format %d", sheetName.c_str(), format);
        return false;
    }
    const float texW = float(texture->getPixelsWide()), texH = float(texture->getPixelsHigh());
    std::vector<std::string> names;
    int bad = 0;
    for (const auto& kv : frames.dict()) {
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        std::vector<std::string> aliases;
        if (!kv.second.isDict() || !readFrame(kv.second, format, &rect, &rotated, &offset, &original, &aliases)) {
            ++bad;
            continue;
        }
        // The region the frame covers in the texture must lie inside it.
        float regionW = rotated ? rect.size.height : rect.size.width;
        float regionH = rotated ? rect.size.width : rect.size.height;
        // Written as a negated list of conditions so that a NaN coordinate fails it too. Half a
        // pixel of overshoot is tolerated: in a 256-pixel texture a right edge at 256.4 passes and
        // one at 257 does not.
        if (!(rect.origin.x >= 0 && rect.origin.y >= 0 && regionW >= 0 && regionH >= 0 &&
              rect.origin.x + regionW <= texW + 0.5f && rect.origin.y + regionH <= texH + 0.5f) ||
            !finite(offset.x) || !finite(offset.y) || !finite(original.width) || !finite(original.height)) {
            ++bad;
            continue;
        }
        SpriteFrame* f = SpriteFrame::create(texture, rect, rotated, offset, original);
        if (!f) {
            ++bad;
            continue;
        }
        // Aliases share this same object, so its own name stays the main key whichever name it is
        // looked up by.
        f->setName(kv.first);
        addSpriteFrame(f, kv.first);
        names.push_back(kv.first);
        for (const auto& a : aliases) {
            addSpriteFrame(f, a);
            names.push_back(a);
        }
    }
    if (bad) logError("sprite sheet %s: %d malformed frame(s) skipped", sheetName.c_str(), bad);
    // Recorded even when no frame survived, so the sheet counts as loaded and is not parsed again
    // on the next request.
    sheets_[sheetKey(sheetName)] = std::move(names);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining before the release below keeps the frame alive when it is added again under a name
    // that already holds it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
}

// The returned pointer carries no reference for the caller, who must retain it to keep it past
// removal from the cache.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteFrameCache::frameNamesOfSheet(const std::string& plist) const {
    auto it = sheets_.find(sheetKey(plist));
    return it == sheets_.end() ? std::vector<std::string>() : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // Gives up only this name's reference; a frame that has aliases or is held by a sprite lives
    // on.
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = sheets_.find(sheetKey(plist));
    if (it == sheets_.end()) return;
    // Removing a name touches frames_ alone, so the list being walked stays intact. The sheet
    // entry must be erased after the loop because it owns that list.
    for (const auto& n : it->second) removeSpriteFrameByName(n);
    sheets_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    // Both maps are emptied before the first release, so code run by a frame's destruction sees a
    // cache with nothing in it. The explicit clear is needed because a moved-from map is not
    // guaranteed to be empty.
    auto all = std::move(frames_);
    frames_.clear();
    sheets_.clear();
    for (auto& kv : all) kv.second->release();
}

} // namespace eng
