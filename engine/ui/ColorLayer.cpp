/*
 * Fills its content rectangle with a single colour, held as the node's own colour and opacity, so
 * that a change to either shows at the next draw.
 */
#include "engine/ui/ColorLayer.h"

#include "engine/base/Director.h"
#include "engine/ui/UiDraw.h"

namespace eng {

ColorLayer* ColorLayer::create(const Color4B& color) {
    Size s = Director::instance()->getVisibleSize();
    return createObject<ColorLayer>(color, s.width, s.height);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return createObject<ColorLayer>(color, width, height);
}

bool ColorLayer::init() {
    Size s = Director::instance()->getVisibleSize();
    // Alpha 0 leaves a default layer invisible until its opacity is raised.
    return init(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool ColorLayer::init(const Color4B& color, float width, float height) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    // The colour's alpha becomes the node's opacity, which draw reads back as the displayed
    // opacity.
    setOpacity(color.a);
    return true;
}

void ColorLayer::draw(Renderer* r, const Affine& world) {
    const Color3B& c = getDisplayedColor();
    drawSolidRect(r, world, Rect(0, 0, size_.width, size_.height),
                  Color4B(c.r, c.g, c.b, getDisplayedOpacity()));
}

} // namespace eng
