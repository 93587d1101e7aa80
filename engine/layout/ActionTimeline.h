#pragma once
// Plays the named keyframe animations of a layout file on a node tree
// (format: FORMAT.md section 5). Main thread only.
//
// The timeline is an action: the layout's root runs it, so it advances with
// the director's frames, pauses with the root and dies with it. Track nodes
// are looked up by name inside the root when `play` is called and held
// weakly: a node the game removed meanwhile is skipped.
//
//   auto* tl = LayoutReader::createTimeline("SplashLayer_kelpo.csb");
//   root->runAction(tl);
//   tl->play("animation1", true);

#include "engine/actions/Action.h"
#include "engine/layout/LayoutDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class ActionTimeline : public Action {
public:
    // Action tag under which a layout root runs its timeline (ccbi roots, and
    // csb roots when the caller lets the reader attach it).
    static constexpr int kActionTag = 0x4c41594f; // "LAYO"

    static ActionTimeline* create(std::shared_ptr<const LayoutAnimationSet> animations);
    bool init(std::shared_ptr<const LayoutAnimationSet> animations);
    ActionTimeline();
    ~ActionTimeline() override;
    // The timeline `root` runs under kActionTag, or nullptr.
    static ActionTimeline* of(Node* root);

    // Starts `name` at time 0 (values at time 0 are applied at once). Unknown
    // names log one line and change nothing. Called before the timeline runs
    // on a node, the animation starts when it does.
    void play(const std::string& name, bool loop);
    // Stops playback; the nodes keep their current values.
    void stopPlayback();
    // Applies the values of `name` at `seconds` and holds there (paused).
    void gotoTime(const std::string& name, float seconds);
    void pausePlayback() { paused_ = true; }
    void resumePlayback() { paused_ = false; }

    bool isPlaying() const { return current_ != nullptr && !paused_; }
    // Name of the animation playing or held ("" when none).
    std::string currentAnimation() const;
    float currentTime() const { return static_cast<float>(time_); }
    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> animationNames() const;
    float duration(const std::string& name) const; // -1 when unknown

    // Playback speed factor (1 = normal; 0 holds).
    void setTimeSpeed(float s) { speed_ = s < 0 ? 0 : s; }
    float getTimeSpeed() const { return speed_; }

    // Called with the animation's name when a once-played animation reaches
    // its end (before a chained `next` starts), and after each loop pass.
    void setAnimationEndCallback(std::function<void(const std::string&)> fn) { onEnd_ = std::move(fn); }
    // Called with the event's name when playback passes a timeline event.
    void setEventCallback(std::function<void(const std::string&)> fn) { onEvent_ = std::move(fn); }

    // --- Action ---------------------------------------------------------------
    ActionTimeline* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    struct Bound;
    void start(const LayoutAnimation* anim, bool loop);
    void bindTracks();
    void applyAt(double t);
    void fireEvents(double from, double to, bool includeFrom);
    void finishPass();

    std::shared_ptr<const LayoutAnimationSet> set_;
    const LayoutAnimation* current_ = nullptr;
    const LayoutAnimation* pending_ = nullptr; // play() before a target
    bool pendingLoop_ = false;
    bool loop_ = false;
    bool paused_ = false;
    bool autoplayed_ = false;
    double time_ = 0;
    unsigned generation_ = 0; // bumped by every start/stop, so callbacks can tell
    float speed_ = 1;
    std::vector<Bound> bound_;
    std::function<void(const std::string&)> onEnd_, onEvent_;
};

} // namespace eng
