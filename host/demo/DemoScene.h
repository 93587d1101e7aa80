#pragma once
// The engine's showcase screen: a tree read from the layout file "demo.csb"
// (title and labels, a bitmap-font score, tiles bobbing on the file's
// timeline, a charge bar, a button, a draggable row, particles) over a
// blurred render-texture backdrop. The same scene runs in the window demo and
// headless in the tests. Main thread only.

#include "engine/scene/Node.h"

#include <string>

namespace eng {
class ActionTimeline;
class Label;
class ParticleSystem;
class ProgressBar;
class RenderTexture;
class ShaderProgram;
class Sprite;
} // namespace eng

namespace demo {

// Search paths of the demo: generated pictures, the text assets, the
// system's DejaVu fonts.
void useDemoSearchPaths(const std::string& assetsDir, const std::string& generatedDir);

class DemoScene : public eng::Scene {
public:
    ENG_CREATE_FUNC(DemoScene)
    ~DemoScene() override;
    bool init() override;

    eng::Node* layoutRoot() const { return root_; }
    eng::ActionTimeline* timeline() const { return timeline_; }
    eng::Sprite* backdrop() const { return backdrop_; }
    eng::ShaderProgram* blurProgram() const { return blur_; }
    int score() const { return score_; }

    // Draws the backdrop again (after the graphics context was rebuilt, or
    // once a renderer is attached).
    void renderBackdrop();

    // Blur settings of the backdrop (pixels of the half-size texture).
    static constexpr float kBlurRadius = 7.0f;
    static constexpr float kBlurSamples = 9.0f;

private:
    void buildBackdrop();
    void onPlay();

    eng::Node* root_ = nullptr;
    eng::ActionTimeline* timeline_ = nullptr;
    eng::ActionTimeline* pop_ = nullptr;
    eng::Node* world_ = nullptr;             // retained: the scene that gets blurred
    eng::RenderTexture* passes_[3] = {};     // retained: world, blur x2
    eng::Sprite* passSprites_[2] = {};       // retained
    eng::Sprite* backdrop_ = nullptr;
    eng::ShaderProgram* blur_ = nullptr;     // retained
    eng::Label* scoreLabel_ = nullptr;
    eng::Label* chargeText_ = nullptr;
    eng::ProgressBar* charge_ = nullptr;
    eng::ParticleSystem* burst_ = nullptr;
    int score_ = 0;
};

} // namespace demo
