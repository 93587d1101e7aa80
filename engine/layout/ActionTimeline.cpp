/*
 * Plays named animations from a shared set on a node tree: start() or gotoTime() picks one,
 * bindTracks() resolves its track paths to nodes, and applyAt() writes the values for a given
 * time. step() then moves the time on, firing events before it applies the new values, and hands
 * the end of a pass to finishPass(). generation_ ties this together: a change of playback raises
 * it, so code that has just run a callback compares it with an earlier copy and returns if they
 * differ.
 */
#include "engine/layout/ActionTimeline.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutNodes.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr double kEpsilon = 1e-6;
// A frame longer than this many passes of a looped animation is reduced with
// fmod instead of walking every pass (a paused app resumed after hours).
constexpr int kMaxPassesPerStep = 64;
} // namespace

// A track joined to the node it drives. The track pointer leads into set_, which keeps it valid.
// No key index equals -2, so the first applyAt() after binding sets the property.
struct ActionTimeline::Bound {
    const LayoutTrack* track = nullptr;
    Weak<Node> node;
    int lastStepKey = -2; // visible/frame: key applied last, to set pictures once
};

ActionTimeline::ActionTimeline() = default;
ActionTimeline::~ActionTimeline() = default;

ActionTimeline* ActionTimeline::create(std::shared_ptr<const LayoutAnimationSet> animations) {
    return createObject<ActionTimeline>(std::move(animations));
}

bool ActionTimeline::init(std::shared_ptr<const LayoutAnimationSet> animations) {
    // A null set becomes an empty one, so the lookups below need no null check.
    set_ = animations ? std::move(animations) : std::make_shared<LayoutAnimationSet>();
    setTag(kActionTag);
    return true;
}

ActionTimeline* ActionTimeline::of(Node* root) {
    return root ? dynamic_cast<ActionTimeline*>(root->getActionByTag(kActionTag)) : nullptr;
}

// The copy shares the set but not the playback state: it begins like a new action, with autoplay
// still ahead of it.
ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = create(set_);
    if (copy) {
        copy->speed_ = speed_;
        copy->onEnd_ = onEnd_;
        copy->onEvent_ = onEvent_;
    }
    return copy;
}

bool ActionTimeline::hasAnimation(const std::string& name) const { return set_->find(name) != nullptr; }

std::vector<std::string> ActionTimeline::animationNames() const {
    std::vector<std::string> names;
    for (const auto& a : set_->animations) names.push_back(a.name);
    return names;
}

// -1 means an unknown name, since 0 is a valid length.
float ActionTimeline::duration(const std::string& name) const {
    const LayoutAnimation* a = set_->find(name);
    return a ? a->duration : -1.0f;
}

std::string ActionTimeline::currentAnimation() const { return current_ ? current_->name : std::string(); }

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // A play() made before there was a target takes precedence over autoplay.
    if (pending_) {
        const LayoutAnimation* a = pending_;
        pending_ = nullptr;
        start(a, pendingLoop_);
    } else if (!autoplayed_ && !current_ && !set_->autoplay.empty()) {
        autoplayed_ = true;
        const LayoutAnimation* a = set_->find(set_->autoplay);
        if (a) start(a, a->loop);
    }
}

void ActionTimeline::play(const std::string& name, bool loop) {
    const LayoutAnimation* a = set_->find(name);
    if (!a) {
        logError("timeline: no animation named '%s'", name.c_str());
        return;
    }
    autoplayed_ = true; // an explicit play wins over the file's autoplay
    if (!target_) {
        pending_ = a;
        pendingLoop_ = loop;
        return;
    }
    start(a, loop);
}

void ActionTimeline::stopPlayback() {
    ++generation_;
    current_ = nullptr;
    pending_ = nullptr;
    bound_.clear();
    paused_ = false;
}

void ActionTimeline::gotoTime(const std::string& name, float seconds) {
    const LayoutAnimation* a = set_->find(name);
    if (!a) {
        logError("timeline: no animation named '%s'", name.c_str());
        return;
    }
    if (!target_) return;
    ++generation_;
    current_ = a;
    loop_ = false;
    bindTracks();
    // Past the end means the last pose: 5 s in a 2 s animation gives 2. No events fire, and the
    // pause keeps step() from moving on.
    time_ = std::clamp<double>(seconds, 0.0, a->duration);
    applyAt(time_);
    paused_ = true;
}

void ActionTimeline::start(const LayoutAnimation* anim, bool loop) {
    ++generation_;
    current_ = anim;
    loop_ = loop && anim->duration > 0; // a looped zero-length animation plays once
    paused_ = false;
    time_ = 0;
    bindTracks();
    // The first pose is set before the events at time 0, so their callbacks see it.
    applyAt(0);
    unsigned gen = generation_;
    fireEvents(0, 0, true);
    if (gen != generation_) return;
    // A zero-length animation ends here, so onEnd_ can run before play() returns.
    if (anim->duration <= 0) finishPass();
}

// Paths are resolved once per start; a node added or swapped in later is not driven until the next
// binding.
void ActionTimeline::bindTracks() {
    bound_.clear();
    Node* root = target_;
    if (!current_ || !root) return;
    bound_.reserve(current_->tracks.size());
    for (const LayoutTrack& tr : current_->tracks) {
        Node* n = resolveLayoutPath(root, tr.node);
        if (!n) continue; // removed by the game, or a typing error in the file: skipped
        Bound b;
        b.track = &tr;
        b.node = Weak<Node>(n);
        bound_.push_back(std::move(b));
    }
}

void ActionTimeline::applyAt(double t) {
    for (Bound& b : bound_) {
        Node* n = b.node.get();
        if (!n) continue;
        const auto& keys = b.track->keys;
        // Last key with key.t <= t (equal times: the later key wins).
        auto it = std::upper_bound(keys.begin(), keys.end(), t + kEpsilon,
                                   [](double v, const LayoutKey& k) { return v < k.t; });
        // Keys must be sorted by time, at least one per track. With keys at 0, 1 and 2, t = 1
        // gives i = 1; a time before the first key gives -1, and the first key's value holds.
        int i = int(it - keys.begin()) - 1;
        const LayoutProperty p = b.track->property;
        if (p == LayoutProperty::Visible || p == LayoutProperty::Frame) {
            int k = std::max(i, 0);
            // The property is written only when the key changes, so a value the game sets in
            // between stays until the next key.
            if (k == b.lastStepKey) continue;
            b.lastStepKey = k;
            if (p == LayoutProperty::Visible) n->setVisible(keys[k].flag);
            else applyLayoutFrame(n, keys[k].image);
            continue;
        }
        float v[3];
        if (i < 0 || i + 1 >= int(keys.size())) {
            const LayoutKey& k = keys[std::clamp(i, 0, int(keys.size()) - 1)];
            std::copy(k.v, k.v + 3, v);
        } else {
            const LayoutKey& a = keys[i];
            const LayoutKey& c = keys[i + 1];
            float span = c.t - a.t;
            float f = span > 0 ? float((t - a.t) / span) : 1.0f;
            float e = applyLayoutEase(a.ease, f);
            // With keys at 1 s and 3 s, t = 1.5 gives f = 0.25; an unchanged ease then takes 10 to
            // 20 as far as 12.5.
            for (int j = 0; j < 3; ++j) v[j] = a.v[j] + (c.v[j] - a.v[j]) * e;
        }
        switch (p) {
        case LayoutProperty::Position: n->setPosition(Vec2(v[0], v[1])); break;
        case LayoutProperty::Scale: n->setScaleX(v[0]); n->setScaleY(v[1]); break;
        case LayoutProperty::Rotation: n->setRotation(v[0]); break;
        case LayoutProperty::Skew: n->setSkewX(v[0]); n->setSkewY(v[1]); break;
        case LayoutProperty::Opacity:
            // Clamped before the cast, where 260 would otherwise wrap to 4.
            n->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v[0]), 0L, 255L)));
            break;
        case LayoutProperty::Color: {
            auto ch = [](float x) { return static_cast<uint8_t>(std::clamp(std::lround(x), 0L, 255L)); };
            n->setColor(Color3B(ch(v[0]), ch(v[1]), ch(v[2])));
            break;
        }
        default: break;
        }
    }
}

void ActionTimeline::fireEvents(double from, double to, bool includeFrom) {
    if (!current_ || !onEvent_ || current_->events.empty()) return;
    unsigned gen = generation_;
    // Copy: the callback may start another animation.
    const LayoutAnimation* anim = current_;
    for (const LayoutEvent& e : anim->events) {
        // Without includeFrom the start is left out and the end counts, so steps 0.4 to 0.5 and
        // 0.5 to 0.6 fire an event at 0.5 once.
        bool inside = includeFrom ? (e.t >= from - kEpsilon && e.t <= to + kEpsilon)
                                  : (e.t > from + kEpsilon && e.t <= to + kEpsilon);
        if (!inside) continue;
        onEvent_(e.name);
        if (gen != generation_) return;
    }
}

// The end of one pass: once-played animations finish (or chain), looped ones
// report the pass. The caller wraps the time of looped animations.
void ActionTimeline::finishPass() {
    const LayoutAnimation* anim = current_;
    unsigned gen = generation_;
    if (onEnd_) {
        Weak<ActionTimeline> self(this);
        onEnd_(anim->name);
        // The weak reference is tested first, because generation_ can be read only while this
        // object exists.
        if (!self || gen != generation_) return;
    }
    if (loop_) return;
    if (!anim->next.empty()) {
        if (const LayoutAnimation* n = set_->find(anim->next)) {
            // The next animation uses its own loop flag and starts at 0; time left over from this
            // pass is dropped.
            start(n, n->loop);
            return;
        }
    }
    ++generation_;
    current_ = nullptr;
    bound_.clear();
}

void ActionTimeline::step(float dt) {
    if (!current_ || paused_ || !target_) return;
    double to = time_ + double(dt) * speed_;
    const double d = current_->duration;
    unsigned gen = generation_;
    Weak<ActionTimeline> self(this);

    if (!loop_) {
        if (to >= d - kEpsilon) {
            fireEvents(time_, d, false);
            if (!self || gen != generation_) return;
            time_ = d;
            applyAt(d);
            finishPass();
            return;
        }
        fireEvents(time_, to, false);
        if (!self || gen != generation_) return;
        time_ = to;
        applyAt(to);
        return;
    }

    // With d = 0.5 the limit is 32 s, and 40.2 becomes 0.2. The passes dropped fire no events and
    // no onEnd_.
    if (to >= d * kMaxPassesPerStep) to = std::fmod(to, d);
    // start() clears loop_ for zero length, otherwise subtracting d would never end this loop.
    // With d = 1, time 0.9 and to = 2.3, two passes end, each followed by the events at 0, and 0.3
    // is left.
    while (to >= d - kEpsilon) {
        fireEvents(time_, d, false);
        if (!self || gen != generation_) return;
        // The last pose is applied before onEnd_ runs.
        applyAt(d);
        finishPass();
        if (!self || gen != generation_) return;
        to -= d;
        // A pass may end up to kEpsilon early, leaving a tiny negative rest.
        if (to < kEpsilon) to = 0;
        time_ = 0;
        fireEvents(0, 0, true);
        if (!self || gen != generation_) return;
    }
    fireEvents(time_, to, false);
    if (!self || gen != generation_) return;
    time_ = to;
    applyAt(to);
}

} // namespace eng
