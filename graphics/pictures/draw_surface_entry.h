// DrawSurface: a pool entry whose pixels the caller paints on the CPU.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/draw_surface.h"
#include "graphics/device/texture.h"
#include "graphics/draw_context.h"
#include "graphics/pictures/whole_texture.h"

namespace rv::graphics {

class DrawSurfaceEntry final : public DrawSurface {
public:
    explicit DrawSurfaceEntry(DrawContext& context) : context_(context) {}
    DrawSurfaceEntry(const DrawSurfaceEntry&) = delete;
    DrawSurfaceEntry& operator=(const DrawSurfaceEntry&) = delete;

    // DrawSurface, in its binding order.
    DeviceTexture* GetTexture() override { return picture_.texture; }
    void BindTexture() override { picture_.Bind(context_); }
    void DrawImage(const Matrix* world, Color colour) override { picture_.Draw(context_, world, colour); }
    Matrix* BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                        const Vector2* centre) override {
        return picture_.Build(out, position, scale, rotation, centre);
    }
    void ReleaseImage() override;
    PixelContext* GetSurfaceDC() override;
    void ReleaseSurfaceDC() override;
    void DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t,
                    Color colour) override {
        picture_.QueueSprite(context_, position, scale, rotation, centre, colour);
    }

    // Makes the surface width x height, blank (black); false when its texture
    // cannot be made.
    bool Make(int32_t width, int32_t height);
    void Clear();

    uint32_t useCount = 0;

private:
    DrawContext& context_;
    WholeTexture picture_;
    std::vector<uint32_t> pixels_;  // the texture's texels as painted
    PixelContext dc_{};
    bool dcOut_ = false;
};

}  // namespace rv::graphics
