// Textures headless and the texture cache, including asynchronous loads that
// must answer on the main thread and never reach a destroyed owner.

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Checks how pictures are validated, decoded and cached, both in direct calls and through the
// background loader. The direct tests write a file or build bytes by hand, then look at the
// texture or at the refusal and its log line. An asynchronous request only queues its callback:
// the loader does its work, and a later director frame makes the call. Tests therefore capture
// locals by reference and let a frame run before they look at them.
class Textures : public test::ContentFixture {
protected:
    // Lets the loader finish and the director deliver its results.
    void deliver() {
        // The order matters: the results must be ready before the frame that hands them out, as
        // waiting alone calls no callback.
        TextureCache::instance().waitForLoader();
        Director::instance()->stepFrames(1);
    }
};

TEST_F(Textures, PngHeaderGivesTheSizeWithoutDecoding) {
    // Unequal sides, so that a swapped width and height would show.
    writePng("p.png", test::solidImage(37, 11, 0x11223344u));
    Texture* t = TextureCache::instance().addImage("p.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 37);
    EXPECT_EQ(t->getPixelsHigh(), 11);
    EXPECT_EQ(t->getContentSize(), Size(37, 11));
    EXPECT_FALSE(t->hasCpuPixels());
    EXPECT_EQ(TextureCache::instance().addImage("p.png"), t) << "cached by path";
    // Content scale: points are pixels / scale.
    Director::instance()->setContentScaleFactor(2);
    // The factor changed after the load, yet the same texture answers in new points: 37 / 2 = 18.5
    // and 11 / 2 = 5.5.
    EXPECT_EQ(t->getContentSize(), Size(18.5f, 5.5f));
}

TEST_F(Textures, BrokenPicturesAreRefusedWithOneLogLine) {
    writePng("good.png", test::solidImage(4, 4, 0xffffffffu));
    bool ok = false;
    auto bytes = Files::instance().readBytes("good.png", &ok);
    ASSERT_TRUE(ok);
    // The first 24 bytes of a PNG: 8 of signature, 8 of chunk length and type, then width and
    // height at 4 bytes each.
    std::string header(bytes.begin(), bytes.begin() + 24);
    std::string huge = header;
    // Byte 16 is the highest of the big-endian width, so 4 becomes 0x7f000004.
    huge[16] = '\x7f'; // width of about 2 billion
    struct Case { const char* name; std::string data; } cases[] = {
        {"empty.png", ""},
        {"text.png", "not a picture at all"},
        {"truncated.png", std::string(bytes.begin(), bytes.begin() + 30)},
        {"huge.png", huge},
    };
    for (const auto& c : cases) {
        writeText(c.name, c.data);
        // A new capture per case, so the count of one line belongs to this file alone.
        test::LogCapture log;
        EXPECT_EQ(TextureCache::instance().addImage(c.name), nullptr) << c.name;
        EXPECT_EQ(log.errors.size(), 1u) << c.name;
        Image img;
        // The decoder's own entry point has to refuse the same bytes. It comes after the log
        // count, so whatever it logs is not included.
        EXPECT_FALSE(img.initWithBytes(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()));
    }
    test::LogCapture log;
    EXPECT_EQ(TextureCache::instance().addImage("missing.png"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

// PNG chunks built by hand, with correct checksums, so a decoder would go on.
std::string pngChunk(const char* type, const std::string& data, uint32_t declaredLength = UINT32_MAX) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The checksum covers type and data but not the length, so a false length still comes with a
    // matching checksum.
    std::string body = std::string(type, 4) + data;
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : body) {
        crc ^= c;
        // Bitwise CRC-32: the subtraction gives all ones when the low bit is set and zero
        // otherwise, which applies the polynomial without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return be32(declaredLength == UINT32_MAX ? uint32_t(data.size()) : declaredLength) + body + be32(~crc);
}

std::string ihdr(uint32_t w, uint32_t h) {
    std::string d;
    for (uint32_t v : {w, h}) d += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    // The explicit length is needed because the string contains zero bytes; without it only the
    // first two would be copied.
    d += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    return pngChunk("IHDR", d);
}

// Pictures come from creatives and downloads: the chunk layout and the
// declared sizes are checked before a decoder sees them (a decoder trusting
// them can stall for minutes or allocate gigabytes), whatever renderer runs.
TEST_F(Textures, HostilePicturesAreRefusedBeforeDecoding) {
    const std::string sig("\x89PNG\r\n\x1a\n", 8);
    // Ends the cases whose fault lies elsewhere, so that a missing end is not the reason they are
    // refused.
    const std::string end = pngChunk("IEND", "");
    // A zlib stream that opens a stored block of 65535 bytes: a decoder keeps reading.
    const std::string zlibStart("\x78\x01\x00\xff\xff\x00\x00", 7);
    struct Case { const char* what; std::string data; } cases[] = {
        // 66 bytes: a chunk that declares 822 MB and stops after 25.
        {"truncated IDAT of 822 MB", sig + ihdr(16384, 16384) + pngChunk("IDAT", zlibStart + std::string(18, '\0'), 0x31000000u).substr(0, 33)},
        {"no IEND", sig + ihdr(4, 4) + pngChunk("IDAT", std::string(20, 'x'))},
        {"IHDR not first", sig + pngChunk("tEXt", "a") + ihdr(4, 4) + end},
        {"16384 x 16384 from 30 bytes of pixels", sig + ihdr(16384, 16384) + pngChunk("IDAT", std::string(30, 'x')) + end},
    };
    for (const auto& c : cases) {
        Image img;
        test::LogCapture log;
        // One log line per refusal, counted before checkPng runs on the same bytes below.
        EXPECT_FALSE(img.initWithBytes(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size())) << c.what;
        EXPECT_EQ(log.errors.size(), 1u) << c.what;
        int w = 0, h = 0;
        // The check alone must refuse too, which shows that the refusal needs no decoding.
        EXPECT_FALSE(Image::checkPng(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), &w, &h)) << c.what;
    }
    // 8 of signature, 25 of IHDR (13 of data plus 12 around it), and 33 of IDAT: 8 of length and
    // type, then 7 + 18 of data. The substr also cuts off the checksum.
    EXPECT_EQ(cases[0].data.size(), 66u);
}

TEST_F(Textures, ImageDecodesAndSavesPixels) {
    // Each pixel gets its own value, so mixed-up rows or columns would show. Pixel (2, 1) is 160
    // << 24 | 200 << 16 | 0x7f, or 0xa0c8007f.
    Image src = test::makeImage(3, 2, [](int x, int y) { return uint32_t(x * 80) << 24 | uint32_t(y * 200) << 16 | 0x7fu; });
    writePng("px.png", src);
    Image back;
    ASSERT_TRUE(back.initWithFile("px.png"));
    EXPECT_EQ(back.width(), 3);
    // The low byte is only half of full, yet the colours come back exactly, so saving and loading
    // does not scale them by it.
    EXPECT_EQ(back.pixelRGBA(2, 1), src.pixelRGBA(2, 1));
    EXPECT_EQ(back.pixelRGBA(5, 5), 0u) << "out of range reads transparent";
}

TEST_F(Textures, AsyncLoadAnswersInALaterFrame) {
    writePng("a.png", test::solidImage(5, 6, 0xffffffffu));
    Texture* got = nullptr;
    int calls = 0;
    TextureCache::instance().addImageAsync("a.png", [&](Texture* t) { got = t; ++calls; });
    // Compares with what the first callback stored, so requests for one path must be answered in
    // the order they were made.
    TextureCache::instance().addImageAsync("a.png", [&](Texture* t) { EXPECT_EQ(t, got); ++calls; });
    EXPECT_EQ(calls, 0);
    // Both requests count as pending although they name the same file.
    EXPECT_EQ(TextureCache::instance().pendingAsync(), 2u);
    deliver();
    ASSERT_EQ(calls, 2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getPixelsWide(), 5);
    EXPECT_EQ(TextureCache::instance().getTextureForKey("a.png"), got);
    // Cached: still answered later, not inside the call.
    TextureCache::instance().addImageAsync("a.png", [&](Texture* t) { EXPECT_EQ(t, got); ++calls; });
    EXPECT_EQ(calls, 2);
    // A frame is enough here: the texture is already cached and there is no loader to wait for.
    Director::instance()->stepFrames(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(TextureCache::instance().pendingAsync(), 0u);
}

TEST_F(Textures, AsyncFailureAnswersNull) {
    writeText("bad.png", "garbage");
    int calls = 0;
    // A non-null marker that is never dereferenced; only a callback that really passes null can
    // clear it.
    Texture* got = reinterpret_cast<Texture*>(1);
    test::LogCapture log;
    TextureCache::instance().addImageAsync("bad.png", [&](Texture* t) { got = t; ++calls; });
    TextureCache::instance().addImageAsync("missing.png", [&](Texture* t) { EXPECT_EQ(t, nullptr); ++calls; });
    deliver();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, nullptr);
    // The captured log must hold something, but how many lines two failures write is left open.
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(Textures, AsyncCallbackOfADestroyedOwnerIsSkipped) {
    writePng("a.png", test::solidImage(5, 6, 0xffffffffu));
    // Created with new, so the test holds the only reference and release() destroys the node at a
    // known moment.
    Node* owner = new Node();
    Node* alive = new Node();
    int ownerCalls = 0, aliveCalls = 0;
    TextureCache::instance().addImageAsync("a.png", [&](Texture*) { ++ownerCalls; }, owner);
    TextureCache::instance().addImageAsync("a.png", [&](Texture*) { ++aliveCalls; }, alive);
    // The owner dies while its request is still pending, before any frame could answer it.
    owner->release();
    deliver();
    EXPECT_EQ(ownerCalls, 0);
    // Both requests share one path, so skipping the dead owner's callback must not drop the load
    // for the other.
    EXPECT_EQ(aliveCalls, 1);
    alive->release();
}

TEST_F(Textures, ResetDropsPendingLoadsWithoutCallingThem) {
    writePng("a.png", test::solidImage(5, 6, 0xffffffffu));
    int calls = 0;
    TextureCache::instance().addImageAsync("a.png", [&](Texture*) { ++calls; });
    // Lets the load finish first, so the reset has to discard a result that is ready for delivery.
    TextureCache::instance().waitForLoader();
    TextureCache::reset();
    // Frames run after the reset give a leftover callback its chance to fire.
    Director::instance()->stepFrames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(Textures, RemoveUnusedKeepsTexturesInUse) {
    writePng("a.png", test::solidImage(2, 2, 0xffffffffu));
    writePng("b.png", test::solidImage(2, 2, 0xffffffffu));
    // This reference keeps a.png in use; b.png below is held by the cache alone and may go.
    RefPtr<Texture> keep(TextureCache::instance().addImage("a.png"));
    TextureCache::instance().addImage("b.png");
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().count(), 1u);
    // The survivor must be the same object, not a new load of the same file.
    EXPECT_EQ(TextureCache::instance().getTextureForKey("a.png"), keep.get());
}

} // namespace
