/*
 * Computes bounding boxes and inverts transforms.
 */
#include "engine/math/Geometry.h"

#include <algorithm>

namespace eng {

// Empty rectangles are not skipped: a default Rect joined with (10, 10, 5, 5) gives (0, 0, 15,
// 15).
Rect Rect::unionWith(const Rect& r) const {
    float x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    float x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Under rotation or skew any corner can become the extreme one, so all four are mapped.
Rect Affine::apply(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2(r.minX(), r.minY())), apply(Vec2(r.maxX(), r.minY())),
                 apply(Vec2(r.minX(), r.maxY())), apply(Vec2(r.maxX(), r.maxY()))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    // A zero determinant flattens the plane and cannot be undone; callers get the identity, with
    // no other sign.
    if (det == 0) return identity();
    float inv = 1.0f / det;
    Affine r;
    r.a = d * inv;  r.b = -b * inv;
    r.c = -c * inv; r.d = a * inv;
    // Undoes the translation in the inverted axes: scale 2 with tx 10 gives a 0.5 and tx -5, so 3
    // maps to 16 and back to 3.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

} // namespace eng
