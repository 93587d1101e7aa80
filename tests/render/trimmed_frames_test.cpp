// The effect sheets keep only the visible part of each frame (its trimmed
// rectangle, an offset and the untrimmed size). Drawn through every kind of
// node that shows sprite frames, a trimmed frame must give the very pixels
// its whole picture gave: the shipped sheets are checked against untrimmed
// sheets rebuilt from them, frame by frame, in a GL window.

#if defined(GAME_WITH_WINDOW)

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Plist.h"
#include "engine/platform/Window.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "support/ContentFiles.h"
#include "support/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

const Vec2 kCentre(200, 200); // of the nodes, points = pixels

struct Trimmed {
    std::string name;
    Rect rect;       // in the sheet, pixels from the top
    Rect colorRect;  // where it sits in the whole picture, pixels from the top
    Size source;     // the whole picture
};

class TrimmedFrames : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        if (!Window::displayAvailable()) GTEST_SKIP() << "no display";
        // a window of the design size: one point per pixel
        ASSERT_TRUE(screen_.open(int(test::ScreenCapture::kDesignWidth), int(test::ScreenCapture::kDesignHeight)));
        Files::instance().setSearchPaths({dir_.path(), GAME_SOURCE_DIR "/Resources/imageplist"});
    }
    void TearDown() override {
        screen_.close();
        ContentFixture::TearDown();
    }

    // The frames of a shipped sheet as its plist lists them.
    static std::vector<Trimmed> readSheet(const std::string& plist) {
        std::vector<Trimmed> out;
        PlistValue root = Plist::parseFile(plist);
        for (const auto& kv : root["frames"].dict()) {
            Trimmed t;
            t.name = kv.first;
            EXPECT_TRUE(Plist::parseRect(kv.second["frame"].asString(), &t.rect)) << t.name;
            EXPECT_TRUE(Plist::parseRect(kv.second["sourceColorRect"].asString(), &t.colorRect)) << t.name;
            EXPECT_TRUE(Plist::parseSize(kv.second["sourceSize"].asString(), &t.source)) << t.name;
            out.push_back(t);
        }
        return out;
    }

    // Rebuilds the sheet's whole pictures from its trimmed frames (the rest
    // of each picture transparent) as "<prefix>.plist" over "<prefix>.png",
    // frames named "<prefix><name>", one row, untrimmed.
    void writeUntrimmed(const std::string& sheet, const std::vector<Trimmed>& frames, const std::string& prefix) {
        Image packed;
        ASSERT_TRUE(packed.initWithFile(sheet + ".png"));
        int width = 2, height = 0;
        for (const auto& f : frames) {
            width += int(f.source.width) + 2;
            height = std::max(height, int(f.source.height) + 4);
        }
        Image whole(width, height);
        std::string entries;
        int x = 2;
        for (const auto& f : frames) {
            Image part(int(f.rect.size.width), int(f.rect.size.height));
            for (int y = 0; y < part.height(); ++y)
                for (int px = 0; px < part.width(); ++px) {
                    const uint32_t c = packed.pixelRGBA(int(f.rect.origin.x) + px, int(f.rect.origin.y) + y);
                    uint8_t* p = &part.pixels()[size_t(y * part.width() + px) * 4];
                    p[0] = uint8_t(c >> 24); p[1] = uint8_t(c >> 16); p[2] = uint8_t(c >> 8); p[3] = uint8_t(c);
                }
            whole.blit(part, x + int(f.colorRect.origin.x), 2 + int(f.colorRect.origin.y));
            char entry[512];
            std::snprintf(entry, sizeof entry,
                          "<key>%s%s</key><dict><key>frame</key><string>{{%d,2},{%d,%d}}</string>"
                          "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                          "<key>sourceSize</key><string>{%d,%d}</string></dict>\n",
                          prefix.c_str(), f.name.c_str(), x, int(f.source.width), int(f.source.height),
                          int(f.source.width), int(f.source.height));
            entries += entry;
            x += int(f.source.width) + 2;
        }
        writePng(prefix + ".png", whole);
        char meta[256];
        std::snprintf(meta, sizeof meta,
                      "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                      "<key>textureFileName</key><string>%s.png</string><key>size</key><string>{%d,%d}</string>"
                      "</dict>",
                      prefix.c_str(), width, height);
        writeText(prefix + ".plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                     "<key>frames</key><dict>\n" + entries + "</dict>" + meta + "</dict></plist>\n");
    }

    test::ScreenCapture screen_;
};

// One way of showing a frame: builds the node for frame `name` (the frames
// of the whole sheet are `all`), placed around `centre`. Drawn 1:1 the
// pixels must be the same; scaled or turned, the texture coordinates are
// interpolated over another quad and a pixel may round the other way (by 1).
using Names = std::vector<std::string>;

struct Use {
    const char* what;
    int tolerance;
    std::function<Node*(const std::string& name, const Names& all, Vec2 centre)> make;
};

Sprite* spriteOf(const std::string& name, Vec2 centre) {
    Sprite* s = Sprite::createWithSpriteFrameName(name);
    if (s) s->setPosition(centre);
    return s;
}

const std::vector<Use>& uses() {
    static const std::vector<Use> table = {
        {"sprite", 0, [](const std::string& n, const Names&, Vec2 c) { return spriteOf(n, c); }},
        {"sprite between pixels", 0,
         [](const std::string& n, const Names&, Vec2 c) { return spriteOf(n, c + Vec2(0.3f, 0.71f)); }},
        {"sprite scaled up, anchored at a corner", 1,
         [](const std::string& n, const Names&, Vec2 c) {
             Sprite* s = spriteOf(n, c - Vec2(80, 80));
             s->setAnchorPoint(Vec2(0, 0));
             s->setScaleX(1.31f);
             s->setScaleY(1.13f);
             return s;
         }},
        {"sprite scaled down and turned", 1,
         [](const std::string& n, const Names&, Vec2 c) {
             Sprite* s = spriteOf(n, c);
             s->setScale(0.61f);
             s->setRotation(33);
             return s;
         }},
        {"sprite flipped both ways, tinted, half opaque", 0,
         [](const std::string& n, const Names&, Vec2 c) {
             Sprite* s = spriteOf(n, c);
             s->setFlippedX(true);
             s->setFlippedY(true);
             s->setColor(Color3B{255, 160, 90});
             s->setOpacity(128);
             return s;
         }},
        {"sprite stretched to another content size, additive", 1,
         [](const std::string& n, const Names&, Vec2 c) {
             Sprite* s = spriteOf(n, c);
             s->setContentSize(Size(150, 97));
             s->setBlendFunc(BlendFunc::additive());
             return s;
         }},
        {"animation, some frames in", 0,
         [](const std::string& n, const Names& all, Vec2 c) {
             Sprite* s = spriteOf(n, c);
             std::vector<SpriteFrame*> frames;
             for (const auto& f : all) frames.push_back(SpriteFrameCache::instance().getSpriteFrameByName(f));
             s->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 1.0f / 60)));
             return s;
         }},
        {"progress bar, part filled", 0,
         [](const std::string& n, const Names&, Vec2 c) {
             ProgressBar* p = ProgressBar::createWithSpriteFrameName(n, 57);
             p->setDirection(ProgressBar::Direction::Top);
             p->setPosition(c);
             return static_cast<Node*>(p);
         }},
        {"button", 0,
         [](const std::string& n, const Names&, Vec2 c) {
             Button* b = Button::create(n, n, n, Button::TextureType::Frame);
             b->setPosition(c);
             return static_cast<Node*>(b);
         }},
        {"nine-slice button wider than its picture", 1,
         [](const std::string& n, const Names&, Vec2 c) {
             Button* b = Button::create(n, n, n, Button::TextureType::Frame);
             b->setScale9Enabled(true);
             b->setCapInsets(9, 7, 11, 13);
             b->setContentSize(Size(170, 120));
             b->setPosition(c);
             return static_cast<Node*>(b);
         }},
        {"nine-slice sprite smaller than its picture", 1,
         [](const std::string& n, const Names&, Vec2 c) {
             Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName(n, Rect(12, 10, 20, 17));
             s->setContentSize(Size(s->getContentSize().width * 0.8f, s->getContentSize().height * 1.2f));
             s->setPosition(c);
             return static_cast<Node*>(s);
         }},
    };
    return table;
}

TEST_F(TrimmedFrames, DrawTheSamePixelsAsTheirWholePictures) {
    // Sheets with frames trimmed on every side, by odd and even amounts
    // (half-pixel offsets), and frames cut at the picture's edge.
    const char* sheets[] = {"limBoom", "daodanFire", "daodanyanwu", "fireworks"};
    int cell = 0;
    for (const char* sheet : sheets) {
        const std::vector<Trimmed> frames = readSheet(Files::instance().fullPath(std::string(sheet) + ".plist"));
        ASSERT_FALSE(frames.empty()) << sheet;
        int trimmed = 0;
        for (const auto& f : frames)
            if (f.rect.size.width < f.source.width || f.rect.size.height < f.source.height) ++trimmed;
        EXPECT_GT(trimmed, 0) << sheet << " has no trimmed frame: nothing to compare";
        const std::string prefix = std::string("whole_") + sheet;
        writeUntrimmed(sheet, frames, prefix);
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(std::string(sheet) + ".plist"));
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(prefix + ".plist"));
        std::vector<std::string> trimmedNames, wholeNames;
        for (const auto& f : frames) {
            trimmedNames.push_back(f.name);
            wholeNames.push_back(prefix + f.name);
        }
        for (const Use& use : uses()) {
            const size_t k = size_t(cell++ * 7) % frames.size();
            Image shots[2];
            for (int side = 0; side < 2; ++side) {
                Scene* scene = Scene::create();
                Node* n = side == 0 ? use.make(trimmedNames[k], trimmedNames, kCentre)
                                    : use.make(wholeNames[k], wholeNames, kCentre);
                ASSERT_NE(n, nullptr) << use.what;
                scene->addChild(n);
                Director::instance()->runWithScene(scene);
                Director::instance()->stepFrames(7);
                shots[side] = screen_.frame();
            }
            int differing = 0, most = 0;  // pixels not alike, largest channel difference
            ASSERT_EQ(shots[0].pixels().size(), shots[1].pixels().size());
            for (int y = 0; y < shots[0].height(); ++y)
                for (int x = 0; x < shots[0].width(); ++x) {
                    const uint32_t a = shots[0].pixelRGBA(x, y), b = shots[1].pixelRGBA(x, y);
                    if (a == b) continue;
                    ++differing;
                    for (int sh = 0; sh < 32; sh += 8)
                        most = std::max(most, std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)));
                }
            EXPECT_LE(most, use.tolerance) << use.what << ", " << trimmedNames[k] << ": " << differing
                                    << " pixels differ, by up to " << most;
        }
    }
}

} // namespace

#endif
