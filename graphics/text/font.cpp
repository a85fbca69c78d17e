/*
 * Turns character codes into glyphs on first request. GlyphOf looks in a two-level table and on a
 * miss calls Rasterise, which picks a face, loads and renders the outline through FreeType and
 * copies the coverage into the atlas. The faces must arrive already sized. Blocks of the table are
 * never replaced, so a returned reference holds as long as the font.
 */
#include "graphics/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <utility>

#include "graphics/text/cp932_chars.h"

namespace rv::graphics::text {

Font::Font(std::shared_ptr<FT_LibraryRec_> library, FaceFile face, std::vector<SizedFace> faces,
           const FontScale& scale, int atlasSide)
    : library_(std::move(library)), face_(std::move(face)), faces_(std::move(faces)), scale_(scale),
      atlas_(atlasSide) {}

Font::~Font() {
    // The faces must go first; library_ is released only after this body.
    for (const SizedFace& f : faces_) FT_Done_Face(f.face);
}

const Glyph& Font::GlyphOf(uint16_t code) {
    auto& block = glyphs_[code >> 8];
    if (!block) block = std::make_unique<std::array<Glyph, 256>>();
    Glyph& glyph = (*block)[code & 0xFF];
    if (!glyph.cached) {
        glyph = Rasterise(code);
        // Set even when Rasterise gave up early, so a glyph that fails to load is not tried again.
        glyph.cached = true;
    }
    return glyph;
}

Glyph Font::Rasterise(uint16_t code) {
    Glyph glyph;
    const char32_t c = CodePointOf(code);
    glyph.classes = ClassOf(code, c);
    if (glyph.classes & kClassControl) return glyph;

    std::size_t which = 0;
    FT_UInt index = 0;
    for (; which < faces_.size(); ++which)
        if ((index = FT_Get_Char_Index(faces_[which].face, c)) != 0) break;
    if (index == 0) {
        which = 0;
        glyph.missing = true;
    }
    glyph.filled = which > 0;
    FT_Face face = faces_[which].face;
    // Outlines only: embedded bitmaps are not antialiased.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    // The advance is in 64ths of a pixel, rounded to nearest: 543 gives 8, 544 gives 9.
    glyph.advance = int((slot->advance.x + 32) >> 6);
    if (faces_[which].embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Widened about its middle, so the pen positions and the baseline stay.
        FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        FT_Outline_Translate(&slot->outline, -strength / 2, -strength / 2);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    ++rasterised_;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A bitmap without pixels, such as a space's, leaves here with its advance and page -1.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer || bitmap.pitch <= 0) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.region = atlas_.Add(int(bitmap.width), int(bitmap.rows), bitmap.buffer, bitmap.pitch);
    return glyph;
}

}  // namespace rv::graphics::text
