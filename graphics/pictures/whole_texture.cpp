/*
 * Draws a picture that fills the top-left part of a possibly larger texture. SetSize works out the
 * fraction covered, and Draw and QueueSprite pass it on as texture coordinates, so a new size has
 * to go through SetSize before either is called.
 */
#include "graphics/pictures/whole_texture.h"

namespace rv::graphics {

void WholeTexture::SetSize(int32_t w, int32_t h, int32_t textureWidth, int32_t textureHeight) {
    width = w;
    height = h;
    // A 300 x 200 picture in a 512 x 256 texture gives 0.5859375 and 0.78125; the texture edges
    // must not be zero.
    uExtent = float(w) / float(textureWidth);
    vExtent = float(h) / float(textureHeight);
}

void WholeTexture::Bind(DrawContext& context) const {
    if (context.device) context.device->SetTexture(0, texture);
}

void WholeTexture::Draw(DrawContext& context, const Matrix* world, Color colour) const {
    DrawPictureQuad(context, texture, world, colour, float(width), float(height), {0.0f, 0.0f, uExtent, vExtent});
}

Matrix* WholeTexture::Build(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                            const Vector2* centre) const {
    if (!out) return out;
    *out = PictureMatrix(position, scale, rotation, centre ? *centre : Vector2{float(width) / 2.0f, float(height) / 2.0f});
    return out;
}

void WholeTexture::QueueSprite(DrawContext& context, Vector3 position, Vector3 scale, Vector3 rotation,
                               const Vector3* centre, Color colour) const {
    QueuePictureSprite(context, texture, SpritePlacement(position, scale, rotation, centre), float(width),
                       float(height), {0.0f, 0.0f, uExtent, vExtent}, colour);
}

}  // namespace rv::graphics
