/*
 * Carries calls between the game and the host's Java classes. Outgoing functions turn C strings
 * into std::string and pass class, method and JNI signature to the Java bridge; the callbacks copy
 * the host's answers into the shared InterInstance. Nothing is kept here, and a request does not
 * wait for its callback.
 */
#include "app/PlatformBridge.h"

#include "app/HostClasses.h"
#include "engine/platform/JavaBridge.h"
#include "promo/InterInstance.h"

#include <string>
#include <vector>

namespace {

// JNI signatures: one String argument or none, returning void. They must match the Java
// declarations exactly, or the method is not found.
constexpr const char* kOneString = "(Ljava/lang/String;)V";
constexpr const char* kNoArgs = "()V";

// Building a std::string from a null pointer is undefined behaviour, so null becomes "" here.
std::string str(const char* s) { return s ? std::string(s) : std::string(); }

// A null item becomes "" instead of being skipped, so later items keep their index: {"a", null,
// "c"} with count 3 gives "a", "", "c".
std::vector<std::string> strings(const char* const* items, int count) {
    std::vector<std::string> out;
    if (!items || count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(str(items[i]));
    return out;
}

void appActivity(const char* method, const char* arg) {
    eng::callJavaVoid(game::kAppActivityClass, method, kOneString, {str(arg)});
}

} // namespace

extern "C" {

void openURL(const char* url) { appActivity("openUrl", url); }
void openEmail(const char* address) { appActivity("openEmail", address); }
void openShare(const char* text) { appActivity("openShare", text); }
void jumpGp(const char* target) { appActivity("jumpGp", target); }

void vibrate(void) { eng::callJavaVoid(game::kAppActivityClass, "vibrate", kNoArgs); }

void getUdid(void) {
    eng::callJavaVoid(game::kLocalInfoUtilClass, "getRandomUdidAndPackName", kNoArgs);
}

// Asks for the advertising id as well, so GgIdCallBack can be called after this too.
void getLocalInfo(void) {
    eng::callJavaVoid(game::kLocalInfoUtilClass, "getGgId", kNoArgs);
    eng::callJavaVoid(game::kLocalInfoUtilClass, "getlocalInfo", kNoArgs);
}

void getGgIdInfo(void) { eng::callJavaVoid(game::kLocalInfoUtilClass, "getGgId", kNoArgs); }

// The signature lists eight strings and returns void; adding or dropping one means changing the
// signature, the argument list and the Java method together.
void getPackNameFromHttp(const char* s1, const char* s2, const char* s3, const char* s4,
                         const char* s5, const char* s6, const char* s7, const char* s8) {
    eng::callJavaVoid(game::kInitDataUtilClass, "getFromhttp",
                      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                      "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      {str(s1), str(s2), str(s3), str(s4), str(s5), str(s6), str(s7), str(s8)});
}

// Unlike the other calls out, this one returns the host's answer directly; the Z in the signature
// is a Java boolean.
bool getZipIsComplete(const char* archivePath, const char* checkValue) {
    return eng::callJavaBool(game::kInitDataUtilClass, "getZipIsComplete",
                             "(Ljava/lang/String;Ljava/lang/String;)Z",
                             {str(archivePath), str(checkValue)});
}

// str() makes a copy, so the host may free its buffer once the call returns. A null id overwrites
// the earlier one with "".
void udidCallBack(const char* deviceId) { InterInstance::getInstance()->deviceId = str(deviceId); }

void GgIdCallBack(const char* advertisingId) {
    InterInstance::getInstance()->advertisingId = str(advertisingId);
}

void placeInfoCallBack(const char* a, const char* b, const char* c, const char* d) {
    InterInstance* inter = InterInstance::getInstance();
    inter->language = str(a);
    inter->country = str(b);
    inter->userId = str(c);
    inter->packageName = str(d);
}

// Each array is converted by its own count and the lengths are not compared here: 3 URLs with 2
// check values arrive as vectors of 3 and 2. The vectors own their strings, so nothing passed on
// points into the host's arrays.
void nativebackToc(const char* const* urls, int urlCount, const char* const* checks,
                   int checkCount, const char* const* names, int nameCount,
                   const char* const* adIds, int adIdCount, int minAbsence, int chance,
                   int protect) {
    InterInstance::getInstance()->receiveCatalogue(
        strings(urls, urlCount), strings(checks, checkCount), strings(names, nameCount),
        strings(adIds, adIdCount), minAbsence, chance, protect);
}

} // extern "C"
