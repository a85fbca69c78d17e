// Screen-mode rules that need no display: the full-screen mode search, the
// default view fitted to the back buffer, and the cursor mapped back into
// game-screen pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/graphics_device.h"

namespace rv::graphics {

struct ModeSize {
    int32_t width, height;
    bool operator==(const ModeSize&) const = default;
};

// Height / width for an aspect index: 0 -> 0.75, 1 -> 0.8, 2 -> the
// desktop's; any other index counts as 0.
float AspectRatio(int32_t aspect, float desktopRatio);

// Of `modes`, those whose height / width equals the aspect's ratio (as 32-bit
// floats) and that hold requested width x height; the smallest width, then the
// smallest height. When none qualifies and the ratio was not 0.75, searched
// again with 0.75. False when nothing qualifies.
bool FindFullScreenMode(const std::vector<ModeSize>& modes, int32_t width, int32_t height, int32_t aspect,
                        float desktopRatio, ModeSize* found);

// The game screen (client width x height) in the back buffer: all of it when
// windowed; in full screen scaled by the smaller of the two ratios and
// centred, with borders. *scale is the factor (1 when windowed).
Viewport FitViewport(bool windowed, int32_t backWidth, int32_t backHeight, int32_t clientWidth,
                     int32_t clientHeight, float* scale);

// A cursor coordinate on the back buffer in game-screen pixels: less the
// viewport's origin, divided by the view's scale, truncated.
int32_t GameCoordinate(float cursor, int32_t viewportOrigin, float scale);

}  // namespace rv::graphics
