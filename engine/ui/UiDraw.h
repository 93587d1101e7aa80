#pragma once
// Small drawing helpers shared by the UI nodes. Main thread only.

#include "engine/math/Geometry.h"

namespace eng {

class Renderer;

// A plain-colour rectangle given in node space, drawn with `world`.
void drawSolidRect(Renderer* r, const Affine& world, const Rect& rect, const Color4B& color);

} // namespace eng
