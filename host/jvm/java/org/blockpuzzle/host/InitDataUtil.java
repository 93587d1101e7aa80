package org.blockpuzzle.host;

import java.io.File;
import java.util.HashMap;
import java.util.Map;

/**
 * The house-ad catalogue service. {@link #getFromhttp} is answered later, on
 * the main thread, through {@link #nativebackToc} with the catalogue set by
 * {@link #setCatalogue} (no answer while none is set, as when the maker's
 * server is unreachable). {@link #getZipIsComplete} answers at once.
 */
public final class InitDataUtil {
    /** What nativebackToc delivers: four parallel lists and three integers. */
    public static final class Catalogue {
        public final String[] urls, checks, names, adIds;
        public final int minAbsence, chance, protect;

        public Catalogue(String[] urls, String[] checks, String[] names, String[] adIds,
                         int minAbsence, int chance, int protect) {
            this.urls = urls;
            this.checks = checks;
            this.names = names;
            this.adIds = adIds;
            this.minAbsence = minAbsence;
            this.chance = chance;
            this.protect = protect;
        }
    }

    private static Catalogue catalogue;
    private static final Map<String, Boolean> zipAnswers = new HashMap<>();

    private InitDataUtil() {}

    public static synchronized void setCatalogue(Catalogue c) {
        catalogue = c;
    }

    /** Fixes the answer of getZipIsComplete for one archive path; null forgets it. */
    public static synchronized void setZipAnswer(String path, Boolean complete) {
        if (complete == null) zipAnswers.remove(path);
        else zipAnswers.put(path, complete);
    }

    /**
     * Catalogue request: the place name, screen size, country, language,
     * advertising id, user id, life time in seconds and "0".
     */
    public static void getFromhttp(String name, String screenSize, String country, String language,
                                   String advertisingId, String userId, String lifeTime,
                                   String level) {
        HostCalls.record("InitDataUtil", "getFromhttp", name, screenSize, country, language,
                         advertisingId, userId, lifeTime, level);
        final Catalogue c;
        synchronized (InitDataUtil.class) { c = catalogue; }
        if (c == null) return;
        HostQueue.post(() -> nativebackToc(c.urls, c.checks, c.names, c.adIds, c.minAbsence,
                                           c.chance, c.protect));
    }

    /**
     * Whether a downloaded creative archive is complete. Without a fixed
     * answer: the file exists and is not empty (the stand-in does not know
     * the check value's digest).
     */
    public static boolean getZipIsComplete(String path, String check) {
        HostCalls.record("InitDataUtil", "getZipIsComplete", path, check);
        synchronized (InitDataUtil.class) {
            Boolean fixed = zipAnswers.get(path);
            if (fixed != null) return fixed;
        }
        File f = new File(path);
        return f.isFile() && f.length() > 0;
    }

    // --- answer to the game (libgame); main thread only ----------------------
    public static native void nativebackToc(String[] urls, String[] checks, String[] names,
                                            String[] adIds, int minAbsence, int chance,
                                            int protect);
}
