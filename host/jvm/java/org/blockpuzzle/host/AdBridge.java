package org.blockpuzzle.host;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The ad networks as the game sees them: units announced by key, loaded on
 * request and shown. The stand-in has no network: it records every request
 * (see {@link HostCalls}), keeps per-unit state so that {@link #isReady}
 * answers truthfully, and reports network events to the game through
 * {@link AdBridgeJni} only when the host (or a test) drives them with the
 * {@code simulate...} methods, on the game's main thread.
 */
public final class AdBridge {
    /** What the host knows of one unit. */
    public static final class Unit {
        public final String key;
        public String unitId;
        public int type;
        public boolean loadRequested;
        public boolean loaded;
        public boolean bannerVisible;

        Unit(String key) {
            this.key = key;
        }
    }

    private static final Map<String, Unit> units = new LinkedHashMap<>();
    private static final List<String> platforms = new ArrayList<>();

    private AdBridge() {}

    private static synchronized Unit unit(String key) {
        return units.computeIfAbsent(key, Unit::new);
    }

    /** The unit of that key, or null when the game never announced it. */
    public static synchronized Unit find(String key) {
        return units.get(key);
    }

    public static synchronized List<String> platforms() {
        return new ArrayList<>(platforms);
    }

    public static synchronized void reset() {
        units.clear();
        platforms.clear();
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
        synchronized (AdBridge.class) { unit(unitKey).loadRequested = true; }
    }

    /** Interstitials and videos alike; a shown ad is used up. */
    public static void show(String unitKey) {
        HostCalls.record("AdBridge", "show", unitKey);
        synchronized (AdBridge.class) { unit(unitKey).loaded = false; }
    }

    public static void showAlpha(String unitKey, float alpha) {
        HostCalls.record("AdBridge", "showAlpha", unitKey, alpha);
        synchronized (AdBridge.class) { unit(unitKey).loaded = false; }
    }

    public static void showBanner(String unitKey) {
        HostCalls.record("AdBridge", "showBanner", unitKey);
        synchronized (AdBridge.class) { unit(unitKey).bannerVisible = true; }
    }

    public static void hideBanner(String unitKey) {
        HostCalls.record("AdBridge", "hideBanner", unitKey);
        synchronized (AdBridge.class) { unit(unitKey).bannerVisible = false; }
    }

    /** Drops whatever is held for the unit. */
    public static void cancelLoaded(String unitKey) {
        HostCalls.record("AdBridge", "cancelLoaded", unitKey);
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.loaded = false;
            u.loadRequested = false;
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

    // --- network events, driven by the host; main thread only ---------------

    /** A requested load starts and completes. */
    public static void simulateLoaded(String unitKey) {
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.loaded = true;
            u.loadRequested = false;
        }
        AdBridgeJni.nativeOnAdStartLoading(unitKey);
        AdBridgeJni.nativeOnAdLoaded(unitKey);
    }

    public static void simulateLoadFailed(String unitKey, String message) {
        synchronized (AdBridge.class) {
            Unit u = unit(unitKey);
            u.loaded = false;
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
