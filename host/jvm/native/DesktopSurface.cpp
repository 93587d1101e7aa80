// libhostsurface: the natives of the JVM host's DesktopSurface, the desktop
// stand-in for a phone's GL surface view. It opens an SDL window with the GL
// ES 2 context our windows use, makes it current on the calling thread (the
// one that renders) and hands the window's events to the Java host, which
// forwards them to the game's entry points. No game or engine code here:
// libgame draws into whatever context is current when the host calls it.

#include "engine/platform/GlesContextAttributes.h"
#include "engine/platform/jni/JniNatives.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
bool g_mouseDown = false;

// Event kinds of nextEvent, as DesktopSurface.java names them.
enum : jint { kDown = 1, kMove = 2, kUp = 3, kQuit = 4, kBackground = 5, kForeground = 6, kResized = 7, kCancel = 8 };

void drawableSize(int* w, int* h) {
    *w = *h = 0;
    if (g_window) SDL_GL_GetDrawableSize(g_window, w, h);
}

std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

void closeWindow(JNIEnv*, jclass) {
    if (g_context) SDL_GL_DeleteContext(g_context);
    if (g_window) SDL_DestroyWindow(g_window);
    if (g_window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_context = nullptr;
    g_window = nullptr;
    g_mouseDown = false;
}

jboolean openWindow(JNIEnv* env, jclass cls, jstring title, jint width, jint height, jboolean hidden) {
    if (g_window) closeWindow(env, cls);
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!((display && *display) || (wayland && *wayland))) return JNI_FALSE;
    if (width <= 0 || height <= 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return JNI_FALSE;
    eng::requestGlesContextAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    g_window = SDL_CreateWindow(utf8(env, title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
    g_context = g_window ? SDL_GL_CreateContext(g_window) : nullptr;
    if (!g_context) {
        std::fprintf(stderr, "host surface: no GL ES 2 window (%s)\n", SDL_GetError());
        closeWindow(env, cls);
        return JNI_FALSE;
    }
    SDL_GL_MakeCurrent(g_window, g_context);
    SDL_GL_SetSwapInterval(0); // the host paces its own frames
    return JNI_TRUE;
}

void swap(JNIEnv*, jclass) {
    if (g_window) SDL_GL_SwapWindow(g_window);
}

jint width(JNIEnv*, jclass) {
    int w, h;
    drawableSize(&w, &h);
    return w;
}

jint height(JNIEnv*, jclass) {
    int w, h;
    drawableSize(&w, &h);
    return h;
}

// One event into out[0..3]: kind, pointer, x, y (drawable pixels from the top
// left; for kResized the new size). False when none is pending.
jboolean nextEvent(JNIEnv* env, jclass, jintArray out) {
    if (!g_window || !out || env->GetArrayLength(out) < 4) return JNI_FALSE;
    int ww = 1, wh = 1, dw = 0, dh = 0;
    SDL_GetWindowSize(g_window, &ww, &wh);
    drawableSize(&dw, &dh);
    auto px = [&](int x, int y, jint* e) {
        e[2] = ww > 0 ? jint(x * dw / ww) : x;
        e[3] = wh > 0 ? jint(y * dh / wh) : y;
    };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        jint e[4] = {0, 0, 0, 0};
        switch (ev.type) {
        case SDL_QUIT: e[0] = kQuit; break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button != SDL_BUTTON_LEFT || g_mouseDown) continue;
            g_mouseDown = true;
            e[0] = kDown;
            px(ev.button.x, ev.button.y, e);
            break;
        case SDL_MOUSEMOTION:
            if (!g_mouseDown) continue;
            e[0] = kMove;
            px(ev.motion.x, ev.motion.y, e);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button != SDL_BUTTON_LEFT || !g_mouseDown) continue;
            g_mouseDown = false;
            e[0] = kUp;
            px(ev.button.x, ev.button.y, e);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                e[0] = kResized;
                e[2] = dw;
                e[3] = dh;
            } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                e[0] = kBackground;
            } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED) {
                e[0] = kForeground;
            } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && g_mouseDown) {
                g_mouseDown = false;
                e[0] = kCancel;
            } else {
                continue;
            }
            break;
        default: continue;
        }
        env->SetIntArrayRegion(out, 0, 4, e);
        return JNI_TRUE;
    }
    return JNI_FALSE;
}

// The frame drawn so far (before swap): RGBA bytes, rows from the top.
jbyteArray readPixels(JNIEnv* env, jclass) {
    int w = 0, h = 0;
    drawableSize(&w, &h);
    if (!g_context || w <= 0 || h <= 0) return nullptr;
    std::vector<unsigned char> rows(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = size_t(w) * 4;
    jbyteArray out = env->NewByteArray(jsize(rows.size()));
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y) // GL rows start at the bottom
        env->SetByteArrayRegion(out, jsize(size_t(y) * stride), jsize(stride),
                                reinterpret_cast<const jbyte*>(rows.data() + size_t(h - 1 - y) * stride));
    return out;
}

#define S "Ljava/lang/String;"

} // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    const eng::jni::Native natives[] = {
        ENG_JNI_NATIVE("open", "(" S "IIZ)Z", openWindow),
        ENG_JNI_NATIVE("close", "()V", closeWindow),
        ENG_JNI_NATIVE("swap", "()V", swap),
        ENG_JNI_NATIVE("width", "()I", width),
        ENG_JNI_NATIVE("height", "()I", height),
        ENG_JNI_NATIVE("nextEvent", "([I)Z", nextEvent),
        ENG_JNI_NATIVE("readPixels", "()[B", readPixels),
    };
    const int count = int(sizeof natives / sizeof natives[0]);
    if (eng::jni::registerNatives(env, GAME_HOST_SURFACE_CLASS, natives, count) != count)
        std::fprintf(stderr, "host surface: natives of %s not all bound\n", GAME_HOST_SURFACE_CLASS);
    return JNI_VERSION_1_6;
}
