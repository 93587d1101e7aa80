package org.blockpuzzle.host;

import java.util.ArrayDeque;

/**
 * The host's hand-over to the game's main thread. The game requires every
 * callback (ad reports, identifiers, the house-ad catalogue) on its main
 * thread and some time after the request that caused it, never inside it; so
 * the host services post their answers here and the main loop delivers them
 * with {@link #runPending()} between frames, as a phone app's main-looper
 * handler would.
 */
public final class HostQueue {
    private static final ArrayDeque<Runnable> pending = new ArrayDeque<>();

    private HostQueue() {}

    public static synchronized void post(Runnable r) {
        pending.add(r);
    }

    public static synchronized int size() {
        return pending.size();
    }

    /**
     * Runs what was posted before this call, in order, on the calling thread
     * (the game's main thread). Answers posted meanwhile wait for the next
     * call. Returns how many ran.
     */
    public static int runPending() {
        Runnable[] batch;
        synchronized (HostQueue.class) {
            batch = pending.toArray(new Runnable[0]);
            pending.clear();
        }
        for (Runnable r : batch) r.run();
        return batch.length;
    }

    public static synchronized void clear() {
        pending.clear();
    }
}
