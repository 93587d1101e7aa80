package org.blockpuzzle.host;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;

/**
 * The game's crash reporter sharing the process with a VM that uses fatal
 * signals itself. With the game launched (its handlers in place):
 * <ul>
 *   <li>compiled Java code takes its implicit null checks, division checks
 *       and stack overflows through SIGSEGV / SIGFPE a few thousand times,
 *       catches the exceptions and goes on, and no crash report is written;
 *   <li>a deliberate fault in native code (a child VM) still writes
 *       crash-PID.txt before the VM's own crash handling ends the process;
 *   <li>with the reporter switched off by the host (another child) the same
 *       fault writes no report of ours.
 * </ul>
 *
 * <p>Usage: HostSignals WORK RESOURCES. Prints a line per failed check and
 * "N passed, M failed"; exits non-zero on any failure.
 */
public final class HostSignals {
    private static volatile long sink; // keeps the loops' results alive

    private HostSignals() {}

    static final class Holder {
        int value = 1;
    }

    // Small methods the JIT compiles with implicit checks: the null holder
    // and the zero divisor fault in compiled code, and the VM turns the
    // signal into the exception.
    private static int read(Holder h) {
        return h.value;
    }

    private static int divide(int a, int b) {
        return a / b;
    }

    private static int depth(int n) {
        return n <= 0 ? 0 : depth(n - 1) + 1;
    }

    private static GameHost launch(Path data, String resources, boolean reporting) {
        GameHost.Options o = new GameHost.Options();
        o.resources = resources;
        o.data = data.toString();
        o.headless = true;
        o.crashReporting = reporting;
        GameHost host = new GameHost(o);
        if (!host.start()) return null;
        for (int i = 0; i < 10; i++) host.frame();
        return host;
    }

    private static List<Path> reports(Path dir) throws IOException {
        List<Path> out = new ArrayList<>();
        if (!Files.isDirectory(dir)) return out;
        try (Stream<Path> all = Files.list(dir)) {
            all.filter(p -> p.getFileName().toString().startsWith("crash-")).forEach(out::add);
        }
        return out;
    }

    private static void vmSignals(Path work, String resources) throws IOException {
        Path data = work.resolve("vm");
        GameHost host = launch(data, resources, true);
        Checks.check("the game launches", host != null, "no start");
        if (host == null) return;

        Holder live = new Holder();
        long sum = 0;
        for (int i = 0; i < 200_000; i++) sum += read(live) + divide(i, 7); // compiled by now
        int nulls = 0, zeros = 0, overflows = 0;
        for (int i = 0; i < 3000; i++) {
            try {
                sum += read(i % 2 == 0 ? null : live);
            } catch (NullPointerException e) {
                nulls++;
            }
            try {
                sum += divide(i, i % 2);
            } catch (ArithmeticException e) {
                zeros++;
            }
        }
        for (int i = 0; i < 3; i++) {
            try {
                sum += depth(Integer.MAX_VALUE);
            } catch (StackOverflowError e) {
                overflows++;
            }
        }
        Checks.check("null checks through SIGSEGV", nulls == 1500, nulls);
        Checks.check("division checks through SIGFPE", zeros == 1500, zeros);
        Checks.check("stack overflows caught", overflows == 3, overflows);
        for (int i = 0; i < 10; i++) host.frame();
        host.stop();
        Checks.check("the VM's own signals write no crash report", reports(data).isEmpty(), reports(data));
        sink = sum;
    }

    /** A child VM that launches the game and faults in native code. */
    private static void nativeCrash(Path work, String resources, boolean reporting) throws Exception {
        Path data = work.resolve(reporting ? "crash" : "crash-off");
        Files.createDirectories(data);
        String java = ProcessHandle.current().info().command().orElse("java");
        List<String> cmd = new ArrayList<>(List.of(java, "-XX:-CreateCoredumpOnCrash",
                "-XX:ErrorFile=" + data.resolve("hs_err.log"),
                "-Djava.library.path=" + System.getProperty("java.library.path"),
                "-cp", System.getProperty("java.class.path"), HostSignals.class.getName(), "--crash-child",
                data.toString(), resources, String.valueOf(reporting)));
        Process child = new ProcessBuilder(cmd).redirectErrorStream(true)
                .redirectOutput(data.resolve("child.log").toFile()).start();
        int status = child.waitFor();
        String what = reporting ? "native fault" : "native fault, reporter off";
        Checks.check(what + ": the child dies", status != 0 && status != 3, status);
        Path report = data.resolve("crash-" + child.pid() + ".txt");
        if (reporting) {
            String text = Files.isRegularFile(report) ? Files.readString(report) : "";
            Checks.check(what + ": report written", text.contains("signal: SIGSEGV") && text.contains("backtrace:"),
                  report + ": " + text);
            Checks.check(what + ": the VM's handler ran after ours", Files.isRegularFile(data.resolve("hs_err.log")),
                  "no hs_err.log");
        } else {
            Checks.check(what + ": no report of ours", reports(data).isEmpty(), reports(data));
        }
    }

    private static void crashChild(String[] args) {
        GameHost host = launch(Paths.get(args[1]), args[2], Boolean.parseBoolean(args[3]));
        if (host == null) System.exit(3);
        System.loadLibrary("game_selftest");
        NativeProbe.crash();
        System.exit(4); // not reached
    }

    public static void main(String[] args) throws Exception {
        if (args.length >= 4 && args[0].equals("--crash-child")) {
            crashChild(args);
            return;
        }
        if (args.length < 2) {
            System.err.println("usage: HostSignals WORK RESOURCES");
            System.exit(2);
        }
        Path work = Paths.get(args[0]).toAbsolutePath();
        String resources = Paths.get(args[1]).toAbsolutePath().toString();
        Checks.emptyDirectory(work);
        vmSignals(work, resources);
        nativeCrash(work, resources, true);
        nativeCrash(work, resources, false);
        Checks.exit();
    }
}
