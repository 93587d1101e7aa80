package org.blockpuzzle.host;

import com.sun.net.httpserver.HttpServer;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import java.util.function.BooleanSupplier;
import java.util.stream.Stream;

/**
 * A scripted session of the JVM host application, through the game's entry
 * points ({@link GameJni}) and the host classes alone, as a player on a phone
 * would have it: launch, loading, the home screen, a trip to the background,
 * level 1 with its three guided placements, quit; then a second launch of the
 * same installation, level 1 again, the lucky wheel behind a rewarded video
 * from the ad stand-in, the surface lost and rebuilt (in a window), the
 * background during play, quit. Afterwards it checks what the host saw
 * (analytics, ad requests, the server's requests), the settings store, and
 * that nothing was written outside the writable directory.
 *
 * <p>Usage: HostSession WORK RESOURCES SETTINGS_READ [--window]. WORK is
 * emptied first; the working directory and $HOME of the process must be
 * empty folders of the test's own (they are checked, not used).
 *
 * <p>Touches are pixel positions of a 540 x 960 surface (9:16), read off the
 * game's screens at that size: the home screen's play button, the tray's
 * three slots and the board cells the guidance asks for, the wheel button.
 */
public final class HostSession {
    private static final int REF_W = 540, REF_H = 960;

    private static GameHost host;
    private static float sx = 1, sy = 1; // reference pixels to surface pixels

    private HostSession() {}

    private static void step(String what) {
        System.out.println("-- " + what + " (frame " + (host == null ? 0 : host.frameCount()) + ")");
    }

    // --- driving the host ----------------------------------------------------

    /**
     * At least this much game time: frames of the host's 60-a-second loop,
     * each of which steps the game by the time it took (at least 1/60 s),
     * so a slow machine waits longer on the wall clock, never less in the
     * game.
     */
    private static void play(double seconds) {
        for (int i = 0, n = (int) Math.ceil(seconds * 60); i < n && !host.quitRequested(); i++) host.frame();
    }

    /** Frames until cond holds, at most `seconds` of the wall clock. */
    private static boolean until(double seconds, BooleanSupplier cond) {
        long end = System.nanoTime() + (long) (seconds * 1e9);
        while (!cond.getAsBoolean()) {
            if (System.nanoTime() > end || host.quitRequested()) return false;
            host.frame();
        }
        return true;
    }

    private static void finger(int phase, double x, double y) {
        host.touch(0, phase, (float) (x * sx), (float) (y * sy));
        host.frame();
    }

    private static void tap(double x, double y) {
        finger(GameJni.TOUCH_BEGAN, x, y);
        finger(GameJni.TOUCH_ENDED, x, y);
    }

    /** Picks a tray piece up at `from`, lifts it a little, drops it at `to`. */
    private static void drag(double[] from, double[] to) {
        finger(GameJni.TOUCH_BEGAN, from[0], from[1]);
        finger(GameJni.TOUCH_MOVED, from[0], from[1] - 7.5);
        finger(GameJni.TOUCH_MOVED, to[0], to[1]);
        finger(GameJni.TOUCH_ENDED, to[0], to[1]);
        play(1.5);
    }

    private static long analytics(String event) {
        return HostCalls.of("FireBaseLoggerUtils", "loggerStringEvent").stream()
                .filter(c -> event.equals(c.args.get(0))).count();
    }

    private static long levelStarts(String level) {
        return HostCalls.of("DataReportUtil", "DataReport1").stream()
                .filter(c -> c.args.equals(List.of("cp_play", "cp_num", level))).count();
    }

    private static long preloads(String key) {
        return HostCalls.of("AdBridge", "preload").stream().filter(c -> key.equals(c.args.get(0))).count();
    }

    private static List<AdBridge.Unit> videoUnits() {
        List<AdBridge.Unit> out = new ArrayList<>();
        for (AdBridge.Unit u : AdBridge.units()) if (u.isVideo()) out.add(u);
        return out;
    }

    private static GameHost.Options options(Path data, String resources, boolean window) {
        GameHost.Options o = new GameHost.Options();
        o.resources = resources;
        o.data = data.toString();
        o.locale = "en_US";
        o.headless = !window;
        o.width = REF_W;
        o.height = REF_H;
        return o;
    }

    private static boolean startHost(GameHost.Options o) {
        host = new GameHost(o);
        boolean ok = host.start();
        sx = host.width() / (float) REF_W;
        sy = host.height() / (float) REF_H;
        return ok;
    }

    // --- the home screen, the level --------------------------------------------

    private static void loadAndHome(int launch) {
        step("launch " + launch + ": loading");
        Checks.check("launch " + launch + ": loading ends",
              until(60, () -> analytics("end_loading") >= launch), "no end_loading");
        play(2.5); // the home screen comes 2 s after the last load
    }

    private static void playLevelOne(int launch) {
        step("launch " + launch + ": play");
        tap(270, 570); // the home screen's play button
        Checks.check("launch " + launch + ": level 1 starts",
              until(30, () -> levelStarts("1") >= launch), "no cp_play for level 1");
        play(4.0); // the goal banner, the tray's slide-in
    }

    private static void guidedPlacements() {
        step("guided placements");
        // Slot centres of the tray, and where each square's finger must end
        // for its origin cell to land on (3, 1), (1, 3) and (3, 5).
        drag(new double[] {67.5, 787.5}, new double[] {153.0, 590.2});
        drag(new double[] {247.5, 787.5}, new double[] {270.0, 707.2});
        drag(new double[] {427.5, 787.5}, new double[] {387.0, 590.2});
    }

    // The wheel button is off (this launch's switch file has "levelad_pop" 0)
    // until the wheel's video has loaded; a tap then shows the video, whose
    // reward spins the wheel.
    private static void wheelBehindAVideo() {
        step("rewarded video");
        boolean loaded = until(30, () -> {
            List<AdBridge.Unit> v = videoUnits();
            return !v.isEmpty() && v.stream().allMatch(u -> u.loaded);
        });
        Checks.check("the wheel's videos load", loaded, describe(videoUnits()));
        Map<String, Long> preloadsBefore = new HashMap<>();
        for (AdBridge.Unit u : videoUnits()) preloadsBefore.put(u.key, preloads(u.key));
        tap(495, 702); // the wheel button
        boolean rewarded = until(30, () -> videoUnits().stream().anyMatch(u -> u.rewards > 0));
        Checks.check("a video is shown and rewarded", rewarded, describe(videoUnits()));
        for (AdBridge.Unit u : videoUnits()) {
            Checks.checkEq("one close per show of " + u.key, u.shows, u.closes);
            if (u.rewards > 0)
                Checks.check("after the reward the game asks for the next " + u.key,
                      preloads(u.key) > preloadsBefore.get(u.key), preloads(u.key));
        }
        Checks.checkEq("one video for one tap", 1, videoUnits().stream().mapToInt(u -> u.shows).sum());
    }

    private static String describe(List<AdBridge.Unit> units) {
        StringBuilder b = new StringBuilder();
        for (AdBridge.Unit u : units)
            b.append(u.key).append("{loaded=").append(u.loaded).append(" shows=").append(u.shows)
             .append(" rewards=").append(u.rewards).append(" closes=").append(u.closes).append("} ");
        return b.toString();
    }

    // --- the surface rebuilt (window only) ---------------------------------------

    /** How many different colours a frame shows (an empty or flat frame: few). */
    private static int colours(byte[] rgba) {
        java.util.Set<Integer> seen = new java.util.HashSet<>();
        for (int i = 0; rgba != null && i + 2 < rgba.length; i += 4 * 7)
            seen.add(((rgba[i] & 0xff) << 16) | ((rgba[i + 1] & 0xff) << 8) | (rgba[i + 2] & 0xff));
        return seen.size();
    }

    /** Share of pixels that look the same in both frames. */
    private static double sameShare(byte[] a, byte[] b) {
        if (a == null || b == null || a.length != b.length || a.length == 0) return 0;
        long same = 0, all = 0;
        for (int i = 0; i + 2 < a.length; i += 4) {
            int d = Math.abs((a[i] & 0xff) - (b[i] & 0xff)) + Math.abs((a[i + 1] & 0xff) - (b[i + 1] & 0xff))
                    + Math.abs((a[i + 2] & 0xff) - (b[i + 2] & 0xff));
            if (d < 40) same++;
            all++;
        }
        return same / (double) all;
    }

    // The level's screen is still here; only the wheel button's hints move.
    // Textures that were not rebuilt would come out black, white or missing.
    private static void surfaceRebuilt() {
        step("surface lost and rebuilt");
        byte[] before = host.frame(true);
        Checks.check("surface rebuilt", host.recreateSurface(), "no new window");
        play(0.2);
        byte[] after = host.frame(true);
        Checks.check("the frame before shows the level", colours(before) > 100, colours(before) + " colours");
        double same = sameShare(before, after);
        Checks.check("textures, shaders and targets are rebuilt in the new context", same > 0.9,
              Math.round(same * 100) + "% of the pixels as before");
    }

    // --- files -------------------------------------------------------------------

    /** path -> size and modification time, of every file below dir. */
    private static Map<String, String> snapshot(Path dir) throws IOException {
        Map<String, String> out = new TreeMap<>();
        if (!Files.isDirectory(dir)) return out;
        try (Stream<Path> all = Files.walk(dir)) {
            for (Path p : (Iterable<Path>) all::iterator) {
                if (p.equals(dir)) continue;
                out.put(dir.relativize(p).toString(),
                        Files.isDirectory(p) ? "dir" : Files.size(p) + "@" + Files.getLastModifiedTime(p));
            }
        }
        return out;
    }

    /** settings_read's "key=value" lines for the typed keys. */
    private static Map<String, String> readSettings(String tool, Path db, String... keys) throws Exception {
        List<String> cmd = new ArrayList<>(List.of(tool, db.toString()));
        cmd.addAll(List.of(keys));
        Process p = new ProcessBuilder(cmd).redirectErrorStream(true).start();
        Map<String, String> out = new HashMap<>();
        try (BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
            for (String line; (line = r.readLine()) != null; ) {
                int eq = line.indexOf('=');
                if (eq > 0) out.put(line.substring(0, eq), line.substring(eq + 1));
            }
        }
        Checks.check("settings_read runs", p.waitFor() == 0, p.exitValue());
        return out;
    }

    // --- the servers the game talks to -----------------------------------------

    /** The level server, the switch file and the report endpoint, on loopback. */
    private static HttpServer servers(Map<String, Integer> hits) throws IOException {
        HttpServer server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> {
            String path = exchange.getRequestURI().getPath();
            exchange.getRequestBody().readAllBytes();
            synchronized (hits) { hits.merge(path, 1, Integer::sum); }
            byte[] body = null;
            int status = 404;
            if (path.equals("/config/gridmarble.json")) {
                status = 200;
                body = "{\"levelad_pop\": 0}".getBytes(StandardCharsets.UTF_8);
            } else if (path.equals("/config/level/v1/")) {
                status = 204; // nothing newer than the packaged levels
            } else if (path.equals("/index.php/adAction")) {
                status = 200;
                body = "{\"code\":0}".getBytes(StandardCharsets.UTF_8);
            }
            exchange.sendResponseHeaders(status, body == null ? -1 : body.length);
            if (body != null) {
                try (OutputStream out = exchange.getResponseBody()) { out.write(body); }
            }
            exchange.close();
        });
        server.start();
        return server;
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 3) {
            System.err.println("usage: HostSession WORK RESOURCES SETTINGS_READ [--window]");
            System.exit(2);
        }
        Path work = Paths.get(args[0]).toAbsolutePath();
        String resources = Paths.get(args[1]).toAbsolutePath().toString();
        String settingsRead = args[2];
        boolean window = args.length > 3 && args[3].equals("--window");
        String display = System.getenv("DISPLAY");
        if (window && (display == null || display.isEmpty())) {
            System.out.println("no display: the window session is skipped");
            System.exit(77);
        }
        Path data = work.resolve("data");
        Path cwd = Paths.get(System.getProperty("user.dir")).toAbsolutePath();
        String homeEnv = System.getenv("HOME");
        Path home = homeEnv == null ? null : Paths.get(homeEnv);
        Checks.emptyDirectory(work);
        Checks.emptyDirectory(cwd);
        if (home != null) Checks.emptyDirectory(home);
        Map<String, String> resourcesBefore = snapshot(Paths.get(resources));

        Map<String, Integer> hits = new HashMap<>();
        HttpServer server = servers(hits);
        String base = "http://127.0.0.1:" + server.getAddress().getPort() + "/";
        Files.createDirectories(data);
        // The development override of the build settings (a development build).
        Files.writeString(data.resolve("buildconfig.txt"), "GAME_LEVEL_SERVER_URL=" + base + "\nGAME_SWITCH_BASE_URL="
                          + base + "\nGAME_REPORT_URL=" + base + "\n");
        try {
            step("first launch");
            Checks.check("the game starts", startHost(options(data, resources, window)), "start failed");
            loadAndHome(1);
            Checks.checkEq("the home screen has no back button: the key is the host's", false, host.back());
            // Two fingers down and taken away again (arrays of unequal length
            // and none at all are the host's slips; the game copes).
            host.touches(GameJni.TOUCH_BEGAN, new int[] {7, 8}, new float[] {20, 520}, new float[] {940, 940});
            host.frame();
            host.touches(GameJni.TOUCH_CANCELLED, new int[] {7, 8, 9}, new float[] {20, 520}, new float[] {940, 940});
            host.touches(GameJni.TOUCH_ENDED, null, null, null);
            host.pause();
            play(0.2);
            host.resume();
            host.lowMemory();
            playLevelOne(1);
            guidedPlacements();
            step("quit");
            host.stop();

            step("second launch");
            Checks.check("the game starts again", startHost(options(data, resources, window)), "start failed");
            loadAndHome(2);
            playLevelOne(2);
            if (window) surfaceRebuilt();
            wheelBehindAVideo();
            host.pause();
            play(0.2);
            host.resume();
            play(0.5);
            step("quit");
            host.stop();
        } finally {
            host.stop();
            server.stop(0);
        }

        Map<String, String> s = readSettings(settingsRead, data.resolve("settings.db"), "int:Vu_new",
                                             "bool:newUserInSly", "int:nowLevel", "int:levelBest",
                                             "int:levelad_pop", "bool:Vu_Played", "string:firstUp",
                                             "string:enterBackTime", "bool:Up1_start");
        Checks.checkEq("the guidance is finished", "4", s.get("Vu_new"));
        Checks.checkEq("and the wheel was offered", "true", s.get("newUserInSly"));
        Checks.checkEq("the level played is stored", "1", s.get("nowLevel"));
        Checks.checkEq("the best level", "1", s.get("levelBest"));
        Checks.checkEq("the switch file's level threshold", "0", s.get("levelad_pop"));
        Checks.checkEq("the game knows it was played", "true", s.get("Vu_Played"));
        Checks.checkEq("first milestone of level 1 noted", "true", s.get("Up1_start"));
        Checks.check("first launch time stored", s.getOrDefault("firstUp", "").matches("[0-9]+"), s.get("firstUp"));
        Checks.check("background time stored", s.getOrDefault("enterBackTime", "").matches("[0-9]+"), s.get("enterBackTime"));

        Checks.checkEq("every launch reports its loading", 2L, analytics("start_loading"));
        Checks.checkEq("the level-1 milestone is sent once per installation", 1L, analytics("First_Start1"));
        Checks.checkEq("two level starts", 2L, levelStarts("1"));
        Checks.check("the sound state is reported", !HostCalls.of("DataReportUtil", "DataReport1").isEmpty(), "none");
        synchronized (hits) {
            Checks.checkEq("the switch file is read at each launch", 2, hits.get("/config/gridmarble.json"));
            Checks.check("the level server is asked at launch and on each return",
                  hits.getOrDefault("/config/level/v1/", 0) >= 3, hits);
        }

        Checks.check("the store is in the writable directory", Files.isRegularFile(data.resolve("settings.db")), data);
        try (Stream<Path> crash = Files.list(data)) {
            List<Path> reports = new ArrayList<>();
            crash.filter(p -> p.getFileName().toString().startsWith("crash-")).forEach(reports::add);
            Checks.check("no crash report", reports.isEmpty(), reports);
        }
        Checks.checkEq("nothing written in the working directory", new TreeMap<String, String>(), snapshot(cwd));
        if (home != null) Checks.checkEq("nothing written in $HOME", new TreeMap<String, String>(), snapshot(home));
        Checks.checkEq("the resources are untouched", resourcesBefore, snapshot(Paths.get(resources)));

        Checks.exit();
    }
}
