/*
 * Works out the texture size, extents and drawing size of a picture from its own size, the kind of
 * load and the largest texture edge.
 */
#include "graphics/pictures/picture_layout.h"

#include <algorithm>

#include "graphics/pictures/texture_size.h"

namespace rv::graphics {

PictureLayout LayOutPicture(int32_t width, int32_t height, LoadKind kind, int32_t a, int32_t b, int32_t maximum) {
    // The cell starts out as the whole picture, so cell 0 draws all of it unless a cell size is
    // given.
    PictureLayout layout{TextureEdge(width), TextureEdge(height), 0.0f, 0.0f, width, height, width, height, false};
    if (kind == LoadKind::Sized) {
        layout.textureWidth = std::min(TextureEdge(a), maximum);
        layout.textureHeight = std::min(TextureEdge(b), maximum);
        // A sized load takes the texture's size as its own, while its cell keeps the size
        // requested.
        layout.width = layout.textureWidth;
        layout.height = layout.textureHeight;
        layout.uExtent = layout.vExtent = 1.0f;
        layout.cellWidth = a;
        layout.cellHeight = b;
        layout.scaled = true;
        return layout;
    }
    // One edge over the limit is enough to stretch the picture over both: edges of 4096 x 512 with
    // a maximum of 2048 become 2048 x 512 with both extents 1. The width and height fields keep
    // the picture's own size, so it still draws at that size.
    if (layout.textureWidth > maximum || layout.textureHeight > maximum) {
        layout.textureWidth = std::min(layout.textureWidth, maximum);
        layout.textureHeight = std::min(layout.textureHeight, maximum);
        layout.uExtent = layout.vExtent = 1.0f;
        layout.scaled = true;
    } else {
        layout.uExtent = float(width) / float(layout.textureWidth);
        layout.vExtent = float(height) / float(layout.textureHeight);
    }
    if (kind == LoadKind::Cells) {
        layout.cellWidth = a;
        layout.cellHeight = b;
    }
    return layout;
}

}  // namespace rv::graphics
