/*
 * Splits the bytes of a layout file into lines and fields, and turns fields into values, numbers
 * and colours. ReadLayoutLine fills a LayoutLine with views into the text, so the text must
 * outlive the line; the LayoutLine methods then convert those views on demand.
 */
#include "layout/layout_text.h"

#include <climits>
#include <cstring>

namespace rv::layout {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool EndsLine(char c) { return c == '\r' || c == '\n' || c == '\0'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// strtol with base 16 on a 32-bit long: out-of-range values saturate.
int32_t ParseHex(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // "0x" counts as a prefix only when a digit follows it.
    if (i + 2 < s.size() && s[i] == '0' && Lower(s[i + 1]) == 'x' && HexDigit(s[i + 2]) >= 0) i += 2;
    int64_t n = 0;
    for (; i < s.size() && HexDigit(s[i]) >= 0; ++i) {
        n = n * 16 + HexDigit(s[i]);
        // Stopping at 2^31 keeps n × 16 within 64 bits for a digit run of any length, and still
        // lets a negative number reach INT32_MIN.
        if (n > int64_t(INT32_MAX) + 1) n = int64_t(INT32_MAX) + 1;
    }
    if (negative) return n > int64_t(INT32_MAX) ? INT32_MIN : int32_t(-n);
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

}  // namespace

Value LayoutLine::FieldValue(int32_t i) const {
    // An absent field gives Integer 0, but one past kKeptFields counts as present and gives empty
    // text.
    if (i < 0 || i >= count) return Value::Integer(0);
    Value v = Value::String("");
    const std::string_view field = Field(i);
    std::memcpy(v.text, field.data(), field.size());
    return v;
}

int32_t LayoutLine::Number(int32_t i) const {
    const std::string_view field = Field(i);
    return value_detail::ParseInteger(field.data(), field.size());
}

// "FF8000" gives 0xFFFF8000. An absent field gives opaque black, and "80FF0000" saturates to
// 0x7FFFFFFF and so becomes white.
Color LayoutLine::Colour(int32_t i) const { return uint32_t(ParseHex(Field(i))) | 0xFF000000u; }

bool LayoutLine::Is(std::string_view keyword) const {
    if (count == 0 || fields[0].size() != keyword.size()) return false;
    for (std::size_t k = 0; k < keyword.size(); ++k)
        if (Lower(fields[0][k]) != Lower(keyword[k])) return false;
    return true;
}

bool ReadLayoutLine(std::string_view text, std::size_t* at, LayoutLine* line) {
    std::size_t i = *at;
    if (i >= text.size() || text[i] == '\0') return false;
    // Only one end byte is passed below, so CR LF yields an additional line without fields.
    std::size_t end = i;
    while (end < text.size() && !EndsLine(text[end])) ++end;
    *at = end < text.size() ? end + 1 : end;

    line->count = 0;
    // Only the line's first byte is tested, so an indented ';' still comes back as a field.
    if (text[i] == ';') return true;
    while (i < end) {
        while (i < end && IsSeparator(text[i])) ++i;
        if (i == end) break;
        const std::size_t start = i;
        while (i < end && !IsSeparator(text[i])) ++i;
        if (line->count < LayoutLine::kKeptFields) {
            const std::size_t length = i - start < kMaxTextBytes ? i - start : kMaxTextBytes;
            line->fields[line->count] = text.substr(start, length);
        }
        if (line->count < INT32_MAX) ++line->count;
    }
    return true;
}

}  // namespace rv::layout
