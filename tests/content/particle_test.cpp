// Particle descriptions: the keys read, emission over explicit time, stop and
// restart, settings changed after loading, and bad descriptions.

#include "engine/base/Plist.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace eng;

namespace {

// Builds a complete gravity emitter description and places extra after the standard keys, inside
// the same dict. The position matters: a key repeated in extra overrides the standard value, which
// is how a test gets a finite duration. The texture it names has to be written separately.
std::string particlePlist(const std::string& extra) {
    return R"(<plist version="1.0"><dict>
<key>maxParticles</key><integer>50</integer>
<key>duration</key><real>-1</real>
<key>emitterType</key><integer>0</integer>
<key>angle</key><real>90</real><key>angleVariance</key><real>10</real>
<key>particleLifespan</key><real>0.5</real><key>particleLifespanVariance</key><real>0</real>
<key>speed</key><real>100</real><key>speedVariance</key><real>0</real>
<key>gravityx</key><real>0</real><key>gravityy</key><real>-50</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.5</real>
<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>0</real><key>finishColorAlpha</key><real>0</real>
<key>startParticleSize</key><real>16</real><key>finishParticleSize</key><real>-1</real>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>dot.png</string>
)" + extra + "</dict></plist>";
}

class Particles : public test::ContentFixture {
protected:
    // Writes the texture and the standard description before any emitter is created, and runs a
    // scene so that emitters added to it advance with the Director.
    void SetUp() override {
        ContentFixture::SetUp();
        writePng("dot.png", test::solidImage(8, 8, 0xffffffffu));
        writeText("fx.plist", particlePlist(""));
        scene_ = Scene::create();
        Director::instance()->runWithScene(scene_);
    }
    Scene* scene_ = nullptr;
};

TEST_F(Particles, GravityDescriptionIsRead) {
    ParticleSystem* p = ParticleSystem::create("fx.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 50);
    EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::Gravity);
    // The -1 in the description is the marker for emitting without end; the -1 for the finish size
    // is likewise a marker, for particles that keep their start size.
    EXPECT_FLOAT_EQ(p->getDuration(), ParticleSystem::kDurationInfinity);
    EXPECT_FLOAT_EQ(p->getAngle(), 90);
    EXPECT_FLOAT_EQ(p->getAngleVar(), 10);
    EXPECT_FLOAT_EQ(p->getLife(), 0.5f);
    EXPECT_FLOAT_EQ(p->getSpeed(), 100);
    EXPECT_EQ(p->getGravity(), Vec2(0, -50));
    EXPECT_FLOAT_EQ(p->getStartColor().g, 0.5f);
    EXPECT_FLOAT_EQ(p->getEndColor().a, 0);
    EXPECT_FLOAT_EQ(p->getEndSize(), ParticleSystem::kStartSizeEqualToEndSize);
    EXPECT_EQ(p->getBlendFunc(), BlendFunc::additive());
    // The description has no rate key, so the rate is derived: 50 particles / 0.5 s = 100 per
    // second.
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 100) << "maxParticles / lifespan";
    ASSERT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 8);
}

TEST_F(Particles, RadiusDescriptionIsRead) {
    writeText("ring.plist", R"(<plist><dict><key>maxParticles</key><integer>10</integer>
<key>emitterType</key><integer>1</integer><key>positionType</key><integer>2</integer><key>maxRadius</key><real>80</real>
<key>minRadius</key><real>10</real><key>rotatePerSecond</key><real>180</real>
<key>particleLifespan</key><real>1</real></dict></plist>)");
    ParticleSystem* p = ParticleSystem::create("ring.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::Radius);
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Grouped);
    EXPECT_FLOAT_EQ(p->getStartRadius(), 80);
    EXPECT_FLOAT_EQ(p->getEndRadius(), 10);
    scene_->addChild(p);
    // Half of the one-second life, so the particles are on their way from radius 80 to radius 10.
    // With no radius variance given, their distance has to stay between the two; the checks allow
    // 0.5 for rounding.
    Director::instance()->advance(0.5);
    ASSERT_GT(p->getParticleCount(), 0);
    for (const auto& q : p->particles()) {
        EXPECT_LE(q.pos.length(), 80.5f);
        EXPECT_GE(q.pos.length(), 9.5f);
    }
}

TEST_F(Particles, EmitsAtItsRateAndParticlesLiveTheirLife) {
    ParticleSystem* p = ParticleSystem::create("fx.plist");
    // Fixes the random draws, so the angle variance gives the same particles on every run.
    p->seed(7);
    scene_->addChild(p);
    Director::instance()->advance(0.25);
    // 100 per second * 0.25 s = 25; the slack of 2 covers a particle falling on either side of a
    // frame boundary.
    EXPECT_NEAR(p->getParticleCount(), 25, 2);
    Director::instance()->advance(1.0);
    // After 1.25 s births and deaths balance at 100 * 0.5 = 50, which is also the maximum from the
    // description.
    EXPECT_NEAR(p->getParticleCount(), 50, 2) << "full at rate × life";
    // With a variance of 10° the upward speed stays above 98, and gravity of -50 takes away at
    // most 25 of it in a 0.5 s life, so no particle can fall back below the emitter.
    for (const auto& q : p->particles()) EXPECT_GT(q.pos.y, 0) << "emitted upwards at 90°";

    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    // Stopping ends emission but leaves live particles to finish; 0.6 s is longer than the 0.5 s
    // the youngest has left.
    Director::instance()->advance(0.6);
    EXPECT_EQ(p->getParticleCount(), 0) << "all lived out after the life span";

    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    Director::instance()->advance(0.1);
    EXPECT_GT(p->getParticleCount(), 0);
}

TEST_F(Particles, SettingsChangedAfterLoadingApply) {
    ParticleSystem* p = ParticleSystem::create("fx.plist");
    p->setScale(1);
    p->setLife(1);
    p->setLifeVar(0);
    // The rate is set explicitly along with the longer life, so the expected counts use 10 per
    // second and not the 100 derived on loading.
    p->setEmissionRate(10);
    p->setStartColor({0.8f, 0.8f, 0.8f, 1});
    scene_->addChild(p);
    Director::instance()->advance(0.95);
    // 10 * 0.95 = 9.5 particles are due and none has reached its life of 1 s. After 1.45 s the
    // count has levelled off at 10, far below the maximum of 50, so it is the rate and the life
    // that limit it.
    EXPECT_NEAR(p->getParticleCount(), 9, 1);
    Director::instance()->advance(0.5);
    EXPECT_NEAR(p->getParticleCount(), 10, 1) << "life 1 s at 10 per second";
}

TEST_F(Particles, FiniteDurationStopsAndAutoRemoves) {
    writeText("burst.plist", particlePlist("<key>duration</key><real>0.2</real>"));
    // A later key of the same name wins in the plist dict, so duration is 0.2.
    ParticleSystem* p = ParticleSystem::create("burst.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.2f);
    p->setAutoRemoveOnFinish(true);
    scene_->addChild(p);
    // Past the 0.2 s duration, so emission has ended, though particles with a 0.5 s life are still
    // in flight.
    Director::instance()->advance(0.3);
    EXPECT_FALSE(p->isActive());
    Director::instance()->advance(1.0);
    // The last particle is gone by about 0.7 s and the clock now stands at 1.3 s. The test asks
    // the scene and not p, because the emitter may no longer exist once it has removed itself.
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(Particles, DrawsOneBatchOfQuads) {
    ParticleSystem* p = ParticleSystem::create("fx.plist");
    scene_->addChild(p);
    Director::instance()->advance(0.2);
    HeadlessRenderer r;
    r.renderScene(scene_);
    ASSERT_EQ(r.records().size(), 1u);
    // Four vertices for each live particle, about 80 after 0.2 s; the count is taken from the
    // system so the check doesn't depend on frame rounding.
    EXPECT_EQ(r.records()[0].vertexCount, size_t(p->getParticleCount()) * 4);
    EXPECT_EQ(r.records()[0].blend, BlendFunc::additive());
}

TEST_F(Particles, EmbeddedTextureIsDecoded) {
    // The picture is 4 px wide while dot.png is 8, so the width checked at the end tells which one
    // was loaded.
    writePng("tex.png", test::solidImage(4, 2, 0xff00ffffu));
    bool ok = false;
    auto png = Files::instance().readBytes("tex.png", &ok);
    ASSERT_TRUE(ok);
    // compressBound gives the worst-case size for the buffer, and compress2 then lowers zlen to
    // the bytes really written. Without the resize below, unused zeros would be encoded with the
    // data.
    uLongf zlen = compressBound(uLong(png.size()));
    std::vector<uint8_t> z(zlen);
    ASSERT_EQ(compress2(z.data(), &zlen, png.data(), uLong(png.size()), 9), Z_OK);
    z.resize(zlen);
    // Lets the plist writer do the base64 encoding, then cuts out the text between the data tags;
    // the 6 is the length of the opening tag.
    std::string b64 = Plist::write(PlistValue::makeData(z));
    b64 = b64.substr(b64.find("<data>") + 6);
    b64 = b64.substr(0, b64.find("</data>"));
    // The named texture file doesn't exist, so a texture can come only from the embedded data.
    writeText("emb.plist", R"(<plist><dict><key>maxParticles</key><integer>5</integer>
<key>particleLifespan</key><real>1</real><key>textureFileName</key><string>nothere.png</string>
<key>textureImageData</key><string>)" + b64 + "</string></dict></plist>");
    ParticleSystem* p = ParticleSystem::create("emb.plist");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 4);
}

TEST_F(Particles, BadDescriptions) {
    // loads tells whether an emitter is expected. A root that isn't a dict, a maximum that is
    // absent and one that is too large are refused, while a bad single value or texture still
    // gives an emitter.
    struct Case { const char* name; std::string text; bool loads; } cases[] = {
        {"garbage", "garbage", false},
        {"array", "<plist><array/></plist>", false},
        {"no maxParticles", "<plist><dict><key>angle</key><real>1</real></dict></plist>", false},
        {"too many", "<plist><dict><key>maxParticles</key><integer>99999999</integer></dict></plist>", false},
        {"bad values read as 0", "<plist><dict><key>maxParticles</key><integer>5</integer>"
                                 "<key>angle</key><string>wide</string><key>speed</key><real>1e30</real>"
                                 "<key>blendFuncSource</key><integer>12345</integer></dict></plist>", true},
        {"bad embedded texture", "<plist><dict><key>maxParticles</key><integer>5</integer>"
                                 "<key>textureImageData</key><string>H4sI!!!!</string></dict></plist>", true},
    };
    for (const auto& c : cases) {
        writeText("bad.plist", c.text);
        test::LogCapture log;
        ParticleSystem* p = ParticleSystem::create("bad.plist");
        EXPECT_EQ(p != nullptr, c.loads) << c.name;
        // Holds for the cases that load as well: a value that was replaced has to leave at least
        // one log line.
        EXPECT_FALSE(log.errors.empty()) << c.name;
        if (p) {
            EXPECT_FLOAT_EQ(p->getAngle(), 0) << c.name;
            EXPECT_FLOAT_EQ(p->getSpeed(), 0) << c.name;
            // An unknown blend factor falls back to this function, which is also what the case
            // without any blend keys gets.
            EXPECT_EQ(p->getBlendFunc(), BlendFunc::alphaNonPremultiplied()) << c.name;
            scene_->addChild(p);
            Director::instance()->advance(0.1); // runs without a texture
            // Leaves the scene empty for the next case.
            p->removeFromParent();
        }
    }
}

} // namespace
