// Textures headless and the texture cache, including asynchronous loads that
// must answer on the main thread and never reach a destroyed owner.

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class Textures : public test::ContentFixture {
protected:
    // Lets the loader finish and the director deliver its results.
    void deliver() {
        TextureCache::instance().waitForLoader();
        Director::instance()->stepFrames(1);
    }
};

TEST_F(Textures, PngHeaderGivesTheSizeWithoutDecoding) {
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
    EXPECT_EQ(t->getContentSize(), Size(18.5f, 5.5f));
}

TEST_F(Textures, BrokenPicturesAreRefusedWithOneLogLine) {
    writePng("good.png", test::solidImage(4, 4, 0xffffffffu));
    bool ok = false;
    auto bytes = Files::instance().readBytes("good.png", &ok);
    ASSERT_TRUE(ok);
    std::string header(bytes.begin(), bytes.begin() + 24);
    std::string huge = header;
    huge[16] = '\x7f'; // width of about 2 billion
    struct Case { const char* name; std::string data; } cases[] = {
        {"empty.png", ""},
        {"text.png", "not a picture at all"},
        {"truncated.png", std::string(bytes.begin(), bytes.begin() + 30)},
        {"huge.png", huge},
    };
    for (const auto& c : cases) {
        writeText(c.name, c.data);
        test::LogCapture log;
        EXPECT_EQ(TextureCache::instance().addImage(c.name), nullptr) << c.name;
        EXPECT_EQ(log.errors.size(), 1u) << c.name;
        Image img;
        EXPECT_FALSE(img.initWithBytes(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()));
    }
    test::LogCapture log;
    EXPECT_EQ(TextureCache::instance().addImage("missing.png"), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(Textures, ImageDecodesAndSavesPixels) {
    Image src = test::makeImage(3, 2, [](int x, int y) { return uint32_t(x * 80) << 24 | uint32_t(y * 200) << 16 | 0x7fu; });
    writePng("px.png", src);
    Image back;
    ASSERT_TRUE(back.initWithFile("px.png"));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.pixelRGBA(2, 1), src.pixelRGBA(2, 1));
    EXPECT_EQ(back.pixelRGBA(5, 5), 0u) << "out of range reads transparent";
}

TEST_F(Textures, AsyncLoadAnswersInALaterFrame) {
    writePng("a.png", test::solidImage(5, 6, 0xffffffffu));
    Texture* got = nullptr;
    int calls = 0;
    TextureCache::instance().addImageAsync("a.png", [&](Texture* t) { got = t; ++calls; });
    TextureCache::instance().addImageAsync("a.png", [&](Texture* t) { EXPECT_EQ(t, got); ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(TextureCache::instance().pendingAsync(), 2u);
    deliver();
    ASSERT_EQ(calls, 2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getPixelsWide(), 5);
    EXPECT_EQ(TextureCache::instance().getTextureForKey("a.png"), got);
    // Cached: still answered later, not inside the call.
    TextureCache::instance().addImageAsync("a.png", [&](Texture* t) { EXPECT_EQ(t, got); ++calls; });
    EXPECT_EQ(calls, 2);
    Director::instance()->stepFrames(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(TextureCache::instance().pendingAsync(), 0u);
}

TEST_F(Textures, AsyncFailureAnswersNull) {
    writeText("bad.png", "garbage");
    int calls = 0;
    Texture* got = reinterpret_cast<Texture*>(1);
    test::LogCapture log;
    TextureCache::instance().addImageAsync("bad.png", [&](Texture* t) { got = t; ++calls; });
    TextureCache::instance().addImageAsync("missing.png", [&](Texture* t) { EXPECT_EQ(t, nullptr); ++calls; });
    deliver();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(Textures, AsyncCallbackOfADestroyedOwnerIsSkipped) {
    writePng("a.png", test::solidImage(5, 6, 0xffffffffu));
    Node* owner = new Node();
    Node* alive = new Node();
    int ownerCalls = 0, aliveCalls = 0;
    TextureCache::instance().addImageAsync("a.png", [&](Texture*) { ++ownerCalls; }, owner);
    TextureCache::instance().addImageAsync("a.png", [&](Texture*) { ++aliveCalls; }, alive);
    owner->release();
    deliver();
    EXPECT_EQ(ownerCalls, 0);
    EXPECT_EQ(aliveCalls, 1);
    alive->release();
}

TEST_F(Textures, ResetDropsPendingLoadsWithoutCallingThem) {
    writePng("a.png", test::solidImage(5, 6, 0xffffffffu));
    int calls = 0;
    TextureCache::instance().addImageAsync("a.png", [&](Texture*) { ++calls; });
    TextureCache::instance().waitForLoader();
    TextureCache::reset();
    Director::instance()->stepFrames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(Textures, RemoveUnusedKeepsTexturesInUse) {
    writePng("a.png", test::solidImage(2, 2, 0xffffffffu));
    writePng("b.png", test::solidImage(2, 2, 0xffffffffu));
    RefPtr<Texture> keep(TextureCache::instance().addImage("a.png"));
    TextureCache::instance().addImage("b.png");
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().count(), 1u);
    EXPECT_EQ(TextureCache::instance().getTextureForKey("a.png"), keep.get());
}

} // namespace
