#pragma once
// Binding native methods to a Java class with RegisterNatives, so a library
// exports no Java_<package>_<class>_<method> symbols and its host classes may
// live in any package. Header-only: host-side helper libraries use it too.

#include <jni.h>

namespace eng::jni {

// Signatures most natives share.
constexpr const char* kStringToVoid = "(Ljava/lang/String;)V";
constexpr const char* kVoidToVoid = "()V";

// One native method: its Java name, JNI signature and implementation.
struct Native {
    const char* name;
    const char* signature;
    void* fn;
};

// Registers the natives of the class `slashedName` ("pkg/Class") found by
// the calling thread's class loader (in JNI_OnLoad: the loader of the class
// that loaded the library), one by one, so a method the class does not
// declare costs only itself. Answers how many were registered; no exception
// is left pending. `missing` (may be null) hears of each one that was not,
// with a null method when the class itself is missing.
inline int registerNatives(JNIEnv* env, const char* slashedName, const Native* natives, int count,
                           void (*missing)(const char* cls, const char* method) = nullptr) {
    jclass cls = env->FindClass(slashedName);
    if (!cls) {
        env->ExceptionClear();
        if (missing) missing(slashedName, nullptr);
        return 0;
    }
    int registered = 0;
    for (int i = 0; i < count; ++i) {
        JNINativeMethod m{const_cast<char*>(natives[i].name), const_cast<char*>(natives[i].signature), natives[i].fn};
        const bool ok = env->RegisterNatives(cls, &m, 1) == JNI_OK && !env->ExceptionCheck();
        env->ExceptionClear();
        if (ok) ++registered;
        else if (missing) missing(slashedName, natives[i].name);
    }
    env->DeleteLocalRef(cls);
    return registered;
}

} // namespace eng::jni

// A table entry: ENG_JNI_NATIVE("nativeDrawFrame", "()V", drawFrame).
#define ENG_JNI_NATIVE(name, signature, fn) ::eng::jni::Native{name, signature, reinterpret_cast<void*>(fn)}
