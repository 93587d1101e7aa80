package org.blockpuzzle.host;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * What the game asked of the host: every static host method records its call
 * here (class, method, arguments in order, calling thread), so a host
 * developer or a test can see exactly what crossed the bridge. Thread-safe;
 * normally only the game's main thread writes.
 */
public final class HostCalls {
    /** One call of a host method. */
    public static final class Call {
        public final String cls;
        public final String method;
        public final List<Object> args;
        public final Thread thread;

        Call(String cls, String method, Object[] args) {
            this.cls = cls;
            this.method = method;
            this.args = Collections.unmodifiableList(new ArrayList<>(Arrays.asList(args)));
            this.thread = Thread.currentThread();
        }

        @Override
        public String toString() {
            return cls + "." + method + args;
        }
    }

    private static final List<Call> calls = new ArrayList<>();

    private HostCalls() {}

    static synchronized void record(String cls, String method, Object... args) {
        calls.add(new Call(cls, method, args));
    }

    /** Calls of cls.method, oldest first. */
    public static synchronized List<Call> of(String cls, String method) {
        List<Call> out = new ArrayList<>();
        for (Call c : calls) if (c.cls.equals(cls) && c.method.equals(method)) out.add(c);
        return out;
    }

    public static synchronized List<Call> all() {
        return new ArrayList<>(calls);
    }

    public static synchronized void clear() {
        calls.clear();
    }
}
