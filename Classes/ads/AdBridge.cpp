/*
 * Forwards ad requests to one Java class, each with a signature that has to match the arguments
 * passed. No state is kept here; calls that send just a unit key share callKey, and jisReady is
 * the only one that returns an answer.
 */
#include "ads/AdBridge.h"

#include "app/HostClasses.h"
#include "engine/platform/JavaBridge.h"

namespace {

// The method is named by a plain string, so the compiler does not notice a name the Java class
// lacks.
void callKey(const char* method, const std::string& key) {
    eng::callJavaVoid(game::kAdBridgeClass, method, AdBridge::kSigKey, {key});
}

} // namespace

void AdBridge::jinitPlatform(const std::string& appId, int platform) {
    eng::callJavaVoid(game::kAdBridgeClass, "initPlatform", kSigInitPlatform, {appId, platform});
}

void AdBridge::jinitAd(const std::string& unitKey, const std::string& unitId, int type) {
    eng::callJavaVoid(game::kAdBridgeClass, "initAd", kSigInitAd, {unitKey, unitId, type});
}

bool AdBridge::jisReady(const std::string& unitKey) {
    return eng::callJavaBool(game::kAdBridgeClass, "isReady", kSigIsReady, {unitKey});
}

void AdBridge::jpreload(const std::string& unitKey) { callKey("preload", unitKey); }
void AdBridge::jshow(const std::string& unitKey) { callKey("show", unitKey); }
// Uses the same Java method as jshow; the reward callback stays on the native side, in AdAdapter.
void AdBridge::jshowVideo(const std::string& unitKey) { callKey("show", unitKey); }

void AdBridge::jshowAlpha(const std::string& unitKey, float alpha) {
    eng::callJavaVoid(game::kAdBridgeClass, "showAlpha", kSigShowAlpha, {unitKey, alpha});
}

void AdBridge::jshowBanner(const std::string& unitKey) { callKey("showBanner", unitKey); }
void AdBridge::jhideBanner(const std::string& unitKey) { callKey("hideBanner", unitKey); }
// AdAdapter calls this when a load times out and when a loaded unit expires.
void AdBridge::jcancelLoaded(const std::string& unitKey) { callKey("cancelLoaded", unitKey); }
void AdBridge::jnativeAdShow(const std::string& unitKey) { callKey("nativeAdShow", unitKey); }
void AdBridge::jnativeAdClicked(const std::string& unitKey) { callKey("nativeAdClicked", unitKey); }
void AdBridge::jnativeAdClosed(const std::string& unitKey) { callKey("nativeAdClosed", unitKey); }

void AdBridge::jniTools(const std::string& text, const std::string& methodName) {
    // The caller picks the Java method, which must fit kSigKey. Both parameters are strings, so
    // swapping them still compiles.
    eng::callJavaVoid(game::kAdBridgeClass, methodName, kSigKey, {text});
}
