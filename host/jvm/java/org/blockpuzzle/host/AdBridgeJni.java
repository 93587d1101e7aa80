package org.blockpuzzle.host;

/**
 * The ad networks' reports to the game (implemented in libgame). Units are
 * named by their unit key. Main thread only: the game applies each report at
 * once.
 */
public final class AdBridgeJni {
    private AdBridgeJni() {}

    public static native void nativeOnAdStartLoading(String unitKey);

    public static native void nativeOnAdLoaded(String unitKey);

    public static native void nativeOnAdLoadFailed(String unitKey, String message);

    public static native void nativeOnAdContinueLoading(String unitKey);

    public static native void nativeOnChangeLoaded2Failed(String unitKey);

    public static native void nativeOnAdShow(String unitKey);

    public static native void nativeOnAdClicked(String unitKey);

    public static native void nativeOnAdClosed(String unitKey);

    public static native void nativeOnVideoAdRewardGot(String unitKey);

    public static native void nativeOnPauseGameByAd();

    /** The lucky-wheel video became available again. */
    public static native void resumeSly();

    /** Network ads failed: show a house interstitial instead, shortly. */
    public static native void nativeShowvu();

    /** An interstitial was shown (counted for milestone events). */
    public static native void nativeshowInterSuccess();

    /** A banner was clicked (counted for milestone events). */
    public static native void nativeBannerClick();
}
