package org.blockpuzzle.host;

/**
 * Device services of the application: links, e-mail, sharing, vibration and
 * the store page of a house ad. The stand-in records each request (see
 * {@link HostCalls}); there is no browser or store to open.
 */
public final class AppActivity {
    private static boolean loaded;

    private AppActivity() {}

    /** Loads libgame once (its JNI_OnLoad installs the JNI bridge). */
    public static synchronized void loadGameLibrary() {
        if (loaded) return;
        System.loadLibrary("game");
        loaded = true;
    }

    public static void openUrl(String url) {
        HostCalls.record("AppActivity", "openUrl", url);
    }

    public static void openEmail(String address) {
        HostCalls.record("AppActivity", "openEmail", address);
    }

    public static void openShare(String text) {
        HostCalls.record("AppActivity", "openShare", text);
    }

    public static void vibrate() {
        HostCalls.record("AppActivity", "vibrate");
    }

    /** Store page of an advertised game; target is the store link with its referrer. */
    public static void jumpGp(String target) {
        HostCalls.record("AppActivity", "jumpGp", target);
    }
}
