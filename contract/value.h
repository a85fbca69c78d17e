// The script value: a 32-bit type and a 256-byte payload, copied whole across
// every library boundary. Conversions work in place and are the same in every
// library because they live here, inline.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace rv {

enum ValueType : int32_t {
    kUnfilled = 0,  // only in a result that no method call filled
    kInteger = 1,
    kFloat = 2,
    kString = 3,
    kBlock = 4,
};

constexpr std::size_t kPayloadSize = 256;
constexpr std::size_t kMaxTextBytes = kPayloadSize - 1;

struct Value {
    int32_t type;
    union {
        int32_t integer;
        float real;
        char text[kPayloadSize];
        uint8_t bytes[kPayloadSize];
    };

    // Constructors: every payload byte not named by the value is zero, so the
    // raw truth test (first payload word) and block copies see clean bytes.
    static Value Integer(int32_t n) {
        Value v = Zero();
        v.type = kInteger;
        v.integer = n;
        return v;
    }
    static Value Float(float f) {
        Value v = Zero();
        v.type = kFloat;
        v.real = f;
        return v;
    }
    // Copies at most 255 bytes and terminates; a longer text is cut at byte 255.
    static Value String(const char* s) {
        Value v = Zero();
        v.type = kString;
        if (s) {
            std::size_t n = strnlen(s, kMaxTextBytes);
            std::memcpy(v.text, s, n);
        }
        return v;
    }
    static Value Block(const void* bytes256) {
        Value v;
        v.type = kBlock;
        std::memcpy(v.bytes, bytes256, kPayloadSize);
        return v;
    }
    static Value Zero() {
        Value v;
        std::memset(&v, 0, sizeof v);
        return v;
    }

    // Raw truth: the first four payload bytes are not all zero.
    bool IsTrue() const { return integer != 0; }

    int32_t ToInteger();
    float ToFloat();
    char* ToText();
};

static_assert(sizeof(Value) == 260, "Value is exactly 260 bytes");
static_assert(offsetof(Value, type) == 0 && offsetof(Value, text) == 4, "Value layout");
static_assert(std::is_trivially_copyable_v<Value>, "Value is copied as raw bytes");

// Formats into a payload with the 256-byte bound (longer output is cut).
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
inline void FormatText(char* payload, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(payload, kPayloadSize, format, args);
    va_end(args);
}

namespace value_detail {
// atoi without its undefined overflow: the decimal value wrapped to 32 bits.
inline int32_t ParseInteger(const char* s, std::size_t limit) {
    std::size_t i = 0;
    while (i < limit && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < limit && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    uint32_t n = 0;
    while (i < limit && s[i] >= '0' && s[i] <= '9') n = n * 10u + uint32_t(s[i++] - '0');
    return int32_t(negative ? 0u - n : n);
}
inline float ParseFloat(const char* s, std::size_t limit) {
    char copy[kPayloadSize + 1];
    std::size_t n = strnlen(s, limit);
    std::memcpy(copy, s, n);
    copy[n] = 0;
    double d = std::strtod(copy, nullptr);
    // Rounded as the hardware rounds, without the undefined conversion of a
    // double beyond the float range: up to half a step above the largest
    // float it rounds down to it, from there on to infinity.
    constexpr double kLargest = 3.4028234663852886e38, kRoundsToInfinity = 3.4028235677973366e38;
    if (d >= kRoundsToInfinity) return __builtin_inff();
    if (d <= -kRoundsToInfinity) return -__builtin_inff();
    if (d > kLargest) return float(kLargest);
    if (d < -kLargest) return -float(kLargest);
    return float(d);
}
}  // namespace value_detail

inline int32_t Value::ToInteger() {
    switch (type) {
        case kInteger: return integer;
        case kFloat: {
            // Truncation toward zero; out-of-range floats saturate instead of
            // invoking undefined behaviour.
            float f = real;
            int32_t n;
            if (f != f) n = 0;
            else if (f >= 2147483648.0f) n = INT32_MAX;
            else if (f <= -2147483648.0f) n = INT32_MIN;
            else n = int32_t(f);
            *this = Integer(n);
            return n;
        }
        case kString: {
            int32_t n = value_detail::ParseInteger(text, kPayloadSize);
            *this = Integer(n);
            return n;
        }
        case kBlock: *this = Integer(0); return 0;
        default: {
            int32_t n = integer;
            type = kInteger;
            return n;
        }
    }
}

inline float Value::ToFloat() {
    switch (type) {
        case kInteger: {
            float f = float(integer);
            *this = Float(f);
            return f;
        }
        case kFloat: return real;
        case kString: {
            float f = value_detail::ParseFloat(text, kPayloadSize);
            *this = Float(f);
            return f;
        }
        case kBlock: *this = Float(0.0f); return 0.0f;
        default: type = kFloat; return real;
    }
}

inline char* Value::ToText() {
    switch (type) {
        case kInteger: {
            int32_t n = integer;
            *this = Zero();
            type = kString;
            FormatText(text, "%d", n);
            return text;
        }
        case kFloat: {
            double d = real;
            *this = Zero();
            type = kString;
            FormatText(text, "%f", d);
            return text;
        }
        case kString: text[kMaxTextBytes] = 0; return text;
        case kBlock: *this = String(""); return text;
        default: type = kString; text[kMaxTextBytes] = 0; return text;
    }
}

}  // namespace rv
