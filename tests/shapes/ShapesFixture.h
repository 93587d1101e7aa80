#pragma once
// The whole game in a GL ES 2 window of a phone's shape (under Xvfb in CI):
// launched as a host launches it, driven by mouse events through the
// window (so touches take the same road as a player's), with the sample
// house-ad creatives unpacked and ready. Screens are judged from the node
// tree: the screen-space box of every named button, bar and panel against
// the visible area and the safe area. Set SCREENSHOT_DIR to keep a picture
// of every screen.

#if defined(GAME_WITH_WINDOW)

#include "app/AppFixture.h"

#include "engine/base/Director.h"
#include "engine/net/Zip.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "promo/CreativeFiles.h"
#include "promo/InterInstance.h"

#include <SDL.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace test {

// A phone's screen: pixel size (small, to keep software GL quick; the
// aspect is what matters) and the insets of its notch and gesture bar.
struct Shape {
    const char* name;
    int width, height;
    int insetTop = 0, insetBottom = 0;
};
inline std::ostream& operator<<(std::ostream& o, const Shape& s) { return o << s.name; }

class ShapesFixture : public AppFixture {
protected:
    // Magenta: a band where nothing is drawn cannot pass for the sky.
    static constexpr uint32_t kClear = 0xff00ffff;

    void TearDown() override {
        window_.close();
        AppFixture::TearDown();
    }

    // Opens the window and launches the game on it, as the desktop host
    // does; false (the test skips) without a display.
    bool launch(const Shape& s, bool resizable = false) {
        shape_ = s;
        eng::Window::Options o;
        o.width = s.width;
        o.height = s.height;
        o.resizable = resizable;
        o.hidden = true;
        o.vsync = false;
        if (!window_.open(o)) return false;
        // Frames draw (snapshots for the blurred backdrops need the
        // renderer) but are not presented; pictures are read on demand.
        window_.renderer()->attachToDirector();
        window_.renderer()->setClearColor(eng::Color4F{1, 0, 1, 1});
        // As the desktop host does: the window's size changes are the
        // game's surface changes.
        window_.onResize = [](int w, int h) { GameApp::instance()->surfaceChanged(w, h); };
        GameApp::instance()->setSafeAreaInsets(0, s.insetTop, 0, s.insetBottom);
        unpackHouseAds();
        gameLaunch();
        return true;
    }

    // The four sample creatives installed as downloads leave them and listed
    // as the catalogue would list them, all ready.
    void unpackHouseAds() {
        const std::string dir = std::string(GAME_SOURCE_DIR) + "/tools/assets/creatives/";
        InterInstance* ads = InterInstance::getInstance();
        const char* names[] = {"Gems", "Farm", "Space", "Words"};
        for (int i = 0; i < 4; ++i) {
            const eng::UnzipResult r =
                eng::unzipToDirectory(dir + names[i] + ".zip", promo::creativeFolder(promo::creativesRoot(), i));
            ASSERT_TRUE(r.ok) << names[i] << ": " << r.error;
            ads->creativeNames.push_back(names[i]);
            ads->adIds.push_back(std::to_string(101 + i));
            ads->readyList.push_back(std::to_string(i));
        }
        ads->houseAdsReady = true;
    }

    // Resizes the window as a player drags its corner; false (the caller
    // skips) when the display did not resize it.
    bool resize(int w, int h) {
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h);
        // The X server answers asynchronously: a bounded number of rounds.
        for (int i = 0; i < 200 && (window_.pixelWidth() != w || window_.pixelHeight() != h); ++i) {
            window_.pollEvents();
            SDL_PumpEvents();
        }
        if (window_.pixelWidth() != w || window_.pixelHeight() != h) return false;
        // The GL back buffer takes the new size at the next present.
        window_.swap();
        return true;
    }

    static void advance(double seconds) { director()->advance(seconds); }
    static eng::Scene* running() { return director()->getRunningScene(); }

    // --- the node tree in screen space ------------------------------------------
    // What a node shows: its content rectangle, or for a node without a
    // size (a holder) the union of what its children show.
    static eng::Rect box(const eng::Node* n) {
        const eng::Size s = n->getContentSize();
        if (s.width > 0 && s.height > 0)
            return n->getNodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
        eng::Rect out(n->convertToWorldSpace(eng::Vec2()), eng::Size());
        bool any = false;
        for (const eng::Node* c : n->getChildren()) {
            if (!c->isVisible()) continue;
            const eng::Rect b = box(c);
            out = any ? out.unionWith(b) : b;
            any = true;
        }
        return out;
    }
    static eng::Rect visible() { return eng::Rect(director()->getVisibleOrigin(), director()->getVisibleSize()); }
    static eng::Rect safe() { return director()->getSafeArea(); }
    static bool inside(const eng::Rect& in, const eng::Rect& area, float slack = 0.5f) {
        return in.minX() >= area.minX() - slack && in.maxX() <= area.maxX() + slack &&
               in.minY() >= area.minY() - slack && in.maxY() <= area.maxY() + slack;
    }
    static bool overlap(const eng::Rect& a, const eng::Rect& b, float slack = 0.5f) {
        return a.minX() < b.maxX() - slack && b.minX() < a.maxX() - slack && a.minY() < b.maxY() - slack &&
               b.minY() < a.maxY() - slack;
    }
    static std::string text(const eng::Rect& r) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "[%.0f..%.0f x %.0f..%.0f]", r.minX(), r.maxX(), r.minY(), r.maxY());
        return buf;
    }

    // --- the player's finger: the left mouse button through the window ---------
    void tapAt(eng::Vec2 world) {
        const eng::Vec2 px = director()->convertToUI(world);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(px.x);
            e.button.y = int(px.y);
            e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            SDL_PushEvent(&e);
        }
        window_.pollEvents();
    }
    void tap(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        const eng::Rect b = box(n);
        tapAt(eng::Vec2(b.midX(), b.midY()));
    }

    // --- pictures -----------------------------------------------------------------
    // The running scene drawn; kept as $SCREENSHOT_DIR/<shape>_<name>.png.
    eng::Image picture(const std::string& name) {
        eng::GLRenderer* r = window_.renderer();
        r->renderScene(running());
        eng::Image img;
        EXPECT_TRUE(r->readPixels(0, 0, window_.pixelWidth(), window_.pixelHeight(), &img));
        window_.swap();
        const char* dir = std::getenv("SCREENSHOT_DIR");
        if (dir && *dir) img.saveToPng(std::string(dir) + "/" + shape_.name + "_" + name + ".png", false);
        return img;
    }
    // Whether any pixel along the picture's border is the clear colour.
    static bool bordersShowClear(const eng::Image& img) {
        const int w = img.width(), h = img.height();
        auto clear = [&](int x, int y) { return (img.pixelRGBA(x, y) | 0xff) == kClear; };
        for (int x = 0; x < w; x += 3)
            if (clear(x, 0) || clear(x, h - 1)) return true;
        for (int y = 0; y < h; y += 3)
            if (clear(0, y) || clear(w - 1, y)) return true;
        return false;
    }

    eng::Window window_;
    Shape shape_{};
};

} // namespace test

#endif // GAME_WITH_WINDOW
