package org.blockpuzzle.host;

/**
 * The maker's own event reports: an event name followed by name/value pairs
 * (DataReport1: one pair, DataReport2: two, DataReport8: eight). The
 * stand-in records them.
 */
public final class DataReportUtil {
    private DataReportUtil() {}

    public static void DataReport0(String a) {
        HostCalls.record("DataReportUtil", "DataReport0", a);
    }

    public static void DataReport1(String a, String b, String c) {
        HostCalls.record("DataReportUtil", "DataReport1", a, b, c);
    }

    public static void DataReport2(String a, String b, String c, String d, String e) {
        HostCalls.record("DataReportUtil", "DataReport2", a, b, c, d, e);
    }

    public static void DataReport8(String a1, String a2, String a3, String a4, String a5,
                                   String a6, String a7, String a8, String a9, String a10,
                                   String a11, String a12, String a13, String a14, String a15,
                                   String a16, String a17) {
        HostCalls.record("DataReportUtil", "DataReport8", a1, a2, a3, a4, a5, a6, a7, a8, a9,
                         a10, a11, a12, a13, a14, a15, a16, a17);
    }
}
