// The script value: a 32-bit type and a 256-byte payload, copied whole across
// every library boundary. Conversions work in place and are the same in every
// library because they live here, inline.
#pragma once

#include <locale.h>

#include <charconv>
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

// The conversions, in one place. IntegerOf, FloatOf and TextOf give what
// ToInteger, ToFloat and ToText give, without changing the value; the To
// forms store the result in place. None depends on the C locale: texts use
// '.' as the decimal point whatever a plug-in set with setlocale.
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

// The "C" locale, made once per library.
inline locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// strtod in the "C" locale, rounded to float.
inline float ParseFloat(const char* s, std::size_t limit) {
    char copy[kPayloadSize + 1];
    std::size_t n = strnlen(s, limit);
    std::memcpy(copy, s, n);
    copy[n] = 0;
    double d = strtod_l(copy, nullptr, CLocale());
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

// Truncation toward zero; NaN gives 0 and out-of-range floats saturate
// instead of invoking undefined behaviour.
inline int32_t TruncateFloat(float f) {
    if (f != f) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(f);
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

// "%f" in the "C" locale into `out` (256 bytes), zero-terminated.
inline void FormatFloat(float f, char* out) {
    auto [end, error] = std::to_chars(out, out + kMaxTextBytes, double(f), std::chars_format::fixed, 6);
    *(error == std::errc() ? end : out) = 0;
}
}  // namespace value_detail

inline int32_t IntegerOf(const Value& v) {
    switch (v.type) {
        case kInteger: return v.integer;
        case kFloat: return value_detail::TruncateFloat(v.real);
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

// The text ToText would give, zero-terminated, at most 255 bytes, living in
// `v` (a String, which is cut at byte 255 as ToText cuts it) or in `buffer`
// (256 bytes).
inline const char* TextOf(Value& v, char* buffer) {
    switch (v.type) {
        case kInteger: value_detail::FormatInteger(v.integer, buffer); return buffer;
        case kFloat: value_detail::FormatFloat(v.real, buffer); return buffer;
        case kBlock: buffer[0] = 0; return buffer;
        default: v.text[kMaxTextBytes] = 0; return v.text;
    }
}

inline int32_t Value::ToInteger() {
    const int32_t n = IntegerOf(*this);
    switch (type) {
        case kInteger: break;
        case kFloat:
        case kString:
        case kBlock: *this = Integer(n); break;
        default: type = kInteger; break;  // an unfilled value keeps its payload
    }
    return n;
}

inline float Value::ToFloat() {
    const float f = FloatOf(*this);
    switch (type) {
        case kFloat: break;
        case kInteger:
        case kString:
        case kBlock: *this = Float(f); break;
        default: type = kFloat; break;
    }
    return f;
}

inline char* Value::ToText() {
    if (type == kString || (type != kInteger && type != kFloat && type != kBlock)) {
        type = kString;
        text[kMaxTextBytes] = 0;
        return text;
    }
    char buffer[kPayloadSize];
    TextOf(*this, buffer);
    *this = String(buffer);
    return text;
}

}  // namespace rv
