// The part of the back buffer a frame must draw again: a few rectangles that
// never overlap. Rectangles that overlap, or lie so close that one would cost
// little more than two, are joined; past a handful, the two whose union
// grows least are.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/device/geometry.h"

namespace rv::graphics {

class DirtyRegion {
public:
    static constexpr std::size_t kMostRects = 8;

    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    void Add(const IntRect& area);
    const std::vector<IntRect>& Rects() const { return rects_; }
    int64_t TotalArea() const;
    bool Overlaps(const IntRect& area) const;

private:
    // Joins rects_[index] with every rectangle it should be joined with.
    void Settle(std::size_t index);

    std::vector<IntRect> rects_;
};

}  // namespace rv::graphics
