#pragma once
// A fading ribbon that follows the node's position (missile trails).
// Main thread only.
//
// Every time the position moves at least `minSeg` points from the last
// recorded point, a new point is recorded; points fade out over `fade`
// seconds and are dropped. The ribbon is `stroke` points wide, tinted with
// the colour, textured along its length. Points live in the parent's space,
// so the streak node itself should not be rotated or scaled.

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace eng {

class MotionStreak : public Node {
public:
    // Texture from an image file (or a frame's texture); nullptr when it
    // cannot be loaded.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& textureFile);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture* texture);
    bool init(float fade, float minSeg, float stroke, const Color3B& color, Texture* texture);

    using Node::setPosition;
    void setPosition(const Vec2& p) override;
    void tintWithColor(const Color3B& c) { setColor(c); }
    // Drops every point.
    void reset();
    // Fast mode records points with a coarser minimum segment.
    void setFastMode(bool f) { fastMode_ = f; }
    bool isFastMode() const { return fastMode_; }
    void setStartingPositionInitialized(bool v) { startingPositionInitialized_ = v; }
    bool isStartingPositionInitialized() const { return startingPositionInitialized_; }
    void setTexture(Texture* t);
    Texture* getTexture() const { return texture_.get(); }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    size_t pointCount() const { return points_.size(); }
    // Maximum points kept (fade / minimum time between points).
    size_t maxPoints() const { return maxPoints_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* r, const Affine& world) override;

private:
    struct Point {
        Vec2 pos;
        float age = 0; // seconds since recorded
    };
    float fade_ = 1, minSeg_ = 1, stroke_ = 1;
    bool fastMode_ = false;
    bool startingPositionInitialized_ = false;
    size_t maxPoints_ = 0;
    std::vector<Point> points_;
    Vec2 lastRecorded_;
    bool hasLast_ = false;
    RefPtr<Texture> texture_;
    BlendFunc blend_;
    std::vector<Vertex> verts_;
    std::vector<uint16_t> indices_;
};

} // namespace eng
