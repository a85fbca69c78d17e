// Draws single lines of UTF-8 text into an ARGB8888 SDL surface with a
// FreeType face found through fontconfig, for windows drawn in software (the
// log window, message boxes). Without a face it draws nothing, so those
// windows still work where no font is installed.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/api.h"

struct SDL_Rect;
struct SDL_Surface;

namespace rv::platform {

class RV_PLATFORM_API TextPainter {
public:
    TextPainter(const char* family, int pixelSize);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    bool HasFace() const { return face_ != nullptr; }
    int LineHeight() const { return lineHeight_; }
    int Ascent() const { return ascent_; }

    int MeasureWidth(std::string_view utf8);
    // Dark text on whatever is there; `baseline` is the y of the baseline.
    // Pixels outside `clip` stay untouched.
    void Draw(SDL_Surface* target, const SDL_Rect& clip, int x, int baseline, std::string_view utf8,
              uint8_t shade);

private:
    struct Glyph {
        int width = 0, rows = 0, left = 0, top = 0, advance = 0;
        std::vector<uint8_t> coverage;
    };
    const Glyph& GlyphOf(char32_t c);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    int lineHeight_;
    int ascent_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The next code point of `s` from `*at`, moving `*at` on; a broken sequence
// gives U+FFFD and moves one byte.
RV_PLATFORM_API char32_t NextCodePoint(std::string_view s, std::size_t* at);

}  // namespace rv::platform
