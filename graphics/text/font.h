// A face at a size: metrics, and its glyphs, each rasterised once into the
// font's own glyph atlas and kept for the life of the font. Made by
// TextEngine::OpenFont.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/text/face_finder.h"
#include "graphics/text/font_scale.h"
#include "graphics/text/glyph_atlas.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace rv::graphics::text {

struct Glyph {
    int advance = 0;       // pixels the pen moves on
    int left = 0;          // the bitmap's left edge, right of the pen
    int top = 0;           // the bitmap's top edge, above the baseline
    AtlasRegion region;    // page -1: nothing to draw (spaces, controls)
    uint8_t classes = 0;   // CharClass bits
    bool missing = false;  // no face has it: drawn as the face's missing-glyph box
    bool filled = false;   // the named face lacks it; the fallback face drew it
    bool cached = false;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontScale& Metrics() const { return scale_; }
    // The face the font draws with; fellBack when the family asked for is
    // not installed.
    const FaceFile& Face() const { return face_; }
    // The face's own weight, 100 (thin) to 900 (heavy).
    int FaceWeight() const { return faces_.front().weight; }
    // The face is lighter than semi-bold and the weight asked for is
    // semi-bold or heavier, so glyphs are emboldened (outlines widened by a
    // 24th of the em).
    bool Emboldened() const { return faces_.front().embolden; }

    // The glyph of a CP932 character code (see DecodeCp932).
    const Glyph& GlyphOf(uint16_t code);
    GlyphAtlas& Atlas() { return atlas_; }
    const GlyphAtlas& Atlas() const { return atlas_; }
    // How many glyphs were rasterised so far.
    uint64_t RasterisedCount() const { return rasterised_; }

private:
    friend class TextEngine;
    struct SizedFace {
        FT_FaceRec_* face;
        int weight;
        bool embolden;
    };
    Font(std::shared_ptr<FT_LibraryRec_> library, FaceFile face, std::vector<SizedFace> faces, const FontScale& scale,
         int atlasSide);
    Glyph Rasterise(uint16_t code);

    std::shared_ptr<FT_LibraryRec_> library_;  // kept while its faces live
    FaceFile face_;
    std::vector<SizedFace> faces_;   // the named face, then the one that fills in missing glyphs
    FontScale scale_;
    GlyphAtlas atlas_;
    uint64_t rasterised_ = 0;
    // By lead byte (0 for one-byte characters), then by trail byte.
    std::array<std::unique_ptr<std::array<Glyph, 256>>, 256> glyphs_;
};

}  // namespace rv::graphics::text
