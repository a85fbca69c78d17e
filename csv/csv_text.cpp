#include "csv/csv_text.h"

#include "platform/text.h"

namespace rv::csv {

namespace {

bool IsSeparator(char c) { return c == ',' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool ReadLine(std::string_view data, std::size_t start, Line* line) {
    if (start >= data.size()) return false;
    std::size_t lf = data.find('\n', start);
    line->last = lf == std::string_view::npos;
    std::size_t end = line->last ? data.size() : lf;
    line->next = line->last ? data.size() : lf + 1;
    if (end > start && data[end - 1] == '\r') --end;
    line->text = data.substr(start, end - start);
    return true;
}

std::vector<FieldSpan> SplitFields(std::string_view line) {
    std::vector<FieldSpan> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ',') {
            fields.push_back({i, 0});
            ++i;
        } else if (IsSeparator(c)) {
            ++i;
        } else {
            std::size_t start = i;
            while (i < line.size() && !IsSeparator(line[i]))
                i += platform::IsCp932LeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
            // A lead byte at the very end of the line has no trail byte: the
            // field ends with the line and keeps that byte.
            if (i > line.size()) i = line.size();
            fields.push_back({start, i - start});
        }
    }
    return fields;
}

}  // namespace rv::csv
