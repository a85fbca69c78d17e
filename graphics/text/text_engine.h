// Opens fonts: the face found by family name (CP932, as scripts give it),
// sized as a Windows font description asks (see font_scale.h), at a weight.
// One engine serves the graphics plug-in for its whole life; fonts may
// outlive it.
#pragma once

#include <memory>
#include <string_view>

#include "graphics/text/face_finder.h"
#include "graphics/text/font.h"

namespace rv::graphics::text {

class TextEngine {
public:
    // Glyph atlas pages are `atlasSide` pixels square at most (the largest
    // texture the renderer takes, up to 1024).
    explicit TextEngine(int atlasSide = 1024);
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // A font of `cp932Family` (or the fallback face) with the cell height and
    // width of a font description and a weight from 100 to 900 (a weight of
    // 600 or more on a lighter face emboldens it). Null when no face at all
    // can be opened.
    std::unique_ptr<Font> OpenFont(std::string_view cp932Family, int height, int width, int weight);

private:
    FT_FaceRec_* OpenFace(const FaceFile& file);

    std::shared_ptr<FT_LibraryRec_> library_;
    FaceFinder finder_;
    int atlasSide_;
};

}  // namespace rv::graphics::text
