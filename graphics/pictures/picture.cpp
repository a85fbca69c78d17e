/*
 * Draws a whole picture, a cell or a rectangle of it by turning source pixels into texture
 * coordinates. Cell calls find the cell's corner with CellOrigin, then AreaOf maps its pixels to
 * the texture, and the quad goes to the device at once or into the sprite batch. They all rely on
 * the size, extent and cell fields matching the texture, so those must be set before drawing.
 */
#include "graphics/pictures/picture.h"

#include "graphics/pictures/picture_drawing.h"

namespace rv::graphics {

void Picture::BindTexture() {
    if (context_.device) context_.device->SetTexture(0, texture);
}

// Cells are numbered from 0 along each row, starting at the top left. With width 256 and cells of
// 64 x 32 there are 4 columns, so cell 6 gives x 128 and y 32. The products are taken in 64 bits
// so that a large cell number cannot overflow.
bool Picture::CellOrigin(int32_t cell, float* x, float* y) const {
    if (cellWidth <= 0 || cell < 0) return false;
    const int32_t columns = width / cellWidth;
    if (columns < 1) return false;
    *x = float(int64_t(cell % columns) * cellWidth);
    *y = float(int64_t(cell / columns) * cellHeight);
    return true;
}

TextureArea Picture::AreaOf(float x, float y, float w, float h) const {
    // A picture without a size gives an empty area here instead of a division by zero.
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    // The extents are the share of the texture the picture fills: with width 100 and uExtent
    // 0.78125, x = 50 gives u = 0.390625.
    return {x / float(width) * uExtent, y / float(height) * vExtent, (x + w) / float(width) * uExtent,
            (y + h) / float(height) * vExtent};
}

void Picture::DrawCell(const Matrix* world, int32_t cell, Color colour) {
    float x, y;
    if (CellOrigin(cell, &x, &y)) DrawRect(world, colour, x, y, float(cellWidth), float(cellHeight));
}

void Picture::DrawRect(const Matrix* world, Color colour, float sourceX, float sourceY, float sourceWidth,
                       float sourceHeight) {
    DrawPictureQuad(context_, texture, world, colour, sourceWidth, sourceHeight,
                    AreaOf(sourceX, sourceY, sourceWidth, sourceHeight));
}

void Picture::DrawImage(const Matrix* world, Color colour) {
    DrawPictureQuad(context_, texture, world, colour, float(width), float(height), {0.0f, 0.0f, uExtent, vExtent});
}

Matrix* Picture::BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation, const Vector2* centre) {
    if (!out) return out;
    // The default centre is the middle of one cell, which is the picture's middle only while a
    // cell covers the whole picture.
    const Vector2 c = centre ? *centre : Vector2{float(cellWidth) / 2.0f, float(cellHeight) / 2.0f};
    *out = PictureMatrix(position, scale, rotation, c);
    return out;
}

void Picture::ReleaseImage() {
    if (useCount > 0) --useCount;
}

void Picture::DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t cell,
                         Color colour) {
    float x, y;
    if (!CellOrigin(cell, &x, &y)) return;
    // The cell is drawn at its size in picture pixels from the part of the
    // texture it covers, also for pictures scaled into a smaller texture.
    QueuePictureSprite(context_, texture, SpritePlacement(position, scale, rotation, centre), float(cellWidth),
                       float(cellHeight), AreaOf(x, y, float(cellWidth), float(cellHeight)), colour);
}

void Picture::GetCellUV(int32_t cell, float* u, float* v) {
    float x, y;
    // When the cell is refused, u and v keep what the caller had in them; otherwise each receives
    // two floats.
    if (!u || !v || !CellOrigin(cell, &x, &y)) return;
    const TextureArea area = AreaOf(x, y, float(cellWidth), float(cellHeight));
    u[0] = area.u0, u[1] = area.u1;
    v[0] = area.v0, v[1] = area.v1;
}

void Picture::Clear() {
    if (texture && context_.device) context_.device->DestroyTexture(texture);
    texture = nullptr;
    name[0] = 0;
    fullName.clear();
}

}  // namespace rv::graphics
