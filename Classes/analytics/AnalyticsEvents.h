#pragma once
// Free functions that hand analytics events to the host's analytics classes
// (FireBaseLoggerUtils, AppsFlyerUtil, DataReportUtil). Fire-and-forget: a
// host without the class or method drops the event silently. Strings are
// passed unchanged (UTF-8), in the order given. Main thread only.
//
// The data-report calls carry an event name followed by name/value pairs, e.g.
// sdk1CallEvent("cp_play", "cp_num", "12").

#include <string>

// FireBaseLoggerUtils.loggerStringEvent(event, name, value)
void FirebaseLoggerStringEvent(const std::string& event, const std::string& name,
                               const std::string& value);
// FireBaseLoggerUtils.loggerIntEvent(event, name, value)
void FirebaseLoggerIntEvent(const std::string& event, const std::string& name, int value);
// AppsFlyerUtil.appsFlyerEvent(event)
void appsFlyerEvent(const std::string& event);
// AppsFlyerUtil.appsFlyerEventWithInt(event, name, value)
void appsFlyerEventWithInt(const std::string& event, const std::string& name, int value);

// DataReportUtil.DataReport0 / 1 / 2 / 8.
void sdk0CallEvent(const std::string& a);
void sdk1CallEvent(const std::string& a, const std::string& b, const std::string& c);
void sdk2CallEvent(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d, const std::string& e);
void sdk8CallEvent(const std::string& a1, const std::string& a2, const std::string& a3,
                   const std::string& a4, const std::string& a5, const std::string& a6,
                   const std::string& a7, const std::string& a8, const std::string& a9,
                   const std::string& a10, const std::string& a11, const std::string& a12,
                   const std::string& a13, const std::string& a14, const std::string& a15,
                   const std::string& a16, const std::string& a17);
