// TEST SUPPORT ONLY. Native methods of NativeProbe (in the host classes'
// package), the JVM host self-test's way into libgame: they make the game's
// calls out with sample arguments and read back what the host callbacks
// changed. They live in a library of their own, libgame_selftest, which the
// self-test loads after libgame and which uses libgame's code; the shipped
// libgame holds none of this (host/jvm/module.cmake). Main thread only,
// except where a function says otherwise.

#include "ads/AdBridge.h"
#include "ads/AdConfigManager.h"
#include "ads/AdUtils.h"
#include "analytics/AnalyticsEvents.h"
#include "app/PlatformBridge.h"
#include "app/HostClasses.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/jni/JniNatives.h"
#include "engine/platform/jni/JniStrings.h"
#include "engine/scene/Node.h"
#include "promo/InterInstance.h"


#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using eng::jni::newString;
using eng::jni::toUtf8;

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_log;
std::map<std::string, int> g_events;

jobjectArray stringArray(JNIEnv* env, const std::vector<std::string>& items) {
    jclass stringCls = env->FindClass("java/lang/String");
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(items.size()), stringCls, nullptr);
    for (size_t i = 0; out && i < items.size(); ++i) {
        jstring s = newString(env, items[i]);
        env->SetObjectArrayElement(out, static_cast<jsize>(i), s);
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(stringCls);
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "|" : "") + items[i];
    return out;
}

// A call through the installed bridge: every argument a string, result by
// the signature's return type.
bool callThroughBridge(const std::string& cls, const std::string& method, const std::string& sig,
                       const std::vector<std::string>& strings) {
    eng::JavaArgs args(strings.begin(), strings.end());
    if (eng::javaReturnType(sig) == 'Z') return eng::callJavaBool(cls, method, sig, args);
    eng::callJavaVoid(cls, method, sig, args);
    return false;
}


// A writable directory of its own, a running (empty) scene, the log captured
// for takeLog and custom events counted for eventCount.
void setUp(JNIEnv* env, jclass, jstring writableDir) {
    eng::Files::instance().setWritablePath(toUtf8(env, writableDir));
    eng::Settings::release();
    eng::setLogSink([](eng::LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.push_back(line);
    });
    eng::Director* director = eng::Director::instance();
    if (!director->getRunningScene()) director->runWithScene(eng::Scene::create());
    for (const char* name : {"resumSly"})
        director->getEventDispatcher()->addCustomEventListener(
            name, [name](void*) { ++g_events[name]; });
}

jobjectArray takeLog(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        lines.swap(g_log);
    }
    return stringArray(env, lines);
}

// Every call the game makes to the host, once. String argument i (from 1)
// is text + "#" + i; integers are `number`, floats `fraction`.
void makeHostCalls(JNIEnv* env, jclass, jstring jtext, jint number,
                                            jfloat fraction) {
    const std::string text = toUtf8(env, jtext);
    std::vector<std::string> s(18);
    for (size_t i = 1; i < s.size(); ++i) s[i] = text + "#" + std::to_string(i);
    auto c = [&s](size_t i) { return s[i].c_str(); };

    openURL(c(1));
    openEmail(c(1));
    openShare(c(1));
    vibrate();
    jumpGp(c(1));
    getUdid();
    getLocalInfo();
    getGgIdInfo();
    getPackNameFromHttp(c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8));

    FirebaseLoggerStringEvent(s[1], s[2], s[3]);
    FirebaseLoggerIntEvent(s[1], s[2], number);
    appsFlyerEvent(s[1]);
    appsFlyerEventWithInt(s[1], s[2], number);
    sdk0CallEvent(s[1]);
    sdk1CallEvent(s[1], s[2], s[3]);
    sdk2CallEvent(s[1], s[2], s[3], s[4], s[5]);
    sdk8CallEvent(s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12],
                  s[13], s[14], s[15], s[16], s[17]);

    AdBridge::jinitPlatform(s[1], number);
    AdBridge::jinitAd(s[1], s[2], number);
    AdBridge::jpreload(s[1]);
    AdBridge::jshow(s[1]);
    AdBridge::jshowVideo(s[1]);
    AdBridge::jshowAlpha(s[1], fraction);
    AdBridge::jshowBanner(s[1]);
    AdBridge::jhideBanner(s[1]);
    AdBridge::jcancelLoaded(s[1]);
    AdBridge::jnativeAdShow(s[1]);
    AdBridge::jnativeAdClicked(s[1]);
    AdBridge::jnativeAdClosed(s[1]);
    AdBridge::jniTools(s[1], "preload");
}

jboolean zipIsComplete(JNIEnv* env, jclass, jstring path, jstring check) {
    return getZipIsComplete(toUtf8(env, path).c_str(), toUtf8(env, check).c_str()) ? JNI_TRUE
                                                                                    : JNI_FALSE;
}

jboolean adIsReady(JNIEnv* env, jclass, jstring key) {
    return AdBridge::jisReady(toUtf8(env, key)) ? JNI_TRUE : JNI_FALSE;
}

// The ad layer built from this configuration ("ad.json" in <writable>/res).
void setUpAds(JNIEnv* env, jclass, jstring adJson) {
    const std::string res = eng::Files::instance().writablePath() + "res/";
    eng::Files::createDirectories(res);
    eng::Files::writeFile(res + "ad.json", toUtf8(env, adJson));
    eng::Files::instance().setSearchPaths({res});
    AdUtils::release();
    AdConfigManager::release();
    AdUtils::instance()->init();
}

// The adapter state of a unit (AdAdapter::State), -1 when no adapter has that key.
jint adapterState(JNIEnv* env, jclass, jstring key) {
    AdUtils* ads = AdUtils::existing();
    AdAdapter* a = ads ? ads->getAdapterForKey(toUtf8(env, key)) : nullptr;
    return a ? a->state : -1;
}

jboolean bridgeCall(JNIEnv* env, jclass, jstring cls, jstring method,
                                             jstring sig, jobjectArray args) {
    return callThroughBridge(toUtf8(env, cls), toUtf8(env, method), toUtf8(env, sig),
                      eng::jni::toUtf8Array(env, args))
               ? JNI_TRUE
               : JNI_FALSE;
}

// HostSelfTest.mixed(true, -7, 1.5f, text, false): every argument type the
// bridge passes, in one call.
void bridgeCallMixed(JNIEnv* env, jclass, jstring text) {
    eng::callJavaVoid(GAME_HOST_PACKAGE "HostSelfTest", "mixed", "(ZIFLjava/lang/String;Z)V",
                      {true, -7, 1.5f, toUtf8(env, text), false});
}

// The call made while an exception that this native code raised is still
// pending, as careless glue might leave one.
jboolean bridgeCallWithPendingException(JNIEnv* env, jclass, jstring cls,
                                                                 jstring method, jstring sig,
                                                                 jobjectArray args) {
    const std::string c = toUtf8(env, cls), m = toUtf8(env, method), s = toUtf8(env, sig);
    const std::vector<std::string> a = eng::jni::toUtf8Array(env, args);
    jclass ise = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(ise, "left over");
    env->DeleteLocalRef(ise);
    return callThroughBridge(c, m, s, a) ? JNI_TRUE : JNI_FALSE;
}

// The call `times` times within this one native call, as a native main loop
// that never returns to Java makes them.
void bridgeCallRepeated(JNIEnv* env, jclass, jstring cls, jstring method,
                                                 jstring sig, jobjectArray args, jint times) {
    const std::string c = toUtf8(env, cls), m = toUtf8(env, method), s = toUtf8(env, sig);
    const std::vector<std::string> a = eng::jni::toUtf8Array(env, args);
    for (jint i = 0; i < times; ++i) callThroughBridge(c, m, s, a);
}

// The same call from a thread the VM has never seen; returns its result
// after the thread has ended.
jboolean bridgeCallFromNativeThread(JNIEnv* env, jclass, jstring cls,
                                                             jstring method, jstring sig,
                                                             jobjectArray args) {
    const std::string c = toUtf8(env, cls), m = toUtf8(env, method), s = toUtf8(env, sig);
    const std::vector<std::string> a = eng::jni::toUtf8Array(env, args);
    bool result = false;
    std::thread worker([&] { result = callThroughBridge(c, m, s, a); });
    worker.join();
    return result ? JNI_TRUE : JNI_FALSE;
}

// getLocalInfo and getUdid, as the house-ad catalogue makes them.
void requestIdentity(JNIEnv*, jclass) {
    getLocalInfo();
    getUdid();
}

void resetCatalogue(JNIEnv*, jclass) { InterInstance::clearInstance(); }

void initadMap(JNIEnv* env, jclass, jstring name) {
    InterInstance::getInstance()->initadMap(toUtf8(env, name));
}

jint pendingRequests(JNIEnv*, jclass) {
    return static_cast<jint>(InterInstance::getInstance()->pendingRequests());
}

// The catalogue's fields as "name=value"; lists joined with '|'.
jobjectArray catalogue(JNIEnv* env, jclass) {
    const InterInstance* i = InterInstance::getInstance();
    const eng::Settings& settings = eng::Settings::instance();
    return stringArray(env, {
        "deviceId=" + i->deviceId,
        "advertisingId=" + i->advertisingId,
        "language=" + i->language,
        "country=" + i->country,
        "userId=" + i->userId,
        "packageName=" + i->packageName,
        "urls=" + joined(i->creativeUrls),
        "checks=" + joined(i->checkValues),
        "names=" + joined(i->creativeNames),
        "adIds=" + joined(i->adIds),
        "readyList=" + joined(i->readyList),
        "houseAdsReady=" + std::string(i->houseAdsReady ? "true" : "false"),
        "minBackSeconds=" + std::to_string(i->minBackSeconds),
        "showChance=" + std::to_string(i->showChance),
        "protectCount=" + std::to_string(i->protectCount),
        "newInterProtectNum=" + std::to_string(settings.getInt("newInterProtectNum", 0)),
    });
}

void advance(JNIEnv*, jclass, jfloat seconds) {
    eng::Director::instance()->advance(seconds);
}

jint settingInt(JNIEnv* env, jclass, jstring key) {
    return eng::Settings::instance().getInt(toUtf8(env, key), 0);
}

void setSettingInt(JNIEnv* env, jclass, jstring key, jint value) {
    eng::Settings::instance().setInt(toUtf8(env, key), value);
}

jint eventCount(JNIEnv* env, jclass, jstring name) {
    return g_events[toUtf8(env, name)];
}

jboolean sceneScheduled(JNIEnv* env, jclass, jstring key) {
    eng::Node* scene = eng::Director::instance()->getRunningScene();
    return scene && scene->isScheduled(toUtf8(env, key)) ? JNI_TRUE : JNI_FALSE;
}

// A deliberate fault in native code (the crash reporter's test): a store
// into the unmapped first page, but not to null, so a sanitizer build does
// not stop at the null store before the fault happens.
void crash(JNIEnv*, jclass) {
    volatile int* volatile p = reinterpret_cast<volatile int*>(uintptr_t(16));
    *p = 1;
}

} // namespace

#define S "Ljava/lang/String;"
#define CALL S S S "[" S // class, method, signature, string arguments

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    const eng::jni::Native natives[] = {
        ENG_JNI_NATIVE("setUp", "(" S ")V", setUp),
        ENG_JNI_NATIVE("takeLog", "()[" S, takeLog),
        ENG_JNI_NATIVE("makeHostCalls", "(" S "IF)V", makeHostCalls),
        ENG_JNI_NATIVE("zipIsComplete", "(" S S ")Z", zipIsComplete),
        ENG_JNI_NATIVE("adIsReady", "(" S ")Z", adIsReady),
        ENG_JNI_NATIVE("setUpAds", "(" S ")V", setUpAds),
        ENG_JNI_NATIVE("adapterState", "(" S ")I", adapterState),
        ENG_JNI_NATIVE("bridgeCall", "(" CALL ")Z", bridgeCall),
        ENG_JNI_NATIVE("bridgeCallMixed", "(" S ")V", bridgeCallMixed),
        ENG_JNI_NATIVE("bridgeCallWithPendingException", "(" CALL ")Z", bridgeCallWithPendingException),
        ENG_JNI_NATIVE("bridgeCallRepeated", "(" CALL "I)V", bridgeCallRepeated),
        ENG_JNI_NATIVE("bridgeCallFromNativeThread", "(" CALL ")Z", bridgeCallFromNativeThread),
        ENG_JNI_NATIVE("requestIdentity", "()V", requestIdentity),
        ENG_JNI_NATIVE("resetCatalogue", "()V", resetCatalogue),
        ENG_JNI_NATIVE("initadMap", "(" S ")V", initadMap),
        ENG_JNI_NATIVE("pendingRequests", "()I", pendingRequests),
        ENG_JNI_NATIVE("catalogue", "()[" S, catalogue),
        ENG_JNI_NATIVE("advance", "(F)V", advance),
        ENG_JNI_NATIVE("settingInt", "(" S ")I", settingInt),
        ENG_JNI_NATIVE("setSettingInt", "(" S "I)V", setSettingInt),
        ENG_JNI_NATIVE("eventCount", "(" S ")I", eventCount),
        ENG_JNI_NATIVE("sceneScheduled", "(" S ")Z", sceneScheduled),
        ENG_JNI_NATIVE("crash", "()V", crash),
    };
    const int count = int(sizeof natives / sizeof natives[0]);
    const int bound = eng::jni::registerNatives(env, GAME_HOST_PACKAGE "NativeProbe", natives, count);
    if (bound != count) eng::logError("self-test: %d of %d probes bound", bound, count);
    return JNI_VERSION_1_6;
}
