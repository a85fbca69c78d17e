#include "graphics/pictures/draw_surface_entry.h"

#include "graphics/pictures/picture_drawing.h"
#include "graphics/pictures/texture_size.h"

namespace rv::graphics {

bool DrawSurfaceEntry::Make(int32_t width, int32_t height) {
    if (!context_.device) return false;
    const int32_t textureWidth = TextureEdge(width), textureHeight = TextureEdge(height);
    if (textureWidth > context_.textureLimit || textureHeight > context_.textureLimit) return false;
    if (dcOut_) ReleaseSurfaceDC();
    if (!texture_ || texture_->width != textureWidth || texture_->height != textureHeight) {
        Clear();
        texture_ = context_.device->CreateTexture(textureWidth, textureHeight, TextureKind::Static);
        if (!texture_) return false;
    }
    width_ = width;
    height_ = height;
    uExtent_ = float(width) / float(textureWidth);
    vExtent_ = float(height) / float(textureHeight);
    pixels_.assign(std::size_t(textureWidth) * std::size_t(textureHeight), 0xFF000000u);
    return context_.device->Upload(texture_, pixels_.data(), textureWidth * 4);
}

void DrawSurfaceEntry::Clear() {
    if (texture_ && context_.device) context_.device->DestroyTexture(texture_);
    texture_ = nullptr;
    pixels_.clear();
    pixels_.shrink_to_fit();
    dc_ = {};
    dcOut_ = false;
}

void DrawSurfaceEntry::BindTexture() {
    if (context_.device) context_.device->SetTexture(0, texture_);
}

void DrawSurfaceEntry::DrawImage(const Matrix* world, Color colour) {
    DrawPictureQuad(context_, texture_, world, colour, float(width_), float(height_), {0.0f, 0.0f, uExtent_, vExtent_});
}

Matrix* DrawSurfaceEntry::BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                                      const Vector2* centre) {
    if (!out) return out;
    *out = PictureMatrix(position, scale, rotation,
                         centre ? *centre : Vector2{float(width_) / 2.0f, float(height_) / 2.0f});
    return out;
}

void DrawSurfaceEntry::ReleaseImage() {
    if (useCount > 0) --useCount;
}

PixelContext* DrawSurfaceEntry::GetSurfaceDC() {
    if (!texture_) {
        dc_ = {};
        return &dc_;
    }
    dc_ = {pixels_.data(), texture_->width, texture_->height, texture_->width * 4};
    dcOut_ = true;
    return &dc_;
}

void DrawSurfaceEntry::ReleaseSurfaceDC() {
    if (!dcOut_) return;
    dcOut_ = false;
    dc_ = {};
    // The surface is opaque whatever the painter left in the alpha bytes.
    for (uint32_t& p : pixels_) p |= 0xFF000000u;
    if (texture_ && context_.device) context_.device->Upload(texture_, pixels_.data(), texture_->width * 4);
}

void DrawSurfaceEntry::DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t,
                                  Color colour) {
    QueuePictureSprite(context_, texture_, SpritePlacement(position, scale, rotation, centre), float(width_),
                       float(height_), {0.0f, 0.0f, uExtent_, vExtent_}, colour);
}

}  // namespace rv::graphics
