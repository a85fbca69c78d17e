#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace rv::platform {

namespace {

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// What becomes of a byte that cannot be converted: '?', its escape (below),
// or the end of the conversion.
enum class Invalid { Question, Escape, Refuse };

// The code point U+DC00 + byte, written as UTF-8 would write it.
void AppendEscape(std::string& out, unsigned char byte) {
    const unsigned cp = 0xDC00u + byte;
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
}

// One converter per direction, opened on first use (the engine is
// single-threaded; thread_local keeps a stray thread safe all the same).
// False only when refusing. `in` may view `*result`: the result is built
// apart and stored at the end.
bool Convert(std::string_view in, bool toUtf8Direction, Invalid invalid, std::string* result) {
    if (IsAscii(in)) {
        *result = std::string(in);
        return true;
    }
    struct Handle {
        iconv_t cd;
        Handle(const char* t, const char* f) : cd(iconv_open(t, f)) {}
        ~Handle() {
            if (cd != iconv_t(-1)) iconv_close(cd);
        }
    };
    thread_local Handle toUtf8("UTF-8", "CP932");
    thread_local Handle toCp932("CP932", "UTF-8");
    iconv_t cd = toUtf8Direction ? toUtf8.cd : toCp932.cd;
    if (cd == iconv_t(-1)) {
        *result = std::string(in);
        return invalid != Invalid::Refuse;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    std::string out;
    out.resize(in.size() * 3 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            std::size_t used = std::size_t(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // An invalid or cut-off sequence: one byte becomes '?' or its escape.
        if (invalid == Invalid::Refuse) return false;
        if (dstLeft < 3) {
            std::size_t used = std::size_t(dst - out.data());
            out.resize(out.size() * 2 + 3);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        const unsigned char byte = static_cast<unsigned char>(*src);
        if (invalid == Invalid::Escape && byte >= 0x80) {
            std::string escape;
            AppendEscape(escape, byte);
            std::memcpy(dst, escape.data(), 3);
            dst += 3;
            dstLeft -= 3;
        } else {
            *dst++ = '?';
            --dstLeft;
        }
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(std::size_t(dst - out.data()));
    *result = std::move(out);
    return true;
}

std::string Converted(std::string_view in, bool toUtf8Direction, Invalid invalid) {
    std::string out;
    Convert(in, toUtf8Direction, invalid, &out);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return Converted(cp932, true, Invalid::Question); }
std::string Utf8ToCp932(std::string_view utf8) { return Converted(utf8, false, Invalid::Question); }
std::string Cp932ToFileName(std::string_view cp932) { return Converted(cp932, true, Invalid::Escape); }
bool TryCp932ToUtf8(std::string_view cp932, std::string* out) { return Convert(cp932, true, Invalid::Refuse, out); }
bool TryUtf8ToCp932(std::string_view utf8, std::string* out) { return Convert(utf8, false, Invalid::Refuse, out); }

}  // namespace rv::platform
