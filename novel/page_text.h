// The text of a page: at most 255 bytes of CP932, zero-terminated in a
// 256-byte buffer, and the rules that lay it out in cells. A lead byte and
// the byte after it are one character; every other byte is a one-byte
// character. The byte 0x5C is a line-break mark: it takes no cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <climits>

#include "platform/text.h"

namespace rv::novel {

constexpr std::size_t kPageTextBytes = 256;
constexpr char kLineBreakMark = 0x5C;

using PageText = char[kPageTextBytes];

inline bool IsLeadByte(char c) { return platform::IsCp932LeadByte(static_cast<unsigned char>(c)); }

// Replaces the text with `text` cut to 255 bytes, every ASCII digit made the
// full-width digit (two bytes; the rest of the text moves on by one byte and
// what passes the end is lost). Widening stops at the first digit at byte
// 254 or later.
void SetPageText(PageText& page, const char* text);

// Appends a line-break mark and `text`, as far as they fit in 255 bytes;
// digits stay as they are.
void AppendPageText(PageText& page, const char* text);

// The cell the next character takes after the mark at `offset`: the first
// cell of the next row, unless the character before the mark filled the last
// cell of its row (then `cell` already is that first cell). A mark at the
// start of the text or right after another mark always starts a new row.
// `offset` is a character start.
int32_t CellAfterMark(const char* text, std::size_t offset, int32_t cell, int32_t columns);

// Where the glyph cells lie: w is the font size (a full-width glyph is
// 2w x 2w); a cell is w/5 + 2w + 2 pixels square, laid out row by row from
// the top-left corner of the text rectangle, `columns` to a row.
// Font sizes are kept within 1 .. kMaxFontSize and rows within kMaxColumns
// columns, so that no cell position leaves 32 bits.
struct CellLayout {
    static constexpr int32_t kMaxFontSize = 1024;
    static constexpr int32_t kMaxColumns = 1 << 16;

    int32_t w = 16;
    int32_t left = 0, top = 0;
    int32_t columns = 1;

    int32_t CellSize() const { return w / 5 + 2 * w + 2; }
    int32_t X(int32_t cell) const { return Clamped(int64_t(left) + w / 5 + int64_t(CellSize()) * (cell % columns)); }
    int32_t Y(int32_t cell) const { return Clamped(int64_t(top) + w / 5 + int64_t(CellSize()) * (cell / columns)); }
    // Columns of a text rectangle from `left` to `right`; at least one.
    static int32_t ColumnsFor(int32_t left, int32_t right, int32_t w);
    static int32_t FontSize(int32_t size) { return size < 1 ? 1 : size > kMaxFontSize ? kMaxFontSize : size; }

private:
    static int32_t Clamped(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }
};

}  // namespace rv::novel
