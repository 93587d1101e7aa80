#pragma once
// A solid rectangle of its content size in its colour and displayed opacity
// (backdrops, dimming panels). Main thread only. A new colour layer covers
// the visible screen size, anchored at its lower-left corner.

#include "engine/scene/Node.h"

namespace eng {

class ColorLayer : public Node {
public:
    ENG_CREATE_FUNC(ColorLayer)
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color, float width, float height);
    void draw(Renderer* r, const Affine& world) override;
};

} // namespace eng
