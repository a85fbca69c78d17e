#include "graphics/pictures/render_target_entry.h"

#include <algorithm>

#include "graphics/pictures/picture_drawing.h"
#include "graphics/pictures/texture_size.h"

namespace rv::graphics {

bool RenderTargetEntry::Make(int32_t width, int32_t height, SurfaceFormat format) {
    if (width == width_ && height == height_ && format == format_ && texture_) return true;
    if (rendering_) EndRender();
    Clear();
    width_ = width;
    height_ = height;
    format_ = format;
    const int32_t textureWidth = TextureEdge(width), textureHeight = TextureEdge(height);
    uExtent_ = float(width) / float(textureWidth);
    vExtent_ = float(height) / float(textureHeight);
    if (!context_.device || textureWidth > context_.textureLimit || textureHeight > context_.textureLimit)
        return false;
    texture_ = context_.device->CreateTexture(textureWidth, textureHeight, TextureKind::Target);
    if (!texture_) return false;
    texture_->usedWidth = std::max(width, 1);
    texture_->usedHeight = std::max(height, 1);
    return true;
}

void RenderTargetEntry::Reset() {
    if (rendering_) EndRender();
    if (texture_ && context_.device) context_.device->FillTarget(texture_, 0);
}

void RenderTargetEntry::Clear() {
    if (texture_ && context_.device) context_.device->DestroyTexture(texture_);
    texture_ = nullptr;
}

void RenderTargetEntry::BindTexture() {
    if (context_.device) context_.device->SetTexture(0, texture_);
}

void RenderTargetEntry::DrawImage(const Matrix* world, Color colour) {
    DrawPictureQuad(context_, texture_, world, colour, float(width_), float(height_), {0.0f, 0.0f, uExtent_, vExtent_});
}

Matrix* RenderTargetEntry::BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                                       const Vector2* centre) {
    if (!out) return out;
    *out = PictureMatrix(position, scale, rotation,
                         centre ? *centre : Vector2{float(width_) / 2.0f, float(height_) / 2.0f});
    return out;
}

bool RenderTargetEntry::BeginRender() {
    Device* device = context_.device;
    Sprite* sprite = context_.sprite;
    if (!texture_ || !device || !sprite || rendering_) return false;
    // The frame's batch is drawn where it was going and opened again at
    // EndRender, so rendering into a target may happen during a frame too.
    batchWasOpen_ = sprite->IsOpen();
    batchFlags_ = sprite->Flags();
    if (batchWasOpen_) sprite->End();
    device->PushTarget(texture_);
    const Viewport viewport{0, 0, uint32_t(width_ > 0 ? width_ : 0), uint32_t(height_ > 0 ? height_ : 0), 0.0f, 1.0f};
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
    if (texture_ && context_.device) context_.device->FillTarget(texture_, colour);
}

void RenderTargetEntry::ReleaseImage() {
    if (useCount > 0) --useCount;
}

void RenderTargetEntry::DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t,
                                   Color colour) {
    QueuePictureSprite(context_, texture_, SpritePlacement(position, scale, rotation, centre), float(width_),
                       float(height_), {0.0f, 0.0f, uExtent_, vExtent_}, colour);
}

}  // namespace rv::graphics
