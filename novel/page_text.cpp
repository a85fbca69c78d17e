/*
 * Fills and extends the fixed page buffer and works out where cells lie around line-break marks.
 * Setting and appending both leave the text zero-terminated within its 256 bytes, and both cut
 * what does not fit.
 */
#include "novel/page_text.h"

#include <cstring>

namespace rv::novel {

void SetPageText(PageText& page, const char* text) {
    std::memset(page, 0, sizeof page);
    const std::size_t length = text ? strnlen(text, kPageTextBytes - 1) : 0;
    if (length) std::memcpy(page, text, length);
    for (std::size_t p = 0; p < kPageTextBytes - 1 && page[p];) {
        const char c = page[p];
        if (IsLeadByte(c)) {
            p += 2;
            continue;
        }
        if (c < '0' || c > '9') {
            ++p;
            continue;
        }
        // The second byte of a digit at 254 would land on byte 255, the place of the closing zero.
        if (p >= kPageTextBytes - 2) break;
        // page[p + 1 .. 253] moves to page[p + 2 .. 254]; byte 255 stays 0.
        std::memmove(page + p + 2, page + p + 1, kPageTextBytes - 3 - p);
        // '7' becomes 0x82 0x56, since 0x4F + 7 is 0x56.
        page[p] = char(0x82);
        page[p + 1] = char(0x4F + (c - '0'));
        p += 2;
    }
    page[kPageTextBytes - 1] = 0;
}

void AppendPageText(PageText& page, const char* text) {
    std::size_t length = strnlen(page, kPageTextBytes - 1);
    // A page of 254 bytes takes the mark alone; one of 255 stays as it is, since `room` is then 0.
    if (length < kPageTextBytes - 1) page[length++] = kLineBreakMark;
    const std::size_t room = kPageTextBytes - 1 - length;
    const std::size_t added = text ? strnlen(text, room) : 0;
    if (added) std::memcpy(page + length, text, added);
    page[length + added] = 0;
}

namespace {

// True when the character before `offset` is a mark (and not the second byte
// of a two-byte character that happens to be 0x5C).
bool MarkBefore(const char* text, std::size_t offset) {
    std::size_t p = 0, previous = 0;
    while (p < offset) {
        previous = p;
        p += IsLeadByte(text[p]) ? 2 : 1;
    }
    // The walk ends past `offset` when that is no character start. Offset 0 would test the byte at
    // 0 itself, so the caller rules it out.
    return p == offset && text[previous] == kLineBreakMark;
}

}  // namespace

int32_t CellAfterMark(const char* text, std::size_t offset, int32_t cell, int32_t columns) {
    const bool rowJustFilled = cell % columns == 0 && offset > 0 && !MarkBefore(text, offset);
    if (rowJustFilled) return cell;
    // With 10 columns, cell 13 gives 20; cell 20 after another mark gives 30.
    return (cell + columns) / columns * columns;
}

int32_t CellLayout::ColumnsFor(int32_t left, int32_t right, int32_t w) {
    const CellLayout probe{FontSize(w), 0, 0, 1};
    const int64_t columns = (int64_t(right) - left) / probe.CellSize();
    return int32_t(columns < 1 ? 1 : columns > kMaxColumns ? kMaxColumns : columns);
}

}  // namespace rv::novel
