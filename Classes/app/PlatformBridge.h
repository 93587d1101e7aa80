#pragma once
// Device services of the host application (links, e-mail, sharing,
// vibration, identifiers, the house-ad catalogue service) and the host's
// answers.
//
// Calls out: each looks up a static method of AppActivity, localInfoUtil or
// InitDataUtil by name and JNI signature through eng::JavaBridge and makes the
// call on the calling thread (the main thread). A host without the method
// makes the call do nothing; getZipIsComplete then answers false.
//
// Host callbacks: plain C-linkage functions, so that both hosts can reach
// them without C++ types: the desktop host calls them directly, and the JNI
// glue of the JVM host wraps each one in the native method of the same name of
// localInfoUtil / InitDataUtil (converting jstring to UTF-8 and String[] to an
// array of C strings with its length). A null string reads as "", a null
// array or a negative count as empty. The host must call them on the engine's
// main thread; they write game state and settings and start downloads at once.

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

// --- native -> host --------------------------------------------------------
void openURL(const char* url);        // AppActivity.openUrl
void openEmail(const char* address);  // AppActivity.openEmail
void openShare(const char* text);     // AppActivity.openShare
void vibrate(void);                   // AppActivity.vibrate
void jumpGp(const char* target);      // AppActivity.jumpGp: store page of a house ad
void getUdid(void);                   // localInfoUtil.getRandomUdidAndPackName -> udidCallBack
void getLocalInfo(void);              // localInfoUtil.getGgId, then .getlocalInfo
void getGgIdInfo(void);               // localInfoUtil.getGgId -> GgIdCallBack
// InitDataUtil.getFromhttp with the eight strings of the catalogue request;
// answered by nativebackToc.
void getPackNameFromHttp(const char* s1, const char* s2, const char* s3, const char* s4,
                         const char* s5, const char* s6, const char* s7, const char* s8);
// InitDataUtil.getZipIsComplete(archive path, check value).
bool getZipIsComplete(const char* archivePath, const char* checkValue);

// --- host -> native (localInfoUtil) ------------------------------------------
void udidCallBack(const char* deviceId);
void GgIdCallBack(const char* advertisingId);
// language, country, user id, package name
void placeInfoCallBack(const char* a, const char* b, const char* c, const char* d);

// --- host -> native (InitDataUtil) -------------------------------------------
// The house-ad catalogue: creative URLs, check values, creative names and ad
// ids (each array with its length), then the minimum background seconds, the
// show chance in percent and the protect count.
void nativebackToc(const char* const* urls, int urlCount, const char* const* checks,
                   int checkCount, const char* const* names, int nameCount,
                   const char* const* adIds, int adIdCount, int minAbsence, int chance,
                   int protect);

#ifdef __cplusplus
}
#endif
