#include "graphics/text/text_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "graphics/text/face_file.h"
#include "platform/text.h"

namespace rv::graphics::text {

namespace {

// The face's Windows ascent and descent where it has them (the cell a
// positive font height sizes), else its horizontal header's.
FaceUnits UnitsOf(FT_Face face) {
    FaceUnits units;
    units.unitsPerEm = face->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        units.ascent = os2->usWinAscent;
        units.descent = os2->usWinDescent;
    } else {
        units.ascent = face->ascender;
        units.descent = -face->descender;
    }
    return units;
}

// The weight the face declares; fontconfig reports the weight a match was
// asked for when it would embolden the face itself.
int WeightOf(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 100 && os2->usWeightClass <= 1000)
        return os2->usWeightClass;
    return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

// At 72 dots an inch a point is a pixel.
void SetScale(FT_Face face, const FontScale& scale) {
    auto fixed = [](double pixels) { return FT_F26Dot6(std::lround(pixels * 64)); };
    FT_Set_Char_Size(face, fixed(scale.xPixelsPerEm), fixed(scale.yPixelsPerEm), 72, 72);
}

}  // namespace

TextEngine::TextEngine(int atlasSide) : atlasSide_(std::min(atlasSide, 1024)) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_.reset(library, FT_Done_FreeType);
}

TextEngine::~TextEngine() = default;

FT_Face TextEngine::OpenFace(const FaceFile& file) {
    FT_Face face = nullptr;
    if (OpenFaceFile(library_.get(), file.path, file.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

std::unique_ptr<Font> TextEngine::OpenFont(std::string_view cp932Family, int height, int width, int weight) {
    if (!library_) return nullptr;
    weight = std::clamp(weight, 100, 900);
    const bool heavy = weight >= 600;
    std::optional<FaceFile> named = finder_.Find(platform::Cp932ToUtf8(cp932Family), weight);
    std::optional<FaceFile> fallback = finder_.Fallback(weight);

    std::vector<Font::SizedFace> faces;
    FaceFile chosen;
    for (const std::optional<FaceFile>& file : {named, fallback}) {
        if (!file || (!faces.empty() && file->path == chosen.path && file->index == chosen.index)) continue;
        if (FT_Face face = OpenFace(*file)) {
            if (faces.empty()) chosen = *file;
            int faceWeight = WeightOf(face);
            faces.push_back({face, faceWeight, heavy && faceWeight < 600});
        }
    }
    if (faces.empty()) return nullptr;
    if (!named || chosen.path != named->path) chosen.fellBack = true;

    // Every face is sized as the one that sets the metrics, so that glyphs
    // filled in from the fallback match the rest of the line.
    const FontScale scale = ScaleFor(UnitsOf(faces.front().face), height, width);
    for (const Font::SizedFace& f : faces) SetScale(f.face, scale);
    return std::unique_ptr<Font>(new Font(library_, std::move(chosen), std::move(faces), scale, atlasSide_));
}

}  // namespace rv::graphics::text
