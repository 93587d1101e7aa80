/*
 * Builds animations out of sprite frames, keeps named ones in one shared cache, and plays them on
 * sprites. Animate::init turns the frames' delay units into start fractions of one loop, and
 * update maps the action's progress to a loop and then to a frame through them. Duration and
 * fractions are taken once in init, so an animation needs all its frames before an Animate is
 * created from it. The cache and each Animate hold their own reference to an animation.
 */
#include "engine/scene/Animation.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

#include <cstdio>

namespace eng {

// --- Animation --------------------------------------------------------------------

Animation* Animation::create() { return createObject<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f, 1);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

Animation* Animation::createFromPattern(const std::string& pattern, int first, int last, float delayUnits,
                                        float delayPerUnit, unsigned loops) {
    // The pattern must carry exactly one integer conversion.
    size_t conv = 0;
    // The pattern is later handed to snprintf with a single int, so anything else that would
    // consume an argument is refused here. "%%" is literal text; "a%%_%02d" counts one conversion,
    // while "%s" and "%ld" fail.
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') { ++i; continue; }
        size_t j = i + 1;
        while (j < pattern.size() && (pattern[j] == '0' || (pattern[j] >= '1' && pattern[j] <= '9'))) ++j;
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i')) {
            logError("animation: pattern %s is not a single-integer pattern", pattern.c_str());
            return nullptr;
        }
        ++conv;
        i = j;
    }
    if (conv != 1 || last < first || last - first > 100000) {
        logError("animation: pattern %s with range %d..%d is not usable", pattern.c_str(), first, last);
        return nullptr;
    }
    Animation* a = create();
    int missing = 0;
    std::string firstMissing;
    for (int i = first; i <= last; ++i) {
        char name[512];
        std::snprintf(name, sizeof name, pattern.c_str(), i);
        if (!a->addSpriteFrameWithName(name, delayUnits)) {
            // Tests the count before incrementing it, so only the first missing name is kept for
            // the log line.
            if (!missing++) firstMissing = name;
        }
    }
    if (missing) logError("animation: %d frame(s) missing, first %s", missing, firstMissing.c_str());
    if (a->frames_.empty()) return nullptr;
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* f, float delayUnits) {
    // Null frames are dropped, so the list holds none and playback can use its frames unchecked.
    if (!f) return;
    AnimationFrame af;
    af.frame = f;
    // A negative delay becomes 0. A frame with delay 0 starts together with its successor, and
    // update then picks the successor.
    af.delayUnits = delayUnits > 0 ? delayUnits : 0;
    frames_.push_back(af);
}

bool Animation::addSpriteFrameWithName(const std::string& name, float delayUnits) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!f) return false;
    addSpriteFrame(f, delayUnits);
    return true;
}

bool Animation::addSpriteFrameWithFile(const std::string& file, float delayUnits) {
    Texture* t = TextureCache::instance().addImage(file);
    if (!t) return false;
    addSpriteFrame(SpriteFrame::createWithTexture(t), delayUnits);
    return true;
}

float Animation::getTotalDelayUnits() const {
    float s = 0;
    for (const auto& f : frames_) s += f.delayUnits;
    return s;
}

Animation* Animation::clone() const {
    Animation* a = create();
    // Copies the list but shares the sprite frames, so adding frames to one animation leaves the
    // other alone.
    a->frames_ = frames_;
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restore_ = restore_;
    return a;
}

// --- AnimationCache ---------------------------------------------------------------

namespace {
AnimationCache* g_animCache = nullptr;
}

AnimationCache& AnimationCache::instance() {
    if (!g_animCache) g_animCache = new AnimationCache();
    return *g_animCache;
}

// References from instance() are invalid after this; the next instance() call builds an empty
// cache.
void AnimationCache::reset() {
    delete g_animCache;
    g_animCache = nullptr;
}

AnimationCache::~AnimationCache() {
    for (auto& kv : items_) kv.second->release();
}

void AnimationCache::addAnimation(Animation* a, const std::string& name) {
    if (!a) return;
    // Retain comes before the release below, so adding the same animation again under its name
    // cannot destroy it.
    a->retain();
    for (auto& kv : items_) {
        if (kv.first == name) {
            kv.second->release();
            kv.second = a;
            return;
        }
    }
    items_.emplace_back(name, a);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    for (const auto& kv : items_)
        if (kv.first == name) return kv.second;
    return nullptr;
}

void AnimationCache::removeAnimation(const std::string& name) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->first == name) {
            it->second->release();
            items_.erase(it);
            return;
        }
    }
}

// --- Animate ----------------------------------------------------------------------

Animate* Animate::create(Animation* a) {
    auto* act = new (std::nothrow) Animate();
    if (act && act->init(a)) { act->autorelease(); return act; }
    delete act;
    return nullptr;
}

bool Animate::init(Animation* a) {
    if (!a || a->getFrames().empty()) return false;
    // Zero loops plays once; update applies the same rule. Four one-unit frames at 0.1 s with 2
    // loops last 0.8 s.
    unsigned loops = a->getLoops() == 0 ? 1 : a->getLoops();
    if (!initWithDuration(a->getDuration() * float(loops))) return false;
    a->retain();
    animation_ = a;
    float total = a->getTotalDelayUnits();
    float acc = 0;
    for (const auto& f : a->getFrames()) {
        // Delays 1, 2, 1 give starts 0, 0.25, 0.75. With a zero total every start is 0, which
        // avoids the division and makes update choose the last frame.
        splitTimes_.push_back(total > 0 ? acc / total : 0);
        acc += f.delayUnits;
    }
    return true;
}

Animate::~Animate() {
    if (animation_) animation_->release();
}

Animate* Animate::clone() const { return create(animation_->clone()); }

FiniteTimeAction* Animate::reverse() const {
    Animation* a = animation_->clone();
    // Delays travel with their frames: A(1), B(3) becomes B(3), A(1), so the second frame starts
    // at 0.75 instead of 0.25.
    std::vector<AnimationFrame> frames(animation_->getFrames().rbegin(), animation_->getFrames().rend());
    Animation* r = Animation::create();
    for (const auto& f : frames) r->addSpriteFrame(f.frame.get(), f.delayUnits);
    r->setDelayPerUnit(a->getDelayPerUnit());
    r->setLoops(a->getLoops());
    r->setRestoreOriginalFrame(a->getRestoreOriginalFrame());
    return create(r);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No index matches -1, so the first update sets a frame even when it is frame 0.
    lastIndex_ = -1;
    executedLoops_ = 0;
    original_.reset();
    if (auto* s = dynamic_cast<Sprite*>(target)) {
        if (animation_->getRestoreOriginalFrame()) original_ = s->getSpriteFrame();
    }
}

void Animate::stop() {
    // Progress is not checked, so an action stopped halfway restores the frame too.
    if (animation_->getRestoreOriginalFrame() && original_) {
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_.get());
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    unsigned loops = animation_->getLoops() == 0 ? 1 : animation_->getLoops();
    float lt = t * float(loops);
    unsigned loop = unsigned(lt);
    // Entering a new loop forces the frame to be set again, even if the index is unchanged, as in
    // a one-frame animation. With 2 loops, t = 0.75 gives lt = 1.5: loop 1, fraction 0.5.
    if (loop > executedLoops_) {
        executedLoops_ = loop;
        lastIndex_ = -1;
    }
    float frac = lt - float(loop);
    // At t = 1 with 2 loops, lt is 2 and the fraction would be 0, showing the first frame.
    if (t >= 1.0f) frac = 1.0f; // the last update shows the last frame
    const auto& frames = animation_->getFrames();
    int idx = 0;
    // Picks the last frame whose start is not after frac. Starts never decrease, so the scan can
    // stop early: with 0, 0.25, 0.75 and frac 0.5 it picks index 1.
    for (size_t i = 0; i < splitTimes_.size(); ++i) {
        if (splitTimes_[i] <= frac) idx = int(i);
        else break;
    }
    if (idx != lastIndex_) {
        sprite->setSpriteFrame(frames[size_t(idx)].frame.get());
        lastIndex_ = idx;
    }
}

} // namespace eng
