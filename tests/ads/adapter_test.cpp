// Adapters and controllers: states, the load timers, expiry, the failure
// cooling, listener fan-out, and how shows end.

#include "AdTestSupport.h"

#include <functional>
#include <set>

using namespace adtest;

namespace {

// Drives ad units through their life against a simulated host that never answers on its own, so
// states change only through report calls, elapsed time or direct writes to the adapter. The
// fixture builds the layer from the JSON below; tests then reach an adapter by its unit key and a
// controller through the runner of its place. Unit "c1" sits in the three places A, B and Alpha on
// purpose, which makes its adapter shared. The fixture's advance() goes through the director and
// lets the load timers fire, while eng::Clock::advance() serves tests that need only the time to
// differ.
const char* twoPlacesOneUnit() {
    return R"({"ad":{"global":{"showGap":0},
      "ids":{"app_ids":[],"sdk_ids":[
        {"k":"c1","t":102,"id":"C1"},
        {"k":"fb","t":103,"id":"FB"},
        {"k":"i0","t":100,"id":"I0"},
        {"k":"hidden","t":200,"id":"H"},
        {"k":"v3","t":303,"id":"V3"},
        {"k":"v1","t":301,"id":"V1"},
        {"k":"b1","t":401,"id":"B1"},
        {"k":"b0","t":400,"id":"B0"},
        {"k":"odd","t":350,"id":"O"},
        {"k":"none","t":450,"id":"N"}]},
      "interstitials":{
        "A":{"ctrl":{},"configs":[{"p":1,"ik":"c1"},{"p":2,"ik":"none"}]},
        "B":{"ctrl":{},"configs":[{"p":1,"ik":"c1"}]},
        "Alpha":{"ctrl":{"sr":100,"sd":50},"configs":[{"p":3,"ik":"i0"},{"p":2,"ik":"fb"},{"p":1,"ik":"c1"}]}},
      "videos":{"Video":{"ctrl":{},"configs":[{"p":1,"ik":"v1"},{"p":2,"ik":"v3"}]}},
      "banners":{"ctrl":{},"configs":[{"p":1,"ik":"b1"},{"p":2,"ik":"b0"}]}}})";
}

// Keeps the configuration and the silent profile the same for each test, so a test states only the
// reports and time steps it needs.
class AdAdapterTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        // Has to come after AdTest::SetUp, which creates the network, and before initLayer, which
        // announces the units to it.
        sim().setDefaultProfile(silentProfile());
        initLayer(twoPlacesOneUnit());
    }
    AdAdapterRunner* interRunner(const char* place) { return utils()->getInterstitialAdUtils()->getRunnerForPlace(place); }
    // Searches one place's controllers by unit key and returns a borrowed pointer that the runner
    // keeps owning. Gives null when the place has no controller for the unit, so check the result
    // before use where that is possible.
    AdAdapterController* only(AdAdapterRunner* r, const std::string& key) {
        for (const auto& c : r->getControllers())
            if (c->getConfig()->unit->key == key) return c.get();
        return nullptr;
    }
    // Host says loaded: readiness from now on, and the report.
    void hostLoaded(const std::string& key) {
        // Readiness is switched on before the report, so a listener that asks the host from inside
        // the report already gets a yes.
        sim().forceLoaded(key);
        AdBridgeJni_nativeOnAdLoaded(key.c_str());
    }
};

// Covers the edges of the type ranges that decide which adapter a unit gets and whether the host
// hears of it. Type 200 gets an adapter that stays in its initial state, but no initAd call.
TEST_F(AdAdapterTest, UnitsAreAnnouncedExceptTheHiddenType) {
    EXPECT_EQ(hostCalls("initAd", "c1"), 1u);
    EXPECT_EQ(hostCalls("initAd", "hidden"), 0u);
    ASSERT_NE(adapter("hidden"), nullptr);
    EXPECT_EQ(adapter("hidden")->state, AdAdapter::kStateInit);
    // 304..401 get the banner kind, even a type that is no known banner;
    // above 401 there is no adapter (and no controller in the place).
    EXPECT_NE(dynamic_cast<AdAdapterBanner*>(adapter("odd")), nullptr);
    EXPECT_EQ(adapter("none"), nullptr);
    // Place A lists "c1" and "none". Type 450 yields no adapter, so one controller remains out of
    // two configs.
    EXPECT_EQ(interRunner("A")->getControllers().size(), 1u);
    // Type 303 lies just below the banner range that starts at 304.
    EXPECT_EQ(dynamic_cast<AdAdapterBanner*>(adapter("v3")), nullptr);
    auto initAd = sim().callsTo("initAd");
    bool found = false;
    for (const auto& c : initAd) {
        if (std::get<std::string>(c.args[0]) != "v3") continue;
        found = true;
        EXPECT_EQ(c.signature, "(Ljava/lang/String;Ljava/lang/String;I)V");
        EXPECT_EQ(std::get<std::string>(c.args[1]), "V3");
        EXPECT_EQ(std::get<int>(c.args[2]), 303);
    }
    EXPECT_TRUE(found);
}

// Both timers count from the preload call: the delay notice comes at 10 s and the timeout at 45 s,
// and only the timeout cancels the load at the host.
TEST_F(AdAdapterTest, SilentLoadIsDelayedAfterTenSecondsAndFailsAfterFortyFive) {
    AdAdapter* a = adapter("c1");
    int delayed = 0, timedOut = 0;
    a->registOnRequestDelayed("t", [&] { ++delayed; });
    a->registOnRequestTimeout("t", [&] { ++timedOut; });
    a->preload();
    EXPECT_EQ(hostCalls("preload", "c1"), 1u);
    advance(9.9);
    EXPECT_EQ(delayed, 0);
    advance(0.1);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(a->state, AdAdapter::kStateRequestDelayed);
    // 10 + 34.9 gives 44.9 s since the request, just short of the timeout.
    advance(34.9);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(hostCalls("cancelLoaded", "c1"), 0u);
    advance(0.1);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(a->state, AdAdapter::kStateFailed);
    // failTime is in whole seconds, so the millisecond start is divided by 1000 before the 45 s
    // are added.
    EXPECT_EQ(a->failTime, kStartMillis / 1000 + 45);
    EXPECT_EQ(hostCalls("cancelLoaded", "c1"), 1u);
    // Neither timer repeats: another 100 s must leave both counts at one.
    advance(100);
    EXPECT_EQ(delayed, 1);
    EXPECT_EQ(timedOut, 1);
}

TEST_F(AdAdapterTest, PreloadRestartsTimersAndALoadReportCancelsThem) {
    AdAdapter* a = adapter("c1");
    int delayed = 0;
    a->registOnRequestDelayed("t", [&] { ++delayed; });
    a->preload();
    advance(8);
    a->preload(); // restarts both timers
    // 8 + 8 is 16 s after the first preload, past its 10 s mark. No notice has come, because the
    // second preload moved that mark to 18 s.
    advance(8);
    EXPECT_EQ(delayed, 0);
    advance(2);
    EXPECT_EQ(delayed, 1);
    // Starts a third pair of timers at 18 s. The report follows without any time passing, which is
    // why loadedTime is the start plus 18.
    a->preload();
    hostLoaded("c1");
    EXPECT_EQ(a->state, AdAdapter::kStateLoaded);
    EXPECT_EQ(a->loadedTime, kStartMillis / 1000 + 18);
    EXPECT_FALSE(a->isRequestDelayCheckerScheduled());
    EXPECT_FALSE(a->isRequestTimeoutCheckerScheduled());
    // Long enough to pass both the 10 s and the 45 s mark, so a timer that survived the load
    // report would show up in the count.
    advance(60);
    EXPECT_EQ(delayed, 1);
    // Host already holds the unit: no timers, no request.
    const size_t before = hostCalls("preload", "c1");
    a->preload();
    EXPECT_EQ(hostCalls("preload", "c1"), before);
    EXPECT_FALSE(a->isRequestTimeoutCheckerScheduled());
}

// Expiry is found by the readiness query and not by a timer: moving the clock does nothing until
// isReady() is called, and that call both changes the state and cancels the load at the host.
TEST_F(AdAdapterTest, LoadedUnitExpiresAfterAnHour) {
    AdAdapterController* c = only(interRunner("B"), "c1");
    c->preload();
    hostLoaded("c1");
    sim().clearCalls();
    // 3599 s is the last whole second at which the load still counts; at 3600 s it is expired, so
    // the limit itself is already too old.
    eng::Clock::advance(3599);
    EXPECT_TRUE(c->isReady());
    EXPECT_EQ(hostCalls("cancelLoaded", "c1"), 0u);
    eng::Clock::advance(1);
    EXPECT_FALSE(c->isReady());
    EXPECT_EQ(c->getAdapter()->state, AdAdapter::kStateExpired);
    EXPECT_EQ(hostCalls("cancelLoaded", "c1"), 1u);
    // An expired unit may be requested again at once, without any cooling.
    EXPECT_TRUE(c->isAdapaterCanLoadNow());
    const size_t before = hostCalls("preload", "c1");
    c->preload();
    EXPECT_EQ(hostCalls("preload", "c1"), before + 1);
}

TEST_F(AdAdapterTest, ReadinessNeverCancelsAUnitThatHoldsNoLoad) {
    // Each step leaves the unit in a state where it holds no load an hour
    // old, so asking for readiness must neither expire nor cancel it.
    AdAdapterController* c = only(interRunner("B"), "c1");
    AdAdapter* a = c->getAdapter();
    struct Step {
        const char* what;
        std::function<void()> act;
        int state;
    };
    // The steps build on each other: each starts from the state the one before left behind, so
    // their order matters and a new step must fit into the chain.
    const Step steps[] = {
        {"never loaded", [] {}, AdAdapter::kStateInit},
        {"first load in flight", [&] { c->preload(); AdBridgeJni_nativeOnAdStartLoading("c1"); }, AdAdapter::kStateLoading},
        {"first load request delayed", [&] { advance(10); }, AdAdapter::kStateRequestDelayed},
        {"loaded, then on screen an hour later",
         [&] {
             // The load is already an hour old when it goes on screen, and no readiness query runs
             // in between. A check that looked only at the age would expire the unit while it is
             // showing.
             hostLoaded("c1");
             eng::Clock::advance(3600);
             c->show(nullptr);
             AdBridgeJni_nativeOnAdShow("c1");
         },
         AdAdapter::kStateShowing},
        {"closed", [] { AdBridgeJni_nativeOnAdClosed("c1"); }, AdAdapter::kStateClosed},
        {"reload in flight", [&] { c->preload(); AdBridgeJni_nativeOnAdStartLoading("c1"); }, AdAdapter::kStateLoading},
    };
    for (const Step& s : steps) {
        s.act();
        sim().clearCalls();
        // Asks several times in a row, so that a first query which quietly altered the state would
        // be caught by the next one.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(c->isReady()) << s.what;
            EXPECT_EQ(c->getAdapterState(), s.state) << s.what;
        }
        // Reads the field directly as well, because getAdapterState() can itself write the state.
        EXPECT_EQ(a->state, s.state) << s.what;
        // No key is passed, so a cancel of any unit counts, not just of "c1".
        EXPECT_EQ(hostCalls("cancelLoaded"), 0u) << s.what;
    }
}

// getAdapterState() is more than a getter: when the host holds the unit it overwrites the stored
// state with loaded, even over closed. When the host holds nothing, the stored state is returned
// as it is.
TEST_F(AdAdapterTest, ReadinessSetsTheLoadedState) {
    AdAdapterController* c = only(interRunner("B"), "c1");
    hostLoaded("c1");
    c->getAdapter()->state = AdAdapter::kStateClosed;
    EXPECT_EQ(c->getAdapterState(), AdAdapter::kStateLoaded);
    EXPECT_EQ(c->getAdapter()->state, AdAdapter::kStateLoaded);
    sim().forceLoaded("c1", false);
    c->getAdapter()->state = AdAdapter::kStateShowing;
    EXPECT_EQ(c->getAdapterState(), AdAdapter::kStateShowing);
}

// After a failed load, types 103, 303 and 401 refuse a new request for 120 s, while types 100, 301
// and 400 may load again at once. The pairs cover an interstitial, a video and a banner of each
// sort.
TEST_F(AdAdapterTest, FailureCoolingOfTheFacebookTypes) {
    struct Case {
        const char* key;
        AdAdapterController* c;
        bool cools;
    };
    AdAdapterRunner* alpha = interRunner("Alpha");
    AdAdapterRunner* video = utils()->getVideoAdUtils()->getRunnerForPlace("Video");
    AdAdapterRunner* banner = utils()->getBannerAdUtils()->getRunner();
    const Case cases[] = {
        {"fb", only(alpha, "fb"), true},  {"v3", only(video, "v3"), true}, {"b1", only(banner, "b1"), true},
        {"i0", only(alpha, "i0"), false}, {"v1", only(video, "v1"), false}, {"b0", only(banner, "b0"), false},
    };
    for (const Case& k : cases) {
        ASSERT_NE(k.c, nullptr) << k.key;
        AdBridgeJni_nativeOnAdLoadFailed(k.key, "no fill");
        EXPECT_EQ(k.c->getAdapter()->state, AdAdapter::kStateFailed) << k.key;
    }
    // One second short of the cooling: the cooling types must still refuse and the others must
    // not.
    eng::Clock::advance(119);
    for (const Case& k : cases) {
        // The readiness check of every show choice and preload pass leaves a
        // failed unit failed, so the cooling still applies afterwards.
        EXPECT_FALSE(k.c->isReady()) << k.key;
        EXPECT_EQ(k.c->getAdapterState(), AdAdapter::kStateFailed) << k.key;
        EXPECT_EQ(k.c->isAdapaterCanLoadNow(), !k.cools) << k.key;
    }
    EXPECT_EQ(hostCalls("cancelLoaded"), 0u);
    // Reaches 120 s exactly, at which the cooling is over.
    eng::Clock::advance(1);
    for (const Case& k : cases) EXPECT_TRUE(k.c->isAdapaterCanLoadNow()) << k.key;
}

// Writes each state number straight into the adapter. Plain numbers tie the table to the values of
// the constants, so renumbering the states can break it. No failure was reported for this unit, so
// a recent failTime cannot influence the result.
TEST_F(AdAdapterTest, LoadStatesThatAllowLoading) {
    AdAdapterController* c = only(interRunner("B"), "c1");
    const std::pair<int, bool> states[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false},
                                           {5, true},  {6, false}, {7, true},  {8, true}};
    for (const auto& s : states) {
        c->getAdapter()->state = s.first;
        EXPECT_EQ(c->isAdapaterCanLoadNow(), s.second) << s.first;
    }
}

// A unit has one adapter however many places use it, while each place has its own controller with
// its own key. One report from the host therefore has to reach both runners.
TEST_F(AdAdapterTest, OneUnitInTwoPlacesReportsToBothRunners) {
    AdAdapterController* ca = only(interRunner("A"), "c1");
    AdAdapterController* cb = only(interRunner("B"), "c1");
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(ca->getAdapter(), cb->getAdapter());
    EXPECT_NE(ca->getControllerKey(), cb->getControllerKey());
    interRunner("A")->preloadWithQueue();
    interRunner("B")->preloadWithQueue();
    EXPECT_TRUE(interRunner("A")->getPreloader()->working);
    hostLoaded("c1");
    for (const char* place : {"A", "B"}) {
        AdPreloader* p = interRunner(place)->getPreloader();
        ASSERT_EQ(p->loaded.size(), 1u) << place;
        // Checks the place name too, since both controllers carry the same unit and a mixed-up
        // listener would otherwise go unnoticed.
        EXPECT_EQ(p->loaded[0]->getConfig()->placeName, place);
        EXPECT_TRUE(p->loading.empty()) << place;
    }
    // Both preload listeners are removed once the load is reported, so the shared adapter does not
    // collect them over repeated passes.
    EXPECT_TRUE(adapter("c1")->loadedListeners.empty());
}

// The place, type, unit and priority can be equal for two controllers, so a running number at the
// end keeps the keys apart. The fixture resets the sequence before each test, which bounds the
// number by the count of controllers.
TEST_F(AdAdapterTest, ControllerKeysCarryTheConfigAndASequence) {
    std::set<std::string> keys;
    for (const auto& entry : utils()->controllers()) keys.insert(entry.first);
    EXPECT_EQ(keys.size(), utils()->controllers().size());
    AdAdapterController* c = only(interRunner("B"), "c1");
    const std::string prefix = "controller_[pid:B][t:interstitial_facebook][k:c1][id:C1][p:1]_";
    ASSERT_EQ(c->getControllerKey().compare(0, prefix.size(), prefix), 0) << c->getControllerKey();
    const int n = std::stoi(c->getControllerKey().substr(prefix.size()));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, static_cast<int>(keys.size()));
    EXPECT_EQ(utils()->getControllerForKey(c->getControllerKey()), c);
}

// Listeners run sorted by key, not in the order of registration, and registering an existing key
// replaces its callback.
TEST_F(AdAdapterTest, ListenersRunInKeyOrderAndMayUnregisterDuringACall) {
    AdAdapter* a = adapter("i0");
    std::string order;
    a->registOnAdLoaded("b", [&] { order += "b"; });
    a->registOnAdLoaded("a", [&] {
        order += "a";
        a->unregistOnAdLoaded("a");
        a->unregistOnAdLoaded("c");
    });
    a->registOnAdLoaded("c", [&] { order += "c"; });
    a->registOnAdLoaded("b", [&] { order += "B"; }); // replaces "b"
    AdBridgeJni_nativeOnAdLoaded("i0");
    // "c" still runs although "a" has just removed it: changes made during a report take effect
    // from the next one. That is why the second report reaches only the replaced "b".
    EXPECT_EQ(order, "aBc");
    order.clear();
    AdBridgeJni_nativeOnAdLoaded("i0");
    EXPECT_EQ(order, "B");
}

// Uses an adapter made by hand, so no runner is attached to it, and calls its sdk methods directly
// instead of going through the key lookup of the bridge.
TEST_F(AdAdapterTest, DestroyedControllerIsNeverCalledBack) {
    eng::RefPtr<AdAdapter> a = AdAdapter::create(AdConfigManager::instance()->getConfigData("c1"));
    AdConfig* config = AdConfigManager::instance()->interstitialPlaces.at("B")->configs[0].get();
    eng::RefPtr<AdAdapterController> c = AdAdapterController::create(a.get(), config);
    // Drains the pool's references to the new objects, so that the reset below really destroys the
    // controller.
    eng::AutoreleasePool::instance().drain();
    c->registPreloadCallbacks();
    c->registShowCallbacks();
    EXPECT_EQ(a->loadedListeners.size(), 1u);
    c.reset();
    EXPECT_TRUE(a->loadedListeners.empty());
    // A live controller's close listener would clear this flag, so finding it still set at the end
    // proves that nothing ran.
    utils()->setAdShowing(true);
    a->sdkOnAdLoaded();
    a->sdkOnAdShow();
    a->sdkOnAdClosed(); // the close listener of the gone controller does nothing
    EXPECT_TRUE(utils()->getAdShowing());
    // And an adapter that goes first leaves its controllers harmless.
    eng::RefPtr<AdAdapterController> c2 = AdAdapterController::create(a.get(), config);
    eng::AutoreleasePool::instance().drain();
    a.reset();
    EXPECT_FALSE(c2->isReady());
    // These two calls have no expectation of their own; the test passes when they return.
    c2->preload();
    c2->show(nullptr);
}

// A reward report closes the unit and runs only the reward callback, and a close report runs only
// the done callback. Each callback is used up by its first report, so a repeat finds nothing to
// run.
TEST_F(AdAdapterTest, VideoRewardAndCloseReportsRunTheirOwnCallbacksOncePerShow) {
    AdAdapterController* c = only(utils()->getVideoAdUtils()->getRunnerForPlace("Video"), "v1");
    int done = 0, reward = 0;
    hostLoaded("v1");
    c->showVideo([&] { ++done; }, [&] { ++reward; });
    AdBridgeJni_nativeOnVideoAdRewardGot("v1");
    EXPECT_EQ(reward, 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(adapter("v1")->state, AdAdapter::kStateClosed);
    AdBridgeJni_nativeOnVideoAdRewardGot("v1"); // a repeated report grants nothing more
    EXPECT_EQ(reward, 1);

    // A second show installs fresh callbacks. Closing it without a reward leaves the reward count
    // at 1.
    c->showVideo([&] { ++done; }, [&] { ++reward; });
    AdBridgeJni_nativeOnAdClosed("v1");
    AdBridgeJni_nativeOnAdClosed("v1");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(reward, 1);
}

TEST_F(AdAdapterTest, CloseStartsTheShowGapExceptForVideos) {
    AdAdapterController* v = only(utils()->getVideoAdUtils()->getRunnerForPlace("Video"), "v1");
    AdAdapterController* i = only(interRunner("B"), "c1");
    // Moves off the start time, so the close time expected below cannot be confused with a value
    // stamped during set-up.
    eng::Clock::advance(5);
    utils()->setAdShowing(true);
    v->showVideo(nullptr, nullptr);
    AdBridgeJni_nativeOnAdClosed("v1");
    EXPECT_FALSE(utils()->getAdShowing());
    // Closing a video clears the showing flag but leaves the last close time at 0, so it does not
    // hold back the next interstitial.
    EXPECT_EQ(AdHelper::instance()->getLastAdCloseTime(), 0);
    utils()->setAdShowing(true);
    i->show(nullptr);
    AdBridgeJni_nativeOnAdClosed("c1");
    EXPECT_FALSE(utils()->getAdShowing());
    EXPECT_EQ(AdHelper::instance()->getLastAdCloseTime(), kStartMillis + 5000);
}

// The place has "sr" 100, so the alpha draw succeeds each time and only the unit type decides:
// types 100 and 103 go to showAlpha, type 102 falls back to the plain show.
TEST_F(AdAdapterTest, AlphaScreenOnlyForTypesThatSupportIt) {
    AdAdapterRunner* r = interRunner("Alpha");
    for (const char* key : {"i0", "fb", "c1"}) {
        hostLoaded(key);
        only(r, key)->show(nullptr);
    }
    auto alpha = sim().callsTo("showAlpha");
    ASSERT_EQ(alpha.size(), 2u);
    EXPECT_EQ(std::get<std::string>(alpha[0].args[0]), "i0");
    EXPECT_EQ(std::get<std::string>(alpha[1].args[0]), "fb");
    // The place's "sd" value of 50 is handed to the host as a float.
    EXPECT_FLOAT_EQ(std::get<float>(alpha[0].args[1]), 50.0f);
    EXPECT_EQ(alpha[0].signature, "(Ljava/lang/String;F)V");
    EXPECT_EQ(hostCalls("show", "c1"), 1u);
    EXPECT_EQ(hostCalls("show", "i0"), 0u);
    // Every show through a controller stamps the condition.
    EXPECT_EQ(only(r, "c1")->getConfig()->condition->lastShowTime, kStartMillis);
}

TEST_F(AdAdapterTest, BannerReadinessEndsWhenShown) {
    AdAdapterRunner* r = utils()->getBannerAdUtils()->getRunner();
    AdAdapterController* c = only(r, "b0");
    AdBridgeJni_nativeOnAdStartLoading("b0"); // ignored by banners
    EXPECT_EQ(adapter("b0")->state, AdAdapter::kStateInit);
    // forceLoaded is not called here: for a banner the load report alone is enough to make it
    // ready.
    AdBridgeJni_nativeOnAdLoaded("b0");
    EXPECT_TRUE(adapter("b0")->isReady());
    EXPECT_TRUE(c->isReady());
    AdBridgeJni_nativeOnAdShow("b0");
    EXPECT_FALSE(c->isReady());
    EXPECT_EQ(adapter("b0")->state, AdAdapter::kStateShowing);
    // A banner keeps its load result in bannerLoadState, separate from the show state, so a
    // failure can be recorded after the banner went on screen.
    AdBridgeJni_nativeOnAdLoadFailed("b0", "x");
    EXPECT_EQ(static_cast<AdAdapterBanner*>(adapter("b0"))->bannerLoadState, AdAdapterBanner::kBannerFailed);
    // A banner's preload goes straight to the host, without timers.
    const size_t before = hostCalls("preload", "b0");
    c->preload();
    c->preload();
    EXPECT_EQ(hostCalls("preload", "b0"), before + 2);
    EXPECT_FALSE(adapter("b0")->isRequestTimeoutCheckerScheduled());
}

// Two reports that look like failures but act differently. Continue-loading runs the failure
// listeners and stops the timeout, yet leaves the unit in the loading state.
TEST_F(AdAdapterTest, ContinueLoadingAndLoadedToFailedReports) {
    AdAdapter* a = adapter("i0");
    int failed = 0;
    a->registOnAdLoadFailed("t", [&] { ++failed; });
    a->preload();
    AdBridgeJni_nativeOnAdStartLoading("i0");
    EXPECT_EQ(a->state, AdAdapter::kStateLoading);
    AdBridgeJni_nativeOnAdContinueLoading("i0");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(a->state, AdAdapter::kStateLoading);
    EXPECT_FALSE(a->isRequestTimeoutCheckerScheduled());
    AdBridgeJni_nativeOnAdLoaded("i0");
    // Marks the unit failed without stamping failTime or running the listeners, so the count stays
    // at the 1 from the continue report.
    AdBridgeJni_nativeOnChangeLoaded2Failed("i0");
    EXPECT_EQ(a->state, AdAdapter::kStateFailed);
    EXPECT_EQ(a->failTime, 0);
    EXPECT_EQ(failed, 1);
}

} // namespace
