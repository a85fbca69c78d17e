#include "graphics/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/text/cp932_chars.h"

namespace rv::graphics::text {

namespace {

using Glyphs = std::vector<const Glyph*>;

bool IsSpace(const Glyphs& g, std::size_t i) { return (g[i]->classes & kClassSpace) != 0; }

int WidthOf(const Glyphs& g, std::size_t begin, std::size_t end) {
    int width = 0;
    for (std::size_t i = begin; i < end; ++i) width += g[i]->advance;
    return width;
}

// Whether a wrapped line may end before character i (which follows
// character i - 1 on the same line).
bool MayBreakBefore(const Glyphs& g, std::size_t i) {
    if (IsSpace(g, i) || IsSpace(g, i - 1)) return true;
    return MayBreakBetween(g[i - 1]->classes, g[i]->classes);
}

void AddLine(const Glyphs& g, std::size_t begin, std::size_t end, std::vector<LineBox>& lines) {
    lines.push_back({0, 0, WidthOf(g, begin, end), begin, end});
}

// Splits characters [begin, end), which hold no line break, into lines no
// wider than `width`: each ends at the last place before the first character
// that passes the edge where a line may end, or, when a single word is too
// wide, at that character itself. The spaces at a wrap end neither line.
void Wrap(const Glyphs& g, std::size_t begin, std::size_t end, int width, std::vector<LineBox>& lines) {
    std::size_t start = begin;
    for (;;) {
        std::size_t over = end;
        int pen = 0;
        for (std::size_t i = start; i < end; ++i) {
            if (!IsSpace(g, i) && pen + g[i]->advance > width) {
                over = i;
                break;
            }
            pen += g[i]->advance;
        }
        if (over == end) {
            AddLine(g, start, end, lines);
            return;
        }
        std::size_t cut = over;
        while (cut > start && !MayBreakBefore(g, cut)) --cut;
        if (cut == start) cut = std::max(over, start + 1);
        std::size_t last = cut;
        while (last > start && IsSpace(g, last - 1)) --last;
        AddLine(g, start, last, lines);
        start = cut;
        while (start < end && IsSpace(g, start)) ++start;
        if (start == end) return;
    }
}

// Cuts a quad to the rectangle; false when nothing of it is left.
bool Clip(GlyphQuad& q, const TextRect& r) {
    int left = std::max(q.x, r.left), top = std::max(q.y, r.top);
    int right = std::min(q.x + q.width, r.right), bottom = std::min(q.y + q.height, r.bottom);
    if (right <= left || bottom <= top) return false;
    q.u += left - q.x;
    q.v += top - q.y;
    q.x = left;
    q.y = top;
    q.width = right - left;
    q.height = bottom - top;
    return true;
}

}  // namespace

// Rectangle edges kept within 2^24 pixels of the origin, so that no sum of
// edges, line heights and advances can overflow; text that far away lies
// outside any picture all the same.
TextRect Bounded(const TextRect& r) {
    static constexpr int kFar = 1 << 24;
    auto bound = [](int v) { return std::clamp(v, -kFar, kFar); };
    return {bound(r.left), bound(r.top), bound(r.right), bound(r.bottom)};
}

void LayOutText(Font& font, std::string_view text, const TextRect& given, unsigned format, TextLayout& out) {
    const TextRect rect = Bounded(given);
    out.quads.clear();
    out.lines.clear();
    out.codes.clear();
    out.glyphs.clear();
    DecodeCp932(text, out.codes);
    for (uint16_t code : out.codes) out.glyphs.push_back(&font.GlyphOf(code));

    const Glyphs& g = out.glyphs;
    const std::size_t count = g.size();
    const int width = rect.right - rect.left;
    const bool wrap = (format & kFormatWordBreak) && width > 0;
    for (std::size_t i = 0, lineStart = 0; i <= count; ++i) {
        const bool atEnd = i == count;
        if (!atEnd && out.codes[i] != '\r' && out.codes[i] != '\n') continue;
        // A break at the very end of the text starts no further line.
        if (atEnd && lineStart == count) break;
        if (wrap && lineStart < i)
            Wrap(g, lineStart, i, width, out.lines);
        else
            AddLine(g, lineStart, i, out.lines);
        if (!atEnd && out.codes[i] == '\r' && i + 1 < count && out.codes[i + 1] == '\n') ++i;
        lineStart = i + 1;
    }

    const FontScale& metrics = font.Metrics();
    int top = rect.top;
    if (format & kFormatVCenter)
        top += (rect.bottom - rect.top - int(out.lines.size()) * metrics.lineHeight) / 2;
    for (LineBox& line : out.lines) {
        line.top = top;
        line.left = (format & kFormatCenter) ? rect.left + (width - line.width) / 2
                    : (format & kFormatRight) ? rect.right - line.width
                                              : rect.left;
        top += metrics.lineHeight;

        const int baseline = line.top + metrics.ascent;
        int pen = line.left;
        for (std::size_t i = line.begin; i < line.end; pen += g[i]->advance, ++i) {
            const Glyph& glyph = *g[i];
            if (glyph.region.page < 0) continue;
            const PixelRect& r = glyph.region.rect;
            GlyphQuad quad{pen + glyph.left, baseline - glyph.top, r.width, r.height, glyph.region.page, r.x, r.y};
            if ((format & kFormatNoClip) || Clip(quad, rect)) out.quads.push_back(quad);
        }
    }
}

std::array<PixelOffset, 8> OutlineOffsets() {
    std::array<PixelOffset, 8> offsets;
    for (int k = 0; k < 8; ++k) {
        double theta = std::numbers::pi / 4 * k;
        offsets[std::size_t(k)] = {int(std::trunc(1.5 * std::sin(theta))), int(std::trunc(1.5 * std::cos(theta)))};
    }
    return offsets;
}

}  // namespace rv::graphics::text
