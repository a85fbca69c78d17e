/*
 * Keeps one off-screen texture and brackets the drawing into it. Make gives it a size and format,
 * BeginRender turns the device and the sprite batch towards it, and EndRender turns both back. The
 * device's targets are pushed and popped, so the two calls must pair up; rendering_ records an
 * outstanding push, and Make and Reset close an open bracket before they touch the texture.
 */
#include "graphics/pictures/render_target_entry.h"

#include <algorithm>

#include "graphics/pictures/texture_size.h"

namespace rv::graphics {

bool RenderTargetEntry::Make(int32_t width, int32_t height, SurfaceFormat format) {
    Texture*& texture = picture_.texture;
    // A failed Make leaves the new size and format stored without a texture, so the texture test
    // lets the same request try again.
    if (width == picture_.width && height == picture_.height && format == format_ && texture) return true;
    if (rendering_) EndRender();
    Clear();
    format_ = format;
    const int32_t textureWidth = TextureEdge(width), textureHeight = TextureEdge(height);
    picture_.SetSize(width, height, textureWidth, textureHeight);
    if (!context_.device || textureWidth > context_.textureLimit || textureHeight > context_.textureLimit)
        return false;
    texture = context_.device->CreateTexture(textureWidth, textureHeight, TextureKind::Target);
    if (!texture) return false;
    texture->usedWidth = std::max(width, 1);
    texture->usedHeight = std::max(height, 1);
    return true;
}

void RenderTargetEntry::Reset() {
    if (rendering_) EndRender();
    if (picture_.texture && context_.device) context_.device->FillTarget(picture_.texture, 0);
}

void RenderTargetEntry::Clear() {
    if (picture_.texture && context_.device) context_.device->DestroyTexture(picture_.texture);
    picture_.texture = nullptr;
}

bool RenderTargetEntry::BeginRender() {
    Device* device = context_.device;
    Sprite* sprite = context_.sprite;
    if (!picture_.texture || !device || !sprite || rendering_) return false;
    // The frame's batch is drawn where it was going and opened again at
    // EndRender, so rendering into a target may happen during a frame too.
    batchWasOpen_ = sprite->IsOpen();
    batchFlags_ = sprite->Flags();
    if (batchWasOpen_) sprite->End();
    device->PushTarget(picture_.texture);
    // The size starts at -1, and a negative value would wrap to a huge unsigned extent, hence the
    // clamp to 0.
    const Viewport viewport{0, 0, uint32_t(std::max(picture_.width, 0)), uint32_t(std::max(picture_.height, 0)), 0.0f,
                            1.0f};
    device->SetViewport(&viewport);
    sprite->Begin(0);
    rendering_ = true;
    return true;
}

void RenderTargetEntry::EndRender() {
    if (!rendering_) return;
    rendering_ = false;
    if (context_.sprite) {
        context_.sprite->End();
        if (batchWasOpen_) context_.sprite->Begin(batchFlags_);
    }
    if (context_.device) context_.device->PopTarget();
}

void RenderTargetEntry::ClearTarget(Color colour) {
    if (picture_.texture && context_.device) context_.device->FillTarget(picture_.texture, colour);
}

void RenderTargetEntry::ReleaseImage() {
    // Only the count drops and the texture stays; a release at zero is ignored, as the unsigned
    // count would wrap.
    if (useCount > 0) --useCount;
}

}  // namespace rv::graphics
