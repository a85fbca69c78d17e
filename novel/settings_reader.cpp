/*
 * Turns settings text into values for a fixed set of keys. The constructor makes one unfilled
 * entry per key, Read cuts the text into lines, ReadLine stores a line's value in the matching
 * entry, and the getters return copies. Entries last from one Read to the next, so a later text
 * overrides an earlier one key by key.
 */
#include "novel/settings_reader.h"

#include <cstring>

#include "platform/text.h"

namespace rv::novel {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '=' || c == ','; }

}  // namespace

SettingsReader::SettingsReader(std::initializer_list<const char*> keys) {
    entries_.reserve(keys.size());
    for (const char* key : keys) entries_.push_back({key, Value::Zero()});
}

void SettingsReader::Read(const char* text, std::size_t length) {
    if (!text) return;
    length = strnlen(text, length);
    std::size_t start = 0;
    while (start < length) {
        // '\n' and '\r' each end a line; a two-byte character is stepped over
        // whole, so its second byte never ends one.
        std::size_t end = start;
        while (end < length && text[end] != '\n' && text[end] != '\r')
            end += platform::IsCp932LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // A lead byte at the very end steps one past the text; the line is cut back so that
        // nothing behind it is read.
        if (end > length) end = length;
        ReadLine(text + start, end - start);
        // "\r\n" yields an empty line between its two bytes, which ReadLine skips.
        start = end + 1;
    }
}

void SettingsReader::ReadLine(const char* line, std::size_t length) {
    if (length == 0 || line[0] == '#') return;
    std::string_view tokens[2];
    int count = 0;
    // Two tokens are enough: in "Key = a b" the value is "a" and the rest is dropped.
    for (std::size_t i = 0; i < length && count < 2;) {
        while (i < length && IsSeparator(line[i])) ++i;
        if (i == length) break;
        const std::size_t first = i;
        while (i < length && !IsSeparator(line[i])) ++i;
        // This cut is what bounds the memcpy into the entry's text below.
        tokens[count++] = std::string_view(line + first, std::min<std::size_t>(i - first, kMaxTextBytes));
    }
    if (count == 0) return;  // blanks and tabs only
    for (Entry& entry : entries_) {
        if (tokens[0] != entry.key) continue;
        if (count < 2) {
            entry.value = Value::Integer(0);
        } else {
            entry.value = Value::String("");
            std::memcpy(entry.value.text, tokens[1].data(), tokens[1].size());
        }
        // The first matching entry takes the value, and Find stops at the same one, so a key
        // listed twice acts as one.
        return;
    }
}

const SettingsReader::Entry* SettingsReader::Find(std::string_view key) const {
    for (const Entry& entry : entries_)
        if (key == entry.key) return &entry;
    return nullptr;
}

bool SettingsReader::IsPresent(std::string_view key) const {
    const Entry* entry = Find(key);
    return entry && entry->value.type != kUnfilled;
}

Value SettingsReader::Get(std::string_view key) const {
    const Entry* entry = Find(key);
    return entry ? entry->value : Value::Integer(0);
}

int32_t SettingsReader::GetInteger(std::string_view key) const { return IntegerOf(Get(key)); }

uint32_t ColourValue(const Value& value) {
    Value copy = value;
    char buffer[kPayloadSize];
    const char* text = TextOf(copy, buffer);
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    uint32_t colour = 0;
    for (; *text; ++text) {
        const char c = *text;
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
        // Unsigned arithmetic drops the upper bits, so of more than eight digits the last eight
        // count: "1CCFFFFFF" gives 0xCCFFFFFF.
        colour = colour * 16u + digit;
    }
    return colour;
}

}  // namespace rv::novel
