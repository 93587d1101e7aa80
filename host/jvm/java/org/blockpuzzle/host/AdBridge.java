package org.blockpuzzle.host;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The ad networks as the game sees them: units announced by key, loaded on
 * request and shown. The stand-in has no network behind it: it records every
 * request (see {@link HostCalls}), keeps per-unit state so that
 * {@link #isReady} answers truthfully, and answers the way a network does,
 * through {@link AdBridgeJni} on the game's thread by way of
 * {@link HostQueue}, some frames after the request. The host contract it
 * keeps (host/jvm/README.md):
 *
 * <ul>
 *   <li>preload: "loading started" next frame, "loaded" {@link #loadFrames}
 *       later; one load in flight per unit. When a video unit has loaded,
 *       the wheel's video is available again: {@code resumeSly}.
 *   <li>show of a loaded interstitial or video: "shown" (and for an
 *       interstitial {@code nativeshowInterSuccess}) {@link #showFrames}
 *       later, then after {@link #watchFrames} the reward (videos) and one
 *       "closed". A shown ad is used up.
 *   <li>show of a unit that is not loaded (never loaded, used up, on screen
 *       already): one "closed" and nothing else, so the game, which waits
 *       for the close, goes on.
 *   <li>cancelLoaded drops what is held and any load in flight.
 *   <li>banners: a shown banner reports "shown"; hiding reports nothing.
 * </ul>
 *
 * <p>Tests drive the reports themselves: {@link #setAnswering(boolean)}
 * false turns the automatic answers off and the {@code simulate...}
 * methods send single reports at once.
 */
public final class AdBridge {
    /** What the host knows of one unit. */
    public static final class Unit {
        public final String key;
        public String unitId;
        public int type;
        public boolean loadRequested;
        public boolean loading;
        public boolean loaded;
        public boolean showing;
        public boolean bannerVisible;
        public int shows;
        public int closes;
        public int rewards;
        int generation; // bumped by cancelLoaded: a load in flight is dropped

        Unit(String key) {
            this.key = key;
        }

        public boolean isVideo() {
            return type >= 300 && type <= 303;
        }

        public boolean isInterstitial() {
            return type >= 100 && type <= 103;
        }
    }

    /** Frames (of the host's loop, 60 a second) the answers take. */
    public static volatile int loadFrames = 30, showFrames = 6, watchFrames = 90;

    private static final Map<String, Unit> units = new LinkedHashMap<>();
    private static final List<String> platforms = new ArrayList<>();
    private static boolean answering = true;

    private AdBridge() {}

    private static synchronized Unit unit(String key) {
        return units.computeIfAbsent(key, Unit::new);
    }

    /** The unit of that key, or null when the game never announced it. */
    public static synchronized Unit find(String key) {
        return units.get(key);
    }

    /** Every unit the game announced or asked about, in that order. */
    public static synchronized List<Unit> units() {
        return new ArrayList<>(units.values());
    }

    public static synchronized List<String> platforms() {
        return new ArrayList<>(platforms);
    }

    public static synchronized void reset() {
        units.clear();
        platforms.clear();
    }

    /** Whether requests are answered by themselves (the default). */
    public static synchronized void setAnswering(boolean on) {
        answering = on;
    }

    private static synchronized boolean answering() {
        return answering;
    }

    // --- calls from the game ------------------------------------------------

    public static void initPlatform(String appId, int platform) {
        HostCalls.record("AdBridge", "initPlatform", appId, platform);
        synchronized (AdBridge.class) { platforms.add(platform + ":" + appId); }
    }

    public static void initAd(String unitKey, String unitId, int type) {
        HostCalls.record("AdBridge", "initAd", unitKey, unitId, type);
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.unitId = unitId;
            u.type = type;
        }
    }

    public static boolean isReady(String unitKey) {
        HostCalls.record("AdBridge", "isReady", unitKey);
        synchronized (AdBridge.class) {
            Unit u = units.get(unitKey);
            return u != null && u.loaded;
        }
    }

    public static void preload(String unitKey) {
        HostCalls.record("AdBridge", "preload", unitKey);
        final int generation;
        final boolean video;
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.loadRequested = true;
            if (!answering || u.loading) return;
            u.loading = true;
            generation = u.generation;
            video = u.isVideo();
        }
        HostQueue.post(() -> {
            if (current(unitKey, generation)) AdBridgeJni.nativeOnAdStartLoading(unitKey);
        });
        HostQueue.postAfter(loadFrames, () -> {
            synchronized (AdBridge.class) {
                Unit u = units.get(unitKey);
                if (u == null || u.generation != generation) return;
                u.loading = false;
                u.loadRequested = false;
                u.loaded = true;
            }
            AdBridgeJni.nativeOnAdLoaded(unitKey);
            if (video) AdBridgeJni.resumeSly();
        });
    }

    private static synchronized boolean current(String unitKey, int generation) {
        Unit u = units.get(unitKey);
        return u != null && u.generation == generation;
    }

    /** Interstitials and videos alike; a shown ad is used up. */
    public static void show(String unitKey) {
        HostCalls.record("AdBridge", "show", unitKey);
        showUnit(unitKey);
    }

    public static void showAlpha(String unitKey, float alpha) {
        HostCalls.record("AdBridge", "showAlpha", unitKey, alpha);
        showUnit(unitKey);
    }

    private static void showUnit(String unitKey) {
        final boolean ready, video, interstitial;
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            ready = u.loaded && !u.showing;
            video = u.isVideo();
            interstitial = u.isInterstitial();
            u.loaded = false;
            if (!answering) return;
            if (ready) {
                u.showing = true;
                u.shows++;
            }
        }
        if (!ready) {
            HostQueue.postAfter(showFrames, () -> closed(unitKey));
            return;
        }
        HostQueue.postAfter(showFrames, () -> {
            AdBridgeJni.nativeOnAdShow(unitKey);
            if (interstitial) AdBridgeJni.nativeshowInterSuccess();
        });
        HostQueue.postAfter(showFrames + watchFrames, () -> {
            synchronized (AdBridge.class) {
                Unit u = unit(unitKey);
                u.showing = false;
                if (video) u.rewards++;
            }
            if (video) AdBridgeJni.nativeOnVideoAdRewardGot(unitKey);
            closed(unitKey);
        });
    }

    private static void closed(String unitKey) {
        synchronized (AdBridge.class) { unit(unitKey).closes++; }
        AdBridgeJni.nativeOnAdClosed(unitKey);
    }

    public static void showBanner(String unitKey) {
        HostCalls.record("AdBridge", "showBanner", unitKey);
        synchronized (AdBridge.class) { unit(unitKey).bannerVisible = true; }
        if (!answering()) return;
        HostQueue.postAfter(showFrames, () -> {
            final boolean visible;
            synchronized (AdBridge.class) { visible = unit(unitKey).bannerVisible; }
            if (visible) AdBridgeJni.nativeOnAdShow(unitKey);
        });
    }

    public static void hideBanner(String unitKey) {
        HostCalls.record("AdBridge", "hideBanner", unitKey);
        synchronized (AdBridge.class) { unit(unitKey).bannerVisible = false; }
    }

    /** Drops whatever is held for the unit, and a load in flight. */
    public static void cancelLoaded(String unitKey) {
        HostCalls.record("AdBridge", "cancelLoaded", unitKey);
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.loaded = false;
            u.loadRequested = false;
            u.loading = false;
            u.generation++;
        }
    }

    public static void nativeAdShow(String unitKey) {
        HostCalls.record("AdBridge", "nativeAdShow", unitKey);
    }

    public static void nativeAdClicked(String unitKey) {
        HostCalls.record("AdBridge", "nativeAdClicked", unitKey);
    }

    public static void nativeAdClosed(String unitKey) {
        HostCalls.record("AdBridge", "nativeAdClosed", unitKey);
    }

    // --- single reports, sent at once; the game's thread only ---------------

    /** A requested load starts and completes. */
    public static void simulateLoaded(String unitKey) {
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.loaded = true;
            u.loading = false;
            u.loadRequested = false;
        }
        AdBridgeJni.nativeOnAdStartLoading(unitKey);
        AdBridgeJni.nativeOnAdLoaded(unitKey);
    }

    public static void simulateLoadFailed(String unitKey, String message) {
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.loaded = false;
            u.loading = false;
            u.loadRequested = false;
        }
        AdBridgeJni.nativeOnAdStartLoading(unitKey);
        AdBridgeJni.nativeOnAdLoadFailed(unitKey, message);
    }

    /** A shown ad runs to its end: shown, rewarded (videos) and closed. */
    public static void simulateShown(String unitKey, boolean rewarded) {
        AdBridgeJni.nativeOnAdShow(unitKey);
        if (rewarded) AdBridgeJni.nativeOnVideoAdRewardGot(unitKey);
        AdBridgeJni.nativeOnAdClosed(unitKey);
    }
}
