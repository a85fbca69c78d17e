// How a loaded picture sits in its texture: the texture size, the extents,
// the size and cell fields, and whether the picture is scaled to fill the
// texture (larger than the maximum texture edge, or a sized load).
#pragma once

#include <cstdint>

namespace rv::graphics {

enum class LoadKind : uint8_t {
    Whole,  // LoadImage
    Cells,  // LoadImageCells: the cell size given
    Sized,  // LoadImageSized: scaled to the texture sizes of the size given
};

struct PictureLayout {
    int32_t textureWidth, textureHeight;
    float uExtent, vExtent;
    int32_t width, height;          // the picture's fields
    int32_t cellWidth, cellHeight;
    bool scaled;                    // stretched to fill the texture
};

// A picture of width x height; `a` and `b` are the cell size (Cells) or the
// requested size (Sized); `maximum` the largest texture edge.
PictureLayout LayOutPicture(int32_t width, int32_t height, LoadKind kind, int32_t a, int32_t b, int32_t maximum);

}  // namespace rv::graphics
