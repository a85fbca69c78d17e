// The variable area as the machine reads it, entry by entry: integer and
// float entries of 4 words, string and block entries of 67, each a value word
// (or 256 bytes) behind three words of link, type and flags. Listings of a
// script's variables walk it with this, so they agree with the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv::player {

struct VariablePiece {
    enum class Kind : uint8_t {
        Value,     // an entry of a known type
        Other,     // a 4-word entry of another type
        Padding,   // a run of zero words
        Trailing,  // fewer than 4 words at the end
    };
    Kind kind = Kind::Value;
    uint32_t offset = 0;  // word offset in the area: the variable's number
    uint32_t words = 0;
    int32_t type = 0;     // the entry's type word
    uint32_t flags = 0;   // 1: a keep variable
    const uint32_t* entry = nullptr;  // its first word
};

// The pieces of an area of `count` words, in order.
std::vector<VariablePiece> SplitVariableArea(const uint32_t* words, uint32_t count);

// The value of a Value piece as text: an integer in decimal, a float with
// FloatText, a string quoted, a block in hexadecimal.
std::string VariableValueText(const VariablePiece& piece);

}  // namespace rv::player
