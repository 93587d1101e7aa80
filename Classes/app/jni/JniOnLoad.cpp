// Library load and unload by a JVM: the engine's Java bridge becomes the JNI
// one for as long as the library is loaded.

// Compiled only with the engine's JNI bridge (GAME_WITH_JNI); other targets
// that gather every game source build it as nothing.
#ifdef GAME_WITH_JNI

#include "engine/platform/jni/JniJavaBridge.h"

#include <memory>

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    eng::JavaBridge::set(std::make_unique<eng::JniJavaBridge>(vm, env));
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNI_OnUnload(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) env = nullptr;
    if (auto* jni = dynamic_cast<eng::JniJavaBridge*>(&eng::JavaBridge::get()))
        jni->releaseReferences(env);
    eng::JavaBridge::set(nullptr);
}

#endif // GAME_WITH_JNI
