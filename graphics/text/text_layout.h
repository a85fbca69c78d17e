// Lays out a CP932 text in a rectangle as the font operations' formats ask:
// lines end at line breaks in the text ("\r\n", "\n" or "\r"), and with word
// break also where the next word would pass the right edge. The result is one
// quad per visible glyph, ready to draw from the font's atlas.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/text/font.h"

namespace rv::graphics::text {

// The format bits, with the values of the Windows text formats.
enum TextFormat : unsigned {
    kFormatLeft = 0x0,
    kFormatTop = 0x0,
    kFormatCenter = 0x1,     // each line centred between left and right
    kFormatRight = 0x2,      // each line ends at right
    kFormatVCenter = 0x4,    // the block of lines centred between top and bottom
    kFormatWordBreak = 0x10, // wrap at the width (right - left), when it is positive
    kFormatNoClip = 0x100,   // without it, nothing is drawn outside the rectangle
};

struct TextRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One glyph to draw: its pixels on screen, taken 1:1 from the atlas page at
// (u, v). When the format clips, both are already cut to the rectangle.
struct GlyphQuad {
    int x = 0, y = 0, width = 0, height = 0;
    int page = 0;
    int u = 0, v = 0;
};

// One laid-out line: where its pen starts (the top of its cell), how far its
// characters reach, and which characters it holds: codes[begin, end), with
// the spaces at a wrap left out.
struct LineBox {
    int left = 0, top = 0, width = 0;
    std::size_t begin = 0, end = 0;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<LineBox> lines;
    std::vector<uint16_t> codes;  // the text's characters (DecodeCp932)
    // Working space, kept between calls so that laying out a text again
    // allocates nothing.
    std::vector<const Glyph*> glyphs;
};

// Fills `out` (emptied first) with the layout of `text`, which is CP932 and
// already cut to the bytes to draw (see TextOf).
void LayOutText(Font& font, std::string_view text, const TextRect& rect, unsigned format, TextLayout& out);

// Where the outlined draw puts its eight outline copies: for θ = 45° × k,
// k = 0 … 7, (trunc(1.5 sin θ), trunc(1.5 cos θ)): the eight neighbouring
// pixels. The glyph itself goes on top at (0, 0).
struct PixelOffset {
    int dx = 0, dy = 0;
};
std::array<PixelOffset, 8> OutlineOffsets();

}  // namespace rv::graphics::text
