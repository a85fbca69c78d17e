/*
 * Picks a full-screen mode by its proportions, fits the game screen into the back buffer and maps
 * the cursor back. GameCoordinate undoes FitViewport's placement, so it needs the origin and scale
 * from that same call.
 */
#include "graphics/screen_modes.h"

#include <cmath>

namespace rv::graphics {

float AspectRatio(int32_t aspect, float desktopRatio) {
    switch (aspect) {
        case 1: return 0.8f;
        case 2: return desktopRatio;
        default: return 0.75f;
    }
}

namespace {

bool Search(const std::vector<ModeSize>& modes, int32_t width, int32_t height, float ratio, ModeSize* found) {
    bool any = false;
    for (const ModeSize& m : modes) {
        if (m.width <= 0 || m.height <= 0) continue;
        // The quotients are compared exactly: 600 / 800 and 768 / 1024 both give 0.75.
        if (float(m.height) / float(m.width) != ratio) continue;
        if (m.width < width || m.height < height) continue;
        // found is read only once a mode has been stored in it, so it may arrive uninitialised,
        // and it stays untouched when nothing qualifies.
        if (!any || m.width < found->width || (m.width == found->width && m.height < found->height)) *found = m;
        any = true;
    }
    return any;
}

}  // namespace

bool FindFullScreenMode(const std::vector<ModeSize>& modes, int32_t width, int32_t height, int32_t aspect,
                        float desktopRatio, ModeSize* found) {
    const float ratio = AspectRatio(aspect, desktopRatio);
    if (Search(modes, width, height, ratio, found)) return true;
    return ratio != 0.75f && Search(modes, width, height, 0.75f, found);
}

Viewport FitViewport(bool windowed, int32_t backWidth, int32_t backHeight, int32_t clientWidth,
                     int32_t clientHeight, float* scale) {
    if (windowed || clientWidth <= 0 || clientHeight <= 0) {
        *scale = 1.0f;
        return {0, 0, uint32_t(clientWidth > 0 ? clientWidth : 0), uint32_t(clientHeight > 0 ? clientHeight : 0),
                0.0f, 1.0f};
    }
    // A 640 x 480 client in a 1920 x 1080 back buffer has ratios 3 and 2.25; the smaller gives a
    // 1440 x 1080 view at x 240, y 0.
    const float byWidth = float(backWidth) / float(clientWidth), byHeight = float(backHeight) / float(clientHeight);
    *scale = byHeight > byWidth ? byWidth : byHeight;
    const float w = float(clientWidth) * *scale, h = float(clientHeight) * *scale;
    return {uint32_t(std::trunc((float(backWidth) - w) / 2.0f)), uint32_t(std::trunc((float(backHeight) - h) / 2.0f)),
            uint32_t(std::trunc(w)), uint32_t(std::trunc(h)), 0.0f, 1.0f};
}

// Truncation is towards zero: with origin 240 and scale 2.25, cursor 690 gives 200, and 239, just
// inside the border, gives 0. The scale must not be zero.
int32_t GameCoordinate(float cursor, int32_t viewportOrigin, float scale) {
    return int32_t(std::trunc((cursor - float(viewportOrigin)) / scale));
}

}  // namespace rv::graphics
