// Library load and unload by a JVM: the engine's Java bridge becomes the JNI
// one for as long as the library is loaded, and the host classes get their
// native methods. A host without one of the classes (or an older one without
// some method) loses only those: one log line each.

// Compiled only with the engine's JNI bridge (GAME_WITH_JNI); other targets
// that gather every game source build it as nothing.
#ifdef GAME_WITH_JNI

#include "app/jni/HostJni.h"
#include "engine/base/Log.h"
#include "engine/platform/jni/JniJavaBridge.h"

#include <memory>

namespace {

void reportMissing(const char* cls, const char* method) {
    if (method) eng::logError("JNI: %s has no native method %s; not bound", cls, method);
    else eng::logError("JNI: no host class %s; its native methods are not bound", cls);
}

} // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    eng::JavaBridge::set(std::make_unique<eng::JniJavaBridge>(vm, env));
    using namespace game::jni;
    for (const HostNatives& n :
         {gameJniNatives(), adBridgeJniNatives(), localInfoUtilNatives(), initDataUtilNatives()})
        eng::jni::registerNatives(env, n.cls, n.methods.data(), int(n.methods.size()), &reportMissing);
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
