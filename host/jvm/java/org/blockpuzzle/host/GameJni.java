package org.blockpuzzle.host;

/**
 * The game's entry points, implemented in libgame and bound when it loads.
 * They are shaped like the callbacks of a phone's activity and GL surface
 * renderer, so a host forwards each callback to one of them.
 *
 * <p>Every one is called on the one thread that renders (a phone's GL
 * thread); callbacks that a host receives elsewhere reach that thread
 * through its queue ({@link HostQueue} here, {@code queueEvent} on a
 * phone). See host/jvm/README.md for the whole table.
 */
public final class GameJni {
    /** Touch phases of {@link #nativeTouch}. */
    public static final int TOUCH_BEGAN = 0, TOUCH_MOVED = 1, TOUCH_ENDED = 2, TOUCH_CANCELLED = 3;

    private GameJni() {}

    /**
     * First of all: the packaged resources, the writable directory (made if
     * missing; nothing is written anywhere else) and the device's locale
     * ("en_US"). False when the resources are missing or the directory
     * cannot be made. Again with the same folders (an activity made anew):
     * true, nothing changes.
     */
    public static native boolean nativeCreate(String resourceRoot, String writableDir, String locale);

    /** false: the host has its own crash service and the game's stays off. */
    public static native void nativeSetCrashReporting(boolean enabled);

    /**
     * A new surface with its GL context current on this thread (none: the
     * game runs without drawing). The first starts the game once the size
     * is known; a later one rebuilds every texture, shader and render
     * target.
     */
    public static native void nativeSurfaceCreated();

    /** The surface's size in pixels. */
    public static native void nativeSurfaceChanged(int widthPx, int heightPx);

    /** Parts of the surface covered by the system (cut-outs, bars), pixels. */
    public static native void nativeSafeAreaChanged(int leftPx, int topPx, int rightPx, int bottomPx);

    /** The surface and its GL context are gone; nothing is drawn until the next. */
    public static native void nativeSurfaceDestroyed();

    /** One frame; the game measures the time step itself. */
    public static native void nativeDrawFrame();

    /** One pointer: its id, a TOUCH_ phase, x and y in pixels from the top left. */
    public static native void nativeTouch(int pointerId, int phase, float xPx, float yPx);

    /** Several pointers of one event (arrays of one length), all in one phase. */
    public static native void nativeTouches(int phase, int[] pointerIds, float[] xPx, float[] yPx);

    /** The activity pauses: the game goes to the background. */
    public static native void nativePause();

    /** The activity resumes: the game comes back (only after a pause). */
    public static native void nativeResume();

    /** The back key. True when the screen's back button took it; false: the host's call. */
    public static native boolean nativeBackPressed();

    /** The system is short of memory: caches that can be filled again are dropped. */
    public static native void nativeLowMemory();

    /** The activity is finishing: the game ends and lets go of everything. */
    public static native void nativeShutdown();
}
