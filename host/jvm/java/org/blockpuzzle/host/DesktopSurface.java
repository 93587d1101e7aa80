package org.blockpuzzle.host;

/**
 * The desktop's stand-in for a phone's GL surface (libhostsurface): an SDL
 * window whose GL ES 2 context is current on the thread that opened it. The
 * JVM host opens it, forwards its events to {@link GameJni} and presents
 * each frame with {@link #swap()}. One window at a time; the thread that
 * renders only.
 */
final class DesktopSurface {
    /** Event kinds of {@link #nextEvent}. */
    static final int DOWN = 1, MOVE = 2, UP = 3, QUIT = 4, BACKGROUND = 5, FOREGROUND = 6, RESIZED = 7,
                     CANCEL = 8;

    private static boolean loaded;

    private DesktopSurface() {}

    /** Loads libhostsurface; false when it is not there (a build without windows). */
    static synchronized boolean load() {
        if (loaded) return true;
        try {
            System.loadLibrary("hostsurface");
            loaded = true;
        } catch (UnsatisfiedLinkError e) {
            System.err.println("host: no window library (" + e.getMessage() + ")");
        }
        return loaded;
    }

    /** Opens the window and makes its context current; false without a display. */
    static native boolean open(String title, int width, int height, boolean hidden);

    static native void close();

    static native void swap();

    /** Drawable size in pixels. */
    static native int width();

    static native int height();

    /**
     * The next window event as (kind, pointer, x, y), positions in drawable
     * pixels from the top left (RESIZED: the new size). False when none.
     */
    static native boolean nextEvent(int[] out);

    /** The frame drawn so far, before swap: RGBA bytes, rows from the top. */
    static native byte[] readPixels();
}
