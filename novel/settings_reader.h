// The key-and-value settings texts of the novel plug-in's classes (the
// "ini" folder of the game data, or a text a script gives). One line holds a
// key and its value, separated by blanks, tabs, '=' or ',':
//   NovelLeft = 40
//   NovelBackColor,0xCCFFFFFF
// A line whose first byte is '#' is a comment; blank lines are skipped; a
// later line for a key wins; keys not in the reader's table are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "contract/value.h"

namespace rv::novel {

class SettingsReader {
public:
    // `keys`: the names this reader keeps a value for (compared byte for
    // byte, case matters); they must outlive the reader.
    explicit SettingsReader(std::initializer_list<const char*> keys);

    // Reads lines from `text` up to its first zero byte or `length` bytes,
    // whichever comes first; a null text has no lines. Values read before
    // stay unless a line gives the key again.
    void Read(const char* text, std::size_t length);

    // A key is present when a line gave it (with or without a value).
    bool IsPresent(std::string_view key) const;
    // The stored value: the value text as a String, Integer 0 for a key
    // given without a value, an unfilled value when absent, Integer 0 for a
    // name not in the table.
    Value Get(std::string_view key) const;
    int32_t GetInteger(std::string_view key) const;

private:
    struct Entry {
        const char* key;
        Value value;
    };
    void ReadLine(const char* line, std::size_t length);
    const Entry* Find(std::string_view key) const;

    std::vector<Entry> entries_;
};

// A colour value: hexadecimal digits of either case after an optional "0x",
// read into 32 bits (0xAARRGGBB). A character that is no hex digit counts as
// the digit 0.
uint32_t ColourValue(const Value& value);

}  // namespace rv::novel
