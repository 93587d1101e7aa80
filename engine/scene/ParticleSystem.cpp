/*
 * Emits, moves and draws a pool of particles as textured quads. The settings come from a
 * property-list description, range-checked while it is read, or start from a bare particle count.
 * While the node is entered, update runs per frame: it emits from a time accumulator, then ages
 * and moves the live particles and drops the dead, and draw turns the rest into one batch. Random
 * values are drawn once at birth and stored as changes per second, so update only has to integrate
 * them. emitterOrigin and draw must agree on the position type, because one stores the start point
 * in the space the other expects.
 */
#include "engine/scene/ParticleSystem.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Bounds the output, as a small compressed stream can expand enormously.
constexpr size_t kMaxInflated = 16u << 20;

// gzip or zlib stream to bytes, bounded.
bool inflateBytes(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false; // auto-detect gzip / zlib
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    out->clear();
    uint8_t buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // Appended before the result is judged, because the call that ends the stream can still
        // deliver bytes.
        out->insert(out->end(), buf, buf + (sizeof buf - zs.avail_out));
        if (out->size() > kMaxInflated) { rc = Z_MEM_ERROR; break; }
        // Input used up with room left in the buffer means the stream is cut short. A full buffer
        // may leave output pending, so that case goes round again.
        if (zs.avail_in == 0 && zs.avail_out != 0 && rc == Z_OK) { rc = Z_DATA_ERROR; break; }
    }
    inflateEnd(&zs);
    // Only a stream that reached its end counts; on failure the output may hold a part of the
    // data.
    return rc == Z_STREAM_END;
}

Color4F clampColor(Color4F c) {
    auto cl = [](float v) { return std::max(0.0f, std::min(1.0f, v)); };
    return {cl(c.r), cl(c.g), cl(c.b), cl(c.a)};
}

} // namespace

// The result is autoreleased, so a caller that wants to keep it must retain it or add it to a
// parent. Null when the description cannot be loaded.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithFile(plistFile)) { p->autorelease(); return p; }
    delete p;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int n) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithTotalParticles(n)) { p->autorelease(); return p; }
    delete p;
    return nullptr;
}

bool ParticleSystem::initWithTotalParticles(int n) {
    if (!Node::init()) return false;
    if (n < 0 || n > kMaxParticlesLimit) {
        logError("particles: %d particles out of range", n);
        return false;
    }
    total_ = n;
    // Room for the whole pool up front, so emission up to this count does not reallocate.
    particles_.reserve(size_t(n));
    blend_ = BlendFunc::alphaNonPremultiplied();
    return true;
}

// Lowering the limit drops the particles at the end of the pool at once. The emission rate stays
// as it was.
void ParticleSystem::setTotalParticles(int n) {
    total_ = std::max(0, std::min(n, kMaxParticlesLimit));
    if (int(particles_.size()) > total_) particles_.resize(size_t(total_));
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string full = Files::instance().fullPath(plistFile);
    if (full.empty()) {
        logError("particles %s: file not found", plistFile.c_str());
        return false;
    }
    PlistValue root = Plist::parseFile(full);
    if (!root.isDict()) {
        logError("particles %s: not a particle description", plistFile.c_str());
        return false;
    }
    size_t slash = full.find_last_of('/');
    // The directory keeps its slash, so that a texture name can be appended directly:
    // "fx/fire.plist" gives "fx/".
    return initWithDictionary(root, slash == std::string::npos ? "" : full.substr(0, slash + 1));
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& dir) {
    int bad = 0;
    std::string firstBad;
    // A number within [lo, hi]; anything else reads as 0 and is reported once.
    auto num = [&](const char* key, float lo = -1e7f, float hi = 1e7f) -> float {
        const PlistValue& v = d[key];
        if (v.isNone()) return 0;
        // The NaN fallback fails the test below, so a value that does not convert counts as bad
        // and not as a plain 0.
        double x = v.asDouble(std::nan(""));
        if (!std::isfinite(x) || x < lo || x > hi) {
            if (!bad++) firstBad = key;
            return 0;
        }
        return float(x);
    };
    if (!d.has("maxParticles")) {
        logError("particles: description without maxParticles");
        return false;
    }
    double maxP = d["maxParticles"].asDouble(-1);
    // Phrased as a negated range so that NaN is refused too, before the conversion to int.
    if (!(maxP >= 0 && maxP <= kMaxParticlesLimit)) {
        logError("particles: maxParticles out of range");
        return false;
    }
    // Must come before the settings: it sets total_, which the emission rate may be derived from,
    // and the default blend.
    if (!initWithTotalParticles(int(maxP))) return false;

    // No duration key: emit until stopped.
    duration_ = d.has("duration") ? num("duration") : kDurationInfinity;
    if (duration_ < 0) duration_ = kDurationInfinity;
    int type = int(num("emitterType", 0, 1));
    mode_ = type == 1 ? Mode::Radius : Mode::Gravity;
    // A missing or out-of-range value reads as 0 and so selects Free.
    int pos = int(num("positionType", 0, 2));
    positionType_ = pos == 1 ? PositionType::Relative : pos == 2 ? PositionType::Grouped : PositionType::Free;
    angle_ = num("angle");
    angleVar_ = num("angleVariance");
    life_ = num("particleLifespan", 0);
    lifeVar_ = num("particleLifespanVariance", 0);
    startColor_ = {num("startColorRed", 0, 1), num("startColorGreen", 0, 1), num("startColorBlue", 0, 1),
                   num("startColorAlpha", 0, 1)};
    startColorVar_ = {num("startColorVarianceRed", 0, 1), num("startColorVarianceGreen", 0, 1),
                      num("startColorVarianceBlue", 0, 1), num("startColorVarianceAlpha", 0, 1)};
    endColor_ = {num("finishColorRed", 0, 1), num("finishColorGreen", 0, 1), num("finishColorBlue", 0, 1),
                 num("finishColorAlpha", 0, 1)};
    endColorVar_ = {num("finishColorVarianceRed", 0, 1), num("finishColorVarianceGreen", 0, 1),
                    num("finishColorVarianceBlue", 0, 1), num("finishColorVarianceAlpha", 0, 1)};
    startSize_ = num("startParticleSize", 0);
    startSizeVar_ = num("startParticleSizeVariance", 0);
    endSize_ = num("finishParticleSize", -1);
    endSizeVar_ = num("finishParticleSizeVariance", 0);
    startSpin_ = num("rotationStart");
    startSpinVar_ = num("rotationStartVariance");
    endSpin_ = num("rotationEnd");
    endSpinVar_ = num("rotationEndVariance");
    posVar_ = Vec2(num("sourcePositionVariancex"), num("sourcePositionVariancey"));

    gravity_ = Vec2(num("gravityx"), num("gravityy"));
    speed_ = num("speed");
    speedVar_ = num("speedVariance");
    radialAccel_ = num("radialAcceleration");
    radialAccelVar_ = num("radialAccelVariance");
    tangentialAccel_ = num("tangentialAcceleration");
    tangentialAccelVar_ = num("tangentialAccelVariance");
    rotationIsDir_ = d["rotationIsDir"].asBool(false);
    startRadius_ = num("maxRadius", 0);
    startRadiusVar_ = num("maxRadiusVariance", 0);
    // The bound lets -1 through because addParticle takes it as "keep the start radius".
    endRadius_ = num("minRadius", -1);
    endRadiusVar_ = num("minRadiusVariance", 0);
    rotatePerSecond_ = num("rotatePerSecond");
    rotatePerSecondVar_ = num("rotatePerSecondVariance");

    uint32_t bs = uint32_t(num("blendFuncSource", 0, 65535));
    uint32_t bd = uint32_t(num("blendFuncDestination", 0, 65535));
    // If just one key is given, the other factor is 0. Unless both are valid, the blend set by
    // initWithTotalParticles stays.
    if (d.has("blendFuncSource") || d.has("blendFuncDestination")) {
        if (BlendFunc::isValidFactor(bs) && BlendFunc::isValidFactor(bd)) blend_ = BlendFunc(bs, bd);
        else if (!bad++) firstBad = "blendFunc";
    }

    // Without a rate the pool is filled once per mean life: 100 particles living 2 seconds give 50
    // a second. A life of 0 gives rate 0, at which update emits nothing.
    if (d.has("emissionRate")) emissionRate_ = num("emissionRate", 0);
    else emissionRate_ = life_ > 0 ? float(total_) / life_ : 0;

    if (bad) logError("particles: %d bad value(s), first \"%s\" (read as 0)", bad, firstBad.c_str());

    // Texture: the file beside the description, through the search paths,
    // then the embedded picture.
    std::string texName = d["textureFileName"].asString();
    Texture* tex = nullptr;
    if (!texName.empty()) {
        std::string beside = dir + texName;
        if (Files::isFile(beside)) tex = TextureCache::instance().addImage(beside);
        else if (Files::instance().exists(texName)) tex = TextureCache::instance().addImage(texName);
    }
    if (!tex && d.has("textureImageData")) {
        // The suffix keeps the embedded picture apart from a cached file of the same name. Asking
        // the cache first saves decoding it again.
        std::string key = dir + (texName.empty() ? "particle-texture" : texName) + "#embedded";
        tex = TextureCache::instance().getTextureForKey(key);
        std::vector<uint8_t> raw, png;
        if (!tex && Plist::decodeBase64(d["textureImageData"].asString(), &raw) && !raw.empty()) {
            // These are the gzip signature and the usual first byte of a zlib stream; other data
            // goes to the image loader as it is.
            bool zipped = raw.size() > 2 && ((raw[0] == 0x1f && raw[1] == 0x8b) || raw[0] == 0x78);
            if (!zipped || inflateBytes(raw, &png)) {
                const std::vector<uint8_t>& bytes = zipped ? png : raw;
                Image img;
                if (img.initWithBytes(bytes.data(), bytes.size(), key)) {
                    tex = Texture::createWithImage(img);
                    if (tex) TextureCache::instance().addTexture(key, tex);
                }
            }
        }
        if (!tex) logError("particles: embedded texture unreadable");
    }
    if (!tex && !texName.empty()) logError("particles: texture %s not found", texName.c_str());
    // May be null: a missing texture is logged but does not fail the load.
    texture_ = tex;
    return true;
}

void ParticleSystem::setTexture(Texture* t) { texture_ = t; }

// Both ends can occur: the generator's smallest value gives 0, its largest gives 1.
float ParticleSystem::rand01() {
    return float(rng_() - rng_.min()) / float(rng_.max() - rng_.min());
}

// Used as value + variance * randM11(), which spreads the variance to both sides: 0.25 from rand01
// becomes -0.5.
float ParticleSystem::randM11() { return rand01() * 2.0f - 1.0f; }

// Free takes the world point at birth, so later moves of the emitter leave the start point behind.
// Relative takes the position in the parent's space, so particles follow the parent but not the
// emitter. Grouped needs no origin, since draw applies the node's current transform.
Vec2 ParticleSystem::emitterOrigin() const {
    switch (positionType_) {
    case PositionType::Free: return convertToWorldSpace(Vec2());
    case PositionType::Relative: return position_;
    case PositionType::Grouped: return Vec2();
    }
    return Vec2();
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * randM11());
    // Also protects the division by the life below. The caller deducts the emission time even when
    // nothing was added, so its loop still ends.
    if (p.timeToLive <= 0) return;
    p.pos = Vec2(posVar_.x * randM11(), posVar_.y * randM11());
    p.startPos = emitterOrigin();
    // Both end colours are clamped before the difference is taken, so the fade runs between
    // displayable values.
    Color4F sc = clampColor({startColor_.r + startColorVar_.r * randM11(), startColor_.g + startColorVar_.g * randM11(),
                             startColor_.b + startColorVar_.b * randM11(), startColor_.a + startColorVar_.a * randM11()});
    Color4F ec = clampColor({endColor_.r + endColorVar_.r * randM11(), endColor_.g + endColorVar_.g * randM11(),
                             endColor_.b + endColorVar_.b * randM11(), endColor_.a + endColorVar_.a * randM11()});
    // Turns a total change into one per second: size 10 to 4 over 2 seconds gives -3.
    const float inv = 1.0f / p.timeToLive;
    p.color = sc;
    p.deltaColor = {(ec.r - sc.r) * inv, (ec.g - sc.g) * inv, (ec.b - sc.b) * inv, (ec.a - sc.a) * inv};
    float ss = std::max(0.0f, startSize_ + startSizeVar_ * randM11());
    p.size = ss;
    if (endSize_ == kStartSizeEqualToEndSize) {
        p.deltaSize = 0;
    } else {
        float es = std::max(0.0f, endSize_ + endSizeVar_ * randM11());
        p.deltaSize = (es - ss) * inv;
    }
    float rs = startSpin_ + startSpinVar_ * randM11();
    float re = endSpin_ + endSpinVar_ * randM11();
    p.rotation = rs;
    p.deltaRotation = (re - rs) * inv;
    float a = degToRad(angle_ + angleVar_ * randM11());
    if (mode_ == Mode::Gravity) {
        float s = speed_ + speedVar_ * randM11();
        p.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
        p.radialAccel = radialAccel_ + radialAccelVar_ * randM11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randM11();
        // Negative because atan2 counts counterclockwise and rotation is clockwise positive:
        // flying straight up gives -90. It replaces only the start angle; the spin computed above
        // still applies.
        if (rotationIsDir_) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
    } else {
        float r0 = startRadius_ + startRadiusVar_ * randM11();
        float r1 = endRadius_ + endRadiusVar_ * randM11();
        p.radius = r0;
        // Tests the configured radius and not r1, which the variance may have moved away from -1.
        p.deltaRadius = endRadius_ == -1 ? 0 : (r1 - r0) * inv;
        p.angle = a;
        // Holds radians per second despite its name, since update adds it to an angle in radians:
        // 90 is stored as about 1.571.
        p.degreesPerSecond = degToRad(rotatePerSecond_ + rotatePerSecondVar_ * randM11());
    }
    particles_.push_back(p);
}

// Ends emission only; update goes on moving the live particles until they die.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Starts over with an empty pool, dropping live particles at once. The vector keeps its capacity.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    // Undoes onEnter in reverse order. The particles are kept, so entering again continues with
    // them.
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    // The negated test turns away NaN as well as zero and negative steps.
    if (!(dt > 0)) return;
    if (active_ && emissionRate_ > 0) {
        // Seconds per particle: 50 a second gives 0.02.
        const float rate = 1.0f / emissionRate_;
        // No time is saved up while the pool is full, otherwise the first free places would be
        // filled in a burst.
        if (int(particles_.size()) < total_) emitCounter_ += dt;
        // Never emit more than the pool per frame, however long the frame.
        emitCounter_ = std::min(emitCounter_, rate * float(total_ + 1));
        // The remainder carries over to the next frame: with 0.02 per particle, 0.05 seconds emit
        // two and leave 0.01.
        while (int(particles_.size()) < total_ && emitCounter_ >= rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // Checked after emitting, so the frame that reaches the duration still emits its share.
        if (duration_ != kDurationInfinity && elapsed_ >= duration_) stopSystem();
    }
    // The index advances only past survivors. A dead particle is overwritten by the last one,
    // which must then be examined at the same index. This changes the order of the pool, and with
    // it the drawing order.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::Gravity) {
            Vec2 radial;
            float len = p.pos.length();
            // At the exact centre there is no direction, so both vectors stay zero and only
            // gravity acts. At (3, 4) radial is (0.6, 0.8) and tangential (-0.8, 0.6), a quarter
            // turn counterclockwise.
            if (len > 0) radial = p.pos / len;
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            // The velocity changes first, and the step below already uses the new one.
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Replaces the random offset from addParticle, which has no effect in this mode. The
            // signs put angle 0 to the left of the centre: radius 50 gives x = -50.
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Size is held at 0 or above here, while colours may drift slightly out of range and are
        // clamped in draw.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!active_ && particles_.empty() && autoRemove_ && parent_) {
        // Deleted at the end of the frame, not inside the scheduler's call.
        retain();
        // Hands the extra reference to the autorelease pool, so the node outlives its removal even
        // if the parent held the last other one.
        autorelease();
        removeFromParent(true);
    }
}

void ParticleSystem::draw(Renderer* r, const Affine& world) {
    if (!r || particles_.empty()) return;
    // Length of the transformed x axis, which a rotation leaves unchanged: a = 0, b = 2 gives 2.
    // It sizes both sides of a quad, so particles stay square under uneven scaling.
    const float scale = std::sqrt(world.a * world.a + world.b * world.b);
    // The world transform is the parent's times the node's own, so multiplying by the inverse of
    // the latter leaves the parent's.
    Affine parentWorld = world * getNodeToParentTransform().inverse();
    quads_.resize(particles_.size());
    // The displayed opacity includes the parents' fading. It scales alpha only, and the node's own
    // colour is not applied.
    const float opacity = displayedOpacity_ / 255.0f;
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Vec2 c;
        switch (positionType_) {
        case PositionType::Free:
            // Only the linear part is applied to the offset, because startPos is already a world
            // point and the translation would count twice.
            c = p.startPos + Vec2(world.a * p.pos.x + world.c * p.pos.y, world.b * p.pos.x + world.d * p.pos.y);
            break;
        // Added in the parent's space, so the emitter's own scale and rotation do not affect the
        // path.
        case PositionType::Relative: c = parentWorld.apply(p.startPos + p.pos); break;
        case PositionType::Grouped: c = world.apply(p.pos); break;
        }
        float h = p.size * 0.5f * scale;
        // The formula in vtx turns counterclockwise for positive angles, hence the minus. The
        // emitter's rotation does not turn the quads.
        float rad = -degToRad(p.rotation);
        float cr = std::cos(rad), sr = std::sin(rad);
        Color4B col = toColor4B(clampColor({p.color.r, p.color.g, p.color.b, p.color.a * opacity}));
        // Turns a corner offset around the particle's centre, then moves it there: with rad at 90
        // degrees, (5, 5) becomes (-5, 5).
        auto vtx = [&](float x, float y, float u, float v) {
            Vertex vx;
            vx.x = c.x + x * cr - y * sr;
            vx.y = c.y + x * sr + y * cr;
            vx.u = u;
            vx.v = v;
            vx.color = col;
            return vx;
        };
        Quad& q = quads_[i];
        // y points up but v runs downwards, so the top corners take v = 0.
        q.tl = vtx(-h, h, 0, 0);
        q.bl = vtx(-h, -h, 0, 1);
        q.tr = vtx(h, h, 1, 0);
        q.br = vtx(h, -h, 1, 1);
    }
    // One call covers the whole pool, as the particles share a texture and a blend.
    r->drawQuads(quads_.data(), quads_.size(), texture_.get(), nullptr, blend_);
}

} // namespace eng
