// Native methods of GameJni: the host application's activity and surface
// callbacks, forwarded one to one to the game's entry points (app/GameApp.h).
// The entry-point table (names, signatures, threads) is in host/jvm/README.md.

// Compiled only with the engine's JNI bridge (GAME_WITH_JNI); other targets
// that gather every game source build it as nothing.
#ifdef GAME_WITH_JNI

#include "app/GameApp.h"
#include "app/HostClasses.h"
#include "app/jni/HostJni.h"
#include "engine/base/Log.h"
#include "engine/platform/jni/JniStrings.h"

#include <algorithm>
#include <string>
#include <vector>

using eng::jni::toUtf8;

namespace {

// Named strings keep the converted text alive for the whole gameCreate call, since the c_str()
// pointers are valid only as long as their strings.
jboolean create(JNIEnv* env, jclass, jstring resourceRoot, jstring writableDir, jstring locale) {
    const std::string root = toUtf8(env, resourceRoot), dir = toUtf8(env, writableDir), loc = toUtf8(env, locale);
    return gameCreate(root.c_str(), dir.c_str(), loc.c_str()) ? JNI_TRUE : JNI_FALSE;
}

// Any nonzero jboolean is passed on as exactly 1, and zero as 0.
void setCrashReporting(JNIEnv*, jclass, jboolean enabled) { gameSetCrashReporting(enabled ? 1 : 0); }
void surfaceCreated(JNIEnv*, jclass) { gameSurfaceCreated(); }
void surfaceChanged(JNIEnv*, jclass, jint w, jint h) { gameSurfaceChanged(w, h); }
void safeAreaChanged(JNIEnv*, jclass, jint l, jint t, jint r, jint b) { gameSafeAreaChanged(l, t, r, b); }
void surfaceDestroyed(JNIEnv*, jclass) { gameSurfaceDestroyed(); }
void drawFrame(JNIEnv*, jclass) { gameDrawFrame(); }
void touch(JNIEnv*, jclass, jint id, jint phase, jfloat x, jfloat y) { gameTouch(id, phase, x, y); }

// Several pointers of one event (a move of every finger on the screen).
void touches(JNIEnv* env, jclass, jint phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    // A null array counts as length 0, so n is the number of pointers that have an id, an x and a
    // y. Lengths 3, 3 and 2 give n = 2.
    const jsize n = std::min({ids ? env->GetArrayLength(ids) : 0, xs ? env->GetArrayLength(xs) : 0,
                              ys ? env->GetArrayLength(ys) : 0});
    // The null tests come first because GetArrayLength must not be given a null array. A null
    // array therefore logs nothing here; it has already made n 0.
    if (ids && xs && ys && (env->GetArrayLength(ids) != n || env->GetArrayLength(xs) != n ||
                            env->GetArrayLength(ys) != n))
        eng::logError("touches: arrays of different lengths; the first %d pointers taken", int(n));
    // This return also keeps null arrays away from the region copies below, because any null has
    // forced n to 0.
    if (n <= 0) return;
    const size_t count = static_cast<size_t>(n);
    // The region calls copy into these native buffers, so no Java array stays pinned and nothing
    // has to be released. As n is no larger than any of the three lengths, no copy can run out of
    // bounds and leave a Java exception pending.
    std::vector<jint> id(count);
    std::vector<jfloat> x(count), y(count);
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    // One gameTouch per pointer, in array order, all with the phase of the event.
    for (size_t i = 0; i < count; ++i) gameTouch(id[i], phase, x[i], y[i]);
}

void pause(JNIEnv*, jclass) { gamePause(); }
void resume(JNIEnv*, jclass) { gameResume(); }
jboolean backPressed(JNIEnv*, jclass) { return gameBackPressed() ? JNI_TRUE : JNI_FALSE; }
void lowMemory(JNIEnv*, jclass) { gameLowMemory(); }
void shutdown(JNIEnv*, jclass) { gameShutdown(); }

using eng::jni::kVoidToVoid;

} // namespace

namespace game::jni {

// Each signature must agree with the C++ parameters that follow env and the class. For touches,
// "(I[I[F[F)V" is phase, ids, xs and ys; for create, the closing Z is the jboolean result.
HostNatives gameJniNatives() {
    return {kGameJniClass,
            {
                ENG_JNI_NATIVE("nativeCreate", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z", create),
                ENG_JNI_NATIVE("nativeSetCrashReporting", "(Z)V", setCrashReporting),
                ENG_JNI_NATIVE("nativeSurfaceCreated", kVoidToVoid, surfaceCreated),
                ENG_JNI_NATIVE("nativeSurfaceChanged", "(II)V", surfaceChanged),
                ENG_JNI_NATIVE("nativeSafeAreaChanged", "(IIII)V", safeAreaChanged),
                ENG_JNI_NATIVE("nativeSurfaceDestroyed", kVoidToVoid, surfaceDestroyed),
                ENG_JNI_NATIVE("nativeDrawFrame", kVoidToVoid, drawFrame),
                ENG_JNI_NATIVE("nativeTouch", "(IIFF)V", touch),
                ENG_JNI_NATIVE("nativeTouches", "(I[I[F[F)V", touches),
                ENG_JNI_NATIVE("nativePause", kVoidToVoid, pause),
                ENG_JNI_NATIVE("nativeResume", kVoidToVoid, resume),
                ENG_JNI_NATIVE("nativeBackPressed", "()Z", backPressed),
                ENG_JNI_NATIVE("nativeLowMemory", kVoidToVoid, lowMemory),
                ENG_JNI_NATIVE("nativeShutdown", kVoidToVoid, shutdown),
            }};
}

} // namespace game::jni

#endif // GAME_WITH_JNI
