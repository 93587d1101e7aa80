#include "play/EffectsCatalogue.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "levels/GameState.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Created by the first instance() call and cleared by release(). The static factories below do not
// read it, so they work before the object exists and after it is gone.
SpecialEfficiency* g_instance = nullptr;

// One frame animation of the catalogue: the sheet, and the name of the frame
// of each index.
struct FrameAnim {
    std::string sheet;
    std::function<std::string(int index)> frame;
    // Both ends are included: 0 to 23 means 24 frames. The factories fill this struct by position
    // in a brace list, so reordering the fields changes what their numbers mean.
    int first;
    int last;
    // How long one frame stays up, counted in units of secondsPerUnit: 0.1 units at 0.5 seconds
    // per unit is 0.05 seconds.
    float delayUnits;
    float secondsPerUnit;
    const char* sound; // nullptr: silent
};

// A resource name from its printf pattern (the game's names are short; a
// longer one is cut, never overrun).
template <class... Args>
std::string fmt(const char* pattern, Args... args) {
    char buf[128];
    // The arguments pass through C varargs, so they must match the pattern's conversions. A
    // std::string has to be handed over as c_str().
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

// Plays the sound, loads the sheet, collects the frames by name and wraps them in an action. The
// sound comes first and does not depend on the pictures, so build the action when the effect is
// due, not in advance.
eng::ActionInterval* build(const FrameAnim& a) {
    if (a.sound) AudioCtrl::playEffect(a.sound);
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::instance();
    // A sheet that cannot be read logs its one line here; frames of the same
    // names registered by other means (a combined sheet) are still used.
    const bool loaded = cache.addSpriteFramesWithFile(a.sheet);
    eng::Animation* anim = eng::Animation::create();
    anim->setDelayPerUnit(a.secondsPerUnit);
    int missing = 0;
    std::string firstMissing;
    for (int i = a.first; i <= a.last; ++i) {
        const std::string name = a.frame(i);
        // The right side of && runs only for a frame that was not found. The post-increment counts
        // each miss, while the name is stored only when the count was still 0, which is the first
        // one.
        if (!anim->addSpriteFrameWithName(name, a.delayUnits) && !missing++) firstMissing = name;
    }
    // One summary line instead of one per frame, and none when the sheet itself failed, since that
    // has already been logged.
    if (missing && loaded) eng::logError("effects: %d frame(s) missing, first %s", missing, firstMissing.c_str());
    if (eng::Animate* act = eng::Animate::create(anim)) return act;
    // No picture to show: keep the duration so the caller's sequence still
    // runs on time.
    const float frames = float(a.last - a.first + 1);
    // For the lightning beam: 24 frames x 0.1 units x 0.5 seconds gives a wait of 1.2 seconds.
    return eng::DelayTime::create(frames * a.delayUnits * a.secondsPerUnit);
}

// Frame names with the index as the only argument.
std::function<std::string(int)> indexed(const char* pattern) {
    // The lambda keeps the pointer, not a copy of the text, so the pattern must outlive the
    // returned function. The callers here pass string literals, which last for the whole program.
    return [pattern](int i) { return fmt(pattern, i); };
}

// The six numbered variants of the broken-pig and explosive sheets.
int randomVariant() { return rand() % 6 + 1; }

// Returns nullptr only when even the idle replacement cannot be created, so a caller that touches
// the result has to test it first.
eng::ParticleSystem* particle(const std::string& file) {
    eng::ParticleSystem* ps = eng::ParticleSystem::create(file);
    if (!ps) {
        // Logged by the reader. An empty system that never emits keeps the
        // callers' add / stop / restart sequences harmless.
        ps = eng::ParticleSystem::createWithTotalParticles(1);
        if (!ps) return nullptr;
        ps->setEmissionRate(0);
        ps->setDuration(0);
        ps->stopSystem();
    }
    // Applied to loaded and replacement systems alike, so scale and lifetime values from the
    // effect file do not survive.
    ps->setScale(1);
    ps->setLife(1);
    ps->setLifeVar(1);
    return ps;
}

} // namespace

SpecialEfficiency* SpecialEfficiency::instance() {
    if (!g_instance) g_instance = new SpecialEfficiency();
    return g_instance;
}

void SpecialEfficiency::release() {
    delete g_instance;
    // Without this reset the next instance() would return the deleted object; with it, a new one
    // is made.
    g_instance = nullptr;
}

bool SpecialEfficiency::loadSharedSpriteSheet() {
    return eng::SpriteFrameCache::instance().addSpriteFramesWithFile(kSharedSheet);
}

// --- frame animations ---------------------------------------------------------

eng::ActionInterval* SpecialEfficiency::levelFightAnimationCreate() {
    return build({"shandian2_.plist", indexed("shandian2_%05d.png"), 0, 23, 0.1f, 0.5f, "shandiantexiao.mp3"});
}
eng::ActionInterval* SpecialEfficiency::levelRotationAnimationCreate() {
    return build({"rotation.plist", indexed("rotation_%05d.png"), 0, 2, 0.2f, 2.0f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::congraAniCreate() {
    return build({"fireworks.plist", indexed("f_fireworks_%d.png"), 1, 36, 0.1f, 0.2f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelRedLine() {
    return build({"redline.plist", indexed("redline_%05d.png"), 0, 22, 0.1f, 0.7f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelPigPlayCreate() {
    return build({"pigPlay.plist", indexed("z_pigplay_%d.png"), 1, 30, 0.15f, 0.3f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelBoss10Create() {
    return build({"pigAction.plist", indexed("z_pigdefault_%d.png"), 1, 12, 0.2f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelBoss20Create() {
    return build({"yinfu.plist", indexed("z_phonograph_horn%d.png"), 1, 16, 0.2f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelGoldPlayCreate() {
    return build({"goldPlay.plist", indexed("z_goldplay_%d.png"), 1, 30, 0.1f, 0.2f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelBossSuccessCreate() {
    // Drawn once and captured by value, because the sheet and its frame names must carry the same
    // number: variant 4 reads pigBroken4.plist and y_pigbroken4_1.png to y_pigbroken4_10.png.
    const int v = randomVariant();
    return build({fmt("pigBroken%d.plist", v), [v](int i) { return fmt("y_pigbroken%d_%d.png", v, i); }, 1, 10, 0.1f, 0.3f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelCoinBreak() {
    return build({"goldBroken.plist", indexed("z_pigbroken_%d.png"), 1, 5, 0.2f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelTileBrokenNormal(int n, int t) {
    // n comes from the caller's table of variants; rand() % 0 would be
    // undefined, so a count below 1 means the one variant 1.
    const int v = rand() % (n < 1 ? 1 : n) + 1;
    const int t1 = (t == 26 || t == 27) ? 25 : t;
    // With n = 3, t = 26 and rand() giving 7, v is 7 % 3 + 1 = 2 and t1 is 25, so the sheet is
    // drop25_2.plist with frames drop25_2_1.png to drop25_2_8.png.
    return build({fmt("drop%d_%d.plist", t1, v), [t1, v](int i) { return fmt("drop%d_%d_%d.png", t1, v, i); }, 1, 8, 0.1f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelTileDrop(int t) {
    if (t == 31) return levelTrafficLightAc(28);
    // The mapped number goes into both the sheet and the frame names, so kind 11 plays drop3_1.png
    // to drop3_10.png from drop3.plist.
    const int t2 = t == 11 ? 3 : t;
    return build({fmt("drop%d.plist", t2), [t2](int i) { return fmt("drop%d_%d.png", t2, i); }, 1, 10, 0.1f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelTrafficLightAc(int t) {
    // Points at a string literal, so the lambda below may keep the bare pointer.
    const char* c = t == 29 ? "red" : t == 28 ? "green" : "yellow";
    return build({fmt("%sTraffic.plist", c), [c](int i) { return fmt("z_drop_%s_%d.png", c, i); }, 1, 10, 0.1f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelTileUp(int t) {
    return build({fmt("up%d.plist", t), [t](int i) { return fmt("up%d_%d.png", t, i); }, 1, 28, 0.1f, 0.2f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::levelLimBoom() {
    return build({"limBoom.plist", indexed("z_1_%d.png"), 1, 42, 0.1f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::RockL() {
    return build({"rockL.plist", indexed("z_playlock%d.png"), 1, 16, 0.1f, 0.4f, "tielianhuangdong.mp3"});
}
eng::ActionInterval* SpecialEfficiency::lockDrop(int k) {
    return build({fmt("dropLock%d.plist", k), [k](int i) { return fmt("z_drop%d_%d.png", k, i); }, 1, 10, 0.1f, 0.6f, "tielianduankai.mp3"});
}
eng::ActionInterval* SpecialEfficiency::giftTurn1() {
    return build({"gift1.plist", indexed("q_giftturn1_%d.png"), 1, 10, 0.1f, 0.6f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::giftTurn2() {
    return build({"gift2.plist", indexed("e_base1_%d.png"), 1, 36, 0.15f, 0.6f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::giftTurn3() {
    return build({"explosive.plist", indexed("e_explosive_broken%d.png"), 1, 8, 0.2f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::explosiveBroken() {
    const int v = randomVariant();
    return build({fmt("explosive%d.plist", v), [v](int i) { return fmt("e_explosive_broken%d_%d.png", v, i); }, 1, 10, 0.15f, 0.6f, nullptr});
}
// The lambda captures its own copy of d, so the frame names do not depend on the caller's string
// staying alive.
eng::ActionInterval* SpecialEfficiency::giftDirec(const std::string& d) {
    // The word is an argument of the names, never part of their format.
    return build({fmt("gift%s.plist", d.c_str()), [d](int i) { return fmt("q_gift_%s1_%d.png", d.c_str(), i); }, 1,
                  15, 0.1f, 0.6f, nullptr});
}

eng::ActionInterval* SpecialEfficiency::giftDrop1() {
    return build({"giftdrop.plist", indexed("q_gift_drop1_%d.png"), 1, 10, 0.1f, 0.6f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::giftDrop2() {
    return build({"giftdrop2.plist", indexed("e_diao1_%d.png"), 1, 10, 0.15f, 0.6f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::daodanAni() {
    return build({"daodan.plist", indexed("e_missile_down1_%d.png"), 1, 10, 0.3f, 0.4f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::daodanyanwu() {
    return build({"daodanyanwu.plist", indexed("fumes_%05d.png"), 0, 47, 0.1f, 0.3f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::daodanFire() {
    return build({"daodanFire.plist", indexed("test1_%05d.png"), 0, 15, 0.18f, 0.3f, nullptr});
}
eng::ActionInterval* SpecialEfficiency::phonograph() {
    return build({"phonogragh.plist", indexed("z_phonograph_drop1_%d.png"), 1, 10, 0.2f, 0.4f, nullptr});
}

// --- particle effects ---------------------------------------------------------

eng::ParticleSystem* SpecialEfficiency::levelParticleNomal(int i) {
    return particle(fmt("particle_texture%d.plist", i));
}

eng::ParticleSystem* SpecialEfficiency::particleOverBrokenCreate() {
    eng::ParticleSystem* ps = particle("particle_Over.plist");
    // particle() can still return nullptr, and in that case the colours are skipped and nullptr is
    // passed on.
    if (ps) {
        // Colour channels run from 0 to 1, so 203 becomes about 0.796. With the same start and end
        // colour the base tint does not shift during a particle's life.
        const eng::Color4F grey{203 / 255.0f, 203 / 255.0f, 203 / 255.0f, 1.0f};
        ps->setStartColor(grey);
        ps->setEndColor(grey);
    }
    return ps;
}

// --- flight paths ---------------------------------------------------------------

eng::BezierConfig SpecialEfficiency::tileBz(const eng::Vec2&) {
    // The points are offsets from wherever the tile is when the path starts. One of three shapes
    // is drawn: up and left, down and left without a lift, or up and right.
    eng::BezierConfig c;
    c.controlPoint1 = eng::Vec2(0, 0);
    const int which = rand() % 3;
    // Drawn into named variables because C++ does not fix the order in which function arguments
    // are evaluated. Inside the Vec2 calls, the same seed could give different paths on different
    // compilers.
    const int r1 = rand(), r2 = rand(), r3 = rand();
    float xEnd = 0;
    switch (which) {
    case 0:
        // With r1 = 200 and r2 = 130 the bend lies at (-50, 530). The modulo keeps x within -149
        // to 0 and y within 500 to 599.
        c.controlPoint2 = eng::Vec2(float(-(r1 % 150)), float(r2 % 100 + 500));
        xEnd = float(-(r3 % 150));
        break;
    case 1:
        c.controlPoint2 = eng::Vec2(float(-(r1 % 100)), float(-(r2 % 100)));
        xEnd = float(-(r3 % 250));
        break;
    default:
        c.controlPoint2 = eng::Vec2(float(r1 % 150), float(r2 % 100 + 500));
        xEnd = float(r3 % 150);
        break;
    }
    // The horizontal end varies, but the drop is a fixed 1000 units below the start.
    c.endPosition = eng::Vec2(xEnd, -1000);
    return c;
}

eng::BezierConfig SpecialEfficiency::tileBzUp(const eng::Vec2& from, const eng::Vec2& to) {
    eng::BezierConfig c;
    // An offset, not a position: from (100, 200) to (300, 900) gives (200, 700). The control
    // points are therefore relative to the start as well.
    c.endPosition = to - from;
    c.controlPoint1 = eng::Vec2(0, 0);
    const int which = rand() % 3;
    const int r1 = rand(), r2 = rand();
    switch (which) {
    case 0: c.controlPoint2 = eng::Vec2(float(-(r1 % 150)), float(r2 % 100 + 300)); break;
    case 1: c.controlPoint2 = eng::Vec2(float(-(r1 % 100)), float(r2 % 200)); break;
    default: c.controlPoint2 = eng::Vec2(float(r1 % 150), float(r2 % 100 + 300)); break;
    }
    return c;
}

eng::BezierConfig SpecialEfficiency::daodanBz(const eng::Vec2& from, const eng::Vec2& to) {
    eng::BezierConfig c;
    c.endPosition = to;
    c.controlPoint1 = from;
    const bool odd = rand() % 2 != 0;
    const int r1 = rand(), r2 = rand();
    const float dx = odd ? float(r1 % 300) : float(-(r1 % 300));
    // The second bend hangs around the target, up to 299 units to either side and 0 to 199 above
    // it, so the missile comes in sideways or from above.
    c.controlPoint2 = to + eng::Vec2(dx, float(r2 % 200));
    return c;
}

eng::BezierConfig SpecialEfficiency::yinfuBz(const eng::Vec2& from, const eng::Vec2& to) {
    eng::BezierConfig c;
    c.endPosition = to;
    c.controlPoint1 = from;
    // No randomness here: a note starting at (400, 300) first swings out towards (100, 600).
    c.controlPoint2 = from + eng::Vec2(-300, 300);
    return c;
}

// --- other ----------------------------------------------------------------------

void SpecialEfficiency::scaleSetting(eng::Node* node) {
    if (!node) return;
    const float cs = g_scaleForContent;
    switch (GameState::instance()->boardSize) {
    case 8: node->setScale(cs); break;
    // setScale replaces the node's scale, so calling this twice does not shrink it twice. A
    // content scale of 1.5 gives 1.32 here and 1.2 on the 10 board.
    case 9: node->setScale(cs * 0.88f); break;
    case 10: node->setScale(cs * 0.8f); break;
    default: break;
    }
}

eng::Sprite* SpecialEfficiency::createSpriteWithPlist(const std::string& name) {
    // The frame must already be in the cache, so the sheet that holds it has to be loaded before
    // this call.
    return eng::Sprite::createWithSpriteFrameName(name);
}

int64_t SpecialEfficiency::getNowTime() { return eng::Clock::nowSeconds(); }
