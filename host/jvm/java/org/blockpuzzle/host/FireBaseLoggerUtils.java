package org.blockpuzzle.host;

/** Analytics events with one parameter; the stand-in records them. */
public final class FireBaseLoggerUtils {
    private FireBaseLoggerUtils() {}

    public static void loggerStringEvent(String event, String name, String value) {
        HostCalls.record("FireBaseLoggerUtils", "loggerStringEvent", event, name, value);
    }

    public static void loggerIntEvent(String event, String name, int value) {
        HostCalls.record("FireBaseLoggerUtils", "loggerIntEvent", event, name, value);
    }
}
