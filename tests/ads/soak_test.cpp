// 24 simulated hours of play against the simulated network: an interstitial
// after every level, rewarded videos at random, banners refreshing, house-ad
// requests, scene changes. Driven by the engine's explicit time in 0.1 s
// frames, so the day runs in seconds of CPU. GAME_SOAK_VERBOSE=1 prints the
// figures of each run.

#include "AdTestSupport.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>

using namespace adtest;

namespace {

const char* soakConfig() {
    return R"({"ad":{
      "global":{"showGap":30,"bci":45},
      "ids":{"app_ids":[{"p":0,"aid":"app-a"},{"p":2,"aid":"app-f"}],
        "sdk_ids":[
          {"k":"int_a","t":100,"id":"a"},{"k":"int_c","t":102,"id":"c"},{"k":"int_f","t":103,"id":"f"},
          {"k":"vid_a","t":300,"id":"va"},{"k":"vid_b","t":300,"id":"vb"},{"k":"vid_v","t":301,"id":"vv"},
          {"k":"vid_f","t":303,"id":"vf"},{"k":"ban_a","t":400,"id":"ba"},{"k":"ban_f","t":401,"id":"bf"}]},
      "interstitials":{"Inter":{"ctrl":{"delay":{"min":0,"max":3}},"configs":[
          {"p":3,"ik":"int_f","ctrl":{"sr":50,"sd":80}},{"p":2,"ik":"int_c"},{"p":1,"ik":"int_a"}]}},
      "videos":{"Video":{"ctrl":{},"configs":[
          {"p":4,"ik":"vid_f"},{"p":3,"ik":"vid_v"},{"p":2,"ik":"vid_b"},{"p":1,"ik":"vid_a"}]}},
      "banners":{"ctrl":{},"configs":[{"p":2,"ik":"ban_f"},{"p":1,"ik":"ban_a"}]}}})";
}

// Places of two live units each (the third units never pass their
// condition), the smallest priority heading its own lane: a file laid out so
// that even a show choice blind to loading would often find its unit loaded.
const char* tunedConfig() {
    return R"({"ad":{
      "global":{"showGap":30,"bci":45},
      "ids":{"app_ids":[{"p":0,"aid":"app-a"}],
        "sdk_ids":[
          {"k":"int_a","t":100,"id":"a"},{"k":"int_c","t":102,"id":"c"},{"k":"int_f","t":103,"id":"f"},
          {"k":"vid_a","t":300,"id":"va"},{"k":"vid_b","t":300,"id":"vb"},{"k":"vid_v","t":301,"id":"vv"},
          {"k":"vid_f","t":303,"id":"vf"},{"k":"ban_a","t":400,"id":"ba"},{"k":"ban_f","t":401,"id":"bf"}]},
      "interstitials":{"Inter":{"ctrl":{"delay":{"min":0,"max":3}},"configs":[
          {"p":3,"ik":"int_f","ctrl":{"d":999999}},{"p":2,"ik":"int_a","ctrl":{"sr":50,"sd":80}},{"p":1,"ik":"int_c"}]}},
      "videos":{"Video":{"ctrl":{},"configs":[
          {"p":4,"ik":"vid_f","ctrl":{"d":999999}},{"p":3,"ik":"vid_b"},{"p":2,"ik":"vid_a"},{"p":1,"ik":"vid_v"}]}},
      "banners":{"ctrl":{},"configs":[{"p":2,"ik":"ban_f"},{"p":1,"ik":"ban_a"}]}}})";
}

SimAdNetwork::Profile profile(double fill, double latency, double jitter, double silent, double watch) {
    SimAdNetwork::Profile p;
    p.fillRate = fill;
    p.loadLatency = latency;
    p.latencyJitter = jitter;
    p.silentRate = silent;
    p.watchSeconds = watch;
    p.showDelay = 0.4;
    return p;
}

class AdSoakTest : public AdTest {
protected:
    std::mt19937 rng{2024};
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    bool chance(double p) { return uniform(0, 1) < p; }
    double now() const { return static_cast<double>(eng::Clock::nowMillis() - kStartMillis) / 1000.0; }

    // House-ad requests bound to the running scene: expected to fire only when
    // the scene is still running 0.5 s later.
    int houseExpected = 0, houseFired = 0;
    bool showvuPending = false;
    double showvuDeadline = 0;

    size_t maxSchedulerEntries = 0, maxListeners = 0, maxPreloaderList = 0;
    int maxVisibleBanners = 0;

    void step(double seconds) {
        advance(seconds);
        if (showvuPending && now() >= showvuDeadline) {
            showvuPending = false;
            ++houseExpected;
        }
        maxSchedulerEntries = std::max(maxSchedulerEntries, eng::Director::instance()->getScheduler()->entryCount());
        maxVisibleBanners = std::max(maxVisibleBanners, sim().visibleBanners());
        for (const auto& a : utils()->adapters()) {
            const AdAdapter* ad = a.second.get();
            maxListeners = std::max({maxListeners, ad->startLoadListeners.size(), ad->loadedListeners.size(),
                                     ad->loadFailedListeners.size(), ad->requestDelayedListeners.size(),
                                     ad->requestTimeoutListeners.size()});
        }
        for (AdAdapterRunner* r : {utils()->getInterstitialAdUtils()->getRunnerForPlace("Inter"),
                                   utils()->getVideoAdUtils()->getRunnerForPlace("Video")}) {
            AdPreloader* p = r->getPreloader();
            for (const auto* l : {&p->queue, &p->loading, &p->loaded, &p->failed, &p->delayed, &p->timedOut})
                maxPreloaderList = std::max(maxPreloaderList, l->size());
        }
    }

    void newLevelScene() {
        if (showvuPending) showvuPending = false; // dies with the old scene
        eng::Director::instance()->replaceScene(eng::Scene::create());
    }

    // Runs until `done` or the time limit; true when done.
    template <class Pred>
    bool waitFor(Pred done, double limit) {
        const double until = now() + limit;
        while (!done() && now() < until) step(0.5);
        return done();
    }

    // What became of the show requests.
    struct Tally {
        int requests = 0;
        int withLoaded = 0;    // went to the host while it held a unit of the place whose condition passes
        int reachedLoaded = 0; // ... and the show went to a loaded unit
        int notToHost = 0;     // ended at once: the show gap, or no unit to offer
        int boundEnded = 0;    // never answered by the host; the layer's bound ended it
        int unfinished = 0;    // no completion or reward within 120 s
    } tally;

    // Whether the host holds a loaded unit of the place whose condition
    // passes and whose load is less than an hour old (older ones expire).
    bool hostHoldsAnOffer(AdAdapterRunner* r) {
        for (const auto& c : r->getControllers()) {
            const SimAdNetwork::Unit* u = sim().unit(c->getConfig()->unit->key);
            const int64_t age = eng::Clock::nowSeconds() - c->getAdapter()->loadedTime;
            if (c->conditionOk() && u && u->loaded && !u->showing && age < AdAdapterController::kExpirySeconds)
                return true;
        }
        return false;
    }

    // Runs one show request to its end and files it. `start(finished)` makes
    // the request; its callbacks set *finished.
    template <class Start>
    void request(AdAdapterRunner* r, Start start) {
        const bool offer = hostHoldsAnOffer(r);
        const SimAdNetwork::Stats before = sim().stats();
        auto finished = std::make_shared<bool>(false);
        ++tally.requests;
        start(finished);
        if (!waitFor([&] { return *finished; }, 120)) ++tally.unfinished;
        const SimAdNetwork::Stats& after = sim().stats();
        if (after.shows == before.shows && after.showsNotReady == before.showsNotReady) {
            ++tally.notToHost;
        } else if (offer) {
            ++tally.withLoaded;
            if (after.shows > before.shows) ++tally.reachedLoaded;
        }
        if (after.silentShows > before.silentShows) ++tally.boundEnded;
    }

    // The profiles of the day: fill, latency, silent loads and shows vary by unit.
    void setProfiles() {
        SimAdNetwork::Profile ia = profile(0.8, 3, 2, 0.0, 6);
        ia.silentShowRate = 0.03;
        sim().setProfile("int_a", ia);
        sim().setProfile("int_c", profile(0.5, 8, 6, 0.05, 8));
        sim().setProfile("int_f", profile(0.3, 6, 5, 0.02, 5));
        SimAdNetwork::Profile va = profile(0.8, 5, 4, 0.0, 25);
        va.rewardRate = 0.9;
        va.duplicateReportRate = 0.05;
        va.silentShowRate = 0.03;
        sim().setProfile("vid_a", va);
        sim().setProfile("vid_b", profile(0.6, 9, 8, 0.05, 20));
        SimAdNetwork::Profile vv = profile(0.4, 12, 10, 0.1, 30);
        vv.duplicateReportRate = 0.1;
        sim().setProfile("vid_v", vv);
        sim().setProfile("vid_f", profile(0.3, 4, 3, 0.0, 15));
        SimAdNetwork::Profile ba = profile(0.9, 2, 1, 0.0, 10);
        ba.clickRate = 0.02;
        sim().setProfile("ban_a", ba);
        sim().setProfile("ban_f", profile(0.6, 3, 2, 0.05, 10));
    }
};


class AdSoakDay : public AdSoakTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AdSoakDay, TwentyFourHoursOfPlay) {
    const bool tuned = GetParam();
    eng::Director::instance()->setAnimationInterval(0.1);
    eng::Director::instance()->runWithScene(eng::Scene::create());
    sim().setRecording(false);
    setProfiles();
    AdHooks::houseInterstitial() = [this] { ++houseFired; };
    int interMilestones = 0;
    AdHooks::interShown() = [&] { ++interMilestones; };

    initLayer(tuned ? tunedConfig() : soakConfig());
    InterstitialAdUtils* inter = utils()->getInterstitialAdUtils();
    VideoAdUtils* video = utils()->getVideoAdUtils();
    inter->preload("Inter"); // the loading screen

    AdAdapterRunner* interRunner = inter->getRunnerForPlace("Inter");
    AdAdapterRunner* videoRunner = video->getRunnerForPlace("Video");
    std::map<int, int> rewards, completions;
    int levels = 0, interRequests = 0, showingAfterClose = 0;
    const double day = 24 * 3600;
    // A rewarded video for a continue or a wheel spin.
    auto showVideo = [&] {
        request(videoRunner, [&](std::shared_ptr<bool> finished) {
            const int id = tally.requests;
            video->showVideo("Video", [&, id, finished] { ++completions[id]; *finished = true; },
                             [&, id, finished] { ++rewards[id]; *finished = true; });
        });
    };

    while (now() < day) {
        // One level.
        newLevelScene();
        video->preload("Video"); // the wheel button is tested
        step(uniform(40, 150));
        ++levels;
        if (chance(0.3)) {
            AdBridgeJni_nativeShowvu();
            showvuPending = true;
            showvuDeadline = now() + 0.5;
        }

        if (chance(0.35)) {
            // Failed level: continue through a rewarded video.
            showVideo();
            step(1);
            video->preload("Video");
        } else {
            // Won level: the interstitial, then preload the next one.
            ++interRequests;
            request(interRunner, [&](std::shared_ptr<bool> finished) {
                const int id = tally.requests;
                inter->show("Inter", [&, id, inter, finished] {
                    ++completions[id];
                    *finished = true;
                    inter->preload("Inter");
                });
            });
            step(0.1);
            // Whether it was refused or shown and closed, nothing is showing now.
            if (utils()->getAdShowing()) ++showingAfterClose;
        }
        if (chance(0.1)) showVideo(); // a wheel spin by video
        registry()->calls.clear();
    }

    const SimAdNetwork::Stats& st = sim().stats();
    if (getenv("GAME_SOAK_VERBOSE")) {
        printf("%s: show requests %d, to the host while a loaded unit was on offer %d, of which reached a loaded unit %d; "
               "ended at once %d; ended by the show bound %d; unfinished %d\n",
               tuned ? "tuned" : "mixed", tally.requests, tally.withLoaded, tally.reachedLoaded, tally.notToHost,
               tally.boundEnded, tally.unfinished);
        printf("%s: levels %d inter %d frames %llu now %.0f shows %d notready %d silent shows %d loaded %d failed %d "
               "silent %d preloads %d cancels %d rewards %d closes %d banner shows %d hides %d impressions %d clicks %d\n",
               tuned ? "tuned" : "mixed", levels, interRequests,
               (unsigned long long)eng::Director::instance()->frameCount(), now(), st.shows, st.showsNotReady,
               st.silentShows, st.loaded, st.failed, st.silent, st.preloads, st.cancels, st.rewards, st.closes,
               st.bannerShows, st.bannerHides, st.bannerImpressions, st.clicks);
    }
    // Every request ended, each callback at most once per request; the ones
    // the host never answered were ended by the layer's bound.
    EXPECT_EQ(tally.unfinished, 0);
    EXPECT_EQ(showingAfterClose, 0);
    for (const auto& r : rewards) EXPECT_LE(r.second, 1) << "request " << r.first;
    for (const auto& c : completions) EXPECT_LE(c.second, 1) << "request " << c.first;
    EXPECT_EQ(tally.boundEnded, st.silentShows);
    EXPECT_GT(tally.boundEnded, 2);
    // A loaded unit on offer is the one shown, in both files.
    EXPECT_EQ(tally.reachedLoaded, tally.withLoaded);
    EXPECT_GT(tally.withLoaded, tally.requests / 2);
    EXPECT_GT(rewards.size(), 100u);

    // The day actually exercised the layer.
    const SimAdNetwork::Stats& s = sim().stats();
    EXPECT_GT(levels, 500);
    EXPECT_GT(s.shows, tuned ? 300 : 50);
    EXPECT_GT(s.failed, 100);
    EXPECT_GT(s.silent, 10);
    EXPECT_GT(s.bannerImpressions, 1000); // one refresh every 45 s
    EXPECT_GT(s.clicks, 5);
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_BannerClickNum") > 0, true);
    EXPECT_GT(interMilestones, tuned ? 150 : 50);
    EXPECT_EQ(eng::Settings::instance().getInt("Vu_InterNum"), interMilestones);
    EXPECT_EQ(houseFired, houseExpected);
    EXPECT_GT(houseFired, 10);

    // Nothing grew without bound.
    EXPECT_LE(maxVisibleBanners, 1);
    EXPECT_LE(maxPreloaderList, 4u);
    EXPECT_LE(maxListeners, 1u); // one controller per unit in this file
    EXPECT_LE(maxSchedulerEntries, 60u);
    EXPECT_EQ(utils()->controllers().size(), 9u);
    EXPECT_EQ(eng::AutoreleasePool::instance().pendingCount(), 0u);

    // Tear the layer down with host reports still in flight: they find no
    // adapter, and nothing the layer scheduled fires afterwards.
    video->showVideo("Video", [] {}, [] {});
    inter->show("Inter", [] {});
    step(0.5);
    AdUtils::release();
    for (int i = 0; i < 240; ++i) advance(0.5);
    EXPECT_EQ(sim().pendingDeliveries(), 0u);
    expectSchedulerEmpty_ = false; // the running scene belongs to the director
}

// A slow network: every load takes 4 s, and the game asks for "Video" every
// 2 s for a minute (it does at the end of every touch while no video is
// ready). The first video must be ready one load time after the first ask.
TEST_P(AdSoakDay, FirstVideoLoadsOnASlowNetwork) {
    const bool tuned = GetParam();
    sim().setDefaultProfile(profile(1.0, 4, 0, 0.0, 10));
    initLayer(tuned ? tunedConfig() : soakConfig());
    VideoAdUtils* video = utils()->getVideoAdUtils();
    const char* const videoKeys[] = {"vid_a", "vid_b", "vid_v", "vid_f"};
    int loads = 0;
    for (const char* key : videoKeys) adapter(key)->registOnAdLoaded("~soak", [&] { ++loads; });
    double firstLoad = -1;
    for (int ask = 0; ask < 30; ++ask) {
        video->preload("Video");
        for (int f = 0; f < 20; ++f) {
            advance(0.1);
            if (firstLoad < 0 && loads > 0) firstLoad = now();
        }
    }
    size_t preloads = 0, cancels = 0;
    for (const char* key : videoKeys) {
        preloads += hostCalls("preload", key);
        cancels += hostCalls("cancelLoaded", key);
    }
    if (getenv("GAME_SOAK_VERBOSE"))
        printf("%s slow network: video loads finished %d, first after %.1f s, preloads %zu, cancels %zu\n",
               tuned ? "tuned" : "mixed", loads, firstLoad, preloads, cancels);
    ASSERT_GT(firstLoad, 0);
    EXPECT_LE(firstLoad, 4.0 + 0.15);
    EXPECT_EQ(cancels, 0u);
}

INSTANTIATE_TEST_SUITE_P(Configs, AdSoakDay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Tuned" : "Mixed"; });

} // namespace
