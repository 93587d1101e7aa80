// Native methods of localInfoUtil and InitDataUtil: the host's answers to
// the device-service calls (see app/PlatformBridge.h). Each converts the Java
// arguments and hands them to the game's C entry point of the same name on
// the calling thread, which must be the engine's main thread.

// Compiled only with the engine's JNI bridge (GAME_WITH_JNI); other targets
// that gather every game source build it as nothing.
#ifdef GAME_WITH_JNI

#include "app/HostClasses.h"
#include "app/PlatformBridge.h"
#include "app/jni/HostJni.h"
#include "engine/platform/jni/JniStrings.h"

#include <string>
#include <vector>

using eng::jni::toUtf8;

namespace {

// C views of converted String[] elements; valid while `items` lives.
std::vector<const char*> pointers(const std::vector<std::string>& items) {
    std::vector<const char*> out;
    out.reserve(items.size());
    for (const auto& s : items) out.push_back(s.c_str());
    return out;
}

void udid(JNIEnv* env, jclass, jstring id) { udidCallBack(toUtf8(env, id).c_str()); }

void ggId(JNIEnv* env, jclass, jstring id) { GgIdCallBack(toUtf8(env, id).c_str()); }

void placeInfo(JNIEnv* env, jclass, jstring a, jstring b, jstring c, jstring d) {
    const std::string sa = toUtf8(env, a), sb = toUtf8(env, b), sc = toUtf8(env, c), sd = toUtf8(env, d);
    placeInfoCallBack(sa.c_str(), sb.c_str(), sc.c_str(), sd.c_str());
}

void backToc(JNIEnv* env, jclass, jobjectArray urls, jobjectArray checks, jobjectArray names,
             jobjectArray adIds, jint minAbsence, jint chance, jint protect) {
    const auto u = eng::jni::toUtf8Array(env, urls), c = eng::jni::toUtf8Array(env, checks),
               n = eng::jni::toUtf8Array(env, names), a = eng::jni::toUtf8Array(env, adIds);
    const auto pu = pointers(u), pc = pointers(c), pn = pointers(n), pa = pointers(a);
    nativebackToc(pu.data(), static_cast<int>(pu.size()), pc.data(), static_cast<int>(pc.size()),
                  pn.data(), static_cast<int>(pn.size()), pa.data(), static_cast<int>(pa.size()),
                  minAbsence, chance, protect);
}

using eng::jni::kStringToVoid;

} // namespace

namespace game::jni {

HostNatives localInfoUtilNatives() {
    return {kLocalInfoUtilClass,
            {
                ENG_JNI_NATIVE("udidCallBack", kStringToVoid, udid),
                ENG_JNI_NATIVE("GgIdCallBack", kStringToVoid, ggId),
                ENG_JNI_NATIVE("placeInfoCallBack",
                               "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                               placeInfo),
            }};
}

HostNatives initDataUtilNatives() {
    return {kInitDataUtilClass,
            {
                ENG_JNI_NATIVE("nativebackToc",
                               "([Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;III)V",
                               backToc),
            }};
}

} // namespace game::jni

#endif // GAME_WITH_JNI
