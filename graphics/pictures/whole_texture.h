// What draw surfaces and render targets share: a texture drawn whole, at the
// size the caller asked for (the texture may be larger; the extents are the
// part that size covers).
#pragma once

#include <cstdint>

#include "graphics/device/texture.h"
#include "graphics/draw_context.h"
#include "graphics/pictures/picture_drawing.h"

namespace rv::graphics {

struct WholeTexture {
    Texture* texture = nullptr;
    int32_t width = 0, height = 0;
    float uExtent = 0.0f, vExtent = 0.0f;

    // width x height in a texture of the texture-size rule's edges.
    void SetSize(int32_t w, int32_t h, int32_t textureWidth, int32_t textureHeight);
    void Bind(DrawContext& context) const;
    void Draw(DrawContext& context, const Matrix* world, Color colour) const;
    // Centre null: half the size.
    Matrix* Build(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation, const Vector2* centre) const;
    void QueueSprite(DrawContext& context, Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre,
                     Color colour) const;
};

}  // namespace rv::graphics
