#pragma once
// Sprite frames (a rectangle of a texture, possibly trimmed and rotated in a
// sprite sheet) and the process-wide cache filled from .plist sprite sheets.
// Main thread only.
//
// Units: `rect` is in texture pixels with y counted from the top of the
// image, as sprite sheets store it. A rotated frame is stored in the sheet
// turned 90 degrees clockwise: its rect keeps the size of the frame as shown,
// and the texture region it covers is rect.height wide and rect.width high. `offset` and `originalSize` are
// in points: offset is how far the trimmed rectangle's centre sits from the
// centre of the untrimmed picture (y up), originalSize is the untrimmed size.

#include "engine/base/Object.h"
#include "engine/math/Geometry.h"
#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class PlistValue;

class SpriteFrame : public Object {
public:
    // rect in pixels; offset and original size given in pixels are converted
    // to points with the director's content scale factor.
    static SpriteFrame* create(Texture* tex, const Rect& rectPixels, bool rotated = false,
                               const Vec2& offsetPixels = Vec2(), const Size& originalSizePixels = Size());
    // The whole texture.
    static SpriteFrame* createWithTexture(Texture* tex);
    bool init(Texture* tex, const Rect& rectPixels, bool rotated, const Vec2& offsetPixels,
              const Size& originalSizePixels);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rectPixels_; }
    Rect getRect() const;            // points
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }            // points
    const Size& getOriginalSize() const { return originalSize_; } // points
    Size getOriginalSizeInPixels() const { return originalSizePixels_; }
    SpriteFrame* clone() const;

    // Name under which the frame was registered in the cache (may be empty).
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

private:
    RefPtr<Texture> texture_;
    Rect rectPixels_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    Size originalSizePixels_;
    std::string name_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    static void reset();

    // Loads a sprite sheet: the texture named by the plist's metadata
    // ("textureFileName" / "realTextureFileName"), else the plist name with
    // ".png". Formats 0 to 3 of the common sheet plist layouts are read,
    // including frame aliases. False (one log line) on a missing or broken
    // sheet or texture; frames of a sheet already loaded are not re-read.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Same with an explicit texture file or texture.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    // From an already parsed plist (the ".plist" name keys the sheet).
    bool addSpriteFramesWithDictionary(const PlistValue& root, Texture* texture,
                                       const std::string& sheetName);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Nullptr when unknown (no log: callers test names).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The frames of a sheet, in the order of the file (empty when not loaded).
    std::vector<std::string> frameNamesOfSheet(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t count() const { return frames_.size(); }

    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    std::string sheetKey(const std::string& plist) const;
    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::unordered_map<std::string, std::vector<std::string>> sheets_;
};

} // namespace eng
