package org.blockpuzzle.host;

import java.util.ArrayList;
import java.util.List;

/**
 * The host's hand-over to the game's thread (the one that renders). The game
 * requires every callback (ad reports, identifiers, the house-ad catalogue)
 * on that thread and some time after the request that caused it, never
 * inside it; so the host services post their answers here and the main loop
 * delivers them with {@link #runPending()} between frames, as a phone app's
 * handler on the GL thread ({@code queueEvent}) would.
 *
 * <p>Time is counted in calls of {@link #runPending()}, one per frame:
 * {@link #post} runs at the next call, {@link #postAfter} after that many.
 */
public final class HostQueue {
    private static final class Entry {
        final long due;
        final Runnable task;

        Entry(long due, Runnable task) {
            this.due = due;
            this.task = task;
        }
    }

    private static final List<Entry> pending = new ArrayList<>();
    private static long tick;

    private HostQueue() {}

    public static void post(Runnable r) {
        postAfter(1, r);
    }

    /** Runs r at the frames-th call of runPending from now (at least the next). */
    public static synchronized void postAfter(int frames, Runnable r) {
        pending.add(new Entry(tick + Math.max(1, frames), r));
    }

    public static synchronized int size() {
        return pending.size();
    }

    /**
     * Runs what is due, in the order it was posted, on the calling thread
     * (the game's). Answers posted meanwhile wait for a later call. Returns
     * how many ran.
     */
    public static int runPending() {
        List<Runnable> batch = new ArrayList<>();
        synchronized (HostQueue.class) {
            tick++;
            for (int i = 0; i < pending.size(); ) {
                if (pending.get(i).due <= tick) batch.add(pending.remove(i).task);
                else i++;
            }
        }
        for (Runnable r : batch) r.run();
        return batch.size();
    }

    public static synchronized void clear() {
        pending.clear();
    }
}
