#include "graphics/pictures/draw_surface_entry.h"

#include <algorithm>
#include <cstring>

#include "graphics/pictures/texture_size.h"

namespace rv::graphics {

namespace {

// The surface is opaque whatever the painter left in the alpha bytes. Eight
// pixels at a time: the compiler does not vectorise the plain loop at -O2.
void MakeOpaque(uint32_t* pixels, int32_t count) {
    using Block = uint32_t __attribute__((vector_size(32)));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Block block;
        std::memcpy(&block, pixels + i, sizeof block);
        block |= 0xFF000000u;
        std::memcpy(pixels + i, &block, sizeof block);
    }
    for (; i < count; ++i) pixels[i] |= 0xFF000000u;
}

}  // namespace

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
    Texture* texture = picture_.texture;
    if (!texture || !context_.device) return;
    // Only the surface's size is drawn, and a texel beyond it may be filtered
    // into its edge: the rest of the texture is neither made opaque nor
    // uploaded again (a surface painted every frame, such as a movie's, pays
    // for what shows).
    const int32_t width = std::min(picture_.width + 1, texture->width);
    const int32_t height = std::min(picture_.height + 1, texture->height);
    for (int32_t y = 0; y < height; ++y) MakeOpaque(&pixels_[std::size_t(y) * std::size_t(texture->width)], width);
    context_.device->UploadArea(texture, {0, 0, width, height}, pixels_.data(), texture->width * 4);
}

}  // namespace rv::graphics
