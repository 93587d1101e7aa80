#pragma once
// Frame animations: a list of sprite frames with delays, and the Animate
// action that shows them on a sprite. Main thread only.
//
// Each frame lasts its delay units × the animation's delay per unit seconds;
// one loop lasts the sum; the Animate action lasts loops × one loop.

#include "engine/actions/Action.h"
#include "engine/scene/SpriteFrame.h"

#include <string>
#include <vector>

namespace eng {

class Sprite;

struct AnimationFrame {
    RefPtr<SpriteFrame> frame;
    float delayUnits = 1;
};

class Animation : public Object {
public:
    static Animation* create();
    // Every frame gets one delay unit.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops = 1);
    // Frames named by a printf pattern with one integer (e.g. "drop3_%d.png",
    // "fumes_%05d.png") for first..last inclusive, from the sprite-frame
    // cache; every frame gets `delayUnits`. Missing names are skipped with one
    // log line; nullptr when no frame was found.
    static Animation* createFromPattern(const std::string& pattern, int first, int last,
                                        float delayUnits, float delayPerUnit, unsigned loops = 1);
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* f, float delayUnits = 1);
    // Adds the frame of the cache with that name (false when unknown).
    bool addSpriteFrameWithName(const std::string& name, float delayUnits = 1);
    // Adds a frame of the whole image file.
    bool addSpriteFrameWithFile(const std::string& file, float delayUnits = 1);

    const std::vector<AnimationFrame>& getFrames() const { return frames_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned n) { loops_ = n; }
    unsigned getLoops() const { return loops_; }
    // Show the frame the sprite had before the animation when it ends.
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getTotalDelayUnits() const;
    // Seconds of one loop.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    Animation* clone() const;

private:
    std::vector<AnimationFrame> frames_;
    float delayPerUnit_ = 0.1f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Named animations shared across scenes.
class AnimationCache {
public:
    static AnimationCache& instance();
    static void reset();
    void addAnimation(Animation* a, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    ~AnimationCache();

private:
    std::vector<std::pair<std::string, Animation*>> items_;
};

// Shows the animation's frames on the target sprite (the target must be a
// Sprite; on another node the action does nothing).
class Animate : public ActionInterval {
public:
    // Nullptr for a null or empty animation.
    static Animate* create(Animation* a);
    bool init(Animation* a);
    ~Animate() override;
    Animate* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }
    // Index of the frame shown last (-1 before the first).
    int currentFrameIndex() const { return lastIndex_; }

private:
    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_; // start of each frame as a fraction of one loop
    RefPtr<SpriteFrame> original_;
    int lastIndex_ = -1;
    unsigned executedLoops_ = 0;
};

} // namespace eng
