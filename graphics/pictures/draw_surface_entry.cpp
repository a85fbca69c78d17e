#include "graphics/pictures/draw_surface_entry.h"

#include "graphics/pictures/texture_size.h"

namespace rv::graphics {

bool DrawSurfaceEntry::Make(int32_t width, int32_t height) {
    if (!context_.device) return false;
    const int32_t textureWidth = TextureEdge(width), textureHeight = TextureEdge(height);
    if (textureWidth > context_.textureLimit || textureHeight > context_.textureLimit) return false;
    if (dcOut_) ReleaseSurfaceDC();
    Texture*& texture = picture_.texture;
    if (!texture || texture->width != textureWidth || texture->height != textureHeight) {
        Clear();
        texture = context_.device->CreateTexture(textureWidth, textureHeight, TextureKind::Static);
        if (!texture) return false;
    }
    picture_.SetSize(width, height, textureWidth, textureHeight);
    pixels_.assign(std::size_t(textureWidth) * std::size_t(textureHeight), 0xFF000000u);
    return context_.device->Upload(texture, pixels_.data(), textureWidth * 4);
}

void DrawSurfaceEntry::Clear() {
    if (picture_.texture && context_.device) context_.device->DestroyTexture(picture_.texture);
    picture_.texture = nullptr;
    pixels_.clear();
    pixels_.shrink_to_fit();
    dc_ = {};
    dcOut_ = false;
}

void DrawSurfaceEntry::ReleaseImage() {
    if (useCount > 0) --useCount;
}

PixelContext* DrawSurfaceEntry::GetSurfaceDC() {
    const Texture* texture = picture_.texture;
    if (!texture) {
        dc_ = {};
        return &dc_;
    }
    dc_ = {pixels_.data(), texture->width, texture->height, texture->width * 4};
    dcOut_ = true;
    return &dc_;
}

void DrawSurfaceEntry::ReleaseSurfaceDC() {
    if (!dcOut_) return;
    dcOut_ = false;
    dc_ = {};
    // The surface is opaque whatever the painter left in the alpha bytes.
    for (uint32_t& p : pixels_) p |= 0xFF000000u;
    if (picture_.texture && context_.device)
        context_.device->Upload(picture_.texture, pixels_.data(), picture_.texture->width * 4);
}

}  // namespace rv::graphics
