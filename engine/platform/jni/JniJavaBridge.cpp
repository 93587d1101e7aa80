/*
 * Carries static calls from native threads into a JVM through JNI. invoke() checks the signature,
 * gets an env (attaching the thread if needed), resolves the target through lookup(), converts the
 * arguments inside a local frame and makes the call; a Java exception is logged and cleared, and
 * the answer is then false. Lookups are cached, failures included, under a mutex that is released
 * before the Java method runs. The cached classes and the class loader are global references,
 * which releaseReferences() drops with an env supplied by its caller.
 */
#include "engine/platform/jni/JniJavaBridge.h"

#include "engine/base/Log.h"
#include "engine/platform/jni/JniStrings.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {

// FindClass wants slashes. Using one spelling also gives "org.game.AdBridge" and
// "org/game/AdBridge" the same cache entry.
std::string slashed(const std::string& cls) {
    std::string s = cls;
    std::replace(s.begin(), s.end(), '.', '/');
    return s;
}

// ClassLoader.loadClass takes the dotted form, unlike FindClass.
std::string dotted(const std::string& cls) {
    std::string s = cls;
    std::replace(s.begin(), s.end(), '/', '.');
    return s;
}

// Throwable.toString() of the pending exception, which is cleared; one line.
std::string takeException(JNIEnv* env) {
    // The local reference keeps the throwable alive after the clear, and the clear must come
    // before the calls below, since most JNI functions may not run with an exception pending.
    jthrowable t = env->ExceptionOccurred();
    env->ExceptionClear();
    if (!t) return "an exception";
    std::string text = "an exception";
    jclass c = env->GetObjectClass(t);
    jmethodID toString = c ? env->GetMethodID(c, "toString", "()Ljava/lang/String;") : nullptr;
    if (!toString) {
        // A failed GetMethodID leaves its own exception pending.
        env->ExceptionClear();
    } else {
        auto s = static_cast<jstring>(env->CallObjectMethod(t, toString));
        // toString() is Java code and may throw too; the fallback text then stands.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s) {
            text = jni::toUtf8(env, s);
            env->DeleteLocalRef(s);
        }
    }
    if (c) env->DeleteLocalRef(c);
    env->DeleteLocalRef(t);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

JniJavaBridge::JniJavaBridge(JavaVM* vm, JNIEnv* env) : vm_(vm) {
    ENG_ASSERT(vm != nullptr && env != nullptr, "JniJavaBridge needs the VM and the loading thread's env");
    if (!env) return;
    // Thread.currentThread().getContextClassLoader(), kept for lookups from
    // threads whose FindClass only sees the system classes.
    jclass threadCls = env->FindClass("java/lang/Thread");
    jclass loaderCls = env->FindClass("java/lang/ClassLoader");
    if (threadCls && loaderCls) {
        jmethodID current = env->GetStaticMethodID(threadCls, "currentThread", "()Ljava/lang/Thread;");
        jmethodID getLoader =
            env->GetMethodID(threadCls, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        loadClass_ = env->GetMethodID(loaderCls, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        if (current && getLoader && loadClass_) {
            jobject thread = env->CallStaticObjectMethod(threadCls, current);
            jobject loader = thread && !env->ExceptionCheck() ? env->CallObjectMethod(thread, getLoader) : nullptr;
            // A local reference is valid only on this thread and until control returns to Java,
            // while the loader is needed later from other threads.
            if (loader && !env->ExceptionCheck()) loader_ = env->NewGlobalRef(loader);
            if (loader) env->DeleteLocalRef(loader);
            if (thread) env->DeleteLocalRef(thread);
        }
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (threadCls) env->DeleteLocalRef(threadCls);
    if (loaderCls) env->DeleteLocalRef(loaderCls);
    // Keeps the two fields paired: either both are set or both are null.
    if (!loader_) loadClass_ = nullptr;
}

void JniJavaBridge::releaseReferences(JNIEnv* env) {
    if (!env) return;
    // A null entry records a class that was not found and owns no reference. No lock is taken, so
    // no other thread may be calling through the bridge meanwhile.
    for (auto& entry : classes_)
        if (entry.second) env->DeleteGlobalRef(entry.second);
    classes_.clear();
    // Method IDs are valid only while their class stays loaded, which the global references
    // ensured, so both tables are emptied together.
    methods_.clear();
    if (loader_) env->DeleteGlobalRef(loader_);
    loader_ = nullptr;
    loadClass_ = nullptr;
}

// Reports through attachedNow whether this very call attached the thread. Only then may the caller
// detach it; a thread that was already attached belongs to the VM or to other code.
JNIEnv* JniJavaBridge::threadEnv(bool* attachedNow) {
    if (attachedNow) *attachedNow = false;
    JNIEnv* env = nullptr;
    const jint got = vm_ ? vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) : JNI_ERR;
    if (got == JNI_OK) return env;
    // Only a detached thread can be helped by attaching. Other errors, including the JNI_ERR used
    // for a null vm_, give no env.
    if (got != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs attach{JNI_VERSION_1_6, const_cast<char*>("game-native"), nullptr};
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
    const jint attached = vm_->AttachCurrentThread(&env, &attach);
#else
    const jint attached = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), &attach);
#endif
    if (attached != JNI_OK) {
        logError("JavaBridge: the VM refused to attach this thread (%d)", static_cast<int>(attached));
        return nullptr;
    }
    if (attachedNow) *attachedNow = true;
    return env;
}

// Returns a new global reference, which lookup() stores in classes_, or null with the exceptions
// of the failed search cleared.
jclass JniJavaBridge::findClass(JNIEnv* env, const std::string& name) {
    if (name.empty()) return nullptr;
    jclass local = env->FindClass(name.c_str());
    if (!local) {
        env->ExceptionClear();
        if (loader_ && loadClass_) {
            jstring jname = jni::newString(env, dotted(name));
            if (jname) {
                local = static_cast<jclass>(env->CallObjectMethod(loader_, loadClass_, jname));
                // An unknown class arrives as a thrown ClassNotFoundException, and the returned
                // value means nothing then.
                if (env->ExceptionCheck()) {
                    env->ExceptionClear();
                    local = nullptr;
                }
                env->DeleteLocalRef(jname);
            }
        }
    }
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

JniJavaBridge::Target JniJavaBridge::lookup(JNIEnv* env, const std::string& cls,
                                            const std::string& method,
                                            const std::string& signature) {
    const std::string name = slashed(cls);
    auto key = std::make_tuple(name, method, signature);
    // Held over the search as well as the cache, so two threads cannot both resolve one class and
    // leave a global reference without an owner.
    std::lock_guard<std::mutex> lock(mutex_);
    auto known = methods_.find(key);
    // The class entry is made before the method entry, so classes_[name] finds an existing one
    // here. The ID may be null, which is a remembered miss.
    if (known != methods_.end()) return {classes_[name], known->second};

    auto c = classes_.find(name);
    // A missing class is stored as null, so calls to its other methods do not search for it again.
    if (c == classes_.end()) c = classes_.emplace(name, findClass(env, name)).first;
    jmethodID id = nullptr;
    if (c->second) {
        id = env->GetStaticMethodID(c->second, method.c_str(), signature.c_str());
        if (!id) env->ExceptionClear();
    }
    methods_[key] = id;
    // Reached once per class, method and signature, because the miss is now cached; repeated calls
    // do not flood the log.
    if (!id)
        logInfo("JavaBridge: %s %s.%s%s not found; calls to it do nothing",
                c->second ? "no static method" : "no class", name.c_str(), method.c_str(),
                signature.c_str());
    return {c->second, id};
}

bool JniJavaBridge::invoke(char returnType, const std::string& cls, const std::string& method,
                           const std::string& signature, const JavaArgs& args) {
    // Both checks come before any JNI work: the VM takes the argument array and the result type on
    // trust, and a mismatch would be undefined behaviour.
    if (javaReturnType(signature) != returnType) {
        ENG_ASSERT(false, "JNI call whose signature has another result type");
        return false;
    }
    if (!javaArgsMatchSignature(signature, args)) {
        ENG_ASSERT(false, "arguments do not match the signature");
        return false;
    }
    bool attached = false;
    JNIEnv* env = threadEnv(&attached);
    if (!env) return false;
    // A thread attached for this call leaves again after it: one that stayed
    // attached until it ends could outlive the VM at process exit.
    struct Detach {
        JavaVM* vm;
        bool on;
        ~Detach() {
            if (on) vm->DetachCurrentThread();
        }
    } detach{vm_, attached};
    // An exception left by earlier code on this thread would make the lookups below illegal, so it
    // is logged and cleared first.
    if (env->ExceptionCheck()) {
        const std::string what = takeException(env);
        logError("JavaBridge: cleared %s left pending before calling %s.%s", what.c_str(),
                 cls.c_str(), method.c_str());
    }
    const Target target = lookup(env, cls, method, signature);
    if (!target.id) return false;

    // A frame of our own, so repeated calls from a thread that never returns
    // to Java (a native loop) do not pile up local references.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 4) != 0) {
        // A failed PushLocalFrame leaves an OutOfMemoryError pending.
        env->ExceptionClear();
        logError("JavaBridge: no room for the arguments of %s.%s", cls.c_str(), method.c_str());
        return false;
    }
    std::vector<jvalue> values(args.size());
    bool ready = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const JavaArg& a = args[i];
        if (const std::string* s = std::get_if<std::string>(&a)) {
            values[i].l = jni::newString(env, *s);
            // One string that cannot be made is enough to drop the call, so Java does not get a
            // null in its place.
            ready = ready && values[i].l != nullptr;
        } else if (const int* n = std::get_if<int>(&a)) {
            values[i].i = static_cast<jint>(*n);
        } else if (const float* f = std::get_if<float>(&a)) {
            values[i].f = static_cast<jfloat>(*f);
        } else {
            values[i].z = std::get<bool>(a) ? JNI_TRUE : JNI_FALSE;
        }
    }
    jboolean result = JNI_FALSE;
    if (!ready) {
        logError("JavaBridge: out of memory making the strings of %s.%s", cls.c_str(), method.c_str());
    } else {
        if (returnType == 'V')
            env->CallStaticVoidMethodA(target.cls, target.id, values.data());
        else
            result = env->CallStaticBooleanMethodA(target.cls, target.id, values.data());
        if (env->ExceptionCheck()) {
            // The value returned by a call that threw is undefined, so it is replaced by false.
            result = JNI_FALSE;
            const std::string what = takeException(env);
            logError("JavaBridge: %s.%s%s threw %s", slashed(cls).c_str(), method.c_str(),
                     signature.c_str(), what.c_str());
        }
    }
    // Frees the argument strings in one go, on the failure path too. target.cls is a global
    // reference and is not affected.
    env->PopLocalFrame(nullptr);
    // A void call leaves result at JNI_FALSE and so answers false, which callStaticVoid() ignores.
    return ready && result == JNI_TRUE;
}

void JniJavaBridge::callStaticVoid(const std::string& cls, const std::string& method,
                                   const std::string& signature, const JavaArgs& args) {
    invoke('V', cls, method, signature, args);
}

bool JniJavaBridge::callStaticBool(const std::string& cls, const std::string& method,
                                   const std::string& signature, const JavaArgs& args) {
    return invoke('Z', cls, method, signature, args);
}

} // namespace eng
