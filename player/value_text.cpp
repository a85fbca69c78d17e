/*
 * Formats script values by type: strings are converted to UTF-8 and then escaped, floats are
 * printed from their bits, and blocks become hex digits.
 */
#include "player/value_text.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace rv::player {

namespace {

std::string Hex(unsigned char c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X", c);
    return buffer;
}

}  // namespace

std::string QuotedText(const char* text, std::size_t bound) {
    // strnlen keeps the read inside `bound` when the text has no zero.
    std::string cp932(text, strnlen(text, bound));
    std::string utf8;
    if (!platform::TryCp932ToUtf8(cp932, &utf8)) {
        utf8.clear();
        for (unsigned char c : cp932) utf8 += c < 0x80 ? std::string(1, char(c)) : "\\x" + Hex(c);
    }
    std::string out = "\"";
    for (char c : utf8) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) out += "\\x" + Hex(static_cast<unsigned char>(c));
                else out += c;
        }
    }
    return out + "\"";
}

std::string FloatText(int32_t bits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(std::bit_cast<float>(bits)));
    std::string s = buffer;
    // "%.9g" prints 3.0 as "3", which gets its ".0" here. "1e+20" already has an exponent, and the
    // "n" in the set leaves "inf" and "nan" alone.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string BlockText(const char* bytes) {
    std::size_t used = 256;
    while (used > 0 && bytes[used - 1] == 0) --used;
    if (used == 0) return "(zero)";
    std::string hex;
    // Zeros between used bytes are kept: 01 00 02 followed by zeros gives "010002".
    for (std::size_t i = 0; i < used; ++i) hex += Hex(static_cast<unsigned char>(bytes[i]));
    return hex;
}

}  // namespace rv::player
