/*
 * Builds the matrices that place a picture and draws it in one of two ways. DrawPictureQuad sends
 * four vertices to the device immediately and applies the context's centring matrix itself, while
 * QueuePictureSprite hands the quad and its transform to the sprite batch. Both do nothing without
 * a texture, and both leave a known transform behind for the next drawing.
 */
#include "graphics/pictures/picture_drawing.h"

namespace rv::graphics {

void DrawPictureQuad(DrawContext& context, Texture* texture, const Matrix* world, Color colour, float width,
                     float height, const TextureArea& area) {
    Device* device = context.device;
    if (!texture || !device) return;
    // The device reads these vertices as raw bytes, so the field order and the 24-byte stride must
    // agree with the vertex format set below.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 24);
    // The corners run bottom left, top left, top right, bottom right, so the fan's two triangles
    // share the diagonal from the first corner.
    const Vertex quad[4] = {
        {0.0f, height, 0.0f, colour, area.u0, area.v1},
        {0.0f, 0.0f, 0.0f, colour, area.u0, area.v0},
        {width, 0.0f, 0.0f, colour, area.u1, area.v0},
        {width, height, 0.0f, colour, area.u1, area.v1},
    };
    const uint32_t format = kFvfXyz | kFvfDiffuse | kFvfTex1;
    device->SetVertexFormat(format);
    device->SetTexture(0, texture);
    // The world matrix acts on the vertices first and the centring last; a null world counts as
    // identity.
    const Matrix placed = MatrixMultiply(world ? *world : MatrixIdentity(), context.centring);
    device->SetTransform(TransformKind::World, &placed);
    device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(Vertex));
    device->SetTexture(0, nullptr);
    device->SetVertexFormat(format);
    device->SetTransform(TransformKind::World, &context.centring);
}

namespace {

// The centre is moved to the origin and back, so it ends at position + centre whatever the
// rotation and scale. Scaling follows rotation and so works along the fixed axes, not the
// picture's own: after a roll of 90 degrees, scale.x stretches what was the picture's height.
Matrix AboutPoint(Vector3 position, Vector3 scale, Vector3 rotation, Vector3 centre) {
    Matrix m = MatrixTranslation(-centre.x, -centre.y, -centre.z);
    m = MatrixMultiply(m, MatrixRotationYawPitchRoll(rotation.x * kRadiansPerDegree, rotation.y * kRadiansPerDegree,
                                                     rotation.z * kRadiansPerDegree));
    m = MatrixMultiply(m, MatrixScaling(scale.x, scale.y, scale.z));
    m = MatrixMultiply(m, MatrixTranslation(centre.x, centre.y, centre.z));
    return MatrixMultiply(m, MatrixTranslation(position.x, position.y, position.z));
}

}  // namespace

Matrix PictureMatrix(Vector3 position, Vector3 scale, Vector3 rotation, Vector2 centre) {
    return AboutPoint(position, scale, rotation, {centre.x, centre.y, 0.0f});
}

// Gives the same result as AboutPoint with a centre of zero: the picture's top left corner lands
// on position.
Matrix PictureMatrixAboutCorner(Vector3 position, Vector3 scale, Vector3 rotation) {
    Matrix m = MatrixRotationYawPitchRoll(rotation.x * kRadiansPerDegree, rotation.y * kRadiansPerDegree,
                                          rotation.z * kRadiansPerDegree);
    m = MatrixMultiply(m, MatrixScaling(scale.x, scale.y, scale.z));
    return MatrixMultiply(m, MatrixTranslation(position.x, position.y, position.z));
}

Matrix SpritePlacement(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre) {
    if (!centre) return PictureMatrixAboutCorner(position, scale, rotation);
    return AboutPoint(position, scale, rotation, *centre);
}

void QueuePictureSprite(DrawContext& context, Texture* texture, const Matrix& transform, float width, float height,
                        const TextureArea& area, Color colour) {
    if (!texture || !context.sprite) return;
    const float uv[4] = {area.u0, area.v0, area.u1, area.v1};
    context.sprite->DrawQuad(texture, uv, width, height, transform, colour);
    const Matrix identity = MatrixIdentity();
    context.sprite->SetTransform(&identity);
}

}  // namespace rv::graphics
