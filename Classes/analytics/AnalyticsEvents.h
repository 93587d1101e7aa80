#pragma once
// Free functions that hand analytics events to the host's analytics classes
// (FireBaseLoggerUtils, AppsFlyerUtil, DataReportUtil). Fire-and-forget: a
// host without the class or method drops the event silently. Strings are
// passed unchanged (UTF-8), in the order given. Main thread only.
//
// The data-report calls carry an event name followed by name/value pairs, e.g.
// sdk1CallEvent("cp_play", "cp_num", "12").

#include <string>

using AnalyticsStr = const std::string&;

// FireBaseLoggerUtils.loggerStringEvent(event, name, value)
void FirebaseLoggerStringEvent(AnalyticsStr event, AnalyticsStr name, AnalyticsStr value);
// FireBaseLoggerUtils.loggerIntEvent(event, name, value)
void FirebaseLoggerIntEvent(AnalyticsStr event, AnalyticsStr name, int value);
// AppsFlyerUtil.appsFlyerEvent(event)
void appsFlyerEvent(AnalyticsStr event);
// AppsFlyerUtil.appsFlyerEventWithInt(event, name, value)
void appsFlyerEventWithInt(AnalyticsStr event, AnalyticsStr name, int value);

// DataReportUtil.DataReport0 / 1 / 2 / 8.
void sdk0CallEvent(AnalyticsStr a);
void sdk1CallEvent(AnalyticsStr a, AnalyticsStr b, AnalyticsStr c);
void sdk2CallEvent(AnalyticsStr a, AnalyticsStr b, AnalyticsStr c, AnalyticsStr d, AnalyticsStr e);
void sdk8CallEvent(AnalyticsStr a1, AnalyticsStr a2, AnalyticsStr a3, AnalyticsStr a4,
                   AnalyticsStr a5, AnalyticsStr a6, AnalyticsStr a7, AnalyticsStr a8,
                   AnalyticsStr a9, AnalyticsStr a10, AnalyticsStr a11, AnalyticsStr a12,
                   AnalyticsStr a13, AnalyticsStr a14, AnalyticsStr a15, AnalyticsStr a16,
                   AnalyticsStr a17);
