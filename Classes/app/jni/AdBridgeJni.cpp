// Native methods of AdBridgeJni: the host's ad-network reports (see
// ads/AdBridgeJni.h). Each converts the unit key (and message) to UTF-8 and
// calls the ad layer's entry point on the calling thread, which must be the
// engine's main thread.

// Compiled only with the engine's JNI bridge (GAME_WITH_JNI); other targets
// that gather every game source build it as nothing.
#ifdef GAME_WITH_JNI

#include "ads/AdBridgeJni.h"
#include "app/HostClasses.h"
#include "app/jni/HostJni.h"
#include "engine/platform/jni/JniStrings.h"

#include <string>

namespace {

#define GAME_AD_KEY_REPORT(name)                              \
    void name(JNIEnv* env, jclass, jstring key) {             \
        AdBridgeJni_##name(eng::jni::toUtf8(env, key).c_str()); \
    }
#define GAME_AD_REPORT(name) \
    void name(JNIEnv*, jclass) { AdBridgeJni_##name(); }

GAME_AD_KEY_REPORT(nativeOnAdStartLoading)
GAME_AD_KEY_REPORT(nativeOnAdLoaded)
GAME_AD_KEY_REPORT(nativeOnAdContinueLoading)
GAME_AD_KEY_REPORT(nativeOnChangeLoaded2Failed)
GAME_AD_KEY_REPORT(nativeOnAdShow)
GAME_AD_KEY_REPORT(nativeOnAdClicked)
GAME_AD_KEY_REPORT(nativeOnAdClosed)
GAME_AD_KEY_REPORT(nativeOnVideoAdRewardGot)

void nativeOnAdLoadFailed(JNIEnv* env, jclass, jstring key, jstring message) {
    const std::string k = eng::jni::toUtf8(env, key), m = eng::jni::toUtf8(env, message);
    AdBridgeJni_nativeOnAdLoadFailed(k.c_str(), m.c_str());
}

GAME_AD_REPORT(nativeOnPauseGameByAd)
GAME_AD_REPORT(resumeSly)
GAME_AD_REPORT(nativeShowvu)
GAME_AD_REPORT(nativeshowInterSuccess)
GAME_AD_REPORT(nativeBannerClick)

#undef GAME_AD_KEY_REPORT
#undef GAME_AD_REPORT

using eng::jni::kStringToVoid;
using eng::jni::kVoidToVoid;

} // namespace

namespace game::jni {

HostNatives adBridgeJniNatives() {
    return {kAdBridgeJniClass,
            {
                ENG_JNI_NATIVE("nativeOnAdStartLoading", kStringToVoid, nativeOnAdStartLoading),
                ENG_JNI_NATIVE("nativeOnAdLoaded", kStringToVoid, nativeOnAdLoaded),
                ENG_JNI_NATIVE("nativeOnAdLoadFailed", "(Ljava/lang/String;Ljava/lang/String;)V",
                               nativeOnAdLoadFailed),
                ENG_JNI_NATIVE("nativeOnAdContinueLoading", kStringToVoid, nativeOnAdContinueLoading),
                ENG_JNI_NATIVE("nativeOnChangeLoaded2Failed", kStringToVoid, nativeOnChangeLoaded2Failed),
                ENG_JNI_NATIVE("nativeOnAdShow", kStringToVoid, nativeOnAdShow),
                ENG_JNI_NATIVE("nativeOnAdClicked", kStringToVoid, nativeOnAdClicked),
                ENG_JNI_NATIVE("nativeOnAdClosed", kStringToVoid, nativeOnAdClosed),
                ENG_JNI_NATIVE("nativeOnVideoAdRewardGot", kStringToVoid, nativeOnVideoAdRewardGot),
                ENG_JNI_NATIVE("nativeOnPauseGameByAd", kVoidToVoid, nativeOnPauseGameByAd),
                ENG_JNI_NATIVE("resumeSly", kVoidToVoid, resumeSly),
                ENG_JNI_NATIVE("nativeShowvu", kVoidToVoid, nativeShowvu),
                ENG_JNI_NATIVE("nativeshowInterSuccess", kVoidToVoid, nativeshowInterSuccess),
                ENG_JNI_NATIVE("nativeBannerClick", kVoidToVoid, nativeBannerClick),
            }};
}

} // namespace game::jni

#endif // GAME_WITH_JNI
