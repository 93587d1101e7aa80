// Content files of the engine: plists (generic documents, sprite sheets,
// particle descriptions), bitmap fonts and PNG pictures. Each driver parses
// the input, then builds what the game builds from it headless (sprites of
// every frame, a running particle system, a label in the font, a texture)
// and advances a few frames through the headless renderer.

#include "FuzzDrivers.h"
#include "FuzzWorld.h"

#include "engine/base/Director.h"
#include "engine/base/Object.h"
#include "engine/base/Plist.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fuzz {

namespace {

// Copies by length, so zero bytes inside the input are kept.
std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A scene on the director with the headless renderer attached; everything is
// released again by end().
struct Stage {
    // Members are destroyed after the destructor body, which first takes the renderer off the
    // director. The director therefore never points at a dead renderer.
    eng::HeadlessRenderer renderer;
    eng::Scene* scene = nullptr;
    // The renderer is set before the scene starts, so the first frame already has one.
    Stage() {
        eng::Director* d = eng::Director::instance();
        d->setRenderer(&renderer);
        scene = eng::Scene::create();
        d->runWithScene(scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::instance()->advance(1.0 / 60);
    }
    // The order matters. The renderer is detached while it still exists, then the director goes
    // with its scene, and the drain frees nodes that may still use frames, textures or fonts. Only
    // then are the caches emptied, and the second drain frees what the pool still holds after
    // that. Without this, one input's cached sheets and fonts would be found by the next.
    ~Stage() {
        eng::Director::instance()->setRenderer(nullptr);
        eng::Director::release();
        eng::AutoreleasePool::instance().drain();
        eng::SpriteFrameCache::reset();
        eng::TextureCache::reset();
        eng::BMFont::clearCache();
        eng::AutoreleasePool::instance().drain();
    }
};

// A plain PNG of w x h pixels.
std::string png(int w, int h) {
    // The image is written to a temporary file and read back, because the picture is wanted as
    // encoded bytes and `saveToPng` takes a path.
    eng::Image img(w, h);
    img.fill(200, 100, 50, 255);
    World& wd = world();
    const std::string path = wd.root + "/png.tmp";
    img.saveToPng(path);
    bool ok = false;
    std::string bytes = eng::Files::instance().readText(path, &ok);
    eng::Files::removeFile(path);
    return bytes;
}

const std::string& smallPng() {
    // Encoded once and shared by later inputs. The 64 x 64 size matches the rectangles and page
    // sizes used in the seeds.
    static const std::string p = png(64, 64);
    return p;
}

} // namespace

// --- plist -------------------------------------------------------------------

// Structure and exact values of two documents (reals are written rounded,
// dates as strings, so those compare by type only).
bool sameValues(const eng::PlistValue& a, const eng::PlistValue& b) {
    using T = eng::PlistValue::Type;
    // A work list instead of recursion, so deeply nested documents do not use up the call stack.
    // It holds pointers into both documents, which must stay unchanged until the loop ends.
    std::vector<std::pair<const eng::PlistValue*, const eng::PlistValue*>> todo{{&a, &b}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // This works one way only: `a` must be the original and `b` the document read back. A date
        // in `a` may meet a string in `b`, and their text is then compared below; a string in `a`
        // against a date in `b` is a difference.
        const bool dateAsString = x->type() == T::Date && y->type() == T::String;
        if (x->type() != y->type() && !dateAsString) return false;
        switch (x->type()) {
        case T::String:
        case T::Integer:
        case T::Bool:
        case T::Date:
            if (x->asString() != y->asString()) return false;
            break;
        case T::Data:
            if (x->asData() != y->asData()) return false;
            break;
        case T::Array:
            // Equal sizes are checked first, so each index is valid in both arrays.
            if (x->size() != y->size()) return false;
            for (size_t i = 0; i < x->size(); ++i) todo.emplace_back(&x->array()[i], &y->array()[i]);
            break;
        case T::Dict:
            // With equal sizes, finding every key of one dictionary in the other proves that the
            // key sets are the same, so no second pass the other way is needed.
            if (x->size() != y->size()) return false;
            for (const auto& kv : x->dict()) {
                if (!y->has(kv.first)) return false;
                todo.emplace_back(&kv.second, &(*y)[kv.first]);
            }
            break;
        // Types without a case above, such as reals, need only the matching type already checked.
        default:
            break;
        }
    }
    return true;
}

void plistDriver(const uint8_t* data, size_t size) {
    world(); // quiet log
    // A refused document gives a None value. The loop below still visits it, so the readers are
    // also tried on None.
    const eng::PlistValue root = eng::Plist::parse(text(data, size), "fuzz.plist");
    // Every value read every way the engine reads values.
    std::vector<const eng::PlistValue*> todo{&root};
    while (!todo.empty()) {
        const eng::PlistValue* v = todo.back();
        todo.pop_back();
        (void)v->asDouble();
        (void)v->asInt();
        (void)v->asBool();
        (void)v->asData();
        (void)v->size();
        // Each string goes through every parser, whatever it looks like: "{{1,2},{3,4}}" has the
        // form of a rectangle but is also tried as a point, a size and base64. The results are
        // dropped, as only the parsing is under test.
        if (v->isString()) {
            const std::string s = v->asString();
            eng::Vec2 p;
            eng::Size sz;
            eng::Rect r;
            std::vector<uint8_t> bytes;
            eng::Plist::parseVec2(s, &p);
            eng::Plist::parseSize(s, &sz);
            eng::Plist::parseRect(s, &r);
            eng::Plist::decodeBase64(s, &bytes);
        }
        // Asked of every value, scalars included, so both calls must give something empty to walk
        // when the value is not a container.
        for (const auto& kv : v->dict()) todo.push_back(&kv.second);
        for (const auto& e : v->array()) todo.push_back(&e);
    }
    if (!root.isNone()) {
        // What the writer makes of a document, the reader reads back: the
        // same structure, the same strings, integers, booleans and data.
        const std::string written = eng::Plist::write(root);
        // Parses the writer's own output, so a None here means that the writer and the reader
        // disagree, not that the input was bad.
        const eng::PlistValue again = eng::Plist::parse(written, "rewritten");
        FUZZ_EXPECT(!again.isNone(), "plist: a written document does not read back");
        if (!again.isNone()) FUZZ_EXPECT(sameValues(root, again), "plist: a written document reads back changed");
    }
}

std::vector<std::string> plistSeeds() {
    // Holds strings, integers, a real, both booleans, data, a date, and an array with an empty
    // dictionary and an empty array in it. The long integer is the largest signed 64-bit value,
    // where a reader or writer that goes through a narrower type would change it.
    return {R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist>
<plist version="1.0"><dict>
<key>s</key><string>{{1,2},{3,4}}</string><key>i</key><integer>-42</integer><key>r</key><real>1.5e3</real>
<key>t</key><true/><key>f</key><false/><key>d</key><data>aGVsbG8=</data><key>date</key><date>2020-01-01T00:00:00Z</date>
<key>a</key><array><string>{5,6}</string><integer>9223372036854775807</integer><dict/><array/></array>
</dict></plist>)"};
}

// --- sprite sheets ---------------------------------------------------------------

void spriteSheetDriver(const uint8_t* data, size_t size) {
    World& w = world();
    // Both files are in place before the sheet is loaded. The picture has the sheet's base name,
    // which is also the texture name that the seeds give.
    w.writeResource("fuzz_sheet.plist", text(data, size));
    w.writeResource("fuzz_sheet.png", smallPng());
    {
        Stage stage;
        eng::SpriteFrameCache& cache = eng::SpriteFrameCache::instance();
        const bool ok = cache.addSpriteFramesWithFile("fuzz_sheet.plist");
        const std::vector<std::string> names = cache.frameNamesOfSheet("fuzz_sheet.plist");
        // Loading is all or nothing: a sheet that reports failure must leave no frame names
        // behind. A sheet that loads with no frames is fine.
        FUZZ_EXPECT(ok || names.empty(), "spriteSheet: frames from a refused sheet");
        size_t shown = 0;
        for (const std::string& n : names) {
            eng::SpriteFrame* f = cache.getSpriteFrameByName(n);
            FUZZ_EXPECT(f != nullptr, "spriteSheet: a listed frame is missing");
            // At most 64 sprites are built, to bound the work for a large sheet, but the loop goes
            // on so that every listed name is still looked up.
            if (!f || shown >= 64) continue;
            if (eng::Sprite* s = eng::Sprite::createWithSpriteFrame(f)) {
                s->setPosition(eng::Vec2(10.0f * float(shown), 20));
                // Turned so that the bounding box and the drawing work with a transform that is
                // not aligned to the axes.
                s->setRotation(30);
                stage.scene->addChild(s);
                (void)s->getBoundingBox();
                ++shown;
            }
        }
        stage.frames(2);
        // The sheet leaves the cache while the sprites are still in the scene, so they must hold
        // their own references to the frames until the stage is torn down.
        cache.removeSpriteFramesFromFile("fuzz_sheet.plist");
    }
}

std::vector<std::string> spriteSheetSeeds() {
    const char* head = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)";
    // One seed for each of the formats 2, 3 and 0, which name their frame keys differently. In the
    // first, b.png starts at x 16 and is 48 wide, so it ends exactly at the picture's edge of 64.
    // The last names no texture at all.
    return {std::string(head) +
                R"(<key>a.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{1,-1}</string>)"
                R"(<key>rotated</key><true/><key>sourceColorRect</key><string>{{1,1},{16,16}}</string><key>sourceSize</key><string>{18,18}</string></dict>)"
                R"(<key>b.png</key><dict><key>frame</key><string>{{16,0},{48,64}}</string><key>offset</key><string>{0,0}</string>)"
                R"(<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{48,64}}</string><key>sourceSize</key><string>{48,64}</string></dict>)"
                R"(</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>fuzz_sheet.png</string>)"
                R"(<key>size</key><string>{64,64}</string></dict></dict></plist>)",
            std::string(head) +
                R"(<key>c.png</key><dict><key>aliases</key><array><string>c2.png</string></array><key>spriteOffset</key><string>{0,0}</string>)"
                R"(<key>spriteSize</key><string>{10,12}</string><key>spriteSourceSize</key><string>{10,12}</string>)"
                R"(<key>textureRect</key><string>{{2,3},{10,12}}</string><key>textureRotated</key><true/></dict>)"
                R"(</dict><key>metadata</key><dict><key>format</key><integer>3</integer><key>textureFileName</key><string>fuzz_sheet.png</string>)"
                R"(</dict></dict></plist>)",
            std::string(head) +
                R"(<key>d.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>width</key><integer>8</integer>)"
                R"(<key>height</key><integer>8</integer><key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>)"
                R"(<key>originalWidth</key><integer>8</integer><key>originalHeight</key><integer>8</integer></dict>)"
                R"(</dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>)"};
}

// --- particles ---------------------------------------------------------------

void particleDriver(const uint8_t* data, size_t size) {
    World& w = world();
    w.writeResource("fuzz_particle.plist", text(data, size));
    w.writeResource("fuzz_particle.png", smallPng());
    Stage stage;
    eng::ParticleSystem* p = eng::ParticleSystem::create("fuzz_particle.plist");
    // A refused description is a valid outcome. The stage's destructor still cleans up on this
    // early return.
    if (!p) return;
    stage.scene->addChild(p);
    // 90 frames at 1/60 second make 1.5 seconds. That equals the longest lifespan in the seeds,
    // 1.2 + 0.3, so particles die and are replaced during the run. The limits are checked after
    // every frame, as a single step could overshoot them.
    for (int i = 0; i < 90; ++i) {
        stage.frames(1);
        FUZZ_EXPECT(p->getParticleCount() <= p->getTotalParticles(), "particle: more particles than the total");
        // The total comes from the input's maxParticles, 200 in the seeds, so a changed file may
        // ask for far more than the engine allows.
        FUZZ_EXPECT(p->getTotalParticles() <= eng::ParticleSystem::kMaxParticlesLimit, "particle: total over the limit");
    }
    // Runs the system with emission stopped while older particles may still be alive, then
    // restarts the same object, so the reset has to cope with leftovers.
    p->stopSystem();
    stage.frames(5);
    p->resetSystem();
    stage.frames(5);
}

std::vector<std::string> particleSeeds() {
    // The shared body of the seeds; `extra` adds the keys in which they differ.
    auto desc = [](const std::string& extra) {
        return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
               R"(<key>maxParticles</key><integer>200</integer><key>duration</key><real>-1</real>)"
               R"(<key>particleLifespan</key><real>1.2</real><key>particleLifespanVariance</key><real>0.3</real>)"
               R"(<key>angle</key><real>90</real><key>angleVariance</key><real>20</real><key>speed</key><real>80</real>)"
               R"(<key>startParticleSize</key><real>12</real><key>finishParticleSize</key><real>-1</real>)"
               R"(<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real><key>finishColorAlpha</key><real>0</real>)"
               R"(<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>)"
               R"(<key>gravityx</key><real>0</real><key>gravityy</key><real>-50</real><key>textureFileName</key><string>fuzz_particle.png</string>)" +
               extra + "</dict></plist>";
    };
    // One seed for each emitter type, then one that leaves the type out and gives both a texture
    // file name and embedded image data, so the loader has to choose between them.
    return {desc("<key>emitterType</key><integer>0</integer>"),
            desc("<key>emitterType</key><integer>1</integer><key>maxRadius</key><real>100</real>"
                 "<key>minRadius</key><real>5</real><key>rotatePerSecond</key><real>180</real>"),
            desc("<key>textureImageData</key><string>" "aGVsbG8=" "</string>")};
}

// --- bitmap fonts ------------------------------------------------------------

void bmfontDriver(const uint8_t* data, size_t size) {
    const std::string fnt = text(data, size);
    eng::BMFontData font;
    // Parsed from memory first, because the label further down shows only whether the font loaded,
    // not what is in it.
    const bool ok = eng::BMFontData::parse(fnt, &font, "fuzz.fnt");
    if (ok) {
        // Success promises at least one page and one glyph, and each glyph's page must be a valid
        // index into the pages: with one page only 0 passes. The page number is signed, so
        // negative values are checked as well.
        FUZZ_EXPECT(!font.pages.empty() && !font.glyphs.empty(), "bmfont: a font without pages or glyphs");
        for (const auto& [cp, g] : font.glyphs)
            FUZZ_EXPECT(g.page >= 0 && g.page < static_cast<int>(font.pages.size()), "bmfont: a glyph on a missing page");
    }
    // The font in a label, with its pages present where they are plain names.
    World& w = world();
    w.writeResource("fuzz.fnt", fnt);
    // The page names come from the input and become file names. A slash or ".." could lead out of
    // the resource folder, so such pages get no file and the label has to cope with a missing
    // picture.
    for (const std::string& p : font.pages)
        if (!p.empty() && p.size() < 64 && p.find('/') == std::string::npos && p != "." && p != "..")
            w.writeResource(p, smallPng());
    Stage stage;
    // The seed font has glyphs only for 0, 1, A and the space, so most of this text asks for
    // characters that the font lacks. The line break adds a second line to the layout.
    if (eng::Label* l = eng::Label::createWithBMFont("fuzz.fnt", "Score 0123456789 +-x\nAB ab")) {
        stage.scene->addChild(l);
        (void)l->getContentSize();
        // Lays out the same label again with a three-byte and a four-byte UTF-8 character and a
        // run of 200 letters without a space.
        l->setString(std::string("\xe2\x82\xac wide \xf0\x9f\x98\x80 ") + std::string(200, 'W'));
        stage.frames(2);
    }
    // The condition must stay the same as in the loop that wrote the pages. A page left behind
    // would be found by a later input and change its result.
    for (const std::string& p : font.pages)
        if (!p.empty() && p.size() < 64 && p.find('/') == std::string::npos && p != "." && p != "..")
            eng::Files::removeFile(w.res + p);
}

std::vector<std::string> bmfontSeeds() {
    // The space has no size but still advances by 8, and the kerning pair brings A followed by 1
    // from 15 down to 13.
    return {"info face=\"Arial\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n"
            "common lineHeight=36 base=29 scaleW=64 scaleH=64 pages=1 packed=0\n"
            "page id=0 file=\"fuzz_font.png\"\n"
            "chars count=4\n"
            "char id=48 x=0 y=0 width=10 height=20 xoffset=0 yoffset=5 xadvance=11 page=0 chnl=15\n"
            "char id=49 x=10 y=0 width=8 height=20 xoffset=1 yoffset=5 xadvance=11 page=0 chnl=15\n"
            "char id=65 x=20 y=0 width=14 height=22 xoffset=0 yoffset=4 xadvance=15 page=0 chnl=15\n"
            "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n"
            "kernings count=1\n"
            "kerning first=65 second=49 amount=-2\n"};
}

// --- PNG pictures ------------------------------------------------------------

void pngDriver(const uint8_t* data, size_t size) {
    world(); // quiet log
    int w = 0, h = 0;
    // Reads the size without decoding the pixels. When it fails, `w` and `h` have no meaning and
    // are not used further down.
    const bool header = eng::Image::readPngSize(data, size, &w, &h);
    if (header)
        FUZZ_EXPECT(w > 0 && h > 0 && w <= eng::Image::kMaxSide && h <= eng::Image::kMaxSide, "png: absurd size accepted");
    eng::Image img;
    // The full decode may still fail after a good header, for instance on cut-off pixel data, so
    // nothing is expected of it in that case.
    if (img.initWithBytes(data, size, "fuzz.png")) {
        // Four bytes a pixel: the 3 x 2 seed gives 24. The sides are widened before they are
        // multiplied, so a large picture cannot overflow `int`.
        FUZZ_EXPECT(img.pixels().size() == static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()) * 4,
                    "png: pixel buffer does not match the size");
        (void)img.pixelRGBA(img.width() - 1, img.height() - 1);
    }
    // Headless textures read only the header.
    World& wd = world();
    wd.writeResource("fuzz_tex.png", std::string(reinterpret_cast<const char*>(data), size));
    int fw = 0, fh = 0;
    const bool fileHeader = eng::Image::readPngSizeOfFile("fuzz_tex.png", &fw, &fh);
    // Both readers must accept or refuse the same bytes. The sizes are compared only when the
    // header was accepted.
    FUZZ_EXPECT(fileHeader == header && (!header || (fw == w && fh == h)), "png: file and memory headers disagree");
    Stage stage;
    if (eng::Texture* t = eng::Texture::createWithFile("fuzz_tex.png")) {
        // Holds the texture through the frame, whatever the pool releases meanwhile, and lets go
        // before the stage empties the caches.
        eng::RefPtr<eng::Texture> keep(t);
        if (eng::Sprite* s = eng::Sprite::createWithTexture(t)) {
            stage.scene->addChild(s);
            stage.frames(1);
        }
    }
}

// Made with the engine's own writer. Two of the three are not square, so swapped sides would show.
std::vector<std::string> pngSeeds() { return {png(3, 2), png(1, 1), png(40, 17)}; }

} // namespace fuzz
