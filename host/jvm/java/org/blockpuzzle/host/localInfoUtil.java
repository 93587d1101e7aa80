package org.blockpuzzle.host;

/**
 * Identifiers of the device and its locale. Each request is answered later,
 * on the main thread, through the matching native callback (posted to
 * {@link HostQueue}) with the values set by {@link #setIdentity}.
 */
public final class localInfoUtil {
    private static String deviceId = "device-0001";
    private static String advertisingId = "adid-0001";
    private static String language = "en";
    private static String country = "US";
    private static String userId = "user-0001";
    private static String packageName = "org.blockpuzzle.app";

    private localInfoUtil() {}

    /** The answers given from now on. */
    public static synchronized void setIdentity(String device, String advertising, String lang,
                                                String ctry, String user, String pkg) {
        deviceId = device;
        advertisingId = advertising;
        language = lang;
        country = ctry;
        userId = user;
        packageName = pkg;
    }

    /** A fresh device id, answered by {@link #udidCallBack}. */
    public static void getRandomUdidAndPackName() {
        HostCalls.record("localInfoUtil", "getRandomUdidAndPackName");
        final String id;
        synchronized (localInfoUtil.class) { id = deviceId; }
        HostQueue.post(() -> udidCallBack(id));
    }

    /** The advertising id, answered by {@link #GgIdCallBack}. */
    public static void getGgId() {
        HostCalls.record("localInfoUtil", "getGgId");
        final String id;
        synchronized (localInfoUtil.class) { id = advertisingId; }
        HostQueue.post(() -> GgIdCallBack(id));
    }

    /** Language, country, user id and package name, answered by {@link #placeInfoCallBack}. */
    public static void getlocalInfo() {
        HostCalls.record("localInfoUtil", "getlocalInfo");
        final String a, b, c, d;
        synchronized (localInfoUtil.class) {
            a = language;
            b = country;
            c = userId;
            d = packageName;
        }
        HostQueue.post(() -> placeInfoCallBack(a, b, c, d));
    }

    // --- answers to the game (libgame); main thread only ---------------------
    public static native void udidCallBack(String id);

    public static native void GgIdCallBack(String id);

    public static native void placeInfoCallBack(String language, String country, String userId,
                                                String packageName);
}
