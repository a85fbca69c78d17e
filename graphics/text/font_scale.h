// How a font of a given height and width, in the terms of a Windows font
// description, maps to FreeType pixel sizes.
//
// Height: positive is the cell height (ascent + descent, the face's Windows
// ascent and descent scaled together to it), negative is the em height,
// 0 is a 16-pixel cell. Width: a positive width is the width of a half-width
// character, which Japanese faces make half an em, so the horizontal em is
// twice the width (a full-width character is 2 × width wide); 0 keeps the
// face's own proportions; a negative value counts as its magnitude. Both are
// held to kMaxFontPixels, so that no script can ask for glyphs that do not
// fit a glyph-cache page.
#pragma once

namespace rv::graphics::text {

inline constexpr int kDefaultCellHeight = 16;
inline constexpr int kMaxFontPixels = 512;

// Design units of a face: its em and its Windows ascent and descent.
struct FaceUnits {
    int unitsPerEm = 0;
    int ascent = 0;   // above the baseline, positive
    int descent = 0;  // below the baseline, positive
};

struct FontScale {
    double xPixelsPerEm = 0;
    double yPixelsPerEm = 0;
    int ascent = 0;      // whole pixels above the baseline
    int descent = 0;     // whole pixels below the baseline
    int lineHeight = 0;  // ascent + descent: one line of text
};

FontScale ScaleFor(const FaceUnits& units, int height, int width);

}  // namespace rv::graphics::text
