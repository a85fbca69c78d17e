// Where a recorded pass may leave other pixels than the pass on screen left:
// the boxes of the commands that one pass has and the other lacks, found by
// matching the two command lists in order (equal commands keep their order),
// and where a command draws what changed of a texture it read then and now.
// Outside those boxes every pixel is touched by the same commands in the same
// order, so it keeps its value; inside them the new pass is drawn again,
// clipped. That holds when the new pass begins by filling the whole target.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/device/dirty_region.h"
#include "graphics/device/pass.h"

namespace rv::graphics {

class PassDifference {
public:
    // Fills `region` with where `now` may differ from `before` in `target`;
    // false when `now` cannot be drawn in part (it does not begin by filling
    // all of `target`).
    bool Find(const Pass& before, const Pass& now, const IntRect& target, DirtyRegion* region);

private:
    static bool Match(const Pass& before, std::size_t i, const Pass& now, std::size_t j, IntRect* changed);
    void MatchMiddle(const Pass& before, std::size_t beforeFirst, std::size_t beforeEnd, const Pass& now,
                     std::size_t nowFirst, std::size_t nowEnd, DirtyRegion* region);

    std::vector<uint16_t> lengths_;
};

}  // namespace rv::graphics
