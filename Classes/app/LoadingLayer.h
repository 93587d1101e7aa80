#pragma once
// The first scene: an animated splash while the launch requests go out (the
// remote switch file, the level-data update) and the sprite sheet, every
// image and every sound of play are loaded in the background. Once all loads
// have reported it starts house ads and the ad layer, and 2 s later hands
// over to the home scene. The network replies never hold up the hand-over.
//
// Loads run on the engine's loader threads; their completions, the HTTP
// reply and update() all arrive on the main thread. Completions that come
// after the scene is gone are dropped.

#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace eng {
struct HttpResponse;
}

class LoadingLayer : public eng::Scene {
public:
    static LoadingLayer* create();
    bool init() override;

    // The remote switch file: "levelad_pop" is 8 until a good reply says
    // otherwise.
    void getJsonFromHttp();
    // Applies a switch-file reply (main thread).
    static void applySwitchReply(const eng::HttpResponse& reply);
    void textureImageLoaded();
    void initUI();
    void update(float dt) override;
    // The completion steps, once, when percent is 100.
    void updateProgress(int percent);

    // Base names, in load order ("%s.png", "%s.mp3").
    static std::vector<std::string> imageList();
    static std::vector<std::string> soundList();

    std::vector<std::string> imageNames;
    std::vector<std::string> soundNames;
    int imagesLoaded = 0;
    int soundsLoaded = 0;
    bool finished = false;

    // Seconds from the completion steps to the home scene.
    static constexpr float kHandOverDelay = 2.0f;
    static constexpr int kDefaultLeveladPop = 8;
    static constexpr const char* kSwitchPath = "config/gridmarble.json";
    static constexpr size_t kMaxSwitchBytes = 1u << 20;
    static constexpr const char* kLayoutFile = "SplashLayer_kelpo.csb";

    eng::Node* splash() const { return splash_; }
    // A new screen size while loading: the splash moves and scales for it.
    bool relayout() override;

private:
    // Centres and scales the splash for the current screen; its backdrop
    // covers the whole screen.
    void layoutSplash();
    void startLoads();
    eng::Node* splash_ = nullptr;
};
