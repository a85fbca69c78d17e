// Script values as readable text, the same in every listing of a script's
// contents (the compiler's dump, a replay's variable dumps).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rv::player {

// A CP932 text (zero-terminated within `bound` bytes) as a quoted UTF-8
// string literal of the script language; bytes that are not CP932 as \xNN.
std::string QuotedText(const char* text, std::size_t bound);
// A float from its bits, with nine significant digits and always a point or
// an exponent ("3.0", "1.5", "1e+20").
std::string FloatText(int32_t bits);
// A block's 256 bytes in hexadecimal without its trailing zeros; "(zero)"
// when all are zero.
std::string BlockText(const char* bytes);

}  // namespace rv::player
