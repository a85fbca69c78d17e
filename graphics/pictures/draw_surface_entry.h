// DrawSurface: a pool entry whose pixels the caller paints on the CPU.
#pragma once

#include <cstdint>
#include <vector>

#include "contract/draw_surface.h"
#include "graphics/device/texture.h"
#include "graphics/draw_context.h"

namespace rv::graphics {

class DrawSurfaceEntry final : public DrawSurface {
public:
    explicit DrawSurfaceEntry(DrawContext& context) : context_(context) {}
    DrawSurfaceEntry(const DrawSurfaceEntry&) = delete;
    DrawSurfaceEntry& operator=(const DrawSurfaceEntry&) = delete;

    // DrawSurface, in its binding order.
    DeviceTexture* GetTexture() override { return texture_; }
    void BindTexture() override;
    void DrawImage(const Matrix* world, Color colour) override;
    Matrix* BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                        const Vector2* centre) override;
    void ReleaseImage() override;
    PixelContext* GetSurfaceDC() override;
    void ReleaseSurfaceDC() override;
    void DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t unused,
                    Color colour) override;

    // Makes the surface width x height, blank (black); false when its texture
    // cannot be made.
    bool Make(int32_t width, int32_t height);
    void Clear();

    uint32_t useCount = 0;

private:
    DrawContext& context_;
    Texture* texture_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    float uExtent_ = 0.0f, vExtent_ = 0.0f;
    std::vector<uint32_t> pixels_;  // the texture's texels as painted
    PixelContext dc_{};
    bool dcOut_ = false;
};

}  // namespace rv::graphics
