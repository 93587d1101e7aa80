/*
 * Tests built on the fixture generate their own content: pixels come from a function, are saved as
 * PNG or text under a temporary directory, and are then loaded by the engine by bare name, as that
 * directory is the sole search path. The engine's caches, queue and log sink are shared by the
 * whole process, so what a test changes there has to be undone before the next one. Teardown
 * therefore lets background work finish first, and only then empties the queue and the caches.
 */
#pragma once
// Small pictures, sprite sheets and fonts written at run time for content
// and render tests, and a fixture that points the engine at them and resets
// every content cache afterwards.

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Object.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/Animation.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SpriteFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

// An image filled by `fn(x, y)` -> 0xRRGGBBAA (y from the top).
inline eng::Image makeImage(int w, int h, const std::function<uint32_t(int, int)>& fn) {
    eng::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = fn(x, y);
            // Rows are packed, four bytes per pixel: in a 64-wide image, pixel (2, 1) starts at
            // byte (64 + 2) * 4 = 264.
            uint8_t* p = &img.pixels()[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Shifting fixes the byte order as R, G, B, A on any host: 0xff0000ff is stored as ff
            // 00 00 ff, opaque red.
            p[0] = uint8_t(c >> 24);
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 8);
            p[3] = uint8_t(c);
        }
    return img;
}

inline eng::Image solidImage(int w, int h, uint32_t rgba) {
    return makeImage(w, h, [rgba](int, int) { return rgba; });
}

// Captures error lines while alive.
class LogCapture {
public:
    LogCapture() {
        // The sink holds this object's address, and lines below Error are dropped, not passed on
        // to the previous sink. Nested captures must end in reverse order, since each restores the
        // sink it found.
        prev_ = eng::setLogSink([this](eng::LogLevel l, const std::string& line) {
            if (l == eng::LogLevel::Error) errors.push_back(line);
        });
    }
    ~LogCapture() { eng::setLogSink(prev_); }
    std::vector<std::string> errors;

private:
    eng::LogSink prev_;
};

class ContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Files::instance().setSearchPaths({dir_.path()});
        eng::Files::instance().setWritablePath(dir_.path() + "/writable");
    }
    void TearDown() override {
        eng::RenderTexture::waitForSaves();
        eng::TextureCache::instance().waitForLoader();
        eng::Director::release();
        eng::MainThreadQueue::instance().drain();
        // Drops whatever is still queued after the drain, so no callback runs in a later test.
        eng::MainThreadQueue::instance().clear();
        eng::AnimationCache::reset();
        eng::SpriteFrameCache::reset();
        eng::BMFont::clearCache();
        eng::TextureCache::reset();
        eng::ShaderCache::reset();
        eng::AutoreleasePool::instance().drain();
        eng::Files::instance().setSearchPaths({});
    }

public:
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
    void writeText(const std::string& name, const std::string& text) const {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(eng::Files::writeFile(path(name), text)) << name;
    }
    void writePng(const std::string& name, const eng::Image& img) const {
        ASSERT_TRUE(img.saveToPng(path(name))) << name;
    }

    // A sheet "sheet.plist" (format 2) over "sheet.png" of 64x32 pixels: red
    // left half, green right half; frames "red.png" and "green.png".
    void writeTwoColourSheet() const {
        // Columns 0 to 31 are red and 32 to 63 green, matching the frame rectangles in the plist
        // below.
        writePng("sheet.png", makeImage(64, 32, [](int x, int) { return x < 32 ? 0xff0000ffu : 0x00ff00ffu; }));
        writeText("sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>red.png</key><dict><key>frame</key><string>{{0,0},{32,32}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
  <key>green.png</key><dict><key>frame</key><string>{{32,0},{32,32}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string>
  <key>size</key><string>{64,32}</string></dict>
</dict></plist>)");
    }

protected:
    TempDir dir_;
};

} // namespace test
