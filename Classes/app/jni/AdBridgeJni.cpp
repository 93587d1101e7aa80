// Native methods of AdBridgeJni: the host's ad-network reports (see
// ads/AdBridgeJni.h). Each converts the unit key (and message) to UTF-8 and
// calls the ad layer's entry point on the calling thread, which must be the
// engine's main thread.

// Compiled only with the engine's JNI bridge (GAME_WITH_JNI); other targets
// that gather every game source build it as nothing.
#ifdef GAME_WITH_JNI

#include "ads/AdBridgeJni.h"
#include "app/jni/HostJni.h"
#include "engine/platform/jni/JniStrings.h"

#include <string>

namespace {

using KeyReport = void (*)(const char*);

void forwardKey(JNIEnv* env, jstring key, KeyReport report) {
    report(eng::jni::toUtf8(env, key).c_str());
}

} // namespace

#define GAME_AD_KEY_REPORT(name)                                                             \
    JNIEXPORT void JNICALL GAME_JNI_METHOD(AdBridgeJni, name)(JNIEnv* env, jclass, jstring key) { \
        forwardKey(env, key, &AdBridgeJni_##name);                                           \
    }
#define GAME_AD_REPORT(name)                                                           \
    JNIEXPORT void JNICALL GAME_JNI_METHOD(AdBridgeJni, name)(JNIEnv*, jclass) {       \
        AdBridgeJni_##name();                                                          \
    }

extern "C" {

GAME_AD_KEY_REPORT(nativeOnAdStartLoading)
GAME_AD_KEY_REPORT(nativeOnAdLoaded)
GAME_AD_KEY_REPORT(nativeOnAdContinueLoading)
GAME_AD_KEY_REPORT(nativeOnChangeLoaded2Failed)
GAME_AD_KEY_REPORT(nativeOnAdShow)
GAME_AD_KEY_REPORT(nativeOnAdClicked)
GAME_AD_KEY_REPORT(nativeOnAdClosed)
GAME_AD_KEY_REPORT(nativeOnVideoAdRewardGot)

JNIEXPORT void JNICALL GAME_JNI_METHOD(AdBridgeJni, nativeOnAdLoadFailed)(JNIEnv* env, jclass,
                                                                          jstring key,
                                                                          jstring message) {
    const std::string k = eng::jni::toUtf8(env, key), m = eng::jni::toUtf8(env, message);
    AdBridgeJni_nativeOnAdLoadFailed(k.c_str(), m.c_str());
}

GAME_AD_REPORT(nativeOnPauseGameByAd)
GAME_AD_REPORT(resumeSly)
GAME_AD_REPORT(nativeShowvu)
GAME_AD_REPORT(nativeshowInterSuccess)
GAME_AD_REPORT(nativeBannerClick)

} // extern "C"

#endif // GAME_WITH_JNI
