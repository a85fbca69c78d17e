// Lines and fields of CSV text (CP932 bytes).
//
// Lines end at LF; a CR right before the LF, or at the very end of the data,
// is not part of the line. The last line may end at the end of the data.
//
// Fields, left to right: a run of bytes other than comma, tab, CR and LF is
// one field (a double-byte character is taken whole, so its trail byte never
// ends a field); each comma adds one empty field; a tab or a stray CR adds
// nothing. So "a,b" gives a, empty, b, and "a<tab>b" gives a, b.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace rv::csv {

struct Line {
    std::string_view text;  // without its LF and the CR before it
    bool last;              // true when the line ended at the end of the data
    std::size_t next;       // where the line behind it starts (when not last)
};

// The line starting at `start`, or false when no byte remains there.
bool ReadLine(std::string_view data, std::size_t start, Line* line);

struct FieldSpan {
    std::size_t offset;
    std::size_t size;
};

// Splits a line into fields, as spans of `line`.
std::vector<FieldSpan> SplitFields(std::string_view line);

}  // namespace rv::csv
