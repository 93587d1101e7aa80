#pragma once
// The catalogue of actions. Every class has `static T* create(...)`
// returning an autoreleased action (nullptr for invalid arguments, such as an
// empty sequence).

#include "engine/actions/Action.h"
#include "engine/math/Geometry.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace eng {

// --- composition -------------------------------------------------------------

class Sequence : public ActionInterval {
public:
    // Runs the actions one after the other.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    // Used only when the sequence is wrapped (an ease): maps t onto the
    // members, finishing each member once t passes its end.
    void update(float t) override;

private:
    friend struct ActionStoreAccess;
    std::vector<FiniteTimeAction*> actions_;
    size_t current_ = 0;
    bool started_ = false;
    bool done_ = false;
};

class Spawn : public ActionInterval {
public:
    // Runs the actions together; lasts as long as the longest.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    // Used only when wrapped (an ease): members shorter than the spawn hold
    // at their end.
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> actions_;
};

class Repeat : public ActionInterval {
public:
    // Runs `inner` `times` times (times >= 1).
    static Repeat* create(FiniteTimeAction* inner, unsigned times);
    bool init(FiniteTimeAction* inner, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override;
    // Used only when wrapped (an ease): maps t onto the cycles.
    void update(float t) override;

private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1, done_ = 0;
    bool finished_ = false;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* inner);
    bool init(ActionInterval* inner);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }

private:
    friend struct ActionStoreAccess;
    ActionInterval* inner_ = nullptr;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override;
    FiniteTimeAction* reverse() const override { return clone(); }
};

// --- instant -------------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Calls with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool cleanup_ = true;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& p);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 pos_;
};

// --- interval --------------------------------------------------------------------

// Relative moves (MoveBy, BezierBy, JumpBy) are additive: each update adds
// the movement since the previous update to wherever the node is now, so
// moves made by other actions (or code) in the same frames add up. Absolute
// moves (MoveTo, BezierTo) interpolate from the start position and end
// exactly at their destination.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    MoveBy* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend struct ActionStoreAccess;
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Vec2& to);
    MoveTo* clone() const override;
    FiniteTimeAction* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    // Absolute: start + (to - start) * t, exactly `to` at t = 1 (eases may
    // overshoot past it before).
    void update(float t) override;

private:
    friend struct ActionStoreAccess;
    Vec2 to_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend struct ActionStoreAccess;
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s);
    static ScaleBy* create(float d, float sx, float sy);
    ScaleBy* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    friend struct ActionStoreAccess;
    float factorX_ = 1, factorY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    // Rotates the short way round to the absolute angle (degrees).
    static RotateTo* create(float d, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend struct ActionStoreAccess;
    float to_ = 0, start_ = 0, delta_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float degrees);
    RotateBy* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend struct ActionStoreAccess;
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend struct ActionStoreAccess;
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
    FiniteTimeAction* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
    FiniteTimeAction* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

struct BezierConfig {
    Vec2 controlPoint1, controlPoint2, endPosition;
};

// Cubic Bézier from the current position; control points relative to it.
// Like MoveBy, additive with moves made by other actions in the same frames.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float d, const BezierConfig& c);
    BezierBy* clone() const override;
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

// Cubic Bézier to absolute points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float d, const BezierConfig& c);
    BezierTo* clone() const override;
    FiniteTimeAction* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    // Absolute: ends exactly at `endPosition`.
    void update(float t) override;

private:
    BezierConfig to_;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0;
    int jumps_ = 1;
};

class Blink : public ActionInterval {
public:
    // Toggles visibility `blinks` times over d; restores visibility when done.
    static Blink* create(float d, int blinks);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int blinks_ = 1;
    bool originalVisible_ = true;
};

// Calls fn(value) with value running from `from` to `to` (progress bars,
// counters, anything without an action of its own).
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float d, float from, float to, std::function<void(float)> fn);
    ActionTween* clone() const override;
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
    std::function<void(float)> fn_;
};

// --- easing ------------------------------------------------------------------
// Wrappers that run `inner` with an eased time curve.

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInner() const { return inner_; }

protected:
    virtual float ease(float t) const = 0;
    ActionInterval* inner_ = nullptr;
};

#define ENG_DECLARE_EASE(Name)                                  \
    class Name : public ActionEase {                            \
    public:                                                     \
        static Name* create(ActionInterval* inner);             \
        Name* clone() const override;                           \
        FiniteTimeAction* reverse() const override;             \
    protected:                                                  \
        float ease(float t) const override;                     \
    };

ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseCubicIn)
ENG_DECLARE_EASE(EaseCubicOut)
ENG_DECLARE_EASE(EaseCubicInOut)
ENG_DECLARE_EASE(EaseExponentialIn)
ENG_DECLARE_EASE(EaseExponentialOut)
ENG_DECLARE_EASE(EaseExponentialInOut)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseElasticOut)
#undef ENG_DECLARE_EASE

// t^rate (EaseIn), 1-(1-t)^rate style curves (EaseOut), both (EaseInOut).
class EaseRate : public ActionEase {
public:
    float getRate() const { return rate_; }

protected:
    float rate_ = 2;
};

class EaseIn : public EaseRate {
public:
    static EaseIn* create(ActionInterval* inner, float rate);
    EaseIn* clone() const override;
    FiniteTimeAction* reverse() const override;
protected:
    float ease(float t) const override;
};

class EaseOut : public EaseRate {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
    EaseOut* clone() const override;
    FiniteTimeAction* reverse() const override;
protected:
    float ease(float t) const override;
};

class EaseInOut : public EaseRate {
public:
    static EaseInOut* create(ActionInterval* inner, float rate);
    EaseInOut* clone() const override;
    FiniteTimeAction* reverse() const override; // EaseInOut(inner->reverse())
protected:
    float ease(float t) const override;
};

} // namespace eng
