/*
 * Copies each batch's state, counts and clip depth into records_ instead of drawing.
 */
#include "engine/render/HeadlessRenderer.h"

namespace eng {

void HeadlessRenderer::submit(const Batch& b) {
    records_.push_back({b.texture, b.program, b.blend, b.vertexCount, b.indexCount, b.stencil,
                        stencilDepth(), isDrawingToTarget()});
}

} // namespace eng
