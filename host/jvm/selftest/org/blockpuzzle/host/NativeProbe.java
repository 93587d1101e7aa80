package org.blockpuzzle.host;

/**
 * Test support: native methods of libgame_selftest, the self-test's own
 * library (selftest/SelfTestNatives.cpp), which reaches into libgame's code.
 * Loaded after libgame. Main thread only.
 */
final class NativeProbe {
    private NativeProbe() {}

    /** Writable directory, a running scene, log capture, custom-event counters. */
    static native void setUp(String writableDir);

    /** Log lines since the last call. */
    static native String[] takeLog();

    /**
     * Makes every call the game makes to the host once; string argument i
     * (from 1) is text + "#" + i, integers are number, floats fraction.
     */
    static native void makeHostCalls(String text, int number, float fraction);

    static native boolean zipIsComplete(String path, String check);

    static native boolean adIsReady(String unitKey);

    /** Builds the ad layer from this "ad.json" text. */
    static native void setUpAds(String adJson);

    /** AdAdapter state of the unit, -1 when no adapter has the key. */
    static native int adapterState(String unitKey);

    /** A call through the game's Java bridge with string arguments. */
    static native boolean bridgeCall(String cls, String method, String signature, String[] args);

    /** HostSelfTest.mixed(true, -7, 1.5f, text, false) through the bridge. */
    static native void bridgeCallMixed(String text);

    static native boolean bridgeCallWithPendingException(String cls, String method,
                                                         String signature, String[] args);

    static native void bridgeCallRepeated(String cls, String method, String signature,
                                          String[] args, int times);

    static native boolean bridgeCallFromNativeThread(String cls, String method, String signature,
                                                     String[] args);

    /** The game's getLocalInfo and getUdid. */
    static native void requestIdentity();

    static native void resetCatalogue();

    /** The game's catalogue request (InterInstance::initadMap). */
    static native void initadMap(String name);

    /** House-ad downloads and reports still in flight. */
    static native int pendingRequests();

    /** The house-ad catalogue's fields as "name=value". */
    static native String[] catalogue();

    static native void advance(float seconds);

    static native int settingInt(String key);

    static native void setSettingInt(String key, int value);

    /** How often the custom event was dispatched (only "resumSly" is counted). */
    static native int eventCount(String name);

    static native boolean sceneScheduled(String key);

    /** A write to an unmapped address in native code: the process dies of SIGSEGV. */
    static native void crash();
}
