/*
 * Plays the host side of the ad bridge: it registers handlers under the bridge class name and
 * answers through the AdBridgeJni entry points. Unit state in units_ and the rates and delays of a
 * profile decide what happens to each request. Reports go out through after(), so none arrives
 * inside the call that caused it. A load answer carries the unit's generation and is dropped if
 * that number has changed since. All random draws come from one seeded generator, so their results
 * depend on the order of calls.
 */
#include "ads/sim/SimAdNetwork.h"

#include "ads/AdBridge.h"
#include "ads/AdBridgeJni.h"
#include "app/HostClasses.h"
#include "engine/base/BoundedRecord.h"
#include "engine/base/Clock.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace {

// A missing argument, or one of another type, reads as empty text instead of raising an error;
// argInt gives 0 in the same way.
std::string argString(const eng::JavaArgs& a, size_t i) {
    if (i < a.size())
        if (const std::string* s = std::get_if<std::string>(&a[i])) return *s;
    return std::string();
}

int argInt(const eng::JavaArgs& a, size_t i) {
    if (i < a.size())
        if (const int* v = std::get_if<int>(&a[i])) return *v;
    return 0;
}

// Both ends are included: 300 and 303 are videos, 304 is not. A type outside both ranges can still
// be shown but earns no reward and no interstitial report.
bool isVideoType(int t) { return t >= 300 && t <= 303; }
bool isInterstitialType(int t) { return t >= 100 && t <= 103; }

} // namespace

SimAdNetwork::SimAdNetwork(uint32_t seed) : rng_(seed) {
    eng::JavaBridgeRegistry* reg = eng::JavaBridge::registry();
    // Without a registry nothing is registered and the object receives no host calls.
    if (!reg) return;
    const std::string cls = game::kAdBridgeClass;
    auto keyMethod = [&](const char* method, void (SimAdNetwork::*fn)(const std::string&)) {
        // The handler outlives this constructor, so it copies the name and the member pointer
        // instead of referring to the locals.
        reg->registerMethod(cls, method, AdBridge::kSigKey, [this, method, fn](const eng::JavaArgs& a) {
            record(method, AdBridge::kSigKey, a);
            (this->*fn)(argString(a, 0));
            return true;
        });
    };
    reg->registerMethod(cls, "initPlatform", AdBridge::kSigInitPlatform, [this](const eng::JavaArgs& a) {
        record("initPlatform", AdBridge::kSigInitPlatform, a);
        onInitPlatform(a);
        return true;
    });
    reg->registerMethod(cls, "initAd", AdBridge::kSigInitAd, [this](const eng::JavaArgs& a) {
        record("initAd", AdBridge::kSigInitAd, a);
        onInitAd(a);
        return true;
    });
    reg->registerMethod(cls, "isReady", AdBridge::kSigIsReady, [this](const eng::JavaArgs& a) {
        record("isReady", AdBridge::kSigIsReady, a);
        return onIsReady(a);
    });
    reg->registerMethod(cls, "showAlpha", AdBridge::kSigShowAlpha, [this](const eng::JavaArgs& a) {
        record("showAlpha", AdBridge::kSigShowAlpha, a);
        onShow(argString(a, 0), true);
        return true;
    });
    keyMethod("preload", &SimAdNetwork::onPreload);
    reg->registerMethod(cls, "show", AdBridge::kSigKey, [this](const eng::JavaArgs& a) {
        record("show", AdBridge::kSigKey, a);
        onShow(argString(a, 0), false);
        return true;
    });
    keyMethod("showBanner", &SimAdNetwork::onShowBanner);
    keyMethod("hideBanner", &SimAdNetwork::onHideBanner);
    keyMethod("cancelLoaded", &SimAdNetwork::onCancelLoaded);
    for (const char* m : {"nativeAdShow", "nativeAdClicked", "nativeAdClosed"}) {
        reg->registerMethod(cls, m, AdBridge::kSigKey, [this, m](const eng::JavaArgs& a) {
            record(m, AdBridge::kSigKey, a);
            return true;
        });
    }
}

SimAdNetwork::~SimAdNetwork() {
    // Waiting deliveries hold a bare `this`, so they must be cancelled before the object goes; the
    // handlers are unregistered for the same reason.
    if (pending_) eng::Director::instance()->getScheduler()->unscheduleAllForTarget(this);
    if (eng::JavaBridgeRegistry* reg = eng::JavaBridge::registry()) reg->unregisterClass(game::kAdBridgeClass);
}

const SimAdNetwork::Profile& SimAdNetwork::profileFor(const std::string& key) const {
    auto it = profiles_.find(key);
    return it == profiles_.end() ? default_ : it->second;
}

std::vector<SimAdNetwork::Call> SimAdNetwork::callsTo(const std::string& method) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

const SimAdNetwork::Unit* SimAdNetwork::unit(const std::string& key) const {
    auto it = units_.find(key);
    return it == units_.end() ? nullptr : &it->second;
}

int SimAdNetwork::visibleBanners() const {
    int n = 0;
    for (const auto& u : units_) n += u.second.bannerVisible ? 1 : 0;
    return n;
}

void SimAdNetwork::forceLoaded(const std::string& key, bool loaded) {
    // An unknown key creates the unit, so a test can set the state before any initAd.
    Unit& u = units_[key];
    u.loaded = loaded;
    u.loading = false;
    // Makes a load in flight stale: its answer carries the old number, say 0, finds 1 and does
    // nothing.
    ++u.generation;
}

void SimAdNetwork::record(const char* method, const char* sig, const eng::JavaArgs& args) {
    if (recording_) eng::recordBounded(calls_, Call{method, sig, args, eng::Clock::nowMillis()}, kMaxRecordedCalls);
}

void SimAdNetwork::after(double seconds, std::function<void()> fn) {
    // A key of its own gives each delivery a separate schedule entry, so several can wait at once
    // under this target.
    const std::string key = "sim_delivery_" + std::to_string(nextDelivery_++);
    ++pending_;
    // Zero delay still waits for the next frame, as a host thread hop would.
    eng::Director::instance()->getScheduler()->schedule(
        this, key, [this, fn](float) { --pending_; fn(); }, 0.0f, 0, static_cast<float>(seconds > 0 ? seconds : 0));
}

double SimAdNetwork::jittered(const Profile& p) {
    if (p.latencyJitter <= 0) return p.loadLatency;
    std::uniform_real_distribution<double> d(-p.latencyJitter, p.latencyJitter);
    // Latency 1.0 with jitter 0.5 gives 0.5 to 1.5 seconds; latency 0.2 with the same jitter could
    // reach -0.3, which is raised to 0.
    const double v = p.loadLatency + d(rng_);
    return v > 0 ? v : 0;
}

bool SimAdNetwork::chance(double p) {
    // Certain outcomes use no random number, so a rate of 0 or 1 does not shift the later draws.
    if (p <= 0) return false;
    if (p >= 1) return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p;
}

// --- host methods -------------------------------------------------------------------

void SimAdNetwork::onInitPlatform(const eng::JavaArgs& a) {
    platforms_.emplace_back(argString(a, 0), argInt(a, 1));
}

void SimAdNetwork::onInitAd(const eng::JavaArgs& a) {
    // Announcing a known unit again changes its id and type but keeps its load and show state.
    Unit& u = units_[argString(a, 0)];
    u.unitId = argString(a, 1);
    u.type = argInt(a, 2);
}

bool SimAdNetwork::onIsReady(const eng::JavaArgs& a) {
    auto it = units_.find(argString(a, 0));
    return it != units_.end() && it->second.loaded && !it->second.showing;
}

void SimAdNetwork::onPreload(const std::string& key) {
    ++stats_.preloads;
    Unit& u = units_[key];
    // The ignored request has already been counted in stats_.preloads.
    if (u.loading) return; // one request in flight per unit
    const Profile& p = profileFor(key);
    u.loading = true;
    const uint64_t gen = u.generation;
    const std::string k = key;
    // A negative delay means that the start of loading is not reported.
    if (p.startLoadingDelay >= 0) {
        after(p.startLoadingDelay, [this, k, gen] {
            auto it = units_.find(k);
            if (it != units_.end() && it->second.generation == gen) AdBridgeJni_nativeOnAdStartLoading(k.c_str());
        });
    }
    if (chance(p.silentRate)) {
        ++stats_.silent;
        // `loading` stays set, so further preloads of this unit are ignored until cancelLoaded or
        // forceLoaded clears it.
        return; // never answered: the adapter's time-out covers it
    }
    // Decided at request time, so changing the profile while the load is under way does not alter
    // its result.
    const bool fill = chance(p.fillRate);
    after(jittered(p), [this, k, gen, fill] {
        auto it = units_.find(k);
        if (it == units_.end() || it->second.generation != gen) return;
        it->second.loading = false;
        if (fill) {
            it->second.loaded = true;
            ++stats_.loaded;
            // A banner on screen refreshes in place: the new creative is
            // displayed, which the host reports as shown.
            if (it->second.bannerVisible) bannerImpression(k);
            AdBridgeJni_nativeOnAdLoaded(k.c_str());
            // The phone host tells the wheel a rewarded video can be offered
            // again whenever one has loaded (the JVM stand-in does the same).
            if (isVideoType(it->second.type)) AdBridgeJni_resumeSly();
        } else {
            // `loaded` is left as it was, so an ad from an earlier load stays available after a
            // failed one.
            ++stats_.failed;
            AdBridgeJni_nativeOnAdLoadFailed(k.c_str(), "no fill");
        }
    });
}

// The unnamed flag tells showAlpha from show; both behave alike here.
void SimAdNetwork::onShow(const std::string& key, bool) {
    Unit& u = units_[key];
    const Profile& p = profileFor(key);
    const std::string k = key;
    // Two reports repeat the whole ending: a rewarded video then sends reward, close, reward,
    // close.
    const int reports = chance(p.duplicateReportRate) ? 2 : 1;
    if (!u.loaded || u.showing) {
        ++stats_.showsNotReady;
        // Without this setting a show that is not ready gets no report at all.
        if (p.closeWhenNotReady) {
            after(p.showDelay, [this, k] {
                ++stats_.closes;
                AdBridgeJni_nativeOnAdClosed(k.c_str());
            });
        }
        return;
    }
    ++stats_.shows;
    ++u.shows;
    // A show uses up the ad, so the unit must load again before the next one.
    u.loaded = false;
    if (chance(p.silentShowRate)) {
        // The host took the ad and never reports anything about it.
        ++stats_.silentShows;
        // `showing` was not set yet, so the unit is not stuck and can be loaded and shown again.
        return;
    }
    u.showing = true;
    // With showDelay 0.5 and watchSeconds 30 the show ends 30500 ms from now, in step with the
    // close scheduled below.
    u.showEndsAtMillis = eng::Clock::nowMillis() + int64_t((p.showDelay + p.watchSeconds) * 1000);
    const bool video = isVideoType(u.type);
    const bool inter = isInterstitialType(u.type);
    const bool reward = video && chance(p.rewardRate);
    const bool click = chance(p.clickRate);
    // The profile is captured by value because the nested deliveries need its times long after
    // this call has returned.
    after(p.showDelay, [this, k, inter, click, reward, reports, p] {
        AdBridgeJni_nativeOnAdShow(k.c_str());
        if (inter) AdBridgeJni_nativeshowInterSuccess();
        if (click) {
            // Halfway through the watch time, so the click comes ahead of the reward and close.
            after(p.watchSeconds / 2, [this, k] {
                ++stats_.clicks;
                AdBridgeJni_nativeOnAdClicked(k.c_str());
            });
        }
        after(p.watchSeconds, [this, k, reward, reports] {
            auto it = units_.find(k);
            // Cleared before the reports, so a handler that reacts to the close no longer finds
            // this unit on screen.
            if (it != units_.end()) it->second.showing = false;
            for (int i = 0; i < reports; ++i) {
                if (reward) {
                    ++stats_.rewards;
                    if (it != units_.end()) ++it->second.rewards;
                    AdBridgeJni_nativeOnVideoAdRewardGot(k.c_str());
                }
                ++stats_.closes;
                if (it != units_.end()) ++it->second.closes;
                AdBridgeJni_nativeOnAdClosed(k.c_str());
            }
        });
    });
}

bool SimAdNetwork::fullScreenShow(FullScreenShow& out) const {
    for (const auto& entry : units_) {
        // The first showing unit found wins; with none, `out` is left untouched.
        if (!entry.second.showing) continue;
        out.unitKey = entry.first;
        out.video = isVideoType(entry.second.type);
        out.endsAtMillis = entry.second.showEndsAtMillis;
        return true;
    }
    return false;
}

void SimAdNetwork::onShowBanner(const std::string& key) {
    ++stats_.bannerShows;
    Unit& u = units_[key];
    // No check for a loaded ad is made: the banner counts as visible at once, and the shown report
    // follows from bannerImpression.
    u.bannerVisible = true;
    u.loaded = false;
    bannerImpression(key);
}

void SimAdNetwork::bannerImpression(const std::string& key) {
    const Profile& p = profileFor(key);
    const std::string k = key;
    const bool click = chance(p.clickRate);
    after(p.showDelay, [this, k, click, p] {
        auto it = units_.find(k);
        // A banner hidden during the delay produces no impression and no click.
        if (it == units_.end() || !it->second.bannerVisible) return;
        ++stats_.bannerImpressions;
        it->second.loaded = false;
        AdBridgeJni_nativeOnAdShow(k.c_str());
        if (click) {
            after(p.watchSeconds, [this, k] {
                auto u2 = units_.find(k);
                // Visibility is checked again because the banner may have been hidden since the
                // impression.
                if (u2 == units_.end() || !u2->second.bannerVisible) return;
                ++stats_.clicks;
                AdBridgeJni_nativeOnAdClicked(k.c_str());
                AdBridgeJni_nativeBannerClick();
            });
        }
    });
}

void SimAdNetwork::onHideBanner(const std::string& key) {
    ++stats_.bannerHides;
    // Only visibility changes: a load in flight still completes, but then without an impression.
    units_[key].bannerVisible = false;
}

void SimAdNetwork::onCancelLoaded(const std::string& key) {
    ++stats_.cancels;
    Unit& u = units_[key];
    u.loaded = false;
    u.loading = false;
    // The pending answer becomes stale, and with `loading` cleared a new preload can start at
    // once. A show in progress is not affected and still reports its close.
    ++u.generation;
}
