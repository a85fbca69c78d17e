/*
 * Opens the font file that best matches a family name and blends its glyphs into a 32-bit surface.
 * Measuring and drawing walk a string the same way: NextCodePoint yields a code point, GlyphOf
 * takes its glyph from the cache or renders it on first use, and the advance moves the pen, so
 * both agree on a text's width. The cache lives as long as the painter. When a step of the
 * constructor fails, face_ stays null and both calls return at once.
 */
#include "platform/text_painter.h"

#include <SDL.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

#include "platform/pin_library.h"

namespace rv::platform {

namespace {

// The file of the best match for `family`, empty when fontconfig finds none.
// A configuration of our own, destroyed at once, leaves the process-wide one
// (which other plug-ins use) alone.
std::string FindFontFile(const char* family) {
    // fontconfig's own caches live until FcFini, which is not ours to call.
    static const bool pinned = PinLibraryOf(reinterpret_cast<const void*>(&FcInitLoadConfigAndFonts));
    (void)pinned;
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family))) {
        // Both substitutions must run before FcFontMatch: they apply the configuration's rules and
        // fill in what the family name leaves open.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            // The path belongs to the match pattern, so it is copied before that pattern is
            // destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

}  // namespace

char32_t NextCodePoint(std::string_view s, std::size_t* at) {
    std::size_t i = *at;
    unsigned char c = static_cast<unsigned char>(s[i]);
    *at = i + 1;
    if (c < 0x80) return c;
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // The lead byte and its extra bytes must all be there: 0xE3 (extra 2) with two bytes left is
    // broken. *at already stands one past the lead byte, so the bytes behind it are read afresh.
    if (extra < 0 || s.size() - i <= std::size_t(extra)) return 0xFFFD;
    // Keeps the lead byte's payload bits, 0x0F for extra 2. E3 81 82 gives 3, then 3 << 6 | 1 =
    // 0xC1, then 0xC1 << 6 | 2 = U+3042.
    char32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = static_cast<unsigned char>(s[i + std::size_t(k)]);
        if ((t & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (t & 0x3Fu);
    }
    *at = i + std::size_t(extra) + 1;
    return cp;
}

TextPainter::TextPainter(const char* family, int pixelSize) : lineHeight_(pixelSize + 4), ascent_(pixelSize) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    // Stored before the font is looked up, so the destructor frees the library even when a later
    // step fails.
    library_ = library;
    std::string file = FindFontFile(family);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0) return;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        FT_Done_Face(face);
        return;
    }
    face_ = face;
    // FreeType gives these metrics in 1/64 pixel, so an ascender of 896 becomes 14.
    ascent_ = int(face->size->metrics.ascender >> 6);
    lineHeight_ = std::max(int(face->size->metrics.height >> 6), pixelSize) + 2;
}

TextPainter::~TextPainter() {
    // The face goes first, because FT_Done_FreeType also destroys the faces its library still has.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Needs a face; the callers test for it. The reference stays valid while the cache grows, as
// unordered_map never moves its elements. A character that fails to load is cached as an empty
// glyph of advance 0 and not tried again.
const TextPainter::Glyph& TextPainter::GlyphOf(char32_t c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second;
    Glyph glyph;
    FT_Face face = static_cast<FT_Face>(face_);
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glyph.advance = int(face->glyph->advance.x >> 6);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer) {
            glyph.width = int(bitmap.width);
            glyph.rows = int(bitmap.rows);
            glyph.left = face->glyph->bitmap_left;
            glyph.top = face->glyph->bitmap_top;
            glyph.coverage.resize(std::size_t(glyph.width) * std::size_t(glyph.rows));
            for (int y = 0; y < glyph.rows; ++y)
                std::copy_n(bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch, glyph.width,
                            glyph.coverage.begin() + std::ptrdiff_t(y) * glyph.width);
        }
    }
    return glyphs_.emplace(c, std::move(glyph)).first->second;
}

int TextPainter::MeasureWidth(std::string_view utf8) {
    if (!face_) return 0;
    int width = 0;
    for (std::size_t at = 0; at < utf8.size();) width += GlyphOf(NextCodePoint(utf8, &at)).advance;
    return width;
}

void TextPainter::Draw(SDL_Surface* target, const SDL_Rect& clip, int x, int baseline, std::string_view utf8,
                       uint8_t shade) {
    if (!face_ || !target || target->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    SDL_Rect area;
    SDL_Rect whole{0, 0, target->w, target->h};
    // Clipping to the surface as well keeps every pixel write below inside its memory.
    if (!SDL_IntersectRect(&clip, &whole, &area)) return;
    auto* pixels = static_cast<uint8_t*>(target->pixels);
    for (std::size_t at = 0; at < utf8.size();) {
        const Glyph& g = GlyphOf(NextCodePoint(utf8, &at));
        for (int row = 0; row < g.rows; ++row) {
            // top counts upwards from the baseline: with baseline 20 and top 12 the first row
            // lands on y 8.
            int py = baseline - g.top + row;
            if (py < area.y || py >= area.y + area.h) continue;
            auto* line = reinterpret_cast<uint32_t*>(pixels + std::ptrdiff_t(py) * target->pitch);
            for (int col = 0; col < g.width; ++col) {
                int px = x + g.left + col;
                if (px < area.x || px >= area.x + area.w) continue;
                unsigned a = g.coverage[std::size_t(row) * std::size_t(g.width) + std::size_t(col)];
                if (a == 0) continue;
                uint32_t old = line[px];
                auto mix = [&](int shift) {
                    unsigned o = (old >> shift) & 0xFF;
                    // Blends by coverage; the 127 rounds to nearest. Old 255, shade 0 and coverage
                    // 128 give 32512 / 255 = 127, and coverage 255 gives exactly the shade.
                    return ((o * (255 - a) + unsigned(shade) * a + 127) / 255) << shift;
                };
                line[px] = 0xFF000000u | mix(16) | mix(8) | mix(0);
            }
        }
        x += g.advance;
    }
}

}  // namespace rv::platform
