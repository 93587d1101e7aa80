package org.blockpuzzle.host;

import java.io.File;
import java.util.Locale;

/**
 * The JVM host application: what a phone application does around libgame,
 * on a desktop. It creates the game, owns the surface (a desktop window
 * standing in for the phone's GL surface, or none: headless), runs the loop
 * that delivers the host services' answers and draws the frames, forwards
 * touches, pause and resume, the back key and low memory, and ends the game.
 * It reaches the game only through {@link GameJni} and the host classes'
 * natives, exactly as a phone application would.
 *
 * <p>All of it runs on the thread that calls {@link #start()} (the thread
 * that renders).
 *
 * <pre>
 * java -Djava.library.path=build -cp build/host/jvm/blockpuzzle_host.jar \
 *      org.blockpuzzle.host.GameHost [--headless] [--resources DIR] [--data DIR]
 *      [--locale L] [--width W] [--height H] [--frames N] [--no-crash-reporter]
 * </pre>
 */
public final class GameHost {
    /** What the host starts with. */
    public static final class Options {
        public String resources = "Resources";
        public String data = defaultDataDir();
        public String locale = Locale.getDefault().toString();
        public boolean headless;
        public boolean hiddenWindow;
        public int width = 540, height = 960; // pixels
        public int frames;                    // 0: until the window closes
        public boolean crashReporting = true;
        public int fps = 60;
    }

    private final Options options;
    private boolean window;
    private boolean running;
    private boolean quit;
    private int width, height;
    private long frames;
    private long nextFrameNanos;
    private final int[] event = new int[4];

    public GameHost(Options options) {
        this.options = options;
    }

    static String defaultDataDir() {
        String xdg = System.getenv("XDG_DATA_HOME");
        String home = System.getProperty("user.home");
        if (xdg != null && xdg.startsWith("/")) return xdg + "/blockpuzzle-jvm";
        return (home != null ? home : "/tmp") + "/.local/share/blockpuzzle-jvm";
    }

    /** Loads the game, creates it and gives it its first surface. */
    public boolean start() {
        AppActivity.loadGameLibrary();
        if (!options.crashReporting) GameJni.nativeSetCrashReporting(false);
        String resources = new File(options.resources).getAbsolutePath();
        if (!GameJni.nativeCreate(resources, options.data, options.locale)) return false;
        width = options.width;
        height = options.height;
        if (!options.headless) {
            window = DesktopSurface.load()
                     && DesktopSurface.open("Block Puzzle", width, height, options.hiddenWindow);
            if (!window) {
                System.err.println("host: no window (use --headless to run without one)");
                return false;
            }
            width = DesktopSurface.width();
            height = DesktopSurface.height();
        }
        GameJni.nativeSurfaceCreated();
        GameJni.nativeSurfaceChanged(width, height);
        GameJni.nativeSafeAreaChanged(0, 0, 0, 0);
        running = true;
        nextFrameNanos = System.nanoTime();
        return true;
    }

    public boolean isWindow() {
        return window;
    }

    public int width() {
        return width;
    }

    public int height() {
        return height;
    }

    public long frameCount() {
        return frames;
    }

    /** The window was closed, or the frames asked for have run. */
    public boolean quitRequested() {
        return quit || (options.frames > 0 && frames >= options.frames);
    }

    /** One turn of the loop: answers, window events, the frame, presented. */
    public void frame() {
        frame(false);
    }

    /**
     * One turn of the loop; with capture, the frame's pixels (RGBA, rows
     * from the top) are read before it is presented, or null headless.
     */
    public byte[] frame(boolean capture) {
        if (!running) return null;
        HostQueue.runPending();
        pollWindow();
        GameJni.nativeDrawFrame();
        byte[] pixels = capture && window ? DesktopSurface.readPixels() : null;
        if (window) DesktopSurface.swap();
        frames++;
        pace();
        return pixels;
    }

    /** Frames for about this many seconds of the wall clock. */
    public void run(double seconds) {
        long end = System.nanoTime() + (long) (seconds * 1e9);
        while (running && System.nanoTime() < end && !quit) frame();
    }

    // The loop runs at options.fps like a phone's vsync; a late frame does
    // not make the next ones hurry.
    private void pace() {
        long step = 1_000_000_000L / Math.max(1, options.fps);
        nextFrameNanos += step;
        long wait = nextFrameNanos - System.nanoTime();
        if (wait <= 0) {
            nextFrameNanos = System.nanoTime();
            return;
        }
        try {
            Thread.sleep(wait / 1_000_000L, (int) (wait % 1_000_000L));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            quit = true;
        }
    }

    private void pollWindow() {
        if (!window) return;
        while (DesktopSurface.nextEvent(event)) {
            switch (event[0]) {
                case DesktopSurface.DOWN: touch(event[1], GameJni.TOUCH_BEGAN, event[2], event[3]); break;
                case DesktopSurface.MOVE: touch(event[1], GameJni.TOUCH_MOVED, event[2], event[3]); break;
                case DesktopSurface.UP: touch(event[1], GameJni.TOUCH_ENDED, event[2], event[3]); break;
                case DesktopSurface.CANCEL: touch(event[1], GameJni.TOUCH_CANCELLED, event[2], event[3]); break;
                case DesktopSurface.QUIT: quit = true; break;
                case DesktopSurface.BACKGROUND: pause(); break;
                case DesktopSurface.FOREGROUND: resume(); break;
                case DesktopSurface.RESIZED:
                    width = event[2];
                    height = event[3];
                    GameJni.nativeSurfaceChanged(width, height);
                    break;
                default: break;
            }
        }
    }

    /** A finger in surface pixels from the top left. */
    public void touch(int pointer, int phase, float x, float y) {
        if (running) GameJni.nativeTouch(pointer, phase, x, y);
    }

    /** Several fingers of one event, in one phase. */
    public void touches(int phase, int[] pointers, float[] xs, float[] ys) {
        if (running) GameJni.nativeTouches(phase, pointers, xs, ys);
    }

    public void pause() {
        if (running) GameJni.nativePause();
    }

    public void resume() {
        if (running) GameJni.nativeResume();
    }

    /** The back key; false when the game left it to the host. */
    public boolean back() {
        return running && GameJni.nativeBackPressed();
    }

    public void lowMemory() {
        if (running) GameJni.nativeLowMemory();
    }

    /**
     * The surface is lost and a new one comes, as when a phone takes the GL
     * context away in the background: the window (and its context) is
     * closed and opened again.
     */
    public boolean recreateSurface() {
        if (!running) return false;
        GameJni.nativeSurfaceDestroyed();
        if (window) {
            DesktopSurface.close();
            window = DesktopSurface.open("Block Puzzle", width, height, options.hiddenWindow);
            if (!window) return false;
        }
        GameJni.nativeSurfaceCreated();
        GameJni.nativeSurfaceChanged(width, height);
        return true;
    }

    /** Ends the game, then closes the window. */
    public void stop() {
        if (!running) return;
        running = false;
        GameJni.nativeShutdown();
        if (window) DesktopSurface.close();
        window = false;
    }

    static Options parse(String[] args) {
        Options o = new Options();
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            boolean hasValue = i + 1 < args.length;
            switch (a) {
                case "--headless": o.headless = true; break;
                case "--no-crash-reporter": o.crashReporting = false; break;
                case "--resources": if (hasValue) o.resources = args[++i]; else return null; break;
                case "--data": if (hasValue) o.data = args[++i]; else return null; break;
                case "--locale": if (hasValue) o.locale = args[++i]; else return null; break;
                case "--width": if (hasValue) o.width = Integer.parseInt(args[++i]); else return null; break;
                case "--height": if (hasValue) o.height = Integer.parseInt(args[++i]); else return null; break;
                case "--frames": if (hasValue) o.frames = Integer.parseInt(args[++i]); else return null; break;
                default: return null;
            }
        }
        return o;
    }

    public static void main(String[] args) {
        Options o;
        try {
            o = parse(args);
        } catch (NumberFormatException e) {
            o = null;
        }
        if (o == null) {
            System.err.println("usage: GameHost [--headless] [--resources DIR] [--data DIR] [--locale L]"
                               + " [--width W] [--height H] [--frames N] [--no-crash-reporter]");
            System.exit(2);
        }
        if (o.headless && o.frames == 0) o.frames = 600;
        GameHost host = new GameHost(o);
        if (!host.start()) System.exit(1);
        while (!host.quitRequested()) host.frame();
        host.stop();
    }
}
