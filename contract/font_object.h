// Fonts of the graphics plug-in (GraphicsService::GetFont): one per size, from
// a pool of 8 shared by every caller, so callers never free them. Texts are
// CP932 and drawn through the shared sprite batch, antialiased; a text drawing
// operation closes the batch (see SpriteBatch). Sizes: a font of size s has
// cells 2s high and s wide (a full-width character is 2s x 2s).
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"

namespace rv {

struct FontDesc {
    int32_t height;  // 2 x size
    uint32_t width;  // the size
    uint32_t weight;
    uint32_t mipLevels;
    int32_t italic;
    uint8_t charSet;
    uint8_t outputPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];  // CP932
};

class FontObject {
public:
    // 1. Draws `text` left and top aligned at (x, y), in a 1000 x 1000 box.
    virtual void DrawText(const char* text, int32_t x, int32_t y, Color colour) = 0;
    // 2. Draws the first character (two bytes) of `text` at (x, y) with a
    //    one-pixel outline in `outline` on its eight sides.
    virtual void DrawCharOutlined(const char* text, int32_t x, int32_t y, Color colour, Color outline) = 0;
    // 3. Left and top aligned, broken into lines at the rectangle's width.
    virtual void DrawTextWrapped(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 Color colour) = 0;
    // 4. Centred both ways in the rectangle, not clipped.
    virtual void DrawTextCentered(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  Color colour) = 0;
    // 5. Right aligned and centred vertically in the rectangle, not clipped.
    virtual void DrawTextRight(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               Color colour) = 0;
    // 6. The font's description.
    virtual const FontDesc* GetFontDesc() = 0;
    // 7. Drops one use (fonts stay in the pool).
    virtual void ReleaseImage() = 0;
    // 8. Makes the font again at `size` with the face `face` (CP932); false
    //    when no face could be made.
    virtual bool CreateFontFace(int32_t size, const char* face) = 0;
    // 9. The size (the description's width).
    virtual int32_t GetFontSize() = 0;

protected:
    ~FontObject() = default;
};

}  // namespace rv
