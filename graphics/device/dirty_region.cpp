/*
 * Keeps the area to redraw as a short list of rectangles. Add drops what one rectangle already
 * covers, appends the rest and has Settle join it with its neighbours, then merges pairs until the
 * list fits kMostRects. Settle runs after each rectangle that is added or merged, which keeps the
 * list free of overlap.
 */
#include "graphics/device/dirty_region.h"

#include <limits>

namespace rv::graphics {

namespace {

// Two rectangles are drawn as one when they overlap or their union is not
// much larger than both: fewer, larger rectangles cost less per draw.
bool ShouldJoin(const IntRect& a, const IntRect& b) {
    if (Overlap(a, b)) return true;
    // The union may be at most 1.25 times the two areas: 10x10 squares 5 apart give 250 * 4 <= 200
    // * 5 and join, 6 apart give 1040 and stay separate.
    return Area(Union(a, b)) * 4 <= (Area(a) + Area(b)) * 5;
}

}  // namespace

void DirtyRegion::Add(const IntRect& area) {
    if (area.Empty()) return;
    for (const IntRect& r : rects_)
        if (Contains(r, area)) return;
    rects_.push_back(area);
    Settle(rects_.size() - 1);
    while (rects_.size() > kMostRects) {
        std::size_t bestA = 0, bestB = 1;
        int64_t bestGrowth = std::numeric_limits<int64_t>::max();
        for (std::size_t a = 0; a < rects_.size(); ++a)
            for (std::size_t b = a + 1; b < rects_.size(); ++b) {
                const int64_t growth = Area(Union(rects_[a], rects_[b])) - Area(rects_[a]) - Area(rects_[b]);
                if (growth < bestGrowth) bestGrowth = growth, bestA = a, bestB = b;
            }
        rects_[bestA] = Union(rects_[bestA], rects_[bestB]);
        // bestB is above bestA, so this erase leaves bestA valid for Settle, which is needed
        // because the union may now overlap a third rectangle.
        rects_.erase(rects_.begin() + std::ptrdiff_t(bestB));
        Settle(bestA);
    }
}

void DirtyRegion::Settle(std::size_t index) {
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (i == index || !ShouldJoin(rects_[index], rects_[i])) continue;
            rects_[index] = Union(rects_[index], rects_[i]);
            rects_.erase(rects_.begin() + std::ptrdiff_t(i));
            // Erasing an earlier element moves the settled one down a slot. The scan then starts
            // over, since the grown rectangle may reach ones already passed.
            if (i < index) --index;
            joined = true;
            break;
        }
    }
}

int64_t DirtyRegion::TotalArea() const {
    int64_t total = 0;
    for (const IntRect& r : rects_) total += Area(r);
    return total;
}

bool DirtyRegion::Overlaps(const IntRect& area) const {
    for (const IntRect& r : rects_)
        if (Overlap(r, area)) return true;
    return false;
}

}  // namespace rv::graphics
