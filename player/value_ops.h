// The machine's fast forms of the Value conversions. They give exactly what
// Value::ToInteger, ToFloat and ToText give, without rebuilding the whole
// 260-byte record.
//
// Inside the machine an Integer or Float temporary holds only its type and
// first payload word; the bytes behind are undefined. Strings the machine
// builds are always zero-filled behind their terminator, so the raw truth test
// of the first payload word is right for every temporary. A Value that leaves
// the machine (the result register, a block variable, a caller of Evaluate)
// goes through Canonicalize first.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "contract/value.h"

namespace rv::player::value_ops {

inline void SetInteger(Value& v, int32_t n) {
    v.type = kInteger;
    v.integer = n;
}

inline void SetFloat(Value& v, float f) {
    v.type = kFloat;
    v.real = f;
}

// A Float from stored bits, copied as they are (NaN payloads included).
inline void SetFloatBits(Value& v, uint32_t bits) {
    v.type = kFloat;
    v.integer = int32_t(bits);
}

// Zeroes what an Integer or Float temporary left undefined.
inline void Canonicalize(Value& v) {
    if (v.type == kInteger || v.type == kFloat) std::memset(v.bytes + 4, 0, kPayloadSize - 4);
}

// A String of at most `bound` (<= 255) bytes of `text`, cut at its first zero.
inline void SetString(Value& v, const char* text, std::size_t bound) {
    std::size_t n = strnlen(text, std::min(bound, kMaxTextBytes));
    v.type = kString;
    std::memcpy(v.text, text, n);
    std::memset(v.text + n, 0, kPayloadSize - n);
}

// Truncation toward zero; NaN gives 0 and out-of-range values saturate.
inline int32_t TruncateFloat(float f) {
    if (f != f) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(f);
}

inline int32_t IntegerOf(const Value& v) {
    switch (v.type) {
        case kInteger: return v.integer;
        case kFloat: return TruncateFloat(v.real);
        case kString: return value_detail::ParseInteger(v.text, kPayloadSize);
        case kBlock: return 0;
        default: return v.integer;
    }
}

inline float FloatOf(const Value& v) {
    switch (v.type) {
        case kInteger: return float(v.integer);
        case kFloat: return v.real;
        case kString: return value_detail::ParseFloat(v.text, kPayloadSize);
        case kBlock: return 0.0f;
        default: return v.real;
    }
}

// "%d" into `out` (at least 12 bytes), zero-terminated; returns the length.
inline std::size_t FormatInteger(int32_t n, char* out) {
    char digits[10];
    std::size_t count = 0;
    uint32_t u = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    do {
        digits[count++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    std::size_t length = 0;
    if (n < 0) out[length++] = '-';
    while (count) out[length++] = digits[--count];
    out[length] = 0;
    return length;
}

// The text ToText would give, as a zero-terminated text of at most 255 bytes
// that lives in `v` or in `buffer` (256 bytes). May cut a String in `v` at
// byte 255, as ToText does.
inline const char* TextOf(Value& v, char* buffer) {
    switch (v.type) {
        case kInteger: FormatInteger(v.integer, buffer); return buffer;
        case kFloat: FormatText(buffer, "%f", double(v.real)); return buffer;
        case kBlock: buffer[0] = 0; return buffer;
        default: v.text[kMaxTextBytes] = 0; return v.text;
    }
}

}  // namespace rv::player::value_ops
