/*
 * Accepts zero, one and the contiguous factors 0x0300 to 0x0307.
 */
#include "engine/render/RenderTypes.h"

namespace eng {

bool BlendFunc::isValidFactor(uint32_t f) {
    return f == kZero || f == kOne || (f >= kSrcColor && f <= kOneMinusDstColor);
}

} // namespace eng
