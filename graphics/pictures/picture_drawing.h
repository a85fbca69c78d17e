// Drawing shared by pictures, draw surfaces and render targets: the quad
// through the device, the sprite through the batch, and their matrices.
#pragma once

#include "contract/matrix.h"
#include "graphics/device/texture.h"
#include "graphics/draw_context.h"

namespace rv::graphics {

// Texture coordinates left, top, right, bottom.
struct TextureArea {
    float u0, v0, u1, v1;
};

// A width x height quad with `world` then the centring matrix, through the
// device with the vertex format XYZ|DIFFUSE|TEX1; the device's texture and
// world transform are put back to none and the centring matrix after it.
void DrawPictureQuad(DrawContext& context, Texture* texture, const Matrix* world, Color colour, float width,
                     float height, const TextureArea& area);

// T(-centre) x rotation x scaling x T(centre) x T(position), rotation in
// degrees (yaw x, pitch y, roll z).
Matrix PictureMatrix(Vector3 position, Vector3 scale, Vector3 rotation, Vector2 centre);
// Without a centre: rotation x scaling x T(position).
Matrix PictureMatrixAboutCorner(Vector3 position, Vector3 scale, Vector3 rotation);

// Queues a width x height quad with `transform` into the sprite batch; the
// sprite transform is identity afterwards.
void QueuePictureSprite(DrawContext& context, Texture* texture, const Matrix& transform, float width, float height,
                        const TextureArea& area, Color colour);

// The sprite operations' placement: with a centre, PictureMatrix; without,
// PictureMatrixAboutCorner.
Matrix SpritePlacement(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre);

}  // namespace rv::graphics
