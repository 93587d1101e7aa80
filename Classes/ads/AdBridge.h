#pragma once
// Calls into the host's ad networks: static methods of the Java class
// AdBridge, reached through the engine's Java bridge. A method the host lacks
// is a no-op (isReady answers false). Units are named by their unit key.
// Main thread only.

#include <string>

struct AdBridge {
    static void jinitPlatform(const std::string& appId, int platform);
    static void jinitAd(const std::string& unitKey, const std::string& unitId, int type);
    static bool jisReady(const std::string& unitKey);
    static void jpreload(const std::string& unitKey);
    static void jshow(const std::string& unitKey);
    // Videos are shown through the same host method as interstitials.
    static void jshowVideo(const std::string& unitKey);
    static void jshowAlpha(const std::string& unitKey, float alpha);
    static void jshowBanner(const std::string& unitKey);
    static void jhideBanner(const std::string& unitKey);
    static void jcancelLoaded(const std::string& unitKey);
    static void jnativeAdShow(const std::string& unitKey);
    static void jnativeAdClicked(const std::string& unitKey);
    static void jnativeAdClosed(const std::string& unitKey);
    // Any static AdBridge method taking one string.
    static void jniTools(const std::string& text, const std::string& methodName);

    // JNI signatures of the host methods.
    static constexpr const char* kSigInitPlatform = "(Ljava/lang/String;I)V";
    static constexpr const char* kSigInitAd = "(Ljava/lang/String;Ljava/lang/String;I)V";
    static constexpr const char* kSigIsReady = "(Ljava/lang/String;)Z";
    static constexpr const char* kSigKey = "(Ljava/lang/String;)V";
    static constexpr const char* kSigShowAlpha = "(Ljava/lang/String;F)V";
};
