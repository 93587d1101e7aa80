/*
 * Draws a stencil node into the stencil buffer, then draws the children clipped by it. The stencil
 * is not a child, so the enter, exit and cleanup calls are forwarded to it by hand, and setStencil
 * makes up for them when the stencil changes while the node is running.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new (std::nothrow) ClippingNode();
    if (c && c->init(stencil)) { c->autorelease(); return c; }
    delete c;
    return nullptr;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The new stencil is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (running_) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ && running_) stencil_->onEnter();
}

void ClippingNode::setAlphaThreshold(float t) {
    if (!std::isfinite(t)) t = 1;
    alphaThreshold_ = std::max(0.0f, std::min(1.0f, t));
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer* r, const Affine& parentWorld, bool parentDirty) {
    if (!visible_) return;
    if (!r || !stencil_ || !stencil_->isVisible()) {
        Node::visit(r, parentWorld, parentDirty);
        return;
    }
    // The stencil needs this node's own transform as its parent, while Node::visit takes
    // parentWorld. Clipping lasts from endStencil to popStencil, so the children must be visited
    // between them.
    Affine world = parentWorld * getNodeToParentTransform();
    r->beginStencil(inverted_, alphaThreshold_);
    stencil_->visit(r, world, true);
    r->endStencil();
    Node::visit(r, parentWorld, parentDirty);
    r->popStencil();
}

} // namespace eng
