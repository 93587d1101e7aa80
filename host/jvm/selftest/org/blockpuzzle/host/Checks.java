package org.blockpuzzle.host;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.stream.Stream;

/**
 * The test programs' checks: a line per failed check, a count of both, and
 * the exit status. One program per VM, so the counts are the process's.
 */
final class Checks {
    private static int passed;
    private static int failed;

    private Checks() {}

    static void check(String what, boolean ok, Object detail) {
        if (ok) {
            passed++;
        } else {
            failed++;
            System.out.println("FAIL " + what + ": " + detail);
        }
    }

    static void checkEq(String what, Object expected, Object actual) {
        check(what, expected == null ? actual == null : expected.equals(actual),
              "expected <" + expected + "> got <" + actual + ">");
    }

    static int passed() {
        return passed;
    }

    static int failed() {
        return failed;
    }

    /** Prints "N passed, M failed" and ends the VM, non-zero on any failure. */
    static void exit() {
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    /** dir exists and is empty afterwards. */
    static void emptyDirectory(Path dir) throws IOException {
        if (Files.exists(dir)) {
            try (Stream<Path> all = Files.walk(dir)) {
                all.sorted(Comparator.reverseOrder()).filter(p -> !p.equals(dir)).forEach(p -> p.toFile().delete());
            }
        }
        Files.createDirectories(dir);
    }
}
