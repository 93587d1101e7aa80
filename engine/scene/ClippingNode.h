#pragma once
// Shows its children only inside (or, inverted, outside) the shape of a
// stencil node. Main thread only.
//
// The stencil is any node; it is drawn into the stencil buffer with the
// clipping node's transform as its parent, and it enters and leaves the
// running scene with the clipping node (so actions on it run). With an alpha
// threshold below 1, only stencil pixels whose alpha is above the threshold
// count (0 keeps every non-transparent pixel); at 1 (the default) the whole
// geometry of the stencil counts. Headless nothing is drawn but the flags
// and the stencil's lifecycle behave the same. Without a stencil (or with an
// invisible one) the children are drawn unclipped.

#include "engine/scene/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    ENG_CREATE_FUNC(ClippingNode)
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);
    ~ClippingNode() override;

    // The clipping node retains the stencil.
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setInverted(bool inv) { inverted_ = inv; }
    bool isInverted() const { return inverted_; }
    // 0..1, clamped.
    void setAlphaThreshold(float t);
    float getAlphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* r, const Affine& parentWorld, bool parentDirty) override;

private:
    Node* stencil_ = nullptr;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

} // namespace eng
