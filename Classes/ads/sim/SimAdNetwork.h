#pragma once
// A simulated ad network standing in for the host's AdBridge, for tests and
// the desktop host. It registers every AdBridge method in the in-process
// Java-bridge registry, records each call with its signature, answers
// isReady, and reports loading, loaded, failed, shown, clicked, closed and
// reward back through the AdBridgeJni callbacks (and "resumeSly" when a video
// has loaded), on the main thread, from the
// engine scheduler, after per-unit delays and with per-unit fill rates.
// Banners behave like banner views: a load while the banner is on screen
// refreshes it in place and is reported as shown; interstitials and videos
// shown while not loaded are answered "closed", and a share of shows may be
// left without any answer (silentShowRate).
//
// Time is the engine's: deliveries are scheduled callbacks (target: this
// object), so Director::advance drives them; the destructor cancels what is
// still pending and unregisters the methods. Main thread only.

#include "engine/platform/JavaBridge.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class SimAdNetwork {
public:
    // How one unit behaves. Times are seconds of engine time.
    struct Profile {
        double fillRate = 1.0;           // chance a load succeeds
        double silentRate = 0.0;         // chance a load is never answered
        double loadLatency = 2.0;        // preload -> loaded/failed
        double latencyJitter = 0.0;      // uniform +- around loadLatency
        double startLoadingDelay = 0.05; // preload -> "loading started"; < 0: never reported
        double showDelay = 0.3;          // show -> shown
        double watchSeconds = 5.0;       // shown -> closed
        double rewardRate = 1.0;         // videos: chance the reward is reported
        double clickRate = 0.0;          // chance of a click while shown
        double duplicateReportRate = 0.0; // chance a close/reward report is sent twice
        bool closeWhenNotReady = true;   // a show of a unit not loaded is answered "closed"
        double silentShowRate = 0.0;     // chance a show of a loaded unit is never answered
    };

    struct Call {
        std::string method, signature;
        eng::JavaArgs args;
        int64_t atMillis = 0; // eng::Clock time of the call
    };

    struct Unit {
        std::string unitId;
        int type = 0;
        bool loaded = false;
        bool loading = false;
        bool showing = false;      // an interstitial or video on screen
        int64_t showEndsAtMillis = 0; // eng::Clock time its close is due, while showing
        bool bannerVisible = false;
        uint64_t generation = 0;   // bumped by cancelLoaded: drops a load in flight
        int shows = 0, closes = 0, rewards = 0;
    };

    struct Stats {
        int preloads = 0, loaded = 0, failed = 0, silent = 0;
        int shows = 0, showsNotReady = 0, silentShows = 0, closes = 0, rewards = 0, clicks = 0, cancels = 0;
        int bannerShows = 0, bannerHides = 0, bannerImpressions = 0;
    };

    explicit SimAdNetwork(uint32_t seed = 1);
    ~SimAdNetwork();
    SimAdNetwork(const SimAdNetwork&) = delete;
    SimAdNetwork& operator=(const SimAdNetwork&) = delete;

    void setDefaultProfile(const Profile& p) { default_ = p; }
    void setProfile(const std::string& unitKey, const Profile& p) { profiles_[unitKey] = p; }
    const Profile& profileFor(const std::string& unitKey) const;

    // The calls made (the last kMaxRecordedCalls at least, eng::recordBounded).
    const std::vector<Call>& calls() const { return calls_; }
    static constexpr size_t kMaxRecordedCalls = 4096;
    std::vector<Call> callsTo(const std::string& method) const;
    void clearCalls() { calls_.clear(); }
    // Off: calls are counted in the stats but not kept (long soak runs).
    void setRecording(bool on) { recording_ = on; }

    const Unit* unit(const std::string& unitKey) const;
    const std::map<std::string, Unit>& units() const { return units_; }
    const std::vector<std::pair<std::string, int>>& platforms() const { return platforms_; }
    const Stats& stats() const { return stats_; }
    size_t pendingDeliveries() const { return pending_; }
    // Banners currently on screen.
    int visibleBanners() const;
    // The full-screen ad on screen (from the show to its close), if any.
    struct FullScreenShow {
        std::string unitKey;
        bool video = false;
        int64_t endsAtMillis = 0; // eng::Clock time
    };
    bool fullScreenShow(FullScreenShow& out) const;

    // Makes a unit loaded at once, without a load report (test set-up).
    void forceLoaded(const std::string& unitKey, bool loaded = true);

private:
    void record(const char* method, const char* sig, const eng::JavaArgs& args);
    void after(double seconds, std::function<void()> fn);
    double jittered(const Profile& p);
    bool chance(double p);

    void onInitPlatform(const eng::JavaArgs& a);
    void onInitAd(const eng::JavaArgs& a);
    bool onIsReady(const eng::JavaArgs& a);
    void onPreload(const std::string& key);
    void onShow(const std::string& key, bool alpha);
    void onShowBanner(const std::string& key);
    void onHideBanner(const std::string& key);
    void bannerImpression(const std::string& key);
    void onCancelLoaded(const std::string& key);

    Profile default_;
    std::map<std::string, Profile> profiles_;
    std::map<std::string, Unit> units_;
    std::vector<std::pair<std::string, int>> platforms_;
    std::vector<Call> calls_;
    bool recording_ = true;
    Stats stats_;
    std::mt19937 rng_;
    uint64_t nextDelivery_ = 0;
    size_t pending_ = 0;
};
