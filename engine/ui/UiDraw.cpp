/*
 * Turns a node-space rectangle into one quad, putting each corner through the world transform so
 * that rotation and scale carry over; a null renderer or a colour with zero alpha draws nothing.
 */
#include "engine/ui/UiDraw.h"

#include "engine/render/Renderer.h"

namespace eng {

void drawSolidRect(Renderer* r, const Affine& world, const Rect& rect, const Color4B& color) {
    if (!r || color.a == 0) return;
    auto vertex = [&](float x, float y) {
        Vec2 p = world.apply(Vec2(x, y));
        Vertex v;
        v.x = p.x;
        v.y = p.y;
        v.color = color;
        return v;
    };
    Quad q;
    q.tl = vertex(rect.minX(), rect.maxY());
    q.bl = vertex(rect.minX(), rect.minY());
    q.tr = vertex(rect.maxX(), rect.maxY());
    q.br = vertex(rect.maxX(), rect.minY());
    r->drawQuad(q, nullptr, nullptr, BlendFunc::alphaNonPremultiplied());
}

} // namespace eng
