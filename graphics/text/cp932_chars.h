// CP932 text as characters. A byte 0x81-0x9F or 0xE0-0xFC leads a
// double-byte character (code lead << 8 | trail); every other byte is a
// character of its own (ASCII, half-width katakana 0xA1-0xDF).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rv::graphics::text {

// The middle dot 0x8145, which stands for bytes CP932 gives no character.
inline constexpr uint16_t kUnmappedCode = 0x8145;

// The text a drawing call names: at most `count` bytes (all when negative),
// ending at the first zero byte.
std::string_view TextOf(const char* text, int count);

// Appends the character codes of `text` to `codes`. Damaged text gives a
// sensible result: a lead byte without a valid trail byte becomes
// kUnmappedCode and the byte after it stands on its own; a lead byte cut off
// by the end of the text is left out (a count that cuts a character in two
// draws the whole characters before it); the stray bytes 0x80, 0xA0 and
// 0xFD-0xFF become kUnmappedCode.
void DecodeCp932(std::string_view text, std::vector<uint16_t>& codes);

// The Unicode code point of a character code; U+30FB (the middle dot) for a
// code CP932 does not map.
char32_t CodePointOf(uint16_t code);

// Line-breaking classes of a character, as bits.
enum CharClass : uint8_t {
    kClassSpace = 1,     // the one-byte space: a break point, dropped at a wrap
    kClassWide = 2,      // double-byte and half-width katakana: a break may fall on either side
    kClassNoStart = 4,   // closing brackets, stops, small kana, prolonged sound mark: never starts a line
    kClassNoEnd = 8,     // opening brackets: never ends a line
    kClassControl = 16,  // below 0x20 and 0x7F: no width, nothing drawn
};

uint8_t ClassOf(uint16_t code, char32_t codePoint);

// Whether a wrapped line may break between a character of class `before`
// and one of class `after` (neither of them a space).
inline bool MayBreakBetween(uint8_t before, uint8_t after) {
    if ((after & kClassNoStart) || (before & kClassNoEnd)) return false;
    return ((before | after) & kClassWide) != 0;
}

}  // namespace rv::graphics::text
