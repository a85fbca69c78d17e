// The line reader of layout files. The text is CP932 read as bytes: none of
// the bytes that end lines or separate fields can be the second byte of a
// double-byte character, so no character is ever split.
//
// A line ends at CR, LF or a zero byte; the text ends at the end of the data
// or at a zero byte that starts a line. A line's fields are the runs of bytes
// other than space, tab and comma (runs of separators count as one); a field
// longer than 255 bytes keeps its first 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contract/graphics_device.h"
#include "contract/value.h"

namespace rv::layout {

struct LayoutLine {
    // Fields past these are counted but not kept: no line uses them.
    static constexpr int32_t kKeptFields = 10;

    std::string_view fields[kKeptFields];
    // Fields of the line; 0 for a line to skip (blank, or ';' in its first byte).
    int32_t count = 0;

    // Field i, empty when the line lacks it.
    std::string_view Field(int32_t i) const { return i >= 0 && i < count && i < kKeptFields ? fields[i] : ""; }
    // Field i as a value: its text, or Integer 0 when the line lacks it.
    Value FieldValue(int32_t i) const;
    // Field i read like atoi (leading digits; 0 without any, or when absent).
    int32_t Number(int32_t i) const;
    // Field i as hexadecimal RGB read like strtol with base 16 (an optional
    // 0x), with the alpha byte forced to FF.
    Color Colour(int32_t i) const;
    // Field 0 equals `keyword` without regard to ASCII case.
    bool Is(std::string_view keyword) const;
    // Field 0 begins with `c`.
    bool BeginsWith(char c) const { return count > 0 && fields[0].front() == c; }
    // A page header: field 0 begins with a digit.
    bool IsHeader() const { return count > 0 && fields[0].front() >= '0' && fields[0].front() <= '9'; }
};

// Reads the line that starts at *at and moves *at to the start of the next
// one; false at the end of the text.
bool ReadLayoutLine(std::string_view text, std::size_t* at, LayoutLine* line);

}  // namespace rv::layout
