// RenderTarget: a pool entry drawn into between BeginRender and EndRender.
#pragma once

#include <cstdint>

#include "contract/render_target.h"
#include "graphics/device/texture.h"
#include "graphics/draw_context.h"
#include "graphics/pictures/whole_texture.h"

namespace rv::graphics {

class RenderTargetEntry final : public RenderTarget {
public:
    explicit RenderTargetEntry(DrawContext& context) : context_(context) {}
    RenderTargetEntry(const RenderTargetEntry&) = delete;
    RenderTargetEntry& operator=(const RenderTargetEntry&) = delete;

    // RenderTarget, in its binding order.
    DeviceTexture* GetTexture() override { return picture_.texture; }
    void BindTexture() override { picture_.Bind(context_); }
    void DrawImage(const Matrix* world, Color colour) override { picture_.Draw(context_, world, colour); }
    Matrix* BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                        const Vector2* centre) override {
        return picture_.Build(out, position, scale, rotation, centre);
    }
    bool BeginRender() override;
    void EndRender() override;
    void ClearTarget(Color colour) override;
    void ReleaseImage() override;
    void DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t,
                    Color colour) override {
        picture_.QueueSprite(context_, position, scale, rotation, centre, colour);
    }

    // Takes the target for width x height of `format`: the texture is made
    // again when the size or format differ; false when it cannot be made
    // (the target then has none).
    bool Make(int32_t width, int32_t height, SurfaceFormat format);
    // After a screen-mode change: what the target held is gone.
    void Reset();
    void Clear();

    uint32_t useCount = 0;

private:
    DrawContext& context_;
    WholeTexture picture_{nullptr, -1, -1, 0.0f, 0.0f};
    SurfaceFormat format_ = SurfaceFormat::Argb8888;
    // While rendering: the sprite batch as BeginRender found it.
    bool rendering_ = false;
    bool batchWasOpen_ = false;
    uint32_t batchFlags_ = 0;
};

}  // namespace rv::graphics
