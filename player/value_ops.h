// How the machine builds its temporaries without rebuilding the whole
// 260-byte record; the conversions are the ones of contract/value.h.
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

// The conversions themselves are Value's own (contract/value.h).
using rv::FloatOf;
using rv::IntegerOf;
using rv::TextOf;
using rv::value_detail::TruncateFloat;

}  // namespace rv::player::value_ops
