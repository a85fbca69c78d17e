// Faces opened from font files that FreeType reads with pread instead of
// mapping whole. A mapped CJK font becomes resident almost whole as glyphs
// load (the kernel maps the cached pages around each page touched: 6 MB of
// a 6 MB font for a few hundred characters); read, only the tables FreeType
// keeps and the glyph being loaded take memory.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace rv::graphics::text {

// FT_New_Face for `path`, face `index`, read through a file descriptor.
FT_Error OpenFaceFile(FT_Library library, const std::string& path, long index, FT_Face* face);

}  // namespace rv::graphics::text
