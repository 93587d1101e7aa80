#pragma once
// A node that counts the frames in which it was drawn: tests of what the
// frame loop draws (and does not draw) put one in the running scene.

#include "engine/scene/Node.h"

namespace test {

class DrawCounter : public eng::Node {
public:
    static DrawCounter* create() { return eng::createObject<DrawCounter>(); }
    void draw(eng::Renderer*, const eng::Affine&) override { ++draws; }
    int draws = 0;
};

} // namespace test
