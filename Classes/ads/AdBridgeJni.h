#pragma once
// Host callbacks of the Java class AdBridgeJni, as plain C functions named
// AdBridgeJni_<callback>. The JNI glue wraps each one (converting the unit
// key from a Java string to UTF-8); in-process hosts and tests call them
// directly. They must be called on the engine's main thread; they act at once
// and never re-post. A null key, or a key that names no adapter, is ignored.

#ifdef __cplusplus
extern "C" {
#endif

void AdBridgeJni_nativeOnAdStartLoading(const char* unitKey);
void AdBridgeJni_nativeOnAdLoaded(const char* unitKey);
void AdBridgeJni_nativeOnAdLoadFailed(const char* unitKey, const char* message);
void AdBridgeJni_nativeOnAdContinueLoading(const char* unitKey);
void AdBridgeJni_nativeOnChangeLoaded2Failed(const char* unitKey);
void AdBridgeJni_nativeOnAdShow(const char* unitKey);
void AdBridgeJni_nativeOnAdClicked(const char* unitKey);
void AdBridgeJni_nativeOnAdClosed(const char* unitKey);
void AdBridgeJni_nativeOnVideoAdRewardGot(const char* unitKey);
void AdBridgeJni_nativeOnPauseGameByAd(void);
// Dispatches the custom event "resumSly".
void AdBridgeJni_resumeSly(void);
// Asks for a house interstitial 0.5 s later (restarting the wait).
void AdBridgeJni_nativeShowvu(void);
// Counts a shown interstitial ("Vu_InterNum") for the milestone events.
void AdBridgeJni_nativeshowInterSuccess(void);
// Counts a banner click ("Vu_BannerClickNum") for the milestone events.
void AdBridgeJni_nativeBannerClick(void);

#ifdef __cplusplus
}
#endif
