#include "default/text_methods.h"

#include <cstring>

namespace rv::default_plugin {

namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

Value StringOfBytes(const char* bytes, std::size_t size) {
    Value v = Value::String("");
    std::memcpy(v.text, bytes, size < kMaxTextBytes ? size : kMaxTextBytes);
    return v;
}

}  // namespace

Value TextOmitted(const Value& original, int32_t limit) {
    Value copy = original;
    const char* text = copy.ToText();
    uint32_t length = uint32_t(std::strlen(text));
    if (length <= uint32_t(limit)) return original;
    // Here 0 <= limit < length <= 255. An even limit gives exactly `limit`
    // bytes, an odd one limit + 1. Limits 0 to 2 leave no room for any text:
    // the result is then "..." alone, the shortest mark of an omission.
    int32_t kept = limit + limit % 2 - 3;
    if (kept < 0) kept = 0;
    Value result = StringOfBytes(text, std::size_t(kept));
    std::memcpy(result.text + kept, "...", 3);
    return result;
}

int32_t TextLength(Value text) { return int32_t(std::strlen(text.ToText())); }

Value FileType(Value name) {
    const char* text = name.ToText();
    const char* dot = std::strchr(text, '.');
    return dot ? Value::String(dot + 1) : Value::Integer(0);
}

bool StartsWithIgnoringCase(Value text, Value prefix) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text.ToText());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(prefix.ToText());
    // A text shorter than the prefix meets its terminator where the prefix
    // still has a byte, which never compares equal.
    for (; *p; ++t, ++p)
        if (FoldAscii(*t) != FoldAscii(*p)) return false;
    return true;
}

Value ShiftChar(Value text, int32_t offset) {
    const char* bytes = text.ToText();
    int32_t length = int32_t(std::strlen(bytes));
    // Only 0 to the length is meaningful: a negative offset keeps the whole
    // text and one beyond the end gives the empty text, so the result always
    // lies within the text.
    if (offset < 0) offset = 0;
    if (offset > length) offset = length;
    return Value::String(bytes + offset);
}

}  // namespace rv::default_plugin
