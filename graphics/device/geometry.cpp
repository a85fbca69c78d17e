#include "graphics/device/geometry.h"

#include <algorithm>

namespace rv::graphics {

IntRect Intersect(const IntRect& a, const IntRect& b) {
    const int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

}  // namespace rv::graphics
