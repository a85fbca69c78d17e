// CP932 (Shift-JIS) text and UTF-8. Inside the engine every text is CP932;
// UTF-8 exists only at the boundary (file names, captions, messages, logs).
#pragma once

#include <string>
#include <string_view>

#include "platform/api.h"

namespace rv::platform {

// Bytes that cannot be converted become '?'.
RV_PLATFORM_API std::string Cp932ToUtf8(std::string_view cp932);
RV_PLATFORM_API std::string Utf8ToCp932(std::string_view utf8);
// The same conversions without replacement: false, with `out` unspecified,
// when any byte sequence is invalid or has no counterpart.
RV_PLATFORM_API bool TryCp932ToUtf8(std::string_view cp932, std::string* out);
RV_PLATFORM_API bool TryUtf8ToCp932(std::string_view utf8, std::string* out);

// Cp932ToUtf8 for file names: a byte that is no CP932 becomes the code point
// U+DC00 + byte (its three UTF-8-style bytes), which no conversion of valid
// text yields, so two different names never name the same file.
RV_PLATFORM_API std::string Cp932ToFileName(std::string_view cp932);

// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
inline bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace rv::platform
