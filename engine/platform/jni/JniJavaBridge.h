#pragma once
// The Java bridge over real JNI, installed when a JVM loads the library
// (JNI_OnLoad of libgame).
//
// Lookups: classes are found with FindClass (names with '/' or '.'), falling
// back to the class loader that was current when the library was loaded, so
// that threads attached from native code still see the application's
// classes. Classes are kept as global references and method ids are cached
// per (class, method, signature), including the lookups that failed: a
// missing class or method is reported once in the log and every call to it
// does nothing (a boolean call answers false).
//
// Calls: the arguments must match the signature (String, int, float,
// boolean parameters; void or boolean result) — a mismatch is a programmer
// error (ENG_ASSERT) and the call is not made. An exception thrown by the
// Java method is cleared and logged as one line; no Java exception is ever
// left pending for the caller. Strings go through eng::jni::newString
// (UTF-8 to UTF-16, never JNI's modified UTF-8).
//
// Threads: calls are meant for the engine's main thread, which in a JVM host
// is the Java thread that called into native code; the background worker
// makes one kind of call (the house-ad archive check). A thread that the VM
// does not know yet is attached for the call and detached after it. The
// caches are locked, the calls themselves are not.

#include "engine/platform/JavaBridge.h"

#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace eng {

class JniJavaBridge : public JavaBridge {
public:
    // `env` belongs to the thread loading the library; it is used once, to
    // capture that thread's context class loader.
    JniJavaBridge(JavaVM* vm, JNIEnv* env);
    // Leaves the global references alone: at process exit the VM may already
    // be gone. JNI_OnUnload calls releaseReferences first.
    ~JniJavaBridge() override = default;

    void callStaticVoid(const std::string& cls, const std::string& method,
                        const std::string& signature, const JavaArgs& args) override;
    bool callStaticBool(const std::string& cls, const std::string& method,
                        const std::string& signature, const JavaArgs& args) override;

    void releaseReferences(JNIEnv* env);

    // The calling thread's JNIEnv, attaching the thread when needed
    // (`attachedNow` tells; the caller then detaches it); null when the VM
    // refuses.
    JNIEnv* threadEnv(bool* attachedNow = nullptr);
    JavaVM* vm() const { return vm_; }

private:
    struct Target {
        jclass cls = nullptr; // global reference, owned by classes_
        jmethodID id = nullptr;
    };

    // Null id: the class or method does not exist.
    Target lookup(JNIEnv* env, const std::string& cls, const std::string& method,
                  const std::string& signature);
    jclass findClass(JNIEnv* env, const std::string& slashed);
    // Makes the call; answers the boolean result (false for void methods and
    // for every failure).
    bool invoke(char returnType, const std::string& cls, const std::string& method,
                const std::string& signature, const JavaArgs& args);

    JavaVM* vm_;
    jobject loader_ = nullptr;         // global reference; may stay null
    jmethodID loadClass_ = nullptr;    // ClassLoader.loadClass(String)
    std::mutex mutex_;                 // guards classes_ and methods_
    std::map<std::string, jclass> classes_; // null value: not found
    std::map<std::tuple<std::string, std::string, std::string>, jmethodID> methods_;
};

} // namespace eng
