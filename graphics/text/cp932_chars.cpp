/*
 * Turns CP932 bytes into 16-bit codes, and those codes into Unicode code points and line-breaking
 * classes. A single byte keeps its value as its code, while a pair becomes lead byte high, trail
 * byte low, so anything above 0xFF is a pair. The class lookup needs both the code and its code
 * point, since width comes from the former and line-breaking rules from the latter.
 */
#include "graphics/text/cp932_chars.h"

#include <algorithm>
#include <string>

#include "platform/text.h"

namespace rv::graphics::text {

namespace {

constexpr char32_t kMiddleDot = 0x30FB;

bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Characters that may not begin a line: closing brackets and quotes, stops,
// marks that belong to the character before, small kana.
constexpr char32_t kNoStart[] = {
    U'!', U')', U',', U'.', U':', U';', U'?', U']', U'}',
    0x2019, 0x201D, 0x2025, 0x2026, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x309B,
    0x309C, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7,
    0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A,
    0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF67, 0xFF68, 0xFF69, 0xFF6A,
    0xFF6B, 0xFF6C, 0xFF6D, 0xFF6E, 0xFF6F, 0xFF70, 0xFF9E, 0xFF9F,
};
// Characters that may not end a line: opening brackets and quotes.
constexpr char32_t kNoEnd[] = {
    U'(', U'[', U'{', 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0xFF08, 0xFF3B,
    0xFF5B, 0xFF62,
};

// Contains searches by halves, so an entry added out of order must fail the build.
static_assert(std::is_sorted(std::begin(kNoStart), std::end(kNoStart)));
static_assert(std::is_sorted(std::begin(kNoEnd), std::end(kNoEnd)));

bool Contains(const auto& sorted, char32_t c) { return std::binary_search(std::begin(sorted), std::end(sorted), c); }

// One code point from the UTF-8 that the platform's converter writes (well
// formed); 0 when `s` is not exactly one.
char32_t SingleCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    auto lead = static_cast<unsigned char>(s[0]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (s.size() != length) return 0;
    // The shift strips the length bits from the lead byte: E3 83 BB has length 3, keeps 3 from E3,
    // then gathers six bits a byte to reach 0x30FB.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

}  // namespace

std::string_view TextOf(const char* text, int count) {
    if (!text) return {};
    // A negative count means up to the terminator; otherwise reading stops at the count, so the
    // text needs no terminator within it. The view borrows the caller's memory.
    std::size_t limit = count < 0 ? std::string_view::npos : std::size_t(count);
    std::size_t length = 0;
    while (length < limit && text[length] != '\0') ++length;
    return {text, length};
}

void DecodeCp932(std::string_view text, std::vector<uint16_t>& codes) {
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!platform::IsCp932LeadByte(c)) {
            bool stray = c == 0x80 || c == 0xA0 || c >= 0xFD;
            codes.push_back(stray ? kUnmappedCode : c);
            ++i;
        } else if (i + 1 == text.size()) {
            // A lead byte that ends the text adds no code.
            break;
        } else if (auto t = static_cast<unsigned char>(text[i + 1]); IsTrailByte(t)) {
            codes.push_back(uint16_t(c << 8 | t));
            i += 2;
        } else {
            codes.push_back(kUnmappedCode);
            // Only the lead byte is consumed, so 0x82 0x20 gives the unmapped code and then an
            // ordinary space.
            ++i;
        }
    }
}

char32_t CodePointOf(uint16_t code) {
    if (code < 0x80) return code;
    // Half-width katakana lie in the same order in both sets: 0xB1 becomes 0xFF71.
    if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
    if (code <= 0xFF) return kMiddleDot;
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    char32_t c = SingleCodePoint(platform::Cp932ToUtf8(std::string_view(bytes, 2)));
    // The converter writes '?' for a pair it cannot map.
    return c == 0 || c == U'?' ? kMiddleDot : c;
}

uint8_t ClassOf(uint16_t code, char32_t codePoint) {
    if (code < 0x20 || code == 0x7F) return kClassControl;
    if (code == ' ') return kClassSpace;
    // For example, 0xA1 with code point 0xFF61 is wide and may not start a line.
    uint8_t bits = (code > 0xFF || (code >= 0xA1 && code <= 0xDF)) ? kClassWide : 0;
    if (Contains(kNoStart, codePoint)) bits |= kClassNoStart;
    if (Contains(kNoEnd, codePoint)) bits |= kClassNoEnd;
    return bits;
}

}  // namespace rv::graphics::text
