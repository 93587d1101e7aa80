package org.blockpuzzle.host;

import com.sun.net.httpserver.HttpServer;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

/**
 * The JVM host's self-test: loads libgame into this VM and checks, through
 * real JNI, that every call the game makes reaches the host class, method and
 * signature it names with the right arguments, and that every host callback
 * reaches the game. Prints one line per failed check and a closing
 * "N passed, M failed"; exits non-zero on any failure.
 *
 * Usage: HostSelfTest [work directory] (emptied first).
 */
public final class HostSelfTest {
    /** The host classes' package (a build setting), as JNI and as Java spell it. */
    private static final String DOTTED = HostSelfTest.class.getPackageName() + ".";
    private static final String PKG = DOTTED.replace('.', '/');
    private static final String SELF = PKG + "HostSelfTest";
    private static final String APP = PKG + "AppActivity";
    private static final String ONE_STRING_V = "(Ljava/lang/String;)V";
    private static final String ONE_STRING_Z = "(Ljava/lang/String;)Z";

    private static Thread mainThread;
    private static Path work;

    private HostSelfTest() {}

    // --- methods the native side calls back in these tests -----------------

    public static void echo(String s) {
        HostCalls.record("HostSelfTest", "echo", s);
    }

    public static void mixed(boolean a, int b, float c, String d, boolean e) {
        HostCalls.record("HostSelfTest", "mixed", a, b, c, d, e);
    }

    public static boolean yes(String s) {
        HostCalls.record("HostSelfTest", "yes", s);
        return true;
    }

    public static boolean no(String s) {
        return false;
    }

    public static void boom(String s) {
        throw new IllegalStateException("boom " + s + "\nsecond line");
    }

    public static boolean boomBool(String s) {
        throw new UnsupportedOperationException("no answer for " + s);
    }

    /** A class whose initialisation fails: the bridge must treat it as missing. */
    public static final class Broken {
        static {
            if (Boolean.parseBoolean("true")) throw new IllegalStateException("broken on purpose");
        }

        public static void touch(String s) {}
    }

    /** First looked up from a thread the VM did not create. */
    public static final class ThreadOnly {
        public static boolean touch(String s) {
            HostCalls.record("ThreadOnly", "touch", s);
            return true;
        }
    }

    // --- checks ------------------------------------------------------------

    private static Object[] call(String cls, String method, Object... args) {
        Object[] c = new Object[args.length + 2];
        c[0] = cls;
        c[1] = method;
        System.arraycopy(args, 0, c, 2, args.length);
        return c;
    }

    private static List<Object[]> calls(Object[]... cs) {
        return new ArrayList<>(Arrays.asList(cs));
    }

    private static String describe(Object[] c) {
        return c[0] + "." + c[1] + Arrays.asList(c).subList(2, c.length);
    }

    /** The recorded calls, in order, are exactly `expected`. */
    private static void expectCalls(String what, List<Object[]> expected) {
        List<HostCalls.Call> got = HostCalls.all();
        int n = Math.max(expected.size(), got.size());
        for (int i = 0; i < n; i++) {
            Object[] e = i < expected.size() ? expected.get(i) : null;
            HostCalls.Call g = i < got.size() ? got.get(i) : null;
            boolean same = e != null && g != null && e[0].equals(g.cls) && e[1].equals(g.method)
                    && Arrays.asList(e).subList(2, e.length).equals(g.args);
            Checks.check(what + " call " + i + " " + (e == null ? "(none)" : describe(e)), same,
                  "got " + (g == null ? "nothing" : g.toString()));
        }
    }

    private static Map<String, String> catalogue() {
        Map<String, String> m = new HashMap<>();
        for (String entry : NativeProbe.catalogue()) {
            int eq = entry.indexOf('=');
            m.put(entry.substring(0, eq), entry.substring(eq + 1));
        }
        return m;
    }

    private static List<String> logContaining(String[] lines, String part) {
        List<String> out = new ArrayList<>();
        for (String l : lines) if (l.contains(part)) out.add(l);
        return out;
    }

    private static String p(String text, int i) {
        return text + "#" + i;
    }

    private interface Body {
        void run() throws Exception;
    }

    private static void section(String name, Body body) {
        int passedBefore = Checks.passed(), failedBefore = Checks.failed();
        HostCalls.clear();
        HostQueue.clear();
        NativeProbe.takeLog();
        try {
            body.run();
        } catch (Throwable t) {
            Checks.check(name, false, "threw " + t);
            t.printStackTrace(System.out);
        }
        HostQueue.clear();
        int failedHere = Checks.failed() - failedBefore;
        System.out.println((failedHere == 0 ? "ok   " : "FAIL ") + name + ": " + (Checks.passed() - passedBefore)
                           + " passed, " + failedHere + " failed");
    }

    // --- sections ----------------------------------------------------------

    /** Every host method the game calls, with text that needs real UTF-16. */
    private static void callsOut() {
        String[] samples = {"plain", "naïve café", "日本語のテキスト", "emoji 😀 and clef 𝄞", ""};
        for (String s : samples) {
            HostCalls.clear();
            NativeProbe.makeHostCalls(s, 42, 0.25f);
            HostQueue.clear();
            List<Object[]> e = new ArrayList<>();
            e.add(call("AppActivity", "openUrl", p(s, 1)));
            e.add(call("AppActivity", "openEmail", p(s, 1)));
            e.add(call("AppActivity", "openShare", p(s, 1)));
            e.add(call("AppActivity", "vibrate"));
            e.add(call("AppActivity", "jumpGp", p(s, 1)));
            e.add(call("localInfoUtil", "getRandomUdidAndPackName"));
            e.add(call("localInfoUtil", "getGgId"));
            e.add(call("localInfoUtil", "getlocalInfo"));
            e.add(call("localInfoUtil", "getGgId"));
            e.add(call("InitDataUtil", "getFromhttp", p(s, 1), p(s, 2), p(s, 3), p(s, 4), p(s, 5),
                       p(s, 6), p(s, 7), p(s, 8)));
            e.add(call("FireBaseLoggerUtils", "loggerStringEvent", p(s, 1), p(s, 2), p(s, 3)));
            e.add(call("FireBaseLoggerUtils", "loggerIntEvent", p(s, 1), p(s, 2), 42));
            e.add(call("AppsFlyerUtil", "appsFlyerEvent", p(s, 1)));
            e.add(call("AppsFlyerUtil", "appsFlyerEventWithInt", p(s, 1), p(s, 2), 42));
            e.add(call("DataReportUtil", "DataReport0", p(s, 1)));
            e.add(call("DataReportUtil", "DataReport1", p(s, 1), p(s, 2), p(s, 3)));
            e.add(call("DataReportUtil", "DataReport2", p(s, 1), p(s, 2), p(s, 3), p(s, 4), p(s, 5)));
            Object[] report8 = new Object[17];
            for (int i = 0; i < 17; i++) report8[i] = p(s, i + 1);
            e.add(call("DataReportUtil", "DataReport8", report8));
            e.add(call("AdBridge", "initPlatform", p(s, 1), 42));
            e.add(call("AdBridge", "initAd", p(s, 1), p(s, 2), 42));
            e.add(call("AdBridge", "preload", p(s, 1)));
            e.add(call("AdBridge", "show", p(s, 1)));
            e.add(call("AdBridge", "show", p(s, 1)));
            e.add(call("AdBridge", "showAlpha", p(s, 1), 0.25f));
            e.add(call("AdBridge", "showBanner", p(s, 1)));
            e.add(call("AdBridge", "hideBanner", p(s, 1)));
            e.add(call("AdBridge", "cancelLoaded", p(s, 1)));
            e.add(call("AdBridge", "nativeAdShow", p(s, 1)));
            e.add(call("AdBridge", "nativeAdClicked", p(s, 1)));
            e.add(call("AdBridge", "nativeAdClosed", p(s, 1)));
            e.add(call("AdBridge", "preload", p(s, 1)));
            expectCalls("calls out with \"" + s + "\"", e);
        }
        String[] log = NativeProbe.takeLog();
        Checks.check("calls out: nothing logged", log.length == 0, Arrays.toString(log));
    }

    /** Text both ways: NUL, unpaired surrogates, invalid UTF-8 from the game. */
    private static void text() {
        String[][] roundTrips = {
            {"a\0b", "a\0b"},
            {"\uD800x", "\uFFFDx"},
            {"x\uDC00", "x\uFFFD"},
            {"\uDE00\uD83D", "\uFFFD\uFFFD"},
            {"😀\u0000😀", "😀\u0000😀"},
        };
        HostCalls.clear();
        NativeProbe.bridgeCallMixed("mixed ü");
        expectCalls("boolean, int, float and string arguments",
                    calls(call("HostSelfTest", "mixed", true, -7, 1.5f, "mixed ü", false)));
        for (String[] c : roundTrips) {
            HostCalls.clear();
            NativeProbe.bridgeCall(SELF, "echo", ONE_STRING_V, new String[] {c[0]});
            List<HostCalls.Call> got = HostCalls.of("HostSelfTest", "echo");
            Checks.checkEq("round trip of " + Arrays.toString(c[0].toCharArray()), c[1],
                    got.size() == 1 ? got.get(0).args.get(0) : "calls: " + got);
        }
    }

    /** Boolean results of host methods. */
    private static void booleanAnswers() throws IOException {
        Checks.checkEq("bool method answering true", true,
                NativeProbe.bridgeCall(SELF, "yes", ONE_STRING_Z, new String[] {"q"}));
        Checks.checkEq("bool method answering false", false,
                NativeProbe.bridgeCall(SELF, "no", ONE_STRING_Z, new String[] {"q"}));

        Path full = work.resolve("complete.zip");
        Files.write(full, new byte[] {1, 2, 3});
        Path empty = work.resolve("empty.zip");
        Files.write(empty, new byte[0]);
        InitDataUtil.setZipAnswer("/fixed/yes.zip", true);
        InitDataUtil.setZipAnswer(full.toString() + ".no", false);
        Object[][] cases = {
            {"/fixed/yes.zip", true},
            {full.toString() + ".no", false},
            {full.toString(), true},
            {empty.toString(), false},
            {work.resolve("absent.zip").toString(), false},
        };
        for (Object[] c : cases) {
            HostCalls.clear();
            String path = (String) c[0];
            Checks.checkEq("getZipIsComplete(" + path + ")", c[1], NativeProbe.zipIsComplete(path, "chk-1"));
            expectCalls("getZipIsComplete arguments",
                        calls(call("InitDataUtil", "getZipIsComplete", path, "chk-1")));
        }
        InitDataUtil.setZipAnswer("/fixed/yes.zip", null);

        AdBridge.reset();
        Checks.checkEq("isReady of an unknown unit", false, NativeProbe.adIsReady("unit-r"));
        AdBridge.initAd("unit-r", "id-r", 100);
        AdBridge.simulateLoaded("unit-r");
        Checks.checkEq("isReady of a loaded unit", true, NativeProbe.adIsReady("unit-r"));
        AdBridge.show("unit-r");
        Checks.checkEq("isReady after the show", false, NativeProbe.adIsReady("unit-r"));
        AdBridge.reset();
    }

    /** A missing class or method does nothing, answers false, is logged once. */
    private static void missing() {
        String[][] targets = {
            {PKG + "NoSuchHost", "isReady", ONE_STRING_Z},
            {DOTTED + "NoSuchHost", "preload", ONE_STRING_V},
            {PKG + "AdBridge", "noSuchMethod", ONE_STRING_Z},
            {PKG + "AdBridge", "isReady", "()Z"},
            {PKG + "AdBridge", "initPlatform", ONE_STRING_V},
            {PKG + "AdBridge", "Unit", ONE_STRING_V},
            {SELF + "$Broken", "touch", ONE_STRING_V},
            {"", "touch", ONE_STRING_V},
        };
        for (int round = 0; round < 2; round++) {
            for (String[] t : targets) {
                String sig = t[2];
                String[] args = sig.startsWith("()") ? new String[0] : new String[] {"k"};
                boolean r = NativeProbe.bridgeCall(t[0], t[1], sig, args);
                Checks.check("missing " + t[0] + "." + t[1] + sig + " answers false", !r, r);
            }
            String[] log = NativeProbe.takeLog();
            int expected = round == 0 ? targets.length : 0;
            Checks.check("missing targets logged once each (round " + round + ")",
                  logContaining(log, "not found").size() == expected && log.length == expected,
                  Arrays.toString(log));
        }
        Checks.check("missing targets reach no host method", HostCalls.all().isEmpty(), HostCalls.all());
        // The bridge still works after the failures; dotted names are accepted.
        NativeProbe.bridgeCall(DOTTED + "AppActivity", "openUrl", ONE_STRING_V,
                               new String[] {"dotted"});
        expectCalls("dotted class name", calls(call("AppActivity", "openUrl", "dotted")));
    }

    /** An exception thrown by a host method is cleared and logged as one line. */
    private static void exceptions() {
        NativeProbe.bridgeCall(SELF, "boom", ONE_STRING_V, new String[] {"x"});
        String[] log = NativeProbe.takeLog();
        Checks.check("throwing void method: one log line",
              log.length == 1 && log[0].contains("HostSelfTest.boom")
                      && log[0].contains("java.lang.IllegalStateException: boom x second line")
                      && !log[0].contains("\n"),
              Arrays.toString(log));
        boolean r = NativeProbe.bridgeCall(SELF, "boomBool", ONE_STRING_Z, new String[] {"y"});
        log = NativeProbe.takeLog();
        Checks.check("throwing bool method answers false", !r, r);
        Checks.check("throwing bool method: one log line",
              log.length == 1 && log[0].contains("UnsupportedOperationException: no answer for y"),
              Arrays.toString(log));
        Checks.checkEq("call with an exception already pending", true,
                NativeProbe.bridgeCallWithPendingException(SELF, "yes", ONE_STRING_Z,
                                                           new String[] {"pending"}));
        log = NativeProbe.takeLog();
        Checks.check("the pending exception is cleared and logged",
              log.length == 1 && log[0].contains("IllegalStateException: left over"),
              Arrays.toString(log));
        HostCalls.clear();
        NativeProbe.bridgeCallRepeated(SELF, "echo", ONE_STRING_V, new String[] {"again"}, 5000);
        Checks.checkEq("many calls within one native call", 5000, HostCalls.of("HostSelfTest", "echo").size());
        Checks.checkEq("calls after an exception still arrive", true,
                NativeProbe.bridgeCall(SELF, "yes", ONE_STRING_Z, new String[] {"after"}));
    }

    /** A thread the VM never saw is attached for the call and detached after. */
    private static void nativeThread() {
        boolean r = NativeProbe.bridgeCallFromNativeThread(APP, "openUrl", ONE_STRING_V,
                                                           new String[] {"from a native thread"});
        Checks.check("void call from a native thread answers false", !r, r);
        List<HostCalls.Call> got = HostCalls.of("AppActivity", "openUrl");
        Checks.check("call from a native thread arrives",
              got.size() == 1 && got.get(0).args.equals(List.of("from a native thread")), got);
        if (got.size() == 1) {
            Thread t = got.get(0).thread;
            Checks.check("it ran on an attached thread", t != mainThread && t.getName().equals("game-native"),
                  t.getName());
        }
        Checks.checkEq("class first looked up on a native thread", true,
                NativeProbe.bridgeCallFromNativeThread(SELF + "$ThreadOnly", "touch", ONE_STRING_Z,
                                                       new String[] {"t"}));
        boolean stillAttached = false;
        for (Thread t : Thread.getAllStackTraces().keySet())
            stillAttached |= t.getName().equals("game-native");
        Checks.check("attached threads are detached when they end", !stillAttached, "still listed");
        String[] log = NativeProbe.takeLog();
        Checks.check("native thread: nothing logged", log.length == 0, Arrays.toString(log));
    }

    /** localInfoUtil answers, delivered later through the host queue. */
    private static void deviceCallbacks() {
        NativeProbe.resetCatalogue();
        localInfoUtil.setIdentity("device-ü", "adid-😀", "de", "AT", "user-7", "org.example.pkg");
        NativeProbe.requestIdentity();
        expectCalls("identity requests", calls(call("localInfoUtil", "getGgId"),
                                                 call("localInfoUtil", "getlocalInfo"),
                                                 call("localInfoUtil", "getRandomUdidAndPackName")));
        Checks.checkEq("answers wait for the host queue", "", catalogue().get("advertisingId"));
        Checks.checkEq("three answers queued", 3, HostQueue.runPending());
        Map<String, String> c = catalogue();
        Checks.checkEq("udidCallBack", "device-ü", c.get("deviceId"));
        Checks.checkEq("GgIdCallBack", "adid-😀", c.get("advertisingId"));
        Checks.checkEq("placeInfoCallBack language", "de", c.get("language"));
        Checks.checkEq("placeInfoCallBack country", "AT", c.get("country"));
        Checks.checkEq("placeInfoCallBack user id", "user-7", c.get("userId"));
        Checks.checkEq("placeInfoCallBack package", "org.example.pkg", c.get("packageName"));

        localInfoUtil.udidCallBack(null);
        localInfoUtil.GgIdCallBack(null);
        localInfoUtil.placeInfoCallBack(null, "b", null, "d");
        c = catalogue();
        Checks.checkEq("null device id reads as empty", "", c.get("deviceId"));
        Checks.checkEq("null advertising id reads as empty", "", c.get("advertisingId"));
        Checks.checkEq("null place strings read as empty", "|b||d",
                c.get("language") + "|" + c.get("country") + "|" + c.get("userId") + "|"
                        + c.get("packageName"));
        localInfoUtil.setIdentity("device-0001", "adid-0001", "en", "US", "user-0001",
                                  "org.blockpuzzle.app");
    }

    // --- ad layer ----------------------------------------------------------

    /** Places use int_a, vid_a and ban_a; no controller listens to the "spare" units. */
    private static final String AD_JSON = "{\"ad\":{"
            + "\"global\":{\"showGap\":30,\"bci\":45},"
            + "\"ids\":{\"app_ids\":[{\"p\":0,\"aid\":\"app-zero\"},{\"p\":2,\"aid\":\"app-two\"}],"
            + "\"sdk_ids\":["
            + "{\"k\":\"int_a\",\"t\":100,\"id\":\"id-int-a\"},"
            + "{\"k\":\"vid_a\",\"t\":300,\"id\":\"id-vid-a\"},"
            + "{\"k\":\"ban_a\",\"t\":400,\"id\":\"id-ban-a\"},"
            + "{\"k\":\"spare\",\"t\":100,\"id\":\"id-spare\"},"
            + "{\"k\":\"spare_v\",\"t\":300,\"id\":\"id-spare-v\"},"
            + "{\"k\":\"hidden\",\"t\":200,\"id\":\"id-hidden\"}]},"
            + "\"interstitials\":{\"Inter\":{\"ctrl\":{},\"configs\":[{\"p\":1,\"ik\":\"int_a\"}]}},"
            + "\"videos\":{\"Video\":{\"ctrl\":{},\"configs\":[{\"p\":1,\"ik\":\"vid_a\"}]}},"
            + "\"banners\":{\"ctrl\":{},\"configs\":[{\"p\":1,\"ik\":\"ban_a\"}]}}}";

    // AdAdapter states
    private static final int LOADING = 2, LOADED = 4, FAILED = 5, SHOWING = 6, CLOSED = 8;

    private interface Report {
        void send(String key);
    }

    /** Units announced to the host, and every AdBridgeJni callback reaching the game. */
    private static void adCallbacks() {
        AdBridge.reset();
        NativeProbe.setUpAds(AD_JSON);
        List<String> platforms = AdBridge.platforms();
        Checks.check("platforms announced", platforms.contains("0:app-zero") && platforms.contains("2:app-two")
                && platforms.size() == 2, platforms);
        Object[][] units = {
            {"int_a", "id-int-a", 100}, {"vid_a", "id-vid-a", 300}, {"ban_a", "id-ban-a", 400},
            {"spare", "id-spare", 100}, {"spare_v", "id-spare-v", 300},
        };
        for (Object[] u : units) {
            AdBridge.Unit got = AdBridge.find((String) u[0]);
            Checks.check("unit " + u[0] + " announced with its id and type",
                  got != null && u[1].equals(got.unitId) && (int) u[2] == got.type,
                  got == null ? "not announced" : got.unitId + "/" + got.type);
        }
        Checks.check("type 200 is not announced", AdBridge.find("hidden") == null, "announced");

        // Each report in turn, on adapters no controller listens to, so the
        // state is exactly the report's.
        Object[][] steps = {
            {"nativeOnAdStartLoading", (Report) AdBridgeJni::nativeOnAdStartLoading, "spare", LOADING},
            {"nativeOnAdLoaded", (Report) AdBridgeJni::nativeOnAdLoaded, "spare", LOADED},
            {"nativeOnChangeLoaded2Failed", (Report) AdBridgeJni::nativeOnChangeLoaded2Failed, "spare", FAILED},
            {"nativeOnAdLoaded", (Report) AdBridgeJni::nativeOnAdLoaded, "spare", LOADED},
            {"nativeOnAdLoadFailed", (Report) k -> AdBridgeJni.nativeOnAdLoadFailed(k, "no fill ü"), "spare", FAILED},
            {"nativeOnAdContinueLoading", (Report) AdBridgeJni::nativeOnAdContinueLoading, "spare", FAILED},
            {"nativeOnAdShow", (Report) AdBridgeJni::nativeOnAdShow, "spare", SHOWING},
            {"nativeOnAdClicked", (Report) AdBridgeJni::nativeOnAdClicked, "spare", SHOWING},
            {"nativeOnAdClosed", (Report) AdBridgeJni::nativeOnAdClosed, "spare", CLOSED},
            {"nativeOnAdShow", (Report) AdBridgeJni::nativeOnAdShow, "spare_v", SHOWING},
            {"nativeOnVideoAdRewardGot", (Report) AdBridgeJni::nativeOnVideoAdRewardGot, "spare_v", CLOSED},
        };
        for (Object[] st : steps) {
            ((Report) st[1]).send((String) st[2]);
            Checks.checkEq(st[0] + "(" + st[2] + ") state", st[3], NativeProbe.adapterState((String) st[2]));
        }
        AdBridge.simulateLoaded("spare");
        Checks.checkEq("host-driven load reaches the adapter", LOADED, NativeProbe.adapterState("spare"));
        Checks.checkEq("and isReady answers the host's state", true, NativeProbe.adIsReady("spare"));

        // Keys that name no adapter, and null, change nothing.
        AdBridgeJni.nativeOnAdLoadFailed("nope", null);
        AdBridgeJni.nativeOnAdLoadFailed(null, null);
        AdBridgeJni.nativeOnAdShow(null);
        AdBridgeJni.nativeOnAdClosed("");
        Checks.checkEq("unknown keys change nothing", LOADED, NativeProbe.adapterState("spare"));
        Checks.checkEq("no adapter for an unknown key", -1, NativeProbe.adapterState("nope"));

        AdBridgeJni.nativeOnPauseGameByAd();

        int before = NativeProbe.eventCount("resumSly");
        AdBridgeJni.resumeSly();
        Checks.checkEq("resumeSly dispatches \"resumSly\"", before + 1, NativeProbe.eventCount("resumSly"));

        AdBridgeJni.nativeShowvu();
        Checks.checkEq("nativeShowvu schedules \"showinter\"", true, NativeProbe.sceneScheduled("showinter"));
        NativeProbe.advance(0.6f);
        Checks.checkEq("\"showinter\" runs once after 0.5 s", false, NativeProbe.sceneScheduled("showinter"));

        Object[][] counters = {
            {"Vu_InterNum", (Runnable) AdBridgeJni::nativeshowInterSuccess, "Interstitial_10"},
            {"Vu_BannerClickNum", (Runnable) AdBridgeJni::nativeBannerClick, "BannerClick_10"},
        };
        for (Object[] c : counters) {
            String key = (String) c[0];
            NativeProbe.setSettingInt(key, 9);
            HostCalls.clear();
            ((Runnable) c[1]).run();
            ((Runnable) c[1]).run();
            Checks.checkEq(key + " counted", 11, NativeProbe.settingInt(key));
            expectCalls(key + " milestone reported once through the host",
                        calls(call("FireBaseLoggerUtils", "loggerStringEvent", c[2], "", "")));
        }
        String[] log = NativeProbe.takeLog();
        Checks.check("ad callbacks: nothing logged", log.length == 0, Arrays.toString(log));
        AdBridge.reset();
    }

    private static void pumpHostQueue(int frames) {
        for (int i = 0; i < frames; i++) HostQueue.runPending();
    }

    /** The stand-in answering by itself: the contract host/jvm/README.md states. */
    private static void adStandIn() {
        AdBridge.reset();
        NativeProbe.setUpAds(AD_JSON);
        AdBridge.setAnswering(true);
        try {
            HostQueue.clear();
            AdBridge.show("spare");
            Checks.checkEq("no answer inside the call", 0, AdBridge.find("spare").closes);
            pumpHostQueue(AdBridge.showFrames + 2);
            AdBridge.Unit spare = AdBridge.find("spare");
            Checks.checkEq("a show of a unit never loaded is answered with one close", 1, spare.closes);
            Checks.checkEq("and is not shown", 0, spare.shows);
            Checks.checkEq("the game took the close", CLOSED, NativeProbe.adapterState("spare"));

            int wheelVideos = NativeProbe.eventCount("resumSly");
            AdBridge.preload("spare_v");
            AdBridge.preload("spare_v"); // one load in flight per unit
            pumpHostQueue(1);
            Checks.checkEq("loading started next frame", LOADING, NativeProbe.adapterState("spare_v"));
            pumpHostQueue(AdBridge.loadFrames);
            Checks.checkEq("then loaded", LOADED, NativeProbe.adapterState("spare_v"));
            Checks.checkEq("isReady follows", true, NativeProbe.adIsReady("spare_v"));
            Checks.checkEq("a loaded video makes the wheel's video available", wheelVideos + 1,
                    NativeProbe.eventCount("resumSly"));

            AdBridge.show("spare_v");
            AdBridge.show("spare_v"); // on screen already: closed at once, not shown twice
            pumpHostQueue(AdBridge.showFrames + AdBridge.watchFrames + 2);
            AdBridge.Unit video = AdBridge.find("spare_v");
            Checks.checkEq("one show", 1, video.shows);
            Checks.checkEq("rewarded once", 1, video.rewards);
            Checks.checkEq("one close per show request", 2, video.closes);
            Checks.checkEq("the game saw the end", CLOSED, NativeProbe.adapterState("spare_v"));
            Checks.checkEq("a shown ad is used up", false, NativeProbe.adIsReady("spare_v"));

            AdBridge.preload("spare");
            AdBridge.cancelLoaded("spare");
            pumpHostQueue(AdBridge.loadFrames + 2);
            Checks.checkEq("a cancelled load never arrives", false, AdBridge.find("spare").loaded);
            Checks.checkEq("nothing left in the queue", 0, HostQueue.size());
        } finally {
            AdBridge.setAnswering(false);
            AdBridge.reset();
        }
    }

    // --- house-ad catalogue ------------------------------------------------

    private static byte[] creativeZip(int i) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (ZipOutputStream zip = new ZipOutputStream(bytes)) {
            zip.putNextEntry(new ZipEntry("VuInter_game" + i + ".ccbi"));
            zip.write(("{\"creative\":" + i + "}").getBytes(StandardCharsets.UTF_8));
            zip.closeEntry();
        }
        return bytes.toByteArray();
    }

    /** Serves /c/N.zip as a creative archive; anything else is 404. */
    private static HttpServer creativeServer() throws IOException {
        HttpServer server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> {
            String path = exchange.getRequestURI().getPath();
            byte[] body = null;
            if (path.matches("/c/[0-9]+\\.zip"))
                body = creativeZip(Integer.parseInt(path.substring(3, path.length() - 4)));
            if (body == null) {
                exchange.sendResponseHeaders(404, -1);
            } else {
                exchange.sendResponseHeaders(200, body.length);
                try (OutputStream out = exchange.getResponseBody()) { out.write(body); }
            }
            exchange.close();
        });
        server.start();
        return server;
    }

    /** Steps the game until cond holds or 20 s of wall-clock time have passed. */
    private static boolean stepUntil(java.util.function.BooleanSupplier cond) throws InterruptedException {
        long deadline = System.nanoTime() + 20_000_000_000L;
        while (!cond.getAsBoolean()) {
            if (System.nanoTime() > deadline) return false;
            NativeProbe.advance(1f / 60f);
            Thread.sleep(2);
        }
        return true;
    }

    /** nativebackToc with odd arrays, then a catalogue that downloads and unpacks. */
    private static void catalogueCallback() throws Exception {
        HttpServer server = creativeServer();
        String base = "http://127.0.0.1:" + server.getAddress().getPort();
        try {
            NativeProbe.resetCatalogue();
            String[] urls = {base + "/missing/0.zip", null, base + "/missing/2.zip"};
            String[] checks = {"c0", "c1", "c2"};
            String[] names = {"n0", "nü1", "n2"};
            String[] ids = {"10", "11"};
            InitDataUtil.nativebackToc(urls, checks, names, ids, 120, 30, 4);
            Map<String, String> c = catalogue();
            Checks.checkEq("catalogue urls (null element reads as empty)",
                    base + "/missing/0.zip||" + base + "/missing/2.zip", c.get("urls"));
            Checks.checkEq("catalogue checks", "c0|c1|c2", c.get("checks"));
            Checks.checkEq("catalogue names", "n0|nü1|n2", c.get("names"));
            Checks.checkEq("ad ids only as far as both lists go", "10|11", c.get("adIds"));
            Checks.checkEq("min absence", "120", c.get("minBackSeconds"));
            Checks.checkEq("chance", "30", c.get("showChance"));
            Checks.checkEq("protect", "4", c.get("protectCount"));
            Checks.checkEq("protect count taken on the first delivery", "4", c.get("newInterProtectNum"));

            InitDataUtil.nativebackToc(null, new String[] {"c3"}, null, null, 60, 20, 9);
            c = catalogue();
            Checks.checkEq("null arrays append nothing", "n0|nü1|n2", c.get("names"));
            Checks.checkEq("second delivery appends", "c0|c1|c2|c3", c.get("checks"));
            Checks.checkEq("second delivery's integers", "60/20/9",
                    c.get("minBackSeconds") + "/" + c.get("showChance") + "/" + c.get("protectCount"));
            Checks.checkEq("second delivery keeps the protect count", "4", c.get("newInterProtectNum"));
            Checks.check("failed downloads end", stepUntil(() -> NativeProbe.pendingRequests() == 0),
                  NativeProbe.pendingRequests());
            Checks.checkEq("failed downloads leave nothing ready", "", catalogue().get("readyList"));

            // The whole road: request, answer on the host queue, downloads,
            // the host's archive check, unpacking.
            NativeProbe.resetCatalogue();
            HostCalls.clear();
            String[] good = new String[5], goodChecks = new String[5], goodNames = new String[5],
                     goodIds = new String[5];
            for (int i = 0; i < 5; i++) {
                good[i] = base + "/c/" + i + ".zip";
                goodChecks[i] = "check-" + i;
                goodNames[i] = "game" + i;
                goodIds[i] = String.valueOf(100 + i);
            }
            good[3] = base + "/missing/3.zip";
            InitDataUtil.setCatalogue(new InitDataUtil.Catalogue(good, goodChecks, goodNames, goodIds,
                                                                 300, 50, 10));
            NativeProbe.initadMap("vuInter");
            Checks.checkEq("identifiers asked at once", 2, HostQueue.runPending());
            Checks.check("catalogue not asked yet", HostCalls.of("InitDataUtil", "getFromhttp").isEmpty(),
                  HostCalls.all());
            NativeProbe.advance(1.1f);
            List<HostCalls.Call> asks = HostCalls.of("InitDataUtil", "getFromhttp");
            Checks.check("catalogue asked after a second with the identifiers",
                  asks.size() == 1 && asks.get(0).args.get(0).equals("vuInter")
                          && asks.get(0).args.subList(2, 6).equals(
                                  List.of("US", "en", "adid-0001", "user-0001"))
                          && asks.get(0).args.get(7).equals("0"),
                  asks);
            Checks.checkEq("catalogue answer queued", 1, HostQueue.runPending());
            InitDataUtil.setCatalogue(null);
            boolean ready = stepUntil(() -> "true".equals(catalogue().get("houseAdsReady")));
            c = catalogue();
            Checks.check("four of five creatives downloaded, checked and unpacked", ready, c);
            List<String> readyList = Arrays.asList(c.get("readyList").split("\\|"));
            Checks.check("the missing creative is not ready",
                  readyList.size() == 4 && !readyList.contains("3"), readyList);
            List<HostCalls.Call> zipChecks = HostCalls.of("InitDataUtil", "getZipIsComplete");
            Checks.check("the host checked each downloaded archive", zipChecks.size() == 4, zipChecks);
            for (HostCalls.Call z : zipChecks) {
                String path = (String) z.args.get(0);
                String index = Paths.get(path).getFileName().toString().replace(".zip", "");
                Checks.checkEq("archive " + path + " checked with its value", "check-" + index, z.args.get(1));
            }
            for (int i : new int[] {0, 1, 2, 4})
                Checks.check("creative " + i + " unpacked",
                      Files.isRegularFile(work.resolve("creatives").resolve(String.valueOf(i))
                                              .resolve("VuInter_game" + i + ".ccbi")), i);
        } finally {
            server.stop(0);
        }
    }

    public static void main(String[] args) throws Exception {
        mainThread = Thread.currentThread();
        work = args.length > 0 ? Paths.get(args[0]) : Files.createTempDirectory("host-selftest");
        Checks.emptyDirectory(work);

        AppActivity.loadGameLibrary();
        System.loadLibrary("game_selftest"); // NativeProbe, after libgame whose code it uses
        // The checks below send each ad report themselves.
        AdBridge.setAnswering(false);
        NativeProbe.setUp(work.toString());

        section("calls out", HostSelfTest::callsOut);
        section("text", HostSelfTest::text);
        section("boolean answers", HostSelfTest::booleanAnswers);
        section("missing host methods", HostSelfTest::missing);
        section("exceptions", HostSelfTest::exceptions);
        section("native thread", HostSelfTest::nativeThread);
        section("device-service callbacks", HostSelfTest::deviceCallbacks);
        section("ad callbacks", HostSelfTest::adCallbacks);
        section("ad stand-in", HostSelfTest::adStandIn);
        section("house-ad catalogue", HostSelfTest::catalogueCallback);

        Checks.exit();
    }
}
