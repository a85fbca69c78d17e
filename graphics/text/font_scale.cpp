/*
 * Converts a face's design units and a requested height and width into pixels per em and
 * whole-pixel line metrics. Unusable face units are replaced first, so the divisions below never
 * meet zero.
 */
#include "graphics/text/font_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rv::graphics::text {

FontScale ScaleFor(const FaceUnits& units, int height, int width) {
    FaceUnits u = units;
    if (u.unitsPerEm <= 0) u.unitsPerEm = 1000;
    if (u.ascent + u.descent <= 0) {
        u.ascent = u.unitsPerEm * 4 / 5;
        u.descent = u.unitsPerEm - u.ascent;
    }
    const int cellUnits = u.ascent + u.descent;
    if (height == 0) height = kDefaultCellHeight;
    height = std::clamp(height, -kMaxFontPixels, kMaxFontPixels);
    width = std::abs(std::clamp(width, -kMaxFontPixels, kMaxFontPixels));

    FontScale scale;
    if (height > 0) {
        scale.yPixelsPerEm = double(height) * u.unitsPerEm / cellUnits;
        scale.ascent = int(std::lround(double(height) * u.ascent / cellUnits));
        // The remainder, so the two add up to the cell exactly: 12.5 and 3.5 rounded separately
        // would make 17 of 16.
        scale.descent = height - scale.ascent;
    } else {
        scale.yPixelsPerEm = -height;
        scale.ascent = int(std::lround(-double(height) * u.ascent / u.unitsPerEm));
        // At height -16, 880 and 240 units of a 1000-unit em give 14 and 4, an 18-pixel line.
        scale.descent = int(std::lround(-double(height) * u.descent / u.unitsPerEm));
    }
    scale.lineHeight = scale.ascent + scale.descent;
    scale.xPixelsPerEm = width > 0 ? 2.0 * width : scale.yPixelsPerEm;
    return scale;
}

}  // namespace rv::graphics::text
