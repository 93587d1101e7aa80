// Renders the home scene and the level map as the game builds them, from a
// resource folder, in a window of the design size, and saves one PNG each:
//
//   map_shots <Resources dir> <output dir>
//
// Progress is kept in a temporary writable directory, so the player's own
// settings are never touched. Map pictures: a first launch (level 1 open),
// a player on level 8 with levels up to 8 open, the second page of that map,
// and the last page with the campaign's placeholders.

#include "app/GameApp.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Settings.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/PageView.h"
#include "levels/GameState.h"
#include "levels/LevelData.h"
#include "levels/chooseScene.h"
#include "levels/levelLayer.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace eng;

namespace {

struct Shot {
    std::string out;
    int levelBest, nowLevel;
    std::function<Scene*()> build;
    int page; // -1: as built
};

bool save(Window& window, Scene* scene, const std::string& path) {
    GLRenderer* r = window.renderer();
    r->renderScene(scene);
    Image img;
    bool ok = r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img) && img.saveToPng(path, false);
    window.swap();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_shots <Resources dir> <output dir>\n");
        return 2;
    }
    // Resolved names are looked up again by the texture loader, which only
    // works from absolute search paths.
    char* absRes = realpath(argv[1], nullptr);
    if (!absRes) {
        std::fprintf(stderr, "map_shots: no folder %s\n", argv[1]);
        return 2;
    }
    std::string res = absRes, outDir = argv[2];
    std::free(absRes);

    char tmpl[] = "/tmp/map_shots_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string writable = tmpl;
    // The resource root first, then its folders, then the writable directory,
    // as the application shell lays them out at launch.
    std::vector<std::string> paths = GameApp::resourceSearchPaths(res);
    paths.push_back(writable);
    Files::instance().setSearchPaths(paths);
    Files::instance().setWritablePath(writable);

    Window window;
    Window::Options o;
    o.width = 720;
    o.height = 1280;
    o.resizable = false;
    o.vsync = false;
    if (!window.open(o)) {
        std::fprintf(stderr, "map_shots: no GL ES 2 window (run under xvfb-run)\n");
        return 1;
    }
    Director* director = Director::instance();
    director->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    SpriteFrameCache::instance().addSpriteFramesWithFile("images.plist");

    auto home = []() -> Scene* { return chooseScene::create(); };
    auto map = []() -> Scene* { return levelLayer::create(); };
    const std::vector<Shot> shots = {
        {"home.png", 0, 0, home, -1},
        {"map_first_launch.png", 1, 0, map, -1},
        {"map_level8.png", 8, 8, map, -1},
        {"map_level8_page2.png", 8, 8, map, 1},
        {"map_level30_best40.png", 40, 30, map, -1},
        {"map_last_page.png", 300, 200, map, -1},
    };
    int failed = 0;
    for (const Shot& s : shots) {
        Settings& st = Settings::instance();
        st.setInt("levelBest", s.levelBest);
        st.setInt("nowLevel", s.nowLevel);
        GameState::instance()->nowLevel = 0;
        Scene* scene = s.build();
        if (!scene) {
            std::fprintf(stderr, "map_shots: %s: the scene was not built\n", s.out.c_str());
            ++failed;
            continue;
        }
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        if (s.page >= 0)
            if (auto* m = dynamic_cast<levelLayer*>(scene)) m->pageView()->setCurrentPageIndex(s.page);
        director->advance(0.5);
        std::string path = outDir + "/" + s.out;
        if (!save(window, scene, path)) {
            std::fprintf(stderr, "map_shots: %s not saved\n", path.c_str());
            ++failed;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    Director::release();
    Settings::release();
    window.close();
    Files::removeDirectory(writable);
    return failed ? 1 : 0;
}
