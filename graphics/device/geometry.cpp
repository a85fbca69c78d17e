/*
 * Integer rectangle arithmetic on half-open edges, where x + w is the first column outside.
 */
#include "graphics/device/geometry.h"

#include <algorithm>

namespace rv::graphics {

IntRect Intersect(const IntRect& a, const IntRect& b) {
    const int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that only touch share no pixel: spans 0..10 and 10..20 give right == left, and
    // the result is empty.
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

IntRect Union(const IntRect& a, const IntRect& b) {
    // Without these two tests the position of an empty rectangle would still stretch the union.
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

bool Contains(const IntRect& outer, const IntRect& inner) {
    return inner.Empty() || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
                             inner.y + inner.h <= outer.y + outer.h);
}

}  // namespace rv::graphics
