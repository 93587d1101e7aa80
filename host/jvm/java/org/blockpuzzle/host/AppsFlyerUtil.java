package org.blockpuzzle.host;

/** Attribution events; the stand-in records them. */
public final class AppsFlyerUtil {
    private AppsFlyerUtil() {}

    public static void appsFlyerEvent(String event) {
        HostCalls.record("AppsFlyerUtil", "appsFlyerEvent", event);
    }

    public static void appsFlyerEventWithInt(String event, String name, int value) {
        HostCalls.record("AppsFlyerUtil", "appsFlyerEventWithInt", event, name, value);
    }
}
